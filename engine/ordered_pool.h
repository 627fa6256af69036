// Items made on several threads and handed back in order: item i of count is made by
// `make(i)` on whichever thread is free, and handed to `take` on the calling thread in the order
// of i, so that what is written never depends on the number of threads.
//
// Memory: at most `window` items are made ahead of the one handed back last, whatever the number
// of threads, so a slow reader never makes the pool hold more than `window` items.
// Threads: as many as can be started, up to the number asked for; the pool tells how many. With
// none (or one asked for, or a single item) the calling thread makes every item itself.
// Signals: every signal sent to the process (all but those a fault raises in the thread itself:
// SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS) is blocked in the pool's threads, so that
// only the calling thread runs a handler, never one racing the state it reads (the temporary
// files of cli/output_file.h) from another thread.
#pragma once

#include <pthread.h>

#include <algorithm>
#include <condition_variable>
#include <csignal>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace ombrelta::engine {

/// Starts a thread running `work`; throws (std::system_error) when the system gives none. A test
/// gives its own, to see a run with fewer threads than it asked for.
using StartThread = std::function<std::thread(std::function<void()>)>;

inline std::thread start_thread(std::function<void()> work) { return std::thread(std::move(work)); }

/// While it lives, the calling thread blocks the signals the pool's threads block (see above).
class ThreadSignalsBlocked {
 public:
  ThreadSignalsBlocked() {
    sigset_t set;
    ::sigfillset(&set);
    for (const int fault : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGTRAP, SIGSYS}) ::sigdelset(&set, fault);
    (void)::pthread_sigmask(SIG_BLOCK, &set, &before_);
  }
  ~ThreadSignalsBlocked() { (void)::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  ThreadSignalsBlocked(const ThreadSignalsBlocked&) = delete;
  ThreadSignalsBlocked& operator=(const ThreadSignalsBlocked&) = delete;
  ThreadSignalsBlocked(ThreadSignalsBlocked&&) = delete;
  ThreadSignalsBlocked& operator=(ThreadSignalsBlocked&&) = delete;

 private:
  sigset_t before_{};
};

template <typename Item>
class OrderedPool {
 public:
  using Make = std::function<Item(std::int64_t)>;
  using Take = std::function<void(Item&)>;

  /// Starts up to min(threads, count, window) threads making the items 0 to count − 1, when more
  /// than one thread is asked for and there is more than one item; those that cannot be started
  /// are done without.
  OrderedPool(std::int64_t count, int threads, std::int64_t window, Make make,
              const StartThread& start = start_thread)
      : count_(count), window_(std::max<std::int64_t>(1, window)), make_(std::move(make)) {
    const std::int64_t wanted = std::min({std::int64_t{threads}, count_, window_});
    if (wanted <= 1) return;
    slots_.resize(static_cast<std::size_t>(window_));
    // A thread starts with the mask of the one that starts it.
    const ThreadSignalsBlocked blocked;
    for (std::int64_t t = 0; t < wanted; ++t) {
      try {
        pool_.push_back(start([this] { work(); }));
      } catch (const std::system_error&) {
        break;  // run on the threads there are
      } catch (...) {
        halt();  // no memory for the next: the threads started are joined before the pool goes
        throw;
      }
    }
  }

  ~OrderedPool() { halt(); }
  OrderedPool(const OrderedPool&) = delete;
  OrderedPool& operator=(const OrderedPool&) = delete;
  OrderedPool(OrderedPool&&) = delete;
  OrderedPool& operator=(OrderedPool&&) = delete;

  /// The threads that make items; 0 when the calling thread makes them all.
  int started() const { return static_cast<int>(pool_.size()); }

  /// Hands every item to `take` in order. An exception from `make` or `take` stops the threads
  /// and is thrown again here.
  void run(const Take& take) {
    if (pool_.empty()) {
      for (std::int64_t i = 0; i < count_; ++i) {
        Item item = make_(i);
        take(item);
      }
      return;
    }
    for (std::int64_t i = 0; i < count_; ++i) {
      Item item;
      {
        std::unique_lock lock(mutex_);
        auto& slot = slots_[static_cast<std::size_t>(i % window_)];
        filled_.wait(lock, [&] { return failure_ || slot.has_value(); });
        if (failure_) break;
        item = std::move(*slot);
        slot.reset();
        taken_ = i + 1;
      }
      freed_.notify_all();
      try {
        take(item);
      } catch (...) {
        halt();
        throw;
      }
    }
    halt();
    if (failure_) std::rethrow_exception(failure_);
  }

 private:
  // Item i goes to slot i % window once item i − window has been taken from it.
  void work() {
    for (;;) {
      std::int64_t i = 0;
      {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return stop_ || next_ >= count_ || next_ < taken_ + window_; });
        if (stop_ || next_ >= count_) return;
        i = next_++;
      }
      try {
        Item item = make_(i);
        const std::scoped_lock lock(mutex_);
        slots_[static_cast<std::size_t>(i % window_)] = std::move(item);
      } catch (...) {
        const std::scoped_lock lock(mutex_);
        if (!failure_) failure_ = std::current_exception();
        stop_ = true;
        freed_.notify_all();
      }
      filled_.notify_one();
    }
  }

  void halt() {
    {
      const std::scoped_lock lock(mutex_);
      stop_ = true;
    }
    freed_.notify_all();
    for (std::thread& t : pool_) {
      if (t.joinable()) t.join();
    }
  }

  std::int64_t count_;
  std::int64_t window_;
  Make make_;
  std::vector<std::optional<Item>> slots_;
  std::vector<std::thread> pool_;
  std::mutex mutex_;
  std::condition_variable filled_;
  std::condition_variable freed_;
  std::int64_t next_ = 0;   // the next item to make
  std::int64_t taken_ = 0;  // items handed to take
  bool stop_ = false;
  std::exception_ptr failure_;
};

}  // namespace ombrelta::engine
