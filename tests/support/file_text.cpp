#include "support/file_text.h"

#include <fstream>
#include <sstream>

namespace palomire::testing {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace palomire::testing
