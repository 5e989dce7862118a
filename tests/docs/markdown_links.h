// The links of a Markdown page and the anchors its headings make, read the
// way GitHub renders them, so that a page's relative links and #anchors can be
// checked against the tree.
#pragma once

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace palomire::docs_test {

struct Link {
  int line = 0;        // from 1
  std::string target;  // as written: "docs/page.md#part", "#part", "https://…"
};

// Inline links and images, reference definitions and HTML href/src outside
// code blocks and code spans.
std::vector<Link> LinksOf(std::string_view page);

// The anchor GitHub gives a heading's text: lower case, punctuation other than
// '-' and '_' dropped, spaces as '-'.
std::string AnchorOfHeading(std::string_view heading);

// Every heading's anchor (a repeated one numbered "-1", "-2", … as GitHub
// does) and every HTML id or name.
std::set<std::string> AnchorsOf(std::string_view page);

struct BrokenLink {
  std::string page;  // relative to the root
  int line = 0;
  std::string target;
  std::string why;
};

// The relative links of `page` (a file under `root`) that name no file or
// folder under `root`, or an anchor that the Markdown page they point to lacks.
// Links with a scheme (https:, mailto:) are not followed.
std::vector<BrokenLink> BrokenLinksOf(const std::filesystem::path& root,
                                      const std::filesystem::path& page);

}  // namespace palomire::docs_test
