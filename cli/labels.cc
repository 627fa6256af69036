/*
 * Finds room for text labels in a drawing so that they keep off its marks and lines and off each
 * other. The keep_off calls turn marks and lines into points in samples_, and each placed label
 * adds its box to texts_; both placing methods test candidate boxes against these two lists and
 * area_. Obstacles must therefore be registered before the labels that should avoid them, and
 * earlier labels take their room first. place_beside accepts only a clear spot along a line, while
 * place settles for the cheapest spot around a point, even one that crosses something.
 */
#include "cli/labels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>

namespace ombrelta::cli {

namespace {

// A text's extent about its baseline, as a share of its size: generous for the sans-serif fonts
// of the renderers.
constexpr double kAscent = 0.78;
constexpr double kDescent = 0.26;

}  // namespace

// Here y grows downwards, so the ascent is subtracted: size 10 on baseline 100 spans 92.2 to
// 102.6.
Box text_box(double x, double baseline, double width, double size) {
  return Box{x, baseline - kAscent * size, x + width, baseline + kDescent * size};
}

void Labels::keep_off(Px mark, double radius) {
  constexpr std::pair<double, double> kAround[] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0},
                                                   {1, 0},   {-1, 1}, {0, 1},  {1, 1}};
  std::transform(std::begin(kAround), std::end(kAround), std::back_inserter(samples_), [&](const auto& d) {
    return Px{mark.first + radius * d.first, mark.second + radius * d.second};
  });
}

// Counts sample points, not obstacles, so a line running lengthwise through the box weighs more
// than one clipping its corner.
std::size_t Labels::crossings(const Box& b) const {
  const Box padded{b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2};
  return static_cast<std::size_t>(std::count_if(samples_.begin(), samples_.end(), [&](Px p) { return padded.holds(p); }));
}

bool Labels::clear(const Box& b) const {
  return crossings(b) == 0 && std::none_of(texts_.begin(), texts_.end(), [&](const Box& t) { return t.overlaps(b, 3); });
}

namespace {

// Points along a polyline every `step` pixels, its vertices among them.
std::vector<Px> sampled(const std::vector<Px>& line, double step) {
  std::vector<Px> out;
  for (std::size_t i = 0; i < line.size(); ++i) {
    out.push_back(line[i]);
    if (i + 1 == line.size()) break;
    const double dx = line[i + 1].first - line[i].first;
    const double dy = line[i + 1].second - line[i].second;
    // At most 2000 steps a segment, counted before the conversion: a segment longer than an int
    // can count (a design drawn at a scale that overflows) has 2000, one that is not a number none.
    const double wanted = std::hypot(dx, dy) / step;
    // Rounding down spaces the points at `step` or somewhat more: 10 pixels at step 3 give 3 steps
    // of 3.33. The loop below starts at 1 and stops short of `steps` because both ends are
    // vertices, added by the outer loop.
    const int steps = wanted >= 2000 ? 2000 : wanted >= 1 ? static_cast<int>(wanted) : 0;
    for (int k = 1; k < steps; ++k) {
      const double f = static_cast<double>(k) / steps;
      out.emplace_back(line[i].first + f * dx, line[i].second + f * dy);
    }
  }
  return out;
}

}  // namespace

void Labels::keep_off(const std::vector<Px>& line) {
  const std::vector<Px> along = sampled(line, 3);
  samples_.insert(samples_.end(), along.begin(), along.end());
}

// Each stored sample counts once however many points of the line are near it. The line's own
// samples count too if it was already given to keep_off.
std::size_t Labels::crossed(const std::vector<Px>& line) const {
  const std::vector<Px> along = sampled(line, 2);
  return static_cast<std::size_t>(std::count_if(samples_.begin(), samples_.end(), [&](Px s) {
    return std::any_of(along.begin(), along.end(),
                       [&](Px p) { return std::hypot(p.first - s.first, p.second - s.second) < 3; });
  }));
}

std::optional<Labels::Placed> Labels::place_beside(const std::vector<Px>& line, double width, double size) {
  const std::vector<Px> along = sampled(line, 6);
  if (along.empty()) return std::nullopt;
  // From the middle outwards: the middle, then one step either way, two steps, …
  const std::size_t middle = along.size() / 2;
  for (std::size_t k = 0; k < 2 * along.size(); ++k) {
    const std::size_t offset = (k + 1) / 2;
    // Odd k goes back from the middle, even k forward: 5 points are tried as 2, 1, 3, 0, 4. The
    // test must precede the subtraction, which would wrap around in unsigned arithmetic.
    if (k % 2 == 1 ? offset > middle : middle + offset >= along.size()) continue;
    const Px anchor = along[k % 2 == 1 ? middle - offset : middle + offset];
    for (const double gap : {5.0, 9.0}) {
      for (const double x : {anchor.first + gap, anchor.first - gap - width}) {
        const double baseline = anchor.second + 0.35 * size;
        const Box box = text_box(x, baseline, width, size);
        if (!box.within(area_) || !clear(box)) continue;
        texts_.push_back(box);
        return Placed{x, baseline, false, anchor};
      }
    }
  }
  return std::nullopt;
}

// Empty when `reach` is 0 or every position leaves the area or overlaps a placed text; crossing
// samples only adds cost.
std::optional<Labels::Placed> Labels::place(Px anchor, double width, double size, std::size_t reach) {
  const double ascent = kAscent * size;
  std::optional<Placed> best;
  double best_cost = std::numeric_limits<double>::infinity();
  for (std::size_t tier = 0; tier < std::min(reach, kReach); ++tier) {
    const double d = kDistances[tier];
    const double diagonal = 0.72 * d;
    const std::pair<double, double> starts[] = {
        {anchor.first + d, anchor.second + 0.35 * size},                        // right
        {anchor.first - d - width, anchor.second + 0.35 * size},                // left
        {anchor.first - width / 2, anchor.second - d},                          // above
        {anchor.first - width / 2, anchor.second + d + ascent},                 // below
        {anchor.first + diagonal, anchor.second - diagonal},                    // above right
        {anchor.first - diagonal - width, anchor.second - diagonal},            // above left
        {anchor.first + diagonal, anchor.second + diagonal + ascent},           // below right
        {anchor.first - diagonal - width, anchor.second + diagonal + ascent},   // below left
    };
    for (std::size_t k = 0; k < std::size(starts); ++k) {
      const auto [x, baseline] = starts[k];
      const Box box = text_box(x, baseline, width, size);
      if (!box.within(area_)) continue;
      if (std::any_of(texts_.begin(), texts_.end(), [&](const Box& t) { return t.overlaps(box, 3); })) continue;
      // One crossed sample costs as much as two tiers, and the order of directions, at most 0.7,
      // only decides within a tier. A spot on the right crossing one sample at tier 0 costs 12 and
      // loses to a clear one at tier 1, which costs 6.
      const double cost = 12.0 * static_cast<double>(crossings(box)) + 6.0 * static_cast<double>(tier) +
                          0.1 * static_cast<double>(k);
      if (cost < best_cost) {
        best_cost = cost;
        const Px nearest{std::clamp(anchor.first, box.x0, box.x1), std::clamp(anchor.second, box.y0, box.y1)};
        best = Placed{x, baseline, tier >= 2, nearest};
      }
    }
    // Every position of the next tier costs at least this much, so going on could not improve the
    // best.
    if (best && best_cost < 6.0 * static_cast<double>(tier + 1)) break;  // nothing crossed at this distance
  }
  // Only the winner is recorded, after the search, since a candidate's box in texts_ would rule
  // out its neighbours.
  if (best) texts_.push_back(text_box(best->x, best->baseline, width, size));
  return best;
}

}  // namespace ombrelta::cli
