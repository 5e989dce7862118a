// Every relative link and #anchor of the README and of docs/ resolves, every
// page of docs/ is reachable from the README, and the check itself finds the
// broken links it is meant to find.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <queue>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "markdown_links.h"

namespace palomire::docs_test {
namespace {

namespace fs = std::filesystem;

const fs::path kRoot = PALOMIRE_SOURCE_DIR;

std::vector<std::string> DocumentationPages() {
  std::vector<std::string> pages = {"README.md"};
  for (const auto& entry : fs::directory_iterator(kRoot / "docs")) {
    if (entry.path().extension() == ".md") {
      pages.push_back(entry.path().lexically_relative(kRoot).generic_string());
    }
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::string Describe(const std::vector<BrokenLink>& broken) {
  std::ostringstream out;
  for (const BrokenLink& link : broken) {
    out << link.page << ":" << link.line << ": " << link.target << ": " << link.why << "\n";
  }
  return out.str();
}

class DocumentationPage : public testing::TestWithParam<std::string> {};

TEST_P(DocumentationPage, EveryRelativeLinkResolves) {
  std::vector<BrokenLink> broken = BrokenLinksOf(kRoot, kRoot / GetParam());
  EXPECT_TRUE(broken.empty()) << Describe(broken);
}

INSTANTIATE_TEST_SUITE_P(Docs, DocumentationPage, testing::ValuesIn(DocumentationPages()),
                         [](const testing::TestParamInfo<std::string>& info) {
                           std::string name = info.param;
                           for (char& c : name) {
                             if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

TEST(Documentation, EveryDocsPageIsReachableFromTheReadme) {
  std::set<std::string> reached = {"README.md"};
  std::queue<std::string> next;
  next.push("README.md");
  while (!next.empty()) {
    fs::path page = kRoot / next.front();
    next.pop();
    for (const Link& link : LinksOf(FileText(page))) {
      std::string path = link.target.substr(0, link.target.find('#'));
      if (path.empty() || path.find(':') != std::string::npos) continue;
      std::string name =
          (page.parent_path() / path).lexically_normal().lexically_relative(kRoot).generic_string();
      if (name.ends_with(".md") && reached.insert(name).second) next.push(name);
    }
  }
  for (const std::string& page : DocumentationPages()) {
    EXPECT_TRUE(reached.contains(page)) << page << " is linked from no page the README leads to";
  }
}

// The check on a small tree of pages: each case is one page of its own (at
// docs/case.md) beside docs/other.md and README.md, and the targets it must
// report, in order.
struct CheckCase {
  const char* name;
  const char* page;
  std::vector<std::string> broken;
};

// ctest names a parameterised test after what this prints.
void PrintTo(const CheckCase& c, std::ostream* out) {
  *out << c.name;
}

const char kOther[] =
    "# Other page\n"
    "## With `--controls`\n"
    "## Step, seek and speed\n"
    "## Repeat\n"
    "## Repeat\n"
    "## An — em dash\n"
    "<a id=\"keys\"></a>\n";

const CheckCase kCheckCases[] = {
    {"FileThatExists", "[other](other.md) [up](../README.md) ![img](../README.md)\n", {}},
    {"MissingFile",
     "see [gone](gone.md) and [also](../nowhere/x.png)\n",
     {"gone.md", "../nowhere/x.png"}},
    {"MissingImage", "![picture](missing.gif)\n", {"missing.gif"}},
    {"FolderLink", "[the docs](.) [root](..) [no folder](../nope/)\n", {"../nope/"}},
    {"AnchorsMadeLikeGitHub",
     "[a](other.md#other-page) [b](other.md#with---controls) [c](other.md#step-seek-and-speed)\n"
     "[d](other.md#repeat) [e](other.md#repeat-1) [f](other.md#an--em-dash) [g](other.md#keys)\n",
     {}},
    {"MissingAnchor",
     "[a](other.md#nothing-here) [b](other.md#repeat-2) [c](other.md#Other-Page)\n",
     {"other.md#nothing-here", "other.md#repeat-2", "other.md#Other-Page"}},
    {"AnchorOnThisPage", "# Here\n[a](#here) [b](#there)\n", {"#there"}},
    {"AnchorIntoAFileThatIsNotMarkdown",
     "[x](../README.md#x) [y](picture.txt#y)\n",
     {"picture.txt#y"}},
    {"OutsideTheTree", "[x](../../etc/passwd)\n", {"../../etc/passwd"}},
    {"RootRelative", "[x](/docs/other.md) [y](/docs/gone.md)\n", {"/docs/gone.md"}},
    {"PercentEncoded", "[x](with%20space.md) [y](with%20none.md)\n", {"with%20none.md"}},
    {"TitleAndAngleBrackets", "[x](other.md \"Other\") [y](<gone.md>)\n", {"gone.md"}},
    {"ReferenceDefinitionAndHtml",
     "[x][ref]\n\n[ref]: gone.md\n<img src=\"none.png\">\n",
     {"gone.md", "none.png"}},
    {"ExternalLinksAreNotFollowed", "[w](https://example.org/x) [m](mailto:a@example.org)\n", {}},
    {"CodeIsNotALink",
     "```\n[a](gone.md)\n```\n`[b](gone.md)` and ``[c](`gone`.md)``\n"
     "a span `over\n[d](gone.md) lines`\n[e](gone-too.md)\n",
     {"gone-too.md"}},
    {"HeadingInCodeBlockIsNoAnchor", "```\n# Fake\n```\n[a](#fake)\n", {"#fake"}},
};

class LinkCheck : public testing::TestWithParam<CheckCase> {
 protected:
  void SetUp() override {
    root_ = fs::path(testing::TempDir()) / ("palomire_links_" + std::string(GetParam().name));
    fs::remove_all(root_);
    fs::create_directories(root_ / "docs");
    Write("README.md", "# Top\n## X\n");
    Write("docs/other.md", kOther);
    Write("docs/picture.txt", "not Markdown\n");
    Write("docs/with space.md", "# Space\n");
    Write("docs/case.md", GetParam().page);
  }
  void TearDown() override { fs::remove_all(root_); }
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(root_ / name, std::ios::binary) << text;
  }
  fs::path root_;
};

TEST_P(LinkCheck, ReportsExactlyTheBrokenLinks) {
  std::vector<BrokenLink> broken = BrokenLinksOf(root_, root_ / "docs/case.md");
  std::vector<std::string> targets;
  for (const BrokenLink& link : broken) {
    EXPECT_EQ(link.page, "docs/case.md");
    EXPECT_GE(link.line, 1);
    targets.push_back(link.target);
  }
  EXPECT_EQ(targets, GetParam().broken) << Describe(broken);
}

INSTANTIATE_TEST_SUITE_P(Cases, LinkCheck, testing::ValuesIn(kCheckCases),
                         [](const testing::TestParamInfo<CheckCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(LinkCheckLines, NameTheLineOfTheLink) {
  std::vector<Link> links =
      LinksOf("# T\n\ntext [a](a.md)\n```\n[b](b.md)\n```\nx `y\nz` [c](c.md)\n");
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].line, 3);
  EXPECT_EQ(links[0].target, "a.md");
  EXPECT_EQ(links[1].line, 8);
  EXPECT_EQ(links[1].target, "c.md");
}

}  // namespace
}  // namespace palomire::docs_test
