#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace palomire::testing {

// A fresh temporary directory, removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Writes `bytes` to `name` in the directory and returns its path.
  std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) const;
  std::vector<std::string> Names() const;  // the entries, sorted
  static std::vector<std::string> NamesIn(const std::string& dir);

 private:
  std::string path_;
};

}  // namespace palomire::testing
