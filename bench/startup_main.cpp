// palomire-startup FILE [--runs N]: time from exec to the first presentation
// (and to the end of the first frame) of FILE through the recorder at speed
// 0, over N runs (default 200) of palomire-startup-probe; prints the median
// and the 10th and 90th percentiles.
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

double Percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: palomire-startup FILE [--runs N]\n");
    return 2;
  }
  const std::string file = argv[1];
  int runs = 200;
  if (argc == 4 && std::string(argv[2]) == "--runs") runs = std::atoi(argv[3]);
  const std::string probe =
      (std::filesystem::path(argv[0]).parent_path() / "palomire-startup-probe").string();

  std::vector<double> first_present_ms, first_frame_ms;
  for (int run = 0; run < runs; ++run) {
    int fds[2];
    if (pipe(fds) != 0) return 1;
    const pid_t child = fork();
    if (child == 0) {
      close(fds[0]);
      const std::string fd = std::to_string(fds[1]);
      const int64_t start = NowNs();
      if (write(fds[1], &start, sizeof start) != sizeof start) _exit(1);
      execl(probe.c_str(), probe.c_str(), fd.c_str(), file.c_str(), "0", nullptr);
      _exit(127);
    }
    close(fds[1]);
    int64_t stamps[3] = {0, 0, 0};  // exec, first presentation, first frame
    size_t got = 0;
    while (got < sizeof stamps) {
      const ssize_t n = read(fds[0], reinterpret_cast<char*>(stamps) + got, sizeof stamps - got);
      if (n <= 0) break;
      got += size_t(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (got != sizeof stamps || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      std::fprintf(stderr, "palomire-startup: run %d of %s failed\n", run, probe.c_str());
      return 1;
    }
    first_present_ms.push_back(double(stamps[1] - stamps[0]) / 1e6);
    first_frame_ms.push_back(double(stamps[2] - stamps[0]) / 1e6);
  }
  std::printf(
      "%s, %d runs: exec to first presentation median %.3f ms (p10 %.3f, p90 %.3f); "
      "to end of first frame median %.3f ms (p10 %.3f, p90 %.3f)\n",
      file.c_str(), runs, Percentile(first_present_ms, 0.5), Percentile(first_present_ms, 0.1),
      Percentile(first_present_ms, 0.9), Percentile(first_frame_ms, 0.5),
      Percentile(first_frame_ms, 0.1), Percentile(first_frame_ms, 0.9));
  return 0;
}
