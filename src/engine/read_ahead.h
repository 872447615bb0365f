// Reading ahead on a thread of its own: the results of `work` for a list of keys, worked out in
// the keys' order while the taker writes what it took, at most `window` results ahead of it.
// Meant for reads on an attachment the taker does not use, so that the database serves both at
// once. A key whose work throws hands the exception to the taker at that key; the keys after it
// go on being read.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <exception>
#include <functional>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <variant>
#include <vector>

namespace devir {

template <class Key, class Result>
class ReadAhead {
 public:
  ReadAhead(std::vector<Key> keys, size_t window, std::function<Result(const Key&)> work)
      : keys_(std::move(keys)), window_(window < 1 ? 1 : window), work_(std::move(work)) {
    thread_ = std::thread([this] { Read(); });
  }
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // Stops the reading (after the key in hand) and waits for the thread.
  ~ReadAhead() {
    {
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
  }

  // The result for the next key, in the keys' order; rethrows what the work threw for it.
  Result Take() {
    std::unique_lock lock(mutex_);
    if (taken_ == keys_.size()) throw std::logic_error("ReadAhead: every key was taken");
    changed_.wait(lock, [this] { return !ready_.empty(); });
    Slot slot = std::move(ready_.front());
    ready_.pop_front();
    ++taken_;
    lock.unlock();
    changed_.notify_all();
    if (auto* failure = std::get_if<std::exception_ptr>(&slot)) std::rethrow_exception(*failure);
    return std::move(std::get<Result>(slot));
  }

 private:
  using Slot = std::variant<Result, std::exception_ptr>;

  void Read() {
    for (const Key& key : keys_) {
      {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return stopping_ || ready_.size() < window_; });
        if (stopping_) return;
      }
      Slot slot;
      try {
        slot = work_(key);
      } catch (...) {
        slot = std::current_exception();
      }
      {
        std::lock_guard lock(mutex_);
        ready_.push_back(std::move(slot));
      }
      changed_.notify_all();
    }
  }

  const std::vector<Key> keys_;
  const size_t window_;
  const std::function<Result(const Key&)> work_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Slot> ready_;
  size_t taken_ = 0;
  bool stopping_ = false;
  std::thread thread_;  // last: started once everything it uses is in place
};

}  // namespace devir
