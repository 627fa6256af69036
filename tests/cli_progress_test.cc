// The progress line of a long run, driven by a clock of the test's own: nothing before the delay,
// redrawn at most every tenth of a second, the right share done, removed before other output and
// at the end, and never a byte when standard error is no terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>
#include <string>

#include "cli/progress.h"

namespace ombrelta {
namespace {

using cli::Progress;
using std::chrono::milliseconds;

// A terminal that keeps what it is sent, and a clock that moves only when the test moves it.
struct Screen {
  Progress::Clock::time_point now{};
  std::string shown;

  Progress progress(std::int64_t total, bool terminal = true) {
    return {total, terminal, [this](std::string_view s) { shown += s; }, [this] { return now; }};
  }
};

std::string line(std::int64_t done, std::int64_t total, int percent) {
  return "\rombrelta-design: " + std::to_string(done) + " of " + std::to_string(total) + " designs (" +
         std::to_string(percent) + "%)\x1b[K";
}

TEST(Progress, AppearsOnlyAfterTheDelayAndIsRedrawnAtMostEveryTenthOfASecond) {
  Screen screen;
  Progress p = screen.progress(8);
  screen.now += milliseconds(999);
  p.update(1);
  EXPECT_EQ(screen.shown, "");  // a run that ends within the second shows nothing
  screen.now += milliseconds(1);
  p.update(2);
  EXPECT_EQ(screen.shown, line(2, 8, 25));
  screen.now += milliseconds(99);
  p.update(3);
  EXPECT_EQ(screen.shown, line(2, 8, 25));  // too soon to draw again
  screen.now += milliseconds(1);
  p.update(5);
  EXPECT_EQ(screen.shown, line(2, 8, 25) + line(5, 8, 62));
  screen.now += milliseconds(500);
  p.update(8);  // all done: the line is not drawn for the end
  EXPECT_EQ(screen.shown, line(2, 8, 25) + line(5, 8, 62));
  p.clear();
  EXPECT_EQ(screen.shown, line(2, 8, 25) + line(5, 8, 62) + "\r\x1b[K");
}

TEST(Progress, IsRemovedOnceBeforeOtherOutputAndDrawnAgainAtOnce) {
  Screen screen;
  Progress p = screen.progress(3);
  p.clear();
  EXPECT_EQ(screen.shown, "");  // nothing shown, nothing to remove
  screen.now += std::chrono::seconds(2);
  p.update(1);
  p.clear();
  p.clear();
  EXPECT_EQ(screen.shown, line(1, 3, 33) + "\r\x1b[K");
  // The line went for other output: the next update brings it back without waiting.
  p.update(2);
  EXPECT_EQ(screen.shown, line(1, 3, 33) + "\r\x1b[K" + line(2, 3, 66));
}

TEST(Progress, WritesNothingWhenStandardErrorIsNoTerminal) {
  Screen screen;
  Progress p = screen.progress(1000, false);
  for (int done = 0; done < 1000; done += 100) {
    screen.now += std::chrono::seconds(1);
    p.update(done);
    if (done == 500) p.clear();
  }
  p.clear();
  EXPECT_EQ(screen.shown, "");
}

TEST(Progress, GivesTheWholePercentDone) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  struct Case {
    std::int64_t done, total, percent;
  };
  constexpr Case kCases[] = {
      {0, 1275, 0},
      {1, 3, 33},
      {2, 3, 66},     // rounded down
      {99, 100, 99},  // not 100 until the end
      {1274, 1275, 99},
      {1275, 1275, 100},
      {100'000'000'000'000'000, 300'000'000'000'000'000, 33},  // a hundred times the count overflows
      {kMax - 1, kMax, 99},
  };
  for (const Case& c : kCases) EXPECT_EQ(Progress::percent(c.done, c.total), c.percent) << c.done << " of " << c.total;
}

}  // namespace
}  // namespace ombrelta
