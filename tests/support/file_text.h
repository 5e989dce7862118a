#pragma once

#include <string>

namespace palomire::testing {

// The whole of a file as bytes in a string; empty when it cannot be read.
std::string ReadFile(const std::string& path);

}  // namespace palomire::testing
