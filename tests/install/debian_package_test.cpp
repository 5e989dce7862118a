// `make deb`: the package CPack builds from the install rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include "app/version.h"
#include "installed_files.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace palomire::testing {
namespace {

// The regular files of a package, relative to /usr, from `dpkg-deb -c`.
std::vector<std::string> PackageFiles(const std::string& listing) {
  std::vector<std::string> files;
  std::istringstream lines(listing);
  std::string line;
  while (std::getline(lines, line)) {
    const size_t path = line.find(" ./usr/");
    if (line.empty() || line[0] != '-' || path == std::string::npos) continue;
    files.push_back(line.substr(path + 7));
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST(DebianPackage, HoldsTheInstalledFilesDependsOnWhatTheyLinkAndPassesLintian) {
  TempDir dir;
  const ShellRun cpack =
      RunShell("cd " + Quoted(dir.path()) + " && " + Quoted(PALOMIRE_CPACK) + " --config " +
               Quoted(std::string(PALOMIRE_BUILD_DIR) + "/CPackConfig.cmake") + " -G DEB -B " +
               Quoted(dir.path()) + " 2>&1");
  ASSERT_EQ(cpack.status, 0) << cpack.out;
  std::string deb;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".deb") deb = entry.path().string();
  }
  ASSERT_FALSE(deb.empty()) << cpack.out;
  std::string arch = RunShell("dpkg --print-architecture").out;
  arch.pop_back();  // the newline
  EXPECT_EQ(std::filesystem::path(deb).filename().string(),
            std::string("palomire_") + kVersion + "-1_" + arch + ".deb");

  EXPECT_EQ(PackageFiles(RunShell("dpkg-deb -c " + Quoted(deb)).out), InstalledFiles());
  EXPECT_EQ(RunShell("dpkg-deb -f " + Quoted(deb) + " Package").out, "palomire\n");
  EXPECT_EQ(RunShell("dpkg-deb -f " + Quoted(deb) + " Version").out,
            std::string(kVersion) + "-1\n");
  // Computed by dpkg-shlibdeps from the commands' libraries.
  const std::string depends = RunShell("dpkg-deb -f " + Quoted(deb) + " Depends").out;
  for (const char* library : {"libc6 (>=", "libsdl2-2.0-0 (>=", "libpng16-16 (>=", "libstdc++6",
                              "libgif7 (>=", "libwebp7 (>=", "libwebpmux3 (>="}) {
    EXPECT_NE(depends.find(library), std::string::npos) << depends;
  }
  // --video runs the ffmpeg program when it is there.
  EXPECT_EQ(RunShell("dpkg-deb -f " + Quoted(deb) + " Suggests").out, "ffmpeg\n");

  // The commands as the package holds them (stripped) still run.
  const std::string root = dir.File("root");
  ASSERT_EQ(RunShell("dpkg-deb -x " + Quoted(deb) + " " + Quoted(root)).status, 0);
  for (const std::string& command : InstalledCommands()) {
    EXPECT_EQ(RunShell(Quoted(root + "/usr/bin/" + command) + " --version").out,
              command + " " + kVersion + "\n");
  }

  const ShellRun lintian = RunShell("lintian --fail-on error " + Quoted(deb) + " 2>&1");
  EXPECT_EQ(lintian.status, 0) << lintian.out;
  EXPECT_EQ(lintian.out.find("E: "), std::string::npos) << lintian.out;
}

}  // namespace
}  // namespace palomire::testing
