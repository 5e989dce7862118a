#include "machine/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

#include "machine/program_end.h"

namespace palomire {

Dos::~Dos() = default;

BufferedFile* Dos::File(int handle) {
  if (handle < 0 || size_t(handle) >= files_.size()) return nullptr;
  return files_[size_t(handle)].get();
}

int Dos::Open(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a directory is no file to read
    ::close(fd);
    return -1;
  }
  files_.push_back(std::make_unique<BufferedFile>(fd));
  return int(files_.size() - 1);
}

uint32_t Dos::Read(int handle, void* dst, uint32_t count) {
  BufferedFile* file = File(handle);
  return file != nullptr ? file->Read(static_cast<uint8_t*>(dst), count) : 0;
}

void Dos::Seek(int handle, uint32_t offset) {
  if (BufferedFile* file = File(handle)) file->Seek(offset);
}

uint32_t Dos::Tell(int handle) {
  BufferedFile* file = File(handle);
  return file != nullptr ? uint32_t(file->Tell()) : 0;
}

uint64_t Dos::Size(int handle) {
  BufferedFile* file = File(handle);
  return file != nullptr ? file->Size() : 0;
}

uint8_t* Dos::Allocate(size_t bytes) {
  if (bytes > free_memory_) return nullptr;
  free_memory_ -= bytes;
  blocks_.push_back(std::unique_ptr<uint8_t[]>(new uint8_t[bytes]));  // filled below
  std::memset(blocks_.back().get(), leftover_byte_, bytes);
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
