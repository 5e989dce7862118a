// `make install` under a staging root (DESTDIR), as a user or a file
// manager meets what it wrote.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/version.h"
#include "installed_files.h"
#include "support/file_text.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace palomire::testing {
namespace {

class StagedInstall : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    root_ = new TempDir;
    install_ = RunShell("DESTDIR=" + Quoted(root_->path()) + " " + Quoted(PALOMIRE_CMAKE) +
                        " --install " + Quoted(PALOMIRE_BUILD_DIR) + " --prefix /usr 2>&1");
  }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  void SetUp() override { ASSERT_EQ(install_.status, 0) << install_.out; }

  static std::string Prefix() { return root_->path() + "/usr"; }
  static std::string Data() { return Prefix() + "/share"; }
  // The environment of a desktop that knows only what was staged.
  static std::string DesktopEnvironment() {
    const std::string nowhere = Quoted(root_->File("nowhere"));
    return "env PATH=" + Quoted(Prefix() + "/bin") + ":\"$PATH\" XDG_DATA_DIRS=" + Quoted(Data()) +
           " XDG_DATA_HOME=" + nowhere + " XDG_CONFIG_HOME=" + nowhere +
           " XDG_CONFIG_DIRS=" + nowhere + " GIO_USE_VFS=local ";
  }
  // What the package manager's triggers do after installing.
  static ShellRun UpdateCaches() {
    return RunShell(DesktopEnvironment() + "update-mime-database " + Quoted(Data() + "/mime") +
                    " 2>&1 && " + DesktopEnvironment() + "update-desktop-database " +
                    Quoted(Data() + "/applications") + " 2>&1");
  }

  static TempDir* root_;
  static ShellRun install_;
};

TempDir* StagedInstall::root_ = nullptr;
ShellRun StagedInstall::install_;

TEST_F(StagedInstall, WritesTheCommandsManPagesDesktopEntryMimeTypeIconAndExamples) {
  EXPECT_EQ(FilesUnder(Prefix()), InstalledFiles());
  for (const std::string& command : InstalledCommands()) {
    EXPECT_EQ(RunShell("test -x " + Quoted(Prefix() + "/bin/" + command)).status, 0) << command;
  }
  // The icon: RGBA of its size, transparent in the corners, opaque in the middle.
  for (int size : {48, 64, 128, 256}) {
    const std::string side = std::to_string(size);
    const std::string icon = Data() + "/icons/hicolor/" + side + "x" + side + "/apps/palomire.png";
    EXPECT_EQ(RunShell("file -b " + Quoted(icon)).out,
              "PNG image data, " + side + " x " + side + ", 8-bit/color RGBA, non-interlaced\n");
    EXPECT_EQ(RunShell("convert " + Quoted(icon) +
                       " -alpha extract -format '%[fx:p{0,0}] %[fx:p{w/2,h/2}]' info:")
                  .out,
              "0 1")
        << icon;
  }
}

// The copyright file names the MIT license by the format's name for it and
// holds the terms of LICENSE, line for line.
TEST_F(StagedInstall, CopyrightFileHoldsTheLicense) {
  const std::string copyright = ReadFile(Data() + "/doc/palomire/copyright");
  EXPECT_NE(copyright.find("Files: *\nCopyright: 2026 The PALOMIRE developers\nLicense: Expat\n"),
            std::string::npos)
      << copyright;
  std::istringstream license(ReadFile(std::string(PALOMIRE_SOURCE_DIR) + "/LICENSE"));
  std::string terms, line;
  for (int skipped = 0; skipped < 4 && std::getline(license, line); ++skipped) {
  }  // the title, the copyright line and the blank lines after them
  while (std::getline(license, line)) terms += line.empty() ? " .\n" : " " + line + "\n";
  ASSERT_NE(terms.find("Permission is hereby granted"), std::string::npos) << terms;
  EXPECT_NE(copyright.find("\nLicense: Expat\n" + terms), std::string::npos) << copyright;
}

TEST_F(StagedInstall, EveryInstalledCommandAnswersVersionAndHelp) {
  const std::vector<std::string> commands = FilesUnder(Prefix() + "/bin");
  ASSERT_FALSE(commands.empty());
  for (const std::string& command : commands) {
    const std::string path = Quoted(Prefix() + "/bin/" + command);
    const ShellRun version = RunShell(path + " --version");
    EXPECT_EQ(version.status, 0) << command;
    EXPECT_EQ(version.out, command + " " + kVersion + "\n");
    const ShellRun help = RunShell(path + " --help");
    EXPECT_EQ(help.status, 0) << command;
    EXPECT_NE(help.out.find(command), std::string::npos) << command << ": " << help.out;
    EXPECT_TRUE(!help.out.empty() && help.out.back() == '\n') << command;
  }
}

TEST_F(StagedInstall, DesktopEntryAndMimePackagePassTheirValidators) {
  for (const std::string& check :
       {"desktop-file-validate " + Quoted(Data() + "/applications/palomire.desktop"),
        "xmllint --noout " + Quoted(Data() + "/mime/packages/palomire.xml")}) {
    const ShellRun run = RunShell(check + " 2>&1");
    EXPECT_EQ(run.status, 0) << check;
    EXPECT_EQ(run.out, "") << check;
  }
  const ShellRun caches = UpdateCaches();
  EXPECT_EQ(caches.status, 0);
  EXPECT_EQ(caches.out, "");
  const std::string entry = ReadFile(Data() + "/applications/palomire.desktop");
  // Opened from the desktop it is a media player: the keys control playback,
  // the files chosen play as a list, every picture size plays.
  for (const char* line : {"Exec=palomire --controls --any-size %F\n", "MimeType=video/x-flic;\n",
                           "Icon=palomire\n", "Terminal=false\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
}

TEST_F(StagedInstall, FlicFilesAreKnownByNameAndByTheMagicAtOffset4) {
  ASSERT_EQ(UpdateCaches().status, 0);
  const std::string samples = std::string(PALOMIRE_SOURCE_DIR) + "/samples/";
  // A FLIC file's first four bytes are its size: a file with AF11h there
  // and nothing at offset 4 is not one.
  std::vector<uint8_t> size_only(128, 0);
  size_only[0] = 0x11;
  size_only[1] = 0xAF;
  root_->Write("size-only", size_only);
  struct Case {
    std::string name;
    std::string copy_of;  // a sample, or empty for a file written above
    bool flic;
  };
  const Case cases[] = {
      {"clip.fli", "demo.fli", true}, {"CLIP.FLC", "tall.flc", true}, {"demo", "demo.fli", true},
      {"tall", "tall.flc", true},     {"size-only", "", false},
  };
  for (const Case& c : cases) {
    const std::string path = root_->File(c.name);
    if (!c.copy_of.empty()) {
      ASSERT_EQ(RunShell("cp " + Quoted(samples + c.copy_of) + " " + Quoted(path)).status, 0);
    }
    const ShellRun type = RunShell(DesktopEnvironment() + "gio info -a standard::content-type " +
                                   Quoted(path) + " 2>&1");
    const bool flic = type.out.find("standard::content-type: video/x-flic\n") != std::string::npos;
    EXPECT_EQ(flic, c.flic) << c.name << ": " << type.out;
  }
}

// What a file manager does for a FLIC file without its extension: asks for
// its type, which the magic at offset 4 gives (beside the system's own MIME
// packages too), finds the thumbnailer that lists the type, and runs its
// command with the file, a temporary output and the size, without a display.
TEST_F(StagedInstall, AFileManagerGetsAThumbnailOfAFlicFileWithoutItsExtension) {
  ASSERT_EQ(UpdateCaches().status, 0);
  const std::string input = root_->File("an animation");
  ASSERT_EQ(RunShell("cp " + Quoted(std::string(PALOMIRE_SOURCE_DIR) + "/samples/tall.flc") + " " +
                     Quoted(input) + " && chmod 0444 " + Quoted(input))
                .status,
            0);
  for (const std::string& data_dirs : {Data(), Data() + ":/usr/local/share:/usr/share"}) {
    const ShellRun type = RunShell(DesktopEnvironment() + "XDG_DATA_DIRS=" + Quoted(data_dirs) +
                                   " gio info -a standard::content-type " + Quoted(input));
    EXPECT_NE(type.out.find("standard::content-type: video/x-flic\n"), std::string::npos)
        << data_dirs << ": " << type.out;
  }
  const std::string entry = ReadFile(Data() + "/thumbnailers/palomire.thumbnailer");
  for (const char* line :
       {"[Thumbnailer Entry]\n", "TryExec=palomire-thumbnail\n",
        "Exec=palomire-thumbnail --any-size %i %o %s\n", "MimeType=video/x-flic;\n"}) {
    EXPECT_NE(entry.find(line), std::string::npos) << line;
  }
  // The Exec line with its fields filled in, as the file manager does.
  const size_t exec = entry.find("\nExec=");
  ASSERT_NE(exec, std::string::npos);
  std::string command = entry.substr(exec + 6, entry.find('\n', exec + 1) - exec - 6);
  const std::string out = root_->File("thumbnailer-XXXX/out.png");
  ASSERT_EQ(RunShell("mkdir -p " + Quoted(root_->File("thumbnailer-XXXX"))).status, 0);
  for (const auto& [field, value] : {std::pair<std::string, std::string>{"%i", Quoted(input)},
                                     {"%o", Quoted(out)},
                                     {"%s", "128"}}) {
    command.replace(command.find(field), 2, value);
  }
  const ShellRun run =
      RunShell(DesktopEnvironment() + "env -u DISPLAY -u WAYLAND_DISPLAY " + command + " 2>&1");
  EXPECT_EQ(run.status, 0) << command << ": " << run.out;
  EXPECT_EQ(RunShell("file -b " + Quoted(out)).out,
            "PNG image data, 128 x 96, 8-bit/color RGB, non-interlaced\n");
}

TEST_F(StagedInstall, OpeningAFlicFileStartsThePlayerOnIt) {
  ASSERT_EQ(UpdateCaches().status, 0);
  const ShellRun handler = RunShell(DesktopEnvironment() + "gio mime video/x-flic 2>&1");
  EXPECT_NE(handler.out.find("Default application for"), std::string::npos) << handler.out;
  EXPECT_NE(handler.out.find("palomire.desktop"), std::string::npos) << handler.out;

  // What a double click does: the entry's command on the file, a name with a
  // space in it as one argument, and --any-size before it. The player's
  // answer to a header of no lines, which no mode shows, shows that it read
  // this very file; the notice after it, that --any-size was given. The dummy
  // video driver stands in for the display.
  std::vector<uint8_t> header(128, 0);
  header[4] = 0x12;
  header[5] = 0xAF;
  const std::string clip = root_->Write("a clip.flc", header);
  // gio starts the player and returns; the player writes to a FIFO, and
  // reading it to its end waits for every writer, the player too, to close it.
  const std::string said = root_->File("said"), pipe = root_->File("said.fifo");
  const ShellRun open = RunShell(
      "mkfifo " + Quoted(pipe) + " && { timeout 30 cat " + Quoted(pipe) + " > " + Quoted(said) +
      " & " + DesktopEnvironment() + "SDL_VIDEODRIVER=dummy gio open " + Quoted(clip) + " > " +
      Quoted(pipe) + " 2>&1; status=$?; wait $! || exit 124; exit $status; }");
  EXPECT_EQ(open.status, 0);
  EXPECT_EQ(ReadFile(said), "Unsupported resolution\npalomire: " + clip +
                                " is 320x0: --any-size plays pictures of up to 4096 pixels each "
                                "way, 4194304 in all\n");
}

TEST_F(StagedInstall, ManPagesHaveTheirSectionsAndRenderWithoutWarnings) {
  for (const std::string& command : InstalledCommands()) {
    const std::string page = Quoted(Data() + "/man/man1/" + command + ".1.gz");
    const std::string roff = RunShell("zcat " + page).out;
    EXPECT_NE(roff.find(std::string("\"palomire ") + kVersion + "\""), std::string::npos)
        << command;
    for (const char* section :
         {".SH NAME\n", ".SH SYNOPSIS\n", ".SH DESCRIPTION\n", ".SH OPTIONS\n", ".SH EXIT STATUS\n",
          ".SH EXAMPLES\n", ".SH SEE ALSO\n"}) {
      EXPECT_NE(roff.find(section), std::string::npos) << command << ": " << section;
    }
    for (const std::string& check :
         {"mandoc -Tlint -W warning " + page, "zcat " + page + " | groff -man -ww -z"}) {
      const ShellRun run = RunShell(check + " 2>&1");
      EXPECT_EQ(run.status, 0) << check;
      EXPECT_EQ(run.out, "") << check;
    }
  }
}

TEST_F(StagedInstall, UninstallRemovesWhatTheManifestListsAndNothingElse) {
  // A manifest as `make install` keeps it (paths without DESTDIR), and files
  // of other packages beside ours.
  const std::string manifest = root_->File("installed-files.txt");
  {
    std::ofstream out(manifest);
    for (const std::string& file : InstalledFiles()) out << "/usr/" << file << "\n";
  }
  const std::string others[] = {"bin/other", "share/doc/other/copyright",
                                "share/icons/hicolor/48x48/apps/other.png"};
  for (const std::string& other : others) {
    ASSERT_EQ(RunShell("mkdir -p \"$(dirname " + Quoted(Prefix() + "/" + other) + ")\" && touch " +
                       Quoted(Prefix() + "/" + other))
                  .status,
              0);
  }
  const ShellRun uninstall =
      RunShell("DESTDIR=" + Quoted(root_->path()) + " " + Quoted(PALOMIRE_CMAKE) +
               " -DMANIFEST=" + Quoted(manifest) + " -P " +
               Quoted(std::string(PALOMIRE_SOURCE_DIR) + "/cmake/Uninstall.cmake") + " 2>&1");
  ASSERT_EQ(uninstall.status, 0) << uninstall.out;
  EXPECT_EQ(FilesUnder(Prefix()), std::vector<std::string>(std::begin(others), std::end(others)));
  EXPECT_EQ(RunShell("test -e " + Quoted(Data() + "/doc/palomire")).status, 1)
      << "the package's own directory is left";
  EXPECT_EQ(RunShell("test -e " + Quoted(manifest)).status, 1) << "the manifest is left";
}

// Everything under `dir`, directories with a slash at the end.
std::vector<std::string> EntriesUnder(const std::string& dir) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir)) {
    entries.push_back(std::filesystem::relative(entry.path(), dir).string() +
                      (entry.is_directory() ? "/" : ""));
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// `make install` and `make uninstall` (cmake/Install.cmake, Uninstall.cmake)
// under a prefix of their own: the man page's examples follow the prefix, and
// uninstalling removes the directories the install made and left empty, but
// not those that were there before or hold another's file since.
TEST(InstallAndUninstall, TheDirectoriesTheInstallMadeGoWhenLeftEmpty) {
  TempDir root;
  const std::string lists = root.File("lists"), prefix = "/opt/palomire";
  const std::string staged = root.File("stage") + prefix;
  ASSERT_TRUE(std::filesystem::create_directories(lists));
  ASSERT_TRUE(std::filesystem::create_directories(staged + "/share/man"));  // there before
  const std::string cmake = Quoted(PALOMIRE_CMAKE),
                    cmake_dir = std::string(PALOMIRE_SOURCE_DIR) + "/cmake";
  const std::string env = "DESTDIR=" + Quoted(root.File("stage")) + " ";
  const ShellRun install = RunShell(env + cmake + " -DBUILD=" + Quoted(PALOMIRE_BUILD_DIR) +
                                    " -DPREFIX=" + prefix + " -DLISTS=" + Quoted(lists) + " -P " +
                                    Quoted(cmake_dir + "/Install.cmake") + " 2>&1");
  ASSERT_EQ(install.status, 0) << install.out;

  const std::string page = RunShell("zcat " + Quoted(staged + "/share/man/man1/palomire.1.gz")).out;
  const std::string example = prefix + "/share/doc/palomire/examples/demo.fli";
  EXPECT_NE(page.find(".B palomire " + example + "\n"), std::string::npos) << page;
  EXPECT_TRUE(std::filesystem::exists(root.File("stage") + example));

  const std::string theirs = staged + "/share/icons/hicolor/48x48/apps/other.png";
  ASSERT_EQ(RunShell("touch " + Quoted(theirs)).status, 0);
  const ShellRun uninstall =
      RunShell(env + cmake + " -DMANIFEST=" + Quoted(lists + "/installed-files.txt") +
               " -DDIRS=" + Quoted(lists + "/installed-dirs.txt") + " -P " +
               Quoted(cmake_dir + "/Uninstall.cmake") + " 2>&1");
  ASSERT_EQ(uninstall.status, 0) << uninstall.out;
  EXPECT_EQ(
      EntriesUnder(root.File("stage")),
      (std::vector<std::string>{
          "opt/", "opt/palomire/", "opt/palomire/share/", "opt/palomire/share/icons/",
          "opt/palomire/share/icons/hicolor/", "opt/palomire/share/icons/hicolor/48x48/",
          "opt/palomire/share/icons/hicolor/48x48/apps/",
          "opt/palomire/share/icons/hicolor/48x48/apps/other.png", "opt/palomire/share/man/"}));
  EXPECT_EQ(EntriesUnder(lists), std::vector<std::string>{}) << "the lists are left";
}

// `make install` and `make uninstall` into a live prefix (no DESTDIR), with
// the build folder and the lists' folder named relative to where they run
// (as the Makefile's BUILD=build does) or absolute: uninstalling leaves the
// prefix as it was, the system's caches that the install refreshed
// refreshed again (another package's type and entry stay known, ours not)
// and, where nothing else was there, no cache and no directory behind.
struct LiveCase {
  const char* name;
  bool relative;
  bool other_package;  // the prefix holds another package's type and entry
};

void PrintTo(const LiveCase& c, std::ostream* out) {
  *out << c.name;
}

class LiveInstall : public ::testing::TestWithParam<LiveCase> {};

TEST_P(LiveInstall, UninstallLeavesThePrefixAsItWas) {
  const LiveCase c = GetParam();
  TempDir root;
  const std::string prefix = root.File("prefix"), data = prefix + "/share";
  if (c.other_package) {
    ASSERT_TRUE(std::filesystem::create_directories(data + "/mime/packages"));
    ASSERT_TRUE(std::filesystem::create_directories(data + "/applications"));
    std::ofstream(data + "/mime/packages/other.xml")
        << ("<?xml version=\"1.0\"?>\n<mime-info "
            "xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
            "<mime-type type=\"text/x-other\"><glob pattern=\"*.other\"/></mime-type>\n"
            "</mime-info>\n");
    std::ofstream(data + "/applications/other.desktop")
        << "[Desktop Entry]\nType=Application\nName=Other\nExec=other %f\n"
           "MimeType=text/x-other;\n";
    ASSERT_EQ(RunShell("update-mime-database " + Quoted(data + "/mime") +
                       " 2>/dev/null && update-desktop-database " + Quoted(data + "/applications"))
                  .status,
              0);
  }
  const std::vector<std::string> before = EntriesUnder(root.path());
  const std::string build =
      c.relative ? std::filesystem::relative(PALOMIRE_BUILD_DIR, root.path()).string()
                 : std::string(PALOMIRE_BUILD_DIR);
  const std::string lists = c.relative ? "lists" : root.File("lists");
  const std::string cmake_dir = std::string(PALOMIRE_SOURCE_DIR) + "/cmake";
  const std::string in_root =
      "cd " + Quoted(root.path()) + " && env -u DESTDIR " + Quoted(PALOMIRE_CMAKE);
  const ShellRun install = RunShell(in_root + " -DBUILD=" + Quoted(build) +
                                    " -DPREFIX=" + Quoted(prefix) + " -DLISTS=" + Quoted(lists) +
                                    " -P " + Quoted(cmake_dir + "/Install.cmake") + " 2>&1");
  ASSERT_EQ(install.status, 0) << install.out;
  ASSERT_EQ(ReadFile(root.File("lists/installed-files.txt")).rfind(prefix + "/bin/palomire\n", 0),
            0u)
      << "the list does not name the installed files";
  EXPECT_NE(ReadFile(data + "/mime/globs2").find("video/x-flic"), std::string::npos)
      << "the install did not refresh the MIME cache";

  const ShellRun uninstall =
      RunShell(in_root + " -DMANIFEST=" + Quoted(lists + "/installed-files.txt") +
               " -DDIRS=" + Quoted(lists + "/installed-dirs.txt") + " -P " +
               Quoted(cmake_dir + "/Uninstall.cmake") + " 2>&1");
  ASSERT_EQ(uninstall.status, 0) << uninstall.out;
  std::vector<std::string> after = EntriesUnder(root.path());
  after.erase(std::remove(after.begin(), after.end(), "lists/"), after.end());
  EXPECT_EQ(after, before);
  if (c.other_package) {
    const std::string globs = ReadFile(data + "/mime/globs2");
    EXPECT_EQ(globs.find("video/x-flic"), std::string::npos) << globs;
    EXPECT_NE(globs.find("text/x-other"), std::string::npos) << globs;
    const std::string entries = ReadFile(data + "/applications/mimeinfo.cache");
    EXPECT_EQ(entries.find("palomire.desktop"), std::string::npos) << entries;
    EXPECT_NE(entries.find("other.desktop"), std::string::npos) << entries;
  }
}

INSTANTIATE_TEST_SUITE_P(Folders, LiveInstall,
                         ::testing::Values(LiveCase{"RelativeIntoAnEmptyPrefix", true, false},
                                           LiveCase{"AbsoluteIntoAnEmptyPrefix", false, false},
                                           LiveCase{"RelativeBesideAnotherPackage", true, true},
                                           LiveCase{"AbsoluteBesideAnotherPackage", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace palomire::testing
