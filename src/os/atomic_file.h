#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace palomire {

// A file written whole: under a temporary name beside it, renamed into place
// by Commit, so that a failure, an exception or a signal never leaves a
// partial file at the path. Until Commit, the destructor removes the
// temporary file, and so does every signal whose default action ends the
// process before it takes the action the process had for it. A path that
// names something other than a regular file (a device, a pipe) is written
// straight to. Errors throw std::runtime_error with a one-line "PATH: reason".
// Writes are buffered; a few files may be written at once.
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

  // Where the bytes go until Commit: the temporary file, or the path itself
  // when it names a device or a pipe. Another process may write them there.
  const std::string& WrittenPath() const { return temp_.empty() ? path_ : temp_; }

  // The temporary name for `path`: hidden, in the same directory, and no
  // longer than a file name may be, the path's own name shortened if need be.
  static std::string TempPathFor(const std::string& path);

 private:
  static constexpr size_t kBufferBytes = 64 * 1024;

  void Flush();
  void WriteOut(uint64_t offset, const uint8_t* bytes, size_t size);
  [[noreturn]] void Fail(int error);
  void Discard();

  std::string path_;
  std::string temp_;  // empty when writing straight to the path
  int fd_ = -1;
  int slot_ = -1;         // of the temporary name, for the signal handler
  uint64_t flushed_ = 0;  // bytes of the sequence given to the file
  uint64_t end_ = 0;      // where the next Write goes
  std::vector<uint8_t> buffer_;
};

}  // namespace palomire
