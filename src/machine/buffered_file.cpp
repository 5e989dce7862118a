#include "machine/buffered_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

namespace palomire {

BufferedFile::BufferedFile(int fd) : fd_(fd), buffer_(std::make_unique<uint8_t[]>(kBufferBytes)) {
  struct stat st {};
  if (::fstat(fd_, &st) == 0 && st.st_size > 0) size_ = uint64_t(st.st_size);
}

BufferedFile::BufferedFile(std::shared_ptr<const std::vector<uint8_t>> contents)
    : contents_(std::move(contents)), size_(contents_->size()) {}

BufferedFile::~BufferedFile() {
  if (fd_ >= 0) ::close(fd_);
}

size_t BufferedFile::HostRead(uint8_t* dst, size_t count) {
  for (;;) {
    const ssize_t got = ::read(fd_, dst, count);
    if (got >= 0) return size_t(got);
    if (errno != EINTR) return 0;
  }
}

uint32_t BufferedFile::Read(uint8_t* dst, uint32_t count) {
  if (fd_ < 0) {
    const uint64_t left = position_ < size_ ? size_ - position_ : 0;
    const uint32_t take = uint32_t(std::min<uint64_t>(count, left));
    if (take > 0) std::memcpy(dst, contents_->data() + position_, take);
    position_ += take;
    return take;
  }
  uint32_t done = 0;
  while (done < count) {
    if (begin_ == end_) {
      const size_t want = count - done;
      if (want >= kDirectReadBytes) {
        const size_t got = HostRead(dst + done, want);
        if (got == 0) break;
        done += uint32_t(got);
        continue;
      }
      begin_ = 0;
      end_ = HostRead(buffer_.get(), kBufferBytes);
      if (end_ == 0) break;
    }
    const size_t take = std::min<size_t>(count - done, end_ - begin_);
    std::memcpy(dst + done, buffer_.get() + begin_, take);
    begin_ += take;
    done += uint32_t(take);
  }
  position_ += done;
  return done;
}

void BufferedFile::Seek(uint32_t offset) {
  if (fd_ < 0) {
    position_ = offset;
    return;
  }
  begin_ = end_ = 0;
  if (::lseek(fd_, off_t(offset), SEEK_SET) >= 0) position_ = offset;
}

}  // namespace palomire
