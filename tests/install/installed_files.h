#pragma once

#include <string>
#include <vector>

namespace palomire::testing {

// The commands the install rules put in bin/, sorted.
std::vector<std::string> InstalledCommands();

// Every file the install rules write, relative to the prefix, sorted.
std::vector<std::string> InstalledFiles();

// The regular files under `dir`, relative to it, sorted.
std::vector<std::string> FilesUnder(const std::string& dir);

}  // namespace palomire::testing
