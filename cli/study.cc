#include "cli/study.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <numeric>
#include <optional>
#include <thread>

#include "geometry/degrees.h"
#include "geometry/options.h"
#include "geometry/rtflsp.h"
#include "geometry/sweep.h"

namespace ombrelta::cli {

std::int64_t row_count(const Request& r) {
  return std::accumulate(r.sweeps.begin(), r.sweeps.end(), std::int64_t{1},
                         [](std::int64_t rows, const SweepAxis& a) { return rows * a.rows; });
}

std::int64_t axis_index(const Request& r, std::int64_t row, std::size_t axis) {
  std::int64_t inner = 1;
  for (std::size_t k = axis + 1; k < r.sweeps.size(); ++k) inner *= r.sweeps[k].rows;
  return (row - 1) / inner % r.sweeps[axis].rows + 1;
}

Design solve_row(const Request& r, std::int64_t row) {
  Design d;
  d.row = row;
  for (const Prescription& p : r.fixed) {
    const ParamInfo& param = param_info(p.param);
    d.g.*param.field = param.angle ? radians(p.value) : p.value;
  }
  for (std::size_t k = 0; k < r.sweeps.size(); ++k) {
    const SweepAxis& a = r.sweeps[k];
    const ParamInfo& param = param_info(a.param);
    d.g.*param.field = sweep_value(axis_index(r, row, k), a.start, a.step, param.angle);
  }
  Warnings& w = d.warnings;
  const Pause record = [&w](std::string_view message) {
    if (message == kNotBracketed) {
      ++w.not_bracketed;
    } else if (message == kTooManyIterations) {
      ++w.too_many_iterations;
    } else {
      if (!w.other.empty()) w.other += "; ";
      w.other += message;
    }
  };
  solve(d.g, r.option, record);
  return d;
}

void run_in_blocks(std::int64_t rows, int jobs, std::int64_t block_rows,
                   const std::function<void(Block&)>& compute, const std::function<void(Block&)>& emit) {
  const std::int64_t blocks = (rows + block_rows - 1) / block_rows;
  const auto fill = [&](std::int64_t b) {
    Block block;
    block.first = b * block_rows + 1;
    block.count = std::min(block_rows, rows - b * block_rows);
    compute(block);
    return block;
  };
  if (jobs <= 1 || blocks <= 1) {
    for (std::int64_t b = 0; b < blocks; ++b) {
      Block block = fill(b);
      emit(block);
    }
    return;
  }

  // Block b goes to slot b % window once block b − window has been emitted from it.
  const std::int64_t threads = std::min<std::int64_t>(jobs, blocks);
  const std::int64_t window = 16 * threads;
  std::vector<std::optional<Block>> slots(static_cast<std::size_t>(window));
  std::mutex mutex;
  std::condition_variable filled;
  std::condition_variable freed;
  std::int64_t next = 0;     // the next block to claim
  std::int64_t emitted = 0;  // blocks handed to emit
  bool stop = false;
  std::exception_ptr failure;

  const auto work = [&] {
    for (;;) {
      std::int64_t b = 0;
      {
        std::unique_lock lock(mutex);
        freed.wait(lock, [&] { return stop || next >= blocks || next < emitted + window; });
        if (stop || next >= blocks) return;
        b = next++;
      }
      try {
        Block block = fill(b);
        const std::scoped_lock lock(mutex);
        slots[static_cast<std::size_t>(b % window)] = std::move(block);
      } catch (...) {
        const std::scoped_lock lock(mutex);
        if (!failure) failure = std::current_exception();
        stop = true;
        freed.notify_all();
      }
      filled.notify_one();
    }
  };
  std::vector<std::thread> pool;
  const auto halt = [&] {
    {
      const std::scoped_lock lock(mutex);
      stop = true;
    }
    freed.notify_all();
    for (std::thread& t : pool) t.join();
  };
  try {
    for (std::int64_t t = 0; t < threads; ++t) pool.emplace_back(work);
  } catch (...) {
    halt();
    throw;
  }

  for (std::int64_t e = 0; e < blocks; ++e) {
    Block block;
    {
      std::unique_lock lock(mutex);
      auto& slot = slots[static_cast<std::size_t>(e % window)];
      filled.wait(lock, [&] { return failure || slot.has_value(); });
      if (failure) break;
      block = std::move(*slot);
      slot.reset();
      emitted = e + 1;
    }
    freed.notify_one();
    try {
      emit(block);
    } catch (...) {
      halt();
      throw;
    }
  }
  halt();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace ombrelta::cli
