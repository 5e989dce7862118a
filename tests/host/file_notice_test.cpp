// The line a command prints after the program's own error line, naming the
// file and saying what is wrong with it.
#include <gtest/gtest.h>

#include <cerrno>

#include "desktop/file_notice.h"

namespace palomire::testing {
namespace {

// The first bytes of a FLIC header with `magic` and the size.
std::vector<uint8_t> Header(uint16_t magic, uint16_t width, uint16_t height) {
  // Numbers are stored low byte first: magic at offset 4, width at 8, height at 10. 0xAF12 becomes
  // 12h, AFh, and width 8000 (1F40h) becomes 40h, 1Fh. The other bytes stay zero.
  std::vector<uint8_t> bytes(128, 0);
  bytes[4] = uint8_t(magic);
  bytes[5] = uint8_t(magic >> 8);
  bytes[8] = uint8_t(width);
  bytes[9] = uint8_t(width >> 8);
  bytes[10] = uint8_t(height);
  bytes[11] = uint8_t(height >> 8);
  return bytes;
}

// One call of FileNotice and its expected answer. `facts` holds an errno value, 0 for no error,
// and then the bytes the file begins with; a `notice` of nullopt means no line at all.
struct NoticeCase {
  const char* name;
  std::string line;  // the program's last line on the error handle
  FileFacts facts;
  std::optional<std::string> notice;
};

// GoogleTest looks this up in the namespace of NoticeCase, so it has to stay beside the type;
// without it a failure prints the case as raw bytes.
void PrintTo(const NoticeCase& c, std::ostream* out) {
  *out << c.name;
}

class FileNoticeOf : public ::testing::TestWithParam<NoticeCase> {};

TEST_P(FileNoticeOf, TheProgramsErrorLine) {
  const NoticeCase& c = GetParam();
  // Ordinary output stands before the tested line, so each case also shows that it does not
  // disturb the answer.
  const std::vector<TextLine> lines = {{Dos::kStdout, "a line of output"}, {Dos::kStderr, c.line}};
  EXPECT_EQ(FileNotice("palomire", "x.flc", lines, c.facts), c.notice);
}

// Bytes 4 and 5, where a header has its magic, are 'H' (48h) and 'e' (65h), read low byte first as
// 6548h. The five bytes of FiveBytes end inside the magic, so that notice gives the length
// instead.
const std::vector<uint8_t> kText = {'n', 'o', 't', 'e', 'H', 'e', 'l', 'l', 'o'};

// The program's line picks the kind of notice and the facts fill it in: "File not found" gives
// three reasons for three errno values, and nothing for 0. The names become test names, so they
// must be unique.
INSTANTIATE_TEST_SUITE_P(
    Lines, FileNoticeOf,
    ::testing::Values(
        NoticeCase{"Missing",
                   "File not found",
                   {ENOENT, {}},
                   "palomire: x.flc: No such file or directory"},
        NoticeCase{
            "Unreadable", "File not found", {EACCES, {}}, "palomire: x.flc: Permission denied"},
        NoticeCase{"Directory", "File not found", {EISDIR, {}}, "palomire: x.flc: Is a directory"},
        NoticeCase{
            "Text", "FLIHead magic", {0, kText}, "palomire: x.flc: not a FLIC file (magic 6548h)"},
        NoticeCase{"Empty", "FLIHead magic", {0, {}}, "palomire: x.flc: not a FLIC file (empty)"},
        NoticeCase{"FiveBytes",
                   "FLIHead magic",
                   {0, {1, 2, 3, 4, 5}},
                   "palomire: x.flc: not a FLIC file (5 bytes)"},
        NoticeCase{
            "Big",
            "Unsupported resolution",
            {0, Header(0xAF12, 640, 480)},
            "palomire: x.flc is 640x480, which the DOS player does not show; --any-size plays it"},
        // Width 0 plays as 320.
        NoticeCase{
            "WidthZero",
            "Unsupported resolution",
            {0, Header(0xAF11, 0, 300)},
            "palomire: x.flc is 320x300, which the DOS player does not show; --any-size plays it"},
        NoticeCase{"BrokenFrame",
                   "Framehead magic",
                   {0, Header(0xAF12, 320, 200)},
                   "palomire: x.flc: a frame header is broken; palomire-info x.flc shows where"},
        NoticeCase{"BadChunk",
                   "Wrong type",
                   {0, Header(0xAF12, 320, 200)},
                   "palomire: x.flc: a chunk is of a type it cannot have; palomire-info x.flc "
                   "shows where"},
        // No line of the program's about the file: nothing to add.
        NoticeCase{"HeapOverflow",
                   "Heap overflow: not enough memory for the animation's buffers",
                   {0, Header(0xAF12, 320, 200)},
                   std::nullopt},
        NoticeCase{"NotFoundWithoutAnError", "File not found", {0, {}}, std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// With --any-size, or past the largest picture it plays, the line says what
// plays the file.
TEST(FileNotice, ASizeNoOptionPlays) {
  // Either limit is enough: 8000x16 is only 128000 pixels but too wide, while 2048x2049 fits each
  // way and has 4196352 pixels, 2048 too many.
  const std::vector<TextLine> lines = {{Dos::kStderr, "Unsupported resolution"}};
  EXPECT_EQ(FileNotice("palomire", "x.flc", lines, {0, Header(0xAF12, 8000, 16)}),
            "palomire: x.flc is 8000x16, which the DOS player does not show; --any-size plays "
            "pictures of up to 4096 pixels each way, 4194304 in all");
  // The last argument says that --any-size was given, so the notice leaves out the DOS player.
  EXPECT_EQ(FileNotice("palomire", "x.flc", lines, {0, Header(0xAF12, 2048, 2049)}, true),
            "palomire: x.flc is 2048x2049: --any-size plays pictures of up to 4096 pixels each "
            "way, 4194304 in all");
}

TEST(FileNotice, NamesTheFileOnOneLineAndAnOptionMistaken) {
  const std::vector<TextLine> lines = {{Dos::kStderr, "File not found"}};
  // The name holds a real newline, which the notice spells out as a backslash and x0a.
  EXPECT_EQ(FileNotice("palomire-record", "a\nb.flc", lines, {ENOENT, {}}),
            "palomire-record: a\\x0ab.flc: No such file or directory");
  // The leading dashes bring the hint about options; x.flc with the same error gets none.
  EXPECT_EQ(FileNotice("palomire", "--contrls", lines, {ENOENT, {}}),
            "palomire: --contrls: No such file or directory (and no option of palomire; see "
            "--help)");
  EXPECT_EQ(FileNotice("palomire", "x.flc", {{Dos::kStdout, "File not found"}}, {ENOENT, {}}),
            std::nullopt)
      << "a line on standard output is no error";
}

}  // namespace
}  // namespace palomire::testing
