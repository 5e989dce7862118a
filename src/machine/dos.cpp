#include "machine/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "machine/program_end.h"

namespace palomire {

Dos::~Dos() {
  for (int fd : fds_) {
    if (fd >= 0) ::close(fd);
  }
}

int Dos::Open(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a directory is no file to read
    ::close(fd);
    return -1;
  }
  fds_.push_back(fd);
  return int(fds_.size() - 1);
}

uint32_t Dos::Read(int handle, void* dst, uint32_t count) {
  if (handle < 0 || size_t(handle) >= fds_.size()) return 0;
  auto* out = static_cast<uint8_t*>(dst);
  uint32_t done = 0;
  while (done < count) {
    const ssize_t got = ::read(fds_[handle], out + done, count - done);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    done += uint32_t(got);
  }
  return done;
}

void Dos::Seek(int handle, uint32_t offset) {
  if (handle < 0 || size_t(handle) >= fds_.size()) return;
  ::lseek(fds_[handle], off_t(offset), SEEK_SET);
}

uint32_t Dos::Tell(int handle) {
  if (handle < 0 || size_t(handle) >= fds_.size()) return 0;
  const off_t pos = ::lseek(fds_[handle], 0, SEEK_CUR);
  return pos < 0 ? 0 : uint32_t(pos);
}

uint8_t* Dos::Allocate(size_t bytes) {
  if (bytes > free_memory_) return nullptr;
  free_memory_ -= bytes;
  blocks_.push_back(std::make_unique<uint8_t[]>(bytes));
  return blocks_.back().get();
}

uint8_t* Dos::GetMem(size_t bytes) {
  if (uint8_t* block = Allocate(bytes)) return block;
  const FarProc exit_proc = std::exchange(exit_proc_, FarProc{});
  exit_proc.Call();
  WriteLine(kStderr, "Heap overflow: not enough memory for the animation's buffers");
  EndProgram(kHeapOverflowExit);
}

void Dos::WriteLine(int handle, std::string_view text) {
  lines_.push_back({handle, std::string(text)});
}

void Dos::EndProgram(int exit_code) {
  throw ProgramEnd{exit_code};
}

}  // namespace palomire
