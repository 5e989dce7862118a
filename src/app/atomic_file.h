#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace palomire {

// A file written under a temporary name in its own directory and renamed into
// place by Commit, so that a failure, an exception or SIGINT, SIGTERM or SIGHUP
// never leaves a partial file at the path: until Commit, the destructor and
// those signals remove the temporary file. Errors throw std::runtime_error with
// a one-line "PATH: reason". One at a time in a program.
class AtomicFile {
 public:
  explicit AtomicFile(const std::string& path);
  ~AtomicFile();
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  void Write(std::span<const uint8_t> bytes);
  void WriteAt(uint64_t offset, std::span<const uint8_t> bytes);
  // Gives the file the permissions of a new file, closes it and renames it.
  void Commit();

 private:
  [[noreturn]] void Fail(const std::string& reason);
  void Discard();

  std::string path_;
  std::string temp_;
  int fd_ = -1;
  uint64_t end_ = 0;
};

}  // namespace palomire
