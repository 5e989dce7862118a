#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "machine/buffered_file.h"
#include "machine/far_proc.h"

namespace palomire {

// One line the program wrote, and to which DOS handle (1 output, 2 error).
struct TextLine {
  int handle;
  std::string text;
};

// The DOS services the program uses: files by name, read-only; memory from a
// finite pool; text lines on the standard handles; the end of the program.
// The files that could not seek, by name, as they were read whole: a host
// that starts the program again on a fresh machine (a replay) hands them on,
// since a pipe gives its bytes only once.
using WholeFiles = std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>>;

class Dos {
 public:
  static constexpr int kStdout = 1;
  static constexpr int kStderr = 2;
  static constexpr size_t kDefaultFreeMemory = 600 * 1024;
  // Memory above the first megabyte, which a program reaches through a DOS
  // extender: a later PC's, enough for the largest picture the card shows.
  static constexpr size_t kDefaultExtendedMemory = size_t{16} << 20;
  static constexpr int kHeapOverflowExit = 203;

  Dos() = default;
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  // Files that cannot seek (pipes, devices) are read whole at open, up to
  // this much (unless set otherwise); past it the open fails with a line on
  // the error handle.
  static constexpr size_t kMostUnseekableBytes = size_t{256} << 20;

  // Returns a handle, or -1 when the file cannot be opened for reading.
  // Never blocks for good: a pipe is waited for and read calling
  // `while_waiting` between its waits of a few milliseconds and its reads,
  // which may throw to give up.
  int Open(const std::string& name, FarProc while_waiting = {});
  // Reads up to `count` bytes; returns how many came. A failed read gives 0.
  uint32_t Read(int handle, void* dst, uint32_t count);
  // Moves to a byte offset from the start; past the end is no error.
  void Seek(int handle, uint32_t offset);
  uint32_t Tell(int handle);
  // The file's length in bytes, as fstat gave it when the file was opened;
  // 0 for a bad handle.
  uint64_t Size(int handle);

  // For a host's message once the program has ended, as DOS keeps an
  // extended error: the host system's error number of the last open that
  // failed (ENOENT, EACCES, EISDIR, EFBIG for a pipe too large to hold); 0
  // when the last open succeeded or none was tried.
  int LastOpenError() const { return open_error_; }
  // The first `count` bytes of the file opened last, read again from its
  // start (fewer when it is shorter); empty when no open succeeded.
  std::vector<uint8_t> FirstBytesOfLastFile(size_t count);

  // A block that stays until the machine goes away, or nullptr when the
  // pool is used up.
  uint8_t* Allocate(size_t bytes);
  // The language runtime's allocation: on a heap overflow it runs the
  // program's exit procedure, reports on the error handle and ends the
  // program with status 203.
  uint8_t* GetMem(size_t bytes);
  // The same from extended memory, for buffers larger than conventional
  // memory holds; on an overflow it ends the program as GetMem does.
  uint8_t* GetExtendedMem(size_t bytes);
  void SetExitProc(FarProc proc) { exit_proc_ = proc; }
  void SetFreeMemory(size_t bytes) { free_memory_ = bytes; }
  // Blocks handed out from now on hold `value` in every byte, as memory that
  // an earlier program left behind would; 0 until set.
  void SetLeftoverByte(uint8_t value) { leftover_byte_ = value; }
  size_t FreeMemory() const { return free_memory_; }
  void SetExtendedMemory(size_t bytes) { free_extended_ = bytes; }
  size_t ExtendedMemory() const { return free_extended_; }
  void SetMostUnseekableBytes(size_t bytes) { most_unseekable_bytes_ = bytes; }
  // Files read whole are kept in `files` and found there when opened again.
  void ShareWholeFiles(std::shared_ptr<WholeFiles> files) { whole_files_ = std::move(files); }

  void WriteLine(int handle, std::string_view text);
  // The text screen cleared: the program's lines go. DOS's own lines (a pipe
  // too large to hold) stay, to be read beside the message the program
  // writes after its clear.
  void ClearProgramLines() { lines_.clear(); }
  // DOS's own lines first, then the program's.
  std::vector<TextLine> Lines() const;
  std::vector<TextLine> TakeLines();

  [[noreturn]] void EndProgram(int exit_code);

 private:
  BufferedFile* File(int handle);
  uint8_t* AllocateFrom(size_t& pool, size_t bytes);
  [[noreturn]] void HeapOverflow();
  // The whole of a file that cannot seek, or nullopt when it is too large.
  std::optional<std::vector<uint8_t>> ReadWhole(int fd, const std::string& name,
                                                FarProc while_waiting);

  std::vector<std::unique_ptr<BufferedFile>> files_;
  int open_error_ = 0;
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  size_t free_memory_ = kDefaultFreeMemory;
  size_t free_extended_ = kDefaultExtendedMemory;
  size_t most_unseekable_bytes_ = kMostUnseekableBytes;
  std::shared_ptr<WholeFiles> whole_files_;
  uint8_t leftover_byte_ = 0;
  FarProc exit_proc_;
  std::vector<TextLine> dos_lines_;
  std::vector<TextLine> lines_;
};

}  // namespace palomire
