/*
 * Finds the links of a Markdown page with regular expressions and checks the relative ones against
 * the files on disk. BrokenLinksOf reads a page, takes its targets from LinksOf, resolves each
 * path against the page's folder or the root, and looks an anchor up in what AnchorsOf finds in
 * the target page. Link patterns run over text whose code is blanked but whose newlines stay, so
 * LineAt can turn a match position into a line number. No page is cached: the target is read and
 * scanned again for each link with an anchor.
 */
#include "markdown_links.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace palomire::docs_test {
namespace {

namespace fs = std::filesystem;

// The page with the lines of fenced code blocks blanked, newlines kept, so
// positions still give line numbers.
std::string WithoutCodeBlocks(std::string_view page) {
  std::string out;
  bool in_block = false;
  std::string_view fence;
  size_t start = 0;
  while (start < page.size()) {
    size_t end = page.find('\n', start);
    if (end == std::string_view::npos) end = page.size();
    std::string_view line = page.substr(start, end - start);
    // On a blank line the search gives npos; min turns that into the line's size, so substr yields
    // an empty view instead of throwing.
    std::string_view trimmed = line.substr(std::min(line.find_first_not_of(' '), line.size()));
    bool is_fence = trimmed.starts_with("```") || trimmed.starts_with("~~~");
    if (!in_block && is_fence) {
      in_block = true;
      // Kept because a block opened with tildes may hold lines of backticks as content, and the
      // reverse; a fence of the other kind does not close it.
      fence = trimmed.substr(0, 3);
    } else if (in_block && is_fence && trimmed.starts_with(fence)) {
      in_block = false;
    } else if (!in_block) {
      out += line;
    }
    if (end < page.size()) out += '\n';
    start = end + 1;
  }
  return out;
}

// Code spans (a run of backticks up to the next run of the same length, also
// across lines) blanked, newlines kept.
std::string WithoutCodeSpans(std::string text) {
  size_t i = 0;
  while ((i = text.find('`', i)) != std::string::npos) {
    size_t run = text.find_first_not_of('`', i);
    if (run == std::string::npos) break;
    size_t length = run - i;
    size_t close = run;
    for (;;) {
      close = text.find('`', close);
      if (close == std::string::npos) break;
      size_t close_end = text.find_first_not_of('`', close);
      if (close_end == std::string::npos) close_end = text.size();
      if (close_end - close == length) break;
      close = close_end;
    }
    if (close == std::string::npos) {
      i = run;  // no closing run: the backticks are literal
      continue;
    }
    // Overwriting in place keeps the text's length, so positions found later still fit the page's
    // lines.
    for (size_t k = i; k < close + length; ++k) {
      if (text[k] != '\n') text[k] = ' ';
    }
    i = close + length;
  }
  return text;
}

int LineAt(const std::string& text, size_t position) {
  return 1 + static_cast<int>(std::count(text.begin(), text.begin() + position, '\n'));
}

bool HasScheme(const std::string& target) {
  // A slash before the colon rules a scheme out: "mailto:x" has one, "docs/a:b.md" is a relative
  // path.
  static const std::regex scheme("^[A-Za-z][A-Za-z0-9+.-]*:");
  return std::regex_search(target, scheme);
}

std::string PercentDecoded(const std::string& path) {
  std::string out;
  for (size_t i = 0; i < path.size(); ++i) {
    // Both digits must be there and be hexadecimal, or stoi could throw or take one digit;
    // otherwise the '%' stays as written. "a%20b" becomes "a b", "50%" is unchanged.
    if (path[i] == '%' && i + 2 < path.size() &&
        std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
      out += static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += path[i];
    }
  }
  return out;
}

// A file that cannot be opened gives an empty string, as an empty file does.
std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

std::vector<Link> LinksOf(std::string_view page) {
  // Blocks go first: a lone backtick inside a block could otherwise pair with one after it and
  // blank the links between them.
  std::string text = WithoutCodeSpans(WithoutCodeBlocks(page));
  std::vector<Link> links;
  auto collect = [&](const std::regex& pattern) {
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern);
         it != std::sregex_iterator(); ++it) {
      // The position is the target's, not the match's: a reference definition's match may begin
      // with the newline before it, which would give the line above.
      links.push_back({LineAt(text, static_cast<size_t>(it->position(1))), (*it)[1].str()});
    }
  };
  // The end of an inline link or image: "](target)" or "](target "title")".
  collect(std::regex(R"re(\]\(\s*<?([^()\s<>]+)>?(?:\s+"[^"]*")?\s*\))re"));
  // A reference definition: "[name]: target" at the start of a line.
  collect(std::regex(R"re((?:^|\n) {0,3}\[[^\]\n]+\]:[ \t]*<?([^\s<>]+))re"));
  collect(std::regex(R"re(\b(?:href|src)\s*=\s*"([^"]*)")re"));
  // The three patterns leave three groups; sorting by line merges them, and within a line the
  // order of collection stays.
  std::stable_sort(links.begin(), links.end(),
                   [](const Link& a, const Link& b) { return a.line < b.line; });
  return links;
}

std::string AnchorOfHeading(std::string_view heading) {
  std::string anchor;
  for (size_t i = 0; i < heading.size(); ++i) {
    auto c = static_cast<unsigned char>(heading[i]);
    // Bytes of UTF-8 letters are copied as they are, without lowering their case.
    if (c >= 0x80) {
      // U+2000 to U+207F (dashes, quotes, ellipsis) is punctuation: dropped.
      if (c == 0xE2 && i + 2 < heading.size() &&
          (static_cast<unsigned char>(heading[i + 1]) & 0xFE) == 0x80) {
        // With the loop's own step this passes all three bytes of the character.
        i += 2;
        continue;
      }
      anchor += static_cast<char>(c);
    } else if (std::isalnum(c) || c == '-' || c == '_') {
      anchor += static_cast<char>(std::tolower(c));
    } else if (c == ' ') {
      anchor += '-';
    }
  }
  return anchor;
}

std::set<std::string> AnchorsOf(std::string_view page) {
  // Code spans stay, since their words belong to a heading's anchor; AnchorOfHeading drops the
  // backticks.
  std::string text = WithoutCodeBlocks(page);
  std::set<std::string> anchors;
  std::map<std::string, int> seen;
  // The newline after a heading is looked at but not consumed, because the heading on the next
  // line needs it to match. Closing marks are left out: "## Part ##" gives "Part".
  static const std::regex heading(R"re((?:^|\n) {0,3}#{1,6}[ \t]+([^\n]*?)[ \t#]*(?=\n|$))re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), heading);
       it != std::sregex_iterator(); ++it) {
    std::string anchor = AnchorOfHeading((*it)[1].str());
    int repeat = seen[anchor]++;
    anchors.insert(repeat == 0 ? anchor : anchor + "-" + std::to_string(repeat));
  }
  static const std::regex id(R"re(\b(?:id|name)\s*=\s*"([^"]+)")re");
  for (auto it = std::sregex_iterator(text.begin(), text.end(), id); it != std::sregex_iterator();
       ++it) {
    anchors.insert((*it)[1].str());
  }
  return anchors;
}

std::vector<BrokenLink> BrokenLinksOf(const fs::path& root, const fs::path& page) {
  // Both paths are resolved the same way because lexically_relative compares them only as text.
  const fs::path base = fs::weakly_canonical(root);
  const fs::path from = fs::weakly_canonical(page);
  const std::string name = from.lexically_relative(base).generic_string();
  std::vector<BrokenLink> broken;
  for (const Link& link : LinksOf(FileText(from))) {
    auto report = [&](std::string why) { broken.push_back({name, link.line, link.target, why}); };
    if (HasScheme(link.target)) continue;
    size_t hash = link.target.find('#');
    // Split first, decoded after, so a "%23" in a file name does not start an anchor. The anchor
    // itself is compared as written.
    std::string path = PercentDecoded(link.target.substr(0, hash));
    std::string anchor = hash == std::string::npos ? "" : link.target.substr(hash + 1);
    if (path.empty() && hash == std::string::npos) {
      report("empty link");
      continue;
    }
    // "#part" means the page itself. The leading slash is cut because joining an absolute path
    // would replace the root.
    fs::path target = path.empty()            ? from
                      : path.starts_with('/') ? (base / path.substr(1)).lexically_normal()
                                              : (from.parent_path() / path).lexically_normal();
    std::string inside = target.lexically_relative(base).generic_string();
    // From docs/a.md, "../../x" becomes "../x" relative to the root and is refused before the disk
    // is asked.
    if (inside.empty() || inside.starts_with("..")) {
      report("outside the tree");
      continue;
    }
    if (!fs::exists(target)) {
      report("no such file or folder");
      continue;
    }
    if (anchor.empty()) continue;
    if (target.extension() != ".md" || fs::is_directory(target)) {
      report("an anchor into a file that is not a Markdown page");
    } else if (!AnchorsOf(FileText(target)).contains(anchor)) {
      report("no heading or id \"" + anchor + "\" in " + inside);
    }
  }
  return broken;
}

}  // namespace palomire::docs_test
