// A console reporter that also sets each measured benchmark beside its floor: after the usual
// table it prints one line per declared pair with both times, their ratio and the target.
//
// A paired benchmark times both sides itself, in alternation within each iteration, so that a
// machine that slows down or speeds up during the run affects both alike, and reports each
// side's time per operation, in nanoseconds, as a counter:
//
//   state.counters["solve_ns"] = ...;
//   state.counters["floor_ns"] = ...;
//   ...
//   RatioReporter reporter;
//   reporter.pair("ocageo1", "pair/ocageo1", "solve_ns", "floor_ns", 1.3);
//   benchmark::RunSpecifiedBenchmarks(&reporter);
//
// With --benchmark_repetitions the medians of the repetitions are used.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace ombrelta::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  /// Declares a pair: the counters `measured` and `floor` of the benchmark `name` (nanoseconds
  /// per operation). A target of 0 means none: the ratio is shown for what it tells.
  void pair(std::string label, std::string name, std::string measured, std::string floor, double target = 0) {
    pairs_.push_back(Pair{std::move(label), std::move(name), std::move(measured), std::move(floor), target});
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.error_occurred) continue;
      if (run.run_type == Run::RT_Aggregate && run.aggregate_name != "median") continue;
      std::string key = run.run_name.function_name;
      if (!run.run_name.args.empty()) key += "/" + run.run_name.args;
      Result& r = results_[key];
      if (run.run_type == Run::RT_Aggregate) r = Result{};  // the median replaces the repetitions
      r.count += 1;
      for (const auto& [name, counter] : run.counters) r.counters[name] += counter.value;
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    std::string out = "\nMeasured beside its floor (time per operation):\n";
    char line[256];
    std::snprintf(line, sizeof line, "%-34s %12s %12s %8s %8s\n", "case", "measured", "floor", "ratio", "target");
    out += line;
    for (const Pair& p : pairs_) {
      const auto it = results_.find(p.name);
      if (it == results_.end() || it->second.counters.count(p.measured) == 0 || it->second.counters.count(p.floor) == 0) {
        continue;  // not run
      }
      const Result& r = it->second;
      const double measured = r.counters.at(p.measured) / r.count;
      const double floor = r.counters.at(p.floor) / r.count;
      const double ratio = measured / floor;
      if (p.target > 0) {
        std::snprintf(line, sizeof line, "%-34s %12s %12s %8.3f  <= %.2f %s\n", p.label.c_str(),
                      human(measured).c_str(), human(floor).c_str(), ratio, p.target,
                      ratio <= p.target ? "met" : "MISSED");
      } else {
        std::snprintf(line, sizeof line, "%-34s %12s %12s %8.3f %8s\n", p.label.c_str(), human(measured).c_str(),
                      human(floor).c_str(), ratio, "-");
      }
      out += line;
    }
    GetOutputStream() << out << std::flush;
  }

 private:
  struct Pair {
    std::string label;
    std::string name;
    std::string measured;
    std::string floor;
    double target;
  };
  // The sum over the repetitions of a benchmark, or its median once the aggregates arrive.
  struct Result {
    int count = 0;
    std::map<std::string, double> counters;
  };

  static std::string human(double ns) {
    char text[32];
    if (ns < 1e4) {
      std::snprintf(text, sizeof text, "%.1f ns", ns);
    } else if (ns < 1e7) {
      std::snprintf(text, sizeof text, "%.2f us", ns / 1e3);
    } else {
      std::snprintf(text, sizeof text, "%.1f ms", ns / 1e6);
    }
    return text;
  }

  std::vector<Pair> pairs_;
  std::map<std::string, Result> results_;
};

}  // namespace ombrelta::bench
