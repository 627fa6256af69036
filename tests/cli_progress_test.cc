// The progress line of a long run, driven by a clock of the test's own: nothing before the delay,
// redrawn at most every tenth of a second, the right share done, the rate so far and the time
// left at it, removed before other output and at the end, and never a byte when standard error
// is no terminal.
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

// The line of `done` of `total`, with the rate and the time left as the test works them out.
std::string line(std::int64_t done, std::int64_t total, int percent, const std::string& rate, const std::string& left) {
  return "\rombrelta-design: " + std::to_string(done) + " of " + std::to_string(total) + " designs (" +
         std::to_string(percent) + "%), " + rate + " designs/s, " + left + " left\x1b[K";
}

TEST(Progress, AppearsOnlyAfterTheDelayAndIsRedrawnAtMostEveryTenthOfASecond) {
  Screen screen;
  Progress p = screen.progress(8);
  screen.now += milliseconds(999);
  p.update(1);
  EXPECT_EQ(screen.shown, "");  // a run that ends within the second shows nothing
  screen.now += milliseconds(1);
  p.update(2);
  // 2 designs in 1 s: 2 a second, and the 6 left take 3 s.
  const std::string first = line(2, 8, 25, "2", "3 s");
  EXPECT_EQ(screen.shown, first);
  screen.now += milliseconds(99);
  p.update(3);
  EXPECT_EQ(screen.shown, first);  // too soon to draw again
  screen.now += milliseconds(1);
  p.update(5);
  // 5 in 1.1 s: 4.545 a second; the 3 left take 0.66 s, shown as a whole second.
  const std::string second = line(5, 8, 62, "4.55", "1 s");
  EXPECT_EQ(screen.shown, first + second);
  screen.now += milliseconds(500);
  p.update(8);  // all done: the line is not drawn for the end
  EXPECT_EQ(screen.shown, first + second);
  p.clear();
  EXPECT_EQ(screen.shown, first + second + "\r\x1b[K");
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
  // 1 in 2 s: half a design a second, 4 s for the 2 left.
  const std::string first = line(1, 3, 33, "0.5", "4 s");
  EXPECT_EQ(screen.shown, first + "\r\x1b[K");
  // The line went for other output: the next update brings it back without waiting.
  p.update(2);
  EXPECT_EQ(screen.shown, first + "\r\x1b[K" + line(2, 3, 66, "1", "1 s"));
}

// A long run: a million designs, a thousand done in 10 s. 100 a second, 999 000 left: 9990 s,
// 2 h 46 min 30 s, shown to the minute. Nothing done yet after the delay: no rate to tell.
TEST(Progress, ALongRunShowsItsRateAndTheTimeLeft) {
  Screen screen;
  Progress p = screen.progress(1'000'000);
  screen.now += std::chrono::seconds(1);
  p.update(0);
  EXPECT_EQ(screen.shown, "\rombrelta-design: 0 of 1000000 designs (0%)\x1b[K");
  screen.shown.clear();
  screen.now += std::chrono::seconds(9);
  p.update(1000);
  EXPECT_EQ(screen.shown, line(1000, 1'000'000, 0, "100", "2 h 46 min"));
}

TEST(Progress, SaysRatesAndTimesInFewWords) {
  const struct {
    double seconds;
    const char* text;
  } kTimes[] = {
      {0.2, "1 s"},  // rounded up: never sooner than said
      {59, "59 s"},
      {59.5, "1 min 0 s"},
      {125, "2 min 5 s"},
      {3600, "1 h 0 min"},
      {86399, "23 h 59 min"},
  };
  for (const auto& c : kTimes) EXPECT_EQ(Progress::time_text(c.seconds), c.text) << c.seconds;
  const struct {
    double rate;
    const char* text;
  } kRates[] = {{0.125, "0.125"}, {2.5, "2.5"}, {4.5454, "4.55"}, {99.94, "99.9"}, {1234.4, "1234"}};
  for (const auto& c : kRates) EXPECT_EQ(Progress::rate_text(c.rate), c.text) << c.rate;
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
