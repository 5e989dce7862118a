#include "video/ffmpeg_video.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace palomire {

namespace {

// Writes all of `bytes` to `fd`; false with errno set when it cannot. A
// reader that went away is EPIPE, not a signal: SIGPIPE is held back on this
// thread while it writes, and one it raised is taken before it is let through.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  sigset_t pipe_signal, old_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  bool ok = true;
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, bytes + done, size - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ok = false;
      break;
    }
    done += size_t(n);
  }
  const int saved = errno;
  if (!ok && saved == EPIPE && !sigismember(&old_mask, SIGPIPE)) {
    const timespec now{0, 0};
    while (sigtimedwait(&pipe_signal, nullptr, &now) == SIGPIPE) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  errno = saved;
  return ok;
}

// The last line ffmpeg wrote to `fd` (its standard error), at most 300 bytes of it.
std::string LastLine(int fd) {
  char text[4096];
  const off_t size = lseek(fd, 0, SEEK_END);
  const off_t from = std::max<off_t>(0, size - off_t(sizeof text - 1));
  const ssize_t n = pread(fd, text, sizeof text - 1, from);
  std::string all(text, n > 0 ? size_t(n) : 0);
  while (!all.empty() && (all.back() == '\n' || all.back() == '\r')) all.pop_back();
  std::string line =
      all.substr(all.find_last_of('\n') == std::string::npos ? 0 : all.find_last_of('\n') + 1);
  if (line.size() > 300) line.resize(300);
  return line;
}

}  // namespace

bool FfmpegInstalled() {
  const char* path = std::getenv("PATH");
  std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
  size_t start = 0;
  while (start <= dirs.size()) {
    size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
    const std::string program = dir + "/ffmpeg";
    struct stat st {};
    if (::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        ::access(program.c_str(), X_OK) == 0) {
      return true;
    }
    start = end + 1;
  }
  return false;
}

FfmpegVideo::FfmpegVideo(VideoSettings settings) : settings_(std::move(settings)) {}

FfmpegVideo::~FfmpegVideo() {
  if (pipe_ >= 0) ::close(pipe_);
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (messages_ >= 0) ::close(messages_);
  file_.reset();  // the unfinished file goes
}

bool FfmpegVideo::Start(std::string* error) {
  try {
    file_ = std::make_unique<AtomicFile>(settings_.path);
  } catch (const std::exception& e) {
    if (error != nullptr) *error = std::string("cannot write ") + e.what();
    return false;
  }
  FILE* messages = std::tmpfile();
  if (messages == nullptr) return Fail(error, "no room for ffmpeg's messages");
  messages_ = ::dup(fileno(messages));
  std::fclose(messages);
  int fds[2];
  if (messages_ < 0 || ::pipe2(fds, O_CLOEXEC) != 0) return Fail(error, std::strerror(errno));
  pipe_ = fds[1];

  const std::vector<std::string> args = FfmpegArguments(settings_, file_->WrittenPath());
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, messages_, 2);
  const int spawned = posix_spawnp(&pid_, "ffmpeg", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[0]);
  if (spawned != 0) {
    pid_ = -1;
    return Fail(error, std::string("cannot start ffmpeg: ") + std::strerror(spawned));
  }
  return true;
}

bool FfmpegVideo::AddFrame(const uint8_t* rgb, std::string* error) {
  const size_t bytes = size_t(settings_.width) * settings_.height * 3;
  if (pipe_ < 0) return Fail(error, "ffmpeg is not running");
  if (WriteAll(pipe_, rgb, bytes)) return true;
  std::string why;
  ::close(pipe_);
  pipe_ = -1;
  Wait(&why);
  return Fail(error, "ffmpeg stopped" + (why.empty() ? std::string() : ": " + why));
}

bool FfmpegVideo::Finish(std::string* error) {
  if (pipe_ < 0) return Fail(error, "ffmpeg is not running");
  ::close(pipe_);
  pipe_ = -1;
  std::string why;
  if (!Wait(&why)) return Fail(error, "ffmpeg failed" + (why.empty() ? "" : ": " + why));
  try {
    std::unique_ptr<AtomicFile> file = std::move(file_);
    file->Commit();
  } catch (const std::exception& e) {
    if (error != nullptr) *error = std::string("cannot write ") + e.what();
    return false;
  }
  return true;
}

bool FfmpegVideo::Wait(std::string* why) {
  if (pid_ <= 0) return false;
  int status = 0;
  pid_t done;
  while ((done = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
  }
  pid_ = -1;
  const bool ok = done > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  if (!ok && messages_ >= 0) *why = LastLine(messages_);
  if (!ok && why->empty() && done > 0 && WIFSIGNALED(status)) {
    *why = std::string("ended by ") + strsignal(WTERMSIG(status));
  }
  return ok;
}

bool FfmpegVideo::Fail(std::string* error, const std::string& reason) {
  if (error != nullptr) *error = "cannot write " + settings_.path + ": " + reason;
  return false;
}

}  // namespace palomire
