/*
 * Turns the command line's words into options in one pass, setting aside the words that are not
 * options. The first bad option ends the parse with its message; the file, output and size are
 * checked only after the loop, so options may stand before, between or after them.
 */
#include "thumbnail/thumbnail_options.h"

#include <charconv>

namespace palomire {

std::variant<ThumbnailOptions, std::string> ParseThumbnailOptions(
    const std::vector<std::string>& words) {
  ThumbnailOptions options;
  std::vector<std::string> args;
  bool options_ended = false;
  for (size_t i = 0; i < words.size(); ++i) {
    const std::string& word = words[i];
    if (options_ended || word.rfind("--", 0) != 0) {
      args.push_back(word);
      continue;
    }
    // Without "=" this is npos, and substr then yields the whole word as the name.
    const size_t equals = word.find('=');
    const std::string name = word.substr(0, equals);
    if (word == "--") {
      options_ended = true;
    } else if (name == "--any-size") {
      if (equals != std::string::npos) return word + ": " + name + " takes no value";
      options.any_size = true;
    } else if (name == "--help" || name == "--version") {
      if (equals != std::string::npos) return word + ": " + name + " takes no value";
      (name == "--help" ? options.help : options.version) = true;
    } else if (name == "--transparent") {
      std::string value;
      if (equals != std::string::npos) {
        value = word.substr(equals + 1);
      } else if (i + 1 < words.size()) {
        // The next word is taken whatever it looks like, and the increment keeps the loop from
        // reading it again.
        value = words[++i];
      } else {
        return name + ": needs a value";
      }
      options.transparent = ParseTransparentKey(value);
      if (!options.transparent) {
        return name + " " + value + ": must be an index 0 to 255, or auto";
      }
    } else {
      return name + ": no such option (see --help)";
    }
  }
  // Comes before the count of arguments, so --help works without a file.
  if (options.help || options.version) return options;
  if (args.size() < 2 || args.size() > 3) return std::string("needs FILE OUT.png [SIZE]");
  options.file = args[0];
  options.out = args[1];
  if (args.size() == 3) {
    const std::string& text = args[2];
    int size = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), size);
    // The end pointer must reach the end of the text: "12x" parses as 12 but is refused. A number
    // too large for int is caught by ec.
    if (ec != std::errc() || ptr != text.data() + text.size() || size < 1 ||
        size > kMaxThumbnailSize) {
      return "SIZE " + text + ": must be a whole number 1 to " + std::to_string(kMaxThumbnailSize);
    }
    options.size = size;
  }
  return options;
}

}  // namespace palomire
