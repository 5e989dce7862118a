#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace palomire {

// A file opened read-only, read through a buffer as DOS's own disk buffers
// do: small reads come from the buffer, which is refilled with one large read
// when it runs dry, so a program that reads a header of a few bytes at a time
// costs the host a system call per buffer, not per read. Large reads go
// straight to their destination. Moving the position drops the buffer, so
// nothing read before a seek is served after it.
//
// A file that cannot seek (a pipe, a device) is held in memory, read whole
// when it was opened, and read and moved in as any other.
class BufferedFile {
 public:
  static constexpr size_t kBufferBytes = 64 * 1024;
  static constexpr size_t kDirectReadBytes = kBufferBytes / 2;  // and larger: no buffer

  explicit BufferedFile(int fd);
  explicit BufferedFile(std::shared_ptr<const std::vector<uint8_t>> contents);
  ~BufferedFile();  // closes the file
  BufferedFile(const BufferedFile&) = delete;
  BufferedFile& operator=(const BufferedFile&) = delete;

  // Up to `count` bytes; fewer at the end of the file or on an error.
  uint32_t Read(uint8_t* dst, uint32_t count);
  void Seek(uint32_t offset);
  uint64_t Tell() const { return position_; }
  // The file's length when it was opened (0 when the host cannot tell): asked
  // once, as the player asks it after every frame.
  uint64_t Size() const { return size_; }

 private:
  // One host read, retried when a signal interrupts it; what it gave, 0 at
  // the end or on an error.
  size_t HostRead(uint8_t* dst, size_t count);

  int fd_ = -1;                                           // -1 for contents held in memory
  std::shared_ptr<const std::vector<uint8_t>> contents_;  // shared with later runs
  uint64_t size_ = 0;
  uint64_t position_ = 0;  // of the next byte the program reads
  std::unique_ptr<uint8_t[]> buffer_;
  size_t begin_ = 0;  // buffer_[begin_, end_) are the file's bytes from position_ on
  size_t end_ = 0;
};

}  // namespace palomire
