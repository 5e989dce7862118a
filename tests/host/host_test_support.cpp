#include "host/host_test_support.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "encode/flic_encoder.h"
#include "encode/flic_format.h"

namespace palomire::testing {

bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

uint32_t QuadrantColour(int x, int y) {
  if (y == 50) return kYellow;
  if (y < 100) return x < 160 ? kRed : kGreen;
  return x < 160 ? kBlue : kWhite;
}

std::vector<uint8_t> QuadrantAnimation(int height, bool bad_second_frame) {
  const uint32_t colours[] = {0, kRed, kGreen, kBlue, kWhite, kYellow};
  IndexedFrame frame;
  frame.height = height;
  for (int i = 0; i < 6; ++i) {
    frame.palette[3 * i] = uint8_t(colours[i] >> 16);
    frame.palette[3 * i + 1] = uint8_t(colours[i] >> 8);
    frame.palette[3 * i + 2] = uint8_t(colours[i]);
  }
  frame.pixels.resize(size_t(320) * height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < 320; ++x) {
      const uint32_t c = QuadrantColour(x, y * 200 / height);
      int index = 0;
      while (colours[index] != c) ++index;
      frame.pixels[size_t(y) * 320 + x] = uint8_t(index);
    }
  }
  std::vector<IndexedFrame> frames{frame};
  if (bad_second_frame) frames.push_back(frame);
  std::vector<uint8_t> file =
      EncodeFlic(frames, height == 200 ? FlicKind::kFli : FlicKind::kFlc, 10);
  if (bad_second_frame) {
    const size_t first = flic::kHeaderBytes;
    const uint32_t first_size = file[first] | file[first + 1] << 8 | file[first + 2] << 16 |
                                uint32_t(file[first + 3]) << 24;
    flic::StoreU16(&file[first + first_size + 4], 0x1234);
  }
  return file;
}

Child::Child(const Options& options) {
  pid_ = fork();
  if (pid_ < 0) throw std::runtime_error("fork failed");
  if (pid_ == 0) {
    for (const auto& name : options.unset_env) unsetenv(name.c_str());
    for (const auto& [name, value] : options.set_env) setenv(name.c_str(), value.c_str(), 1);
    const int in = open("/dev/null", O_RDONLY);
    const int out = open(options.stdout_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = open(options.stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    setsid();  // no controlling terminal: the player sees none
    // Some tests kill the player with SIGSEGV and the like on purpose: where
    // core dumps are on, none lands in the build tree.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
    std::vector<char*> argv;
    for (const auto& arg : options.argv) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    _exit(127);
  }
}

Child::~Child() {
  if (!status_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::optional<int> Child::Wait(std::chrono::milliseconds deadline) {
  if (status_) return status_;
  WaitUntil(
      [&] {
        int raw = 0;
        if (waitpid(pid_, &raw, WNOHANG) != pid_) return false;
        status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
        killed_by_ = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
        return true;
      },
      deadline);
  return status_;
}

bool Catches(pid_t pid, const std::string& path, int signal) {
  const std::string proc = "/proc/" + std::to_string(pid);
  std::error_code error;
  if (std::filesystem::read_symlink(proc + "/exe", error) !=
      std::filesystem::canonical(path, error)) {
    return false;
  }
  std::istringstream status(ReadFile(proc + "/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("SigCgt:", 0) != 0) continue;
    const uint64_t caught = std::stoull(line.substr(7), nullptr, 16);
    return (caught >> (signal - 1) & 1) != 0;
  }
  return false;
}

int Run(const std::vector<std::string>& argv, std::string* out,
        const std::vector<std::pair<std::string, std::string>>& set_env) {
  TempDir dir;
  Child::Options options;
  options.argv = argv;
  options.set_env = set_env;
  options.stdout_path = dir.File("out");
  Child child(options);
  const std::optional<int> status = child.Wait();
  if (out != nullptr) *out = ReadFile(dir.File("out"));
  return status.value_or(-1);
}

}  // namespace palomire::testing
