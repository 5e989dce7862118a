#include "installed_files.h"

#include <algorithm>
#include <filesystem>

namespace palomire::testing {

std::vector<std::string> InstalledCommands() {
  std::vector<std::string> commands = {"palomire", "palomire-make", "palomire-record",
                                       "palomire-thumbnail"};
  if (PALOMIRE_HAS_INFO) commands.push_back("palomire-info");
  std::sort(commands.begin(), commands.end());
  return commands;
}

std::vector<std::string> InstalledFiles() {
  std::vector<std::string> files = {
      "share/applications/palomire.desktop",     "share/mime/packages/palomire.xml",
      "share/thumbnailers/palomire.thumbnailer", "share/doc/palomire/copyright",
      "share/doc/palomire/changelog.Debian.gz",  "share/doc/palomire/examples/demo.fli",
      "share/doc/palomire/examples/tall.flc",
  };
  for (const std::string& command : InstalledCommands()) {
    files.push_back("bin/" + command);
    files.push_back("share/man/man1/" + command + ".1.gz");
  }
  for (const char* size : {"48", "64", "128", "256"}) {
    files.push_back(std::string("share/icons/hicolor/") + size + "x" + size + "/apps/palomire.png");
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::vector<std::string> FilesUnder(const std::string& dir) {
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    if (entry.is_regular_file()) {
      files.push_back(std::filesystem::relative(entry.path(), dir).string());
    }
  }
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace palomire::testing
