#include "machine/dos.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "machine/program_end.h"

namespace palomire {

Dos::~Dos() = default;

BufferedFile* Dos::File(int handle) {
  if (handle < 0 || size_t(handle) >= files_.size()) return nullptr;
  return files_[size_t(handle)].get();
}

namespace {

constexpr int kWaitSliceMs = 10;

std::string SizeText(size_t bytes) {
  if (bytes % (size_t{1} << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  return std::to_string(bytes) + " bytes";
}

// Closes the descriptor however the open ends.
struct Descriptor {
  int fd;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

std::optional<std::vector<uint8_t>> Dos::ReadWhole(int fd, const std::string& name,
                                                   FarProc while_waiting) {
  std::vector<uint8_t> bytes;
  for (;;) {
    // Between every read and wait: a slow writer never holds off the stop.
    while_waiting.Call();
    pollfd in{fd, POLLIN, 0};
    const int ready = ::poll(&in, 1, kWaitSliceMs);
    if (ready == 0 || (ready < 0 && errno == EINTR)) continue;
    if (ready < 0) return bytes;
    const size_t have = bytes.size();
    bytes.resize(have + BufferedFile::kBufferBytes);
    const ssize_t got = ::read(fd, bytes.data() + have, BufferedFile::kBufferBytes);
    bytes.resize(have + size_t(std::max<ssize_t>(got, 0)));
    if (got < 0 && (errno == EAGAIN || errno == EINTR)) continue;
    if (got <= 0) return bytes;  // the end, or an error: what came is the file
    if (bytes.size() > most_unseekable_bytes_) {
      dos_lines_.push_back({kStderr, name + ": more than " + SizeText(most_unseekable_bytes_) +
                                         " from a pipe or device, more than is held in memory"});
      return std::nullopt;
    }
  }
}

int Dos::Open(const std::string& name, FarProc while_waiting) {
  open_error_ = 0;
  if (whole_files_) {
    if (auto kept = whole_files_->find(name); kept != whole_files_->end()) {
      files_.push_back(std::make_unique<BufferedFile>(kept->second));
      return int(files_.size() - 1);
    }
  }
  // Not blocking: a FIFO's open would wait for a writer, deaf to everything.
  Descriptor file{::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  struct stat st {};
  if (file.fd < 0 || ::fstat(file.fd, &st) != 0) {
    open_error_ = errno;
    return -1;
  }
  if (S_ISDIR(st.st_mode)) {  // a directory is no file
    open_error_ = EISDIR;
    return -1;
  }
  if (S_ISREG(st.st_mode) || S_ISBLK(st.st_mode)) {
    ::fcntl(file.fd, F_SETFL, ::fcntl(file.fd, F_GETFL) & ~O_NONBLOCK);
    files_.push_back(std::make_unique<BufferedFile>(std::exchange(file.fd, -1)));
  } else {
    // A pipe, a FIFO or a character device: what the player reads again
    // (every pass, after a seek) must be there again.
    std::optional<std::vector<uint8_t>> bytes = ReadWhole(file.fd, name, while_waiting);
    if (!bytes) {
      open_error_ = EFBIG;
      return -1;
    }
    auto contents = std::make_shared<const std::vector<uint8_t>>(std::move(*bytes));
    if (whole_files_) (*whole_files_)[name] = contents;
    files_.push_back(std::make_unique<BufferedFile>(std::move(contents)));
  }
  return int(files_.size() - 1);
}

std::vector<uint8_t> Dos::FirstBytesOfLastFile(size_t count) {
  if (open_error_ != 0 || files_.empty()) return {};
  BufferedFile& file = *files_.back();
  std::vector<uint8_t> bytes(count);
  file.Seek(0);
  bytes.resize(file.Read(bytes.data(), uint32_t(count)));
  return bytes;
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

uint8_t* Dos::AllocateFrom(size_t& pool, size_t bytes) {
  if (bytes > pool) return nullptr;
  pool -= bytes;
  blocks_.push_back(std::unique_ptr<uint8_t[]>(new uint8_t[bytes]));  // filled below
  std::memset(blocks_.back().get(), leftover_byte_, bytes);
  return blocks_.back().get();
}

uint8_t* Dos::Allocate(size_t bytes) {
  return AllocateFrom(free_memory_, bytes);
}

uint8_t* Dos::GetMem(size_t bytes) {
  if (uint8_t* block = Allocate(bytes)) return block;
  HeapOverflow();
}

uint8_t* Dos::GetExtendedMem(size_t bytes) {
  if (uint8_t* block = AllocateFrom(free_extended_, bytes)) return block;
  HeapOverflow();
}

void Dos::HeapOverflow() {
  const FarProc exit_proc = std::exchange(exit_proc_, FarProc{});
  exit_proc.Call();
  WriteLine(kStderr, "Heap overflow: not enough memory for the animation's buffers");
  EndProgram(kHeapOverflowExit);
}

void Dos::WriteLine(int handle, std::string_view text) {
  lines_.push_back({handle, std::string(text)});
}

std::vector<TextLine> Dos::Lines() const {
  std::vector<TextLine> lines = dos_lines_;
  lines.insert(lines.end(), lines_.begin(), lines_.end());
  return lines;
}

std::vector<TextLine> Dos::TakeLines() {
  std::vector<TextLine> lines = Lines();
  dos_lines_.clear();
  lines_.clear();
  return lines;
}

void Dos::EndProgram(int exit_code) {
  throw ProgramEnd{exit_code};
}

}  // namespace palomire
