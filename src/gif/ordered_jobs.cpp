#include "gif/ordered_jobs.h"

#include <algorithm>

namespace palomire {

OrderedJobs::OrderedJobs(unsigned workers) {
  for (unsigned i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

OrderedJobs::~OrderedJobs() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_ready_.notify_all();
  for (std::thread& worker : workers_) worker.join();
}

unsigned OrderedJobs::WorkersFor(unsigned most) {
  const unsigned processors = std::thread::hardware_concurrency();
  return processors <= 1 ? 0 : std::min(processors, most);
}

void OrderedJobs::Submit(Job job) {
  auto slot = std::make_shared<Slot>();
  if (workers_.empty()) {
    slot->result = job();
    slot->done = true;
    std::lock_guard lock(mutex_);
    results_.push_back(std::move(slot));
    return;
  }
  slot->job = std::move(job);
  {
    std::lock_guard lock(mutex_);
    to_run_.push_back(slot);
    results_.push_back(std::move(slot));
  }
  work_ready_.notify_one();
}

std::optional<std::vector<uint8_t>> OrderedJobs::TakeOldest(bool wait) {
  std::unique_lock lock(mutex_);
  if (results_.empty()) return std::nullopt;
  if (wait) result_ready_.wait(lock, [&] { return results_.front()->done; });
  if (!results_.front()->done) return std::nullopt;
  std::vector<uint8_t> result = std::move(results_.front()->result);
  results_.pop_front();
  return result;
}

size_t OrderedJobs::Pending() const {
  std::lock_guard lock(mutex_);
  return results_.size();
}

void OrderedJobs::Work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_ready_.wait(lock, [&] { return stopping_ || !to_run_.empty(); });
    if (stopping_) return;
    std::shared_ptr<Slot> slot = std::move(to_run_.front());
    to_run_.pop_front();
    lock.unlock();
    std::vector<uint8_t> result = slot->job();
    lock.lock();
    slot->result = std::move(result);
    slot->done = true;
    slot->job = nullptr;
    result_ready_.notify_all();
  }
}

}  // namespace palomire
