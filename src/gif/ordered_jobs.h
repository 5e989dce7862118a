#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace palomire {

// Jobs that each make a run of bytes, run on a few worker threads, their
// results taken in the order the jobs were given: a file's parts encoded side
// by side and written one after another.
class OrderedJobs {
 public:
  using Job = std::function<std::vector<uint8_t>()>;

  // `workers` threads; 0 runs each job in Submit, on the caller's thread.
  explicit OrderedJobs(unsigned workers);
  // Waits for the jobs running; those not started are dropped.
  ~OrderedJobs();
  OrderedJobs(const OrderedJobs&) = delete;
  OrderedJobs& operator=(const OrderedJobs&) = delete;

  void Submit(Job job);
  // The oldest job's result once it is done, waiting for it when `wait`;
  // nullopt when no job is left, or (not waiting) the oldest is still running.
  std::optional<std::vector<uint8_t>> TakeOldest(bool wait);
  // Jobs whose results are not taken yet.
  size_t Pending() const;

  // The workers for this machine: one a processor, at most `most`; 0 on a
  // single processor, where threads would only take turns.
  static unsigned WorkersFor(unsigned most);

 private:
  struct Slot {
    Job job;
    bool done = false;
    std::vector<uint8_t> result;
  };
  void Work();

  mutable std::mutex mutex_;
  std::condition_variable work_ready_, result_ready_;
  std::deque<std::shared_ptr<Slot>> to_run_, results_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace palomire
