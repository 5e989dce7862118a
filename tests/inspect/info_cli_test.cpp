// palomire-info as users run it: statuses, help and version, the two forms
// of output.

#include <gtest/gtest.h>

#include <fstream>

#include "app/version.h"
#include "inspect_fixtures.h"
#include "support/shell_run.h"
#include "support/temp_dir.h"

namespace palomire::inspect_test {
namespace {

using InfoRun = testing::ShellRun;

InfoRun RunInfo(const testing::TempDir& dir, const std::string& args) {
  return testing::RunInDir(dir, PALOMIRE_INFO_BIN, args);
}

size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

class InfoCli : public ::testing::Test {
 protected:
  void SetUp() override {
    clean_ = dir_.Write("clean.flc", EncodeFlic(MovingSquare(200, 4), FlicKind::kFlc, 20));
    Bytes cut = ReadBytes(clean_);
    cut.resize(cut.size() - 3);
    cut_ = dir_.Write("cut.flc", cut);
  }

  testing::TempDir dir_;
  std::string clean_;
  std::string cut_;
};

TEST_F(InfoCli, CleanFileStatusZeroWithALinePerFrameAndChunk) {
  const InfoRun run = RunInfo(dir_, "clean.flc");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("clean.flc: FLC (magic AF12h), 320x200, 4 frames"), std::string::npos)
      << run.out;
  EXPECT_EQ(Count(run.out, "\nframe "), 4u);
  EXPECT_EQ(Count(run.out, "\nring frame "), 1u);
  EXPECT_GE(Count(run.out, "  chunk "), 5u);
  EXPECT_NE(run.out.find("no findings"), std::string::npos);
}

TEST_F(InfoCli, FindingsStatusOneWithTheirOffsets) {
  const InfoRun run = RunInfo(dir_, "cut.flc");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(run.out.find("2 findings:"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("at 0: file-ends-early"), std::string::npos) << run.out;
}

TEST_F(InfoCli, JsonHoldsTheSameFindings) {
  const InfoRun run = RunInfo(dir_, "--json cut.flc");
  EXPECT_EQ(run.status, 1) << run.err;
  ASSERT_FALSE(run.out.empty());
  EXPECT_EQ(run.out.rfind("{\"file\":\"cut.flc\",\"header\":{\"magic\":44818,", 0), 0u) << run.out;
  EXPECT_EQ(Count(run.out, "{\"kind\":\"file-ends-early\""), 2u);
  EXPECT_NE(run.out.find("\"clean\":false}"), std::string::npos);
  EXPECT_EQ(Count(run.out, "{"), Count(run.out, "}"));
  EXPECT_EQ(Count(run.out, "["), Count(run.out, "]"));

  const InfoRun clean = RunInfo(dir_, "clean.flc --json");
  EXPECT_EQ(clean.status, 0);
  EXPECT_EQ(Count(clean.out, "\"ring\":true"), 1u);
  EXPECT_EQ(Count(clean.out, "\"step\":\"in-step\""), Count(clean.out, "\"stopped_at\""));
  EXPECT_NE(clean.out.find("\"findings\":[],\"findings_left_out\":0,\"clean\":true}"),
            std::string::npos);
}

TEST_F(InfoCli, HelpAndVersionOnStdout) {
  // Anywhere among the options, the first of the two words answered.
  for (const char* args : {"--help", "clean.flc --help", "--json --help --version"}) {
    SCOPED_TRACE(args);
    const InfoRun help = RunInfo(dir_, args);
    EXPECT_EQ(help.status, 0);
    EXPECT_EQ(help.out.rfind("Usage: palomire-info FILE [--json] [--any-size]\n", 0), 0u)
        << help.out;
    EXPECT_EQ(help.err, "");
  }
  for (const char* args : {"--version", "cut.flc --json --version"}) {
    SCOPED_TRACE(args);
    const InfoRun version = RunInfo(dir_, args);
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("palomire-info ") + kVersion + "\n");
  }
  // After "--" it is a file name.
  EXPECT_EQ(RunInfo(dir_, "-- --help").status, 2);
}

TEST_F(InfoCli, UsageErrorsAndUnreadableFilesStatusTwo) {
  for (const char* args :
       {"", "clean.flc cut.flc", "--frames clean.flc", "--json", "missing.flc", "."}) {
    SCOPED_TRACE(args);
    const InfoRun run = RunInfo(dir_, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(Count(run.err, "\n"), 1u) << run.err;
  }
  // After "--" every word is a file name.
  std::rename(clean_.c_str(), dir_.File("--json").c_str());
  EXPECT_EQ(RunInfo(dir_, "-- --json").status, 0);
}

// A full output is an error of the command's own, not a finding.
TEST_F(InfoCli, HelpThatCannotBeWrittenStatusTwo) {
  for (const char* args : {"--help >/dev/full", "--version >/dev/full"}) {
    SCOPED_TRACE(args);
    const InfoRun run = RunInfo(dir_, args);
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.err.find("palomire-info: cannot write the output"), std::string::npos) << run.err;
  }
}

// An endless input is held up to a bound, then refused.
TEST_F(InfoCli, EndlessInputEndsWithAMessageAndStatusTwo) {
  const InfoRun run = RunInfo(dir_, "/dev/zero");
  EXPECT_EQ(run.status, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "palomire-info: /dev/zero: more than 256 MiB: not inspected\n");
}

// Any other file: "not a FLIC file" and its magic, no header made of its bytes.
TEST_F(InfoCli, NotAFlicFileGivesItsMagicAndNoHeader) {
  dir_.Write("text.flc", Bytes{'M', 'Z', 'E', 'F', 'Z', 'M', 1, 2, 3, 4, 5, 6});
  const InfoRun run = RunInfo(dir_, "text.flc");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out.rfind("text.flc: not a FLIC file (magic 4D5Ah)\n1 finding:\n", 0), 0u)
      << run.out;
  EXPECT_NE(run.out.find("bad-magic"), std::string::npos);
  EXPECT_EQ(run.out.find("frames"), std::string::npos) << run.out;

  const InfoRun json = RunInfo(dir_, "--json text.flc");
  EXPECT_EQ(json.out.rfind("{\"file\":\"text.flc\",\"header\":{\"magic\":19802,\"file_size\":12,"
                           "\"flic\":false},\"frames\":[],",
                           0),
            0u)
      << json.out;

  dir_.Write("tiny", Bytes{0xAF});
  EXPECT_EQ(RunInfo(dir_, "tiny").out.rfind("tiny: not a FLIC file (1 byte, no magic)\n", 0), 0u);
}

// Names as the shell gave them, which a terminal or a JSON reader must not
// take for something else.
TEST_F(InfoCli, NamesWithControlCharactersOrBytesThatAreNotUtf8AreEscaped) {
  const struct {
    std::string name;
    std::string text;  // as the text output prints it
    std::string json;  // as the JSON string holds it
  } cases[] = {
      {"a\x1b[2Jb.flc", "a\\x1b[2Jb.flc", "a\\u001b[2Jb.flc"},
      {"bad\xff\xc3.flc", "bad\\xff\\xc3.flc", "bad\\ufffd\\ufffd.flc"},
      {"c1\xc2\x9b.flc", "c1\\xc2\\x9b.flc", "c1\xc2\x9b.flc"},
      {"caf\xc3\xa9 \xe2\x82\xac.flc", "caf\xc3\xa9 \xe2\x82\xac.flc",
       "caf\xc3\xa9 \xe2\x82\xac.flc"},
      {"back\\slash.flc", "back\\\\slash.flc", "back\\\\slash.flc"},
      // An overlong form and a surrogate are not UTF-8 either.
      {"o\xc0\xafs\xed\xa0\x80.flc", "o\\xc0\\xafs\\xed\\xa0\\x80.flc",
       "o\\ufffd\\ufffds\\ufffd\\ufffd\\ufffd.flc"},
  };
  const Bytes file = ReadBytes(clean_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    dir_.Write(c.name, file);
    const InfoRun text = RunInfo(dir_, testing::Quoted(c.name));
    EXPECT_EQ(text.status, 0) << text.err;
    EXPECT_EQ(text.out.rfind(c.text + ": FLC (magic AF12h)", 0), 0u) << text.out;
    const InfoRun json = RunInfo(dir_, "--json " + testing::Quoted(c.name));
    EXPECT_EQ(json.out.rfind("{\"file\":\"" + c.json + "\",", 0), 0u) << json.out;
    std::remove(dir_.File(c.name).c_str());
  }
  // Error messages name the file the same way.
  const InfoRun missing = RunInfo(dir_, testing::Quoted("gone\x07.flc"));
  EXPECT_EQ(missing.err, "palomire-info: gone\\x07.flc: No such file or directory\n");
}

}  // namespace
}  // namespace palomire::inspect_test
