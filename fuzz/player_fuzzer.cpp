// libFuzzer target: the input as an animation file, played by the whole
// player on virtual time within the bounds of player_input.h. A run that ends
// with another status, without its exit event, with the timer still changed or
// with memory taken beyond the start-up buffers is a failure.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz/player_input.h"

namespace {

// One file per fuzzing process, rewritten for every input and removed after
// it (libFuzzer's child processes end without running exit handlers): in
// memory when /dev/shm is there, in the temporary directory otherwise.
const std::string& InputPath() {
  static const std::string path = [] {
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::is_directory("/dev/shm", error)
                                          ? std::filesystem::path("/dev/shm")
                                          : std::filesystem::temp_directory_path();
    return (dir / ("palomire-fuzz-" + std::to_string(getpid()) + ".flc")).string();
  }();
  return path;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace palomire::fuzz;
  const std::span<const uint8_t> file(data, size);
  if (!WriteFile(InputPath(), file)) {
    std::fprintf(stderr, "cannot write %s\n", InputPath().c_str());
    std::abort();
  }
  const PlayOutcome out = PlayFile(InputPath(), file);
  std::remove(InputPath().c_str());
  if (!out.Acceptable()) {
    std::fprintf(stderr,
                 "bad run: status %d, exit event last %d, timer restored %d, memory used %zu "
                 "(frame buffers %zu), extended %zu (picture of its own size %zu)\n",
                 out.status, int(out.exit_last), int(out.timer_restored), out.memory_used,
                 out.display_memory, out.extended_used, out.own_size_memory);
    std::abort();
  }
  return 0;
}
