#include "drawing/labels.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <limits>
#include <numbers>
#include <vector>

namespace ombrelta::drawing {

namespace {

// A text's extent about its baseline, as a share of its size: generous for the sans-serif fonts
// of the renderers.
constexpr double kAscent = 0.78;
constexpr double kDescent = 0.26;

}  // namespace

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

std::size_t Labels::crossings(const Box& b) const {
  const Box padded{b.x0 - 2, b.y0 - 2, b.x1 + 2, b.y1 + 2};
  return static_cast<std::size_t>(std::count_if(samples_.begin(), samples_.end(), [&](Px p) { return padded.holds(p); }));
}

bool Labels::clear(const Box& b) const {
  return crossings(b) == 0 && std::none_of(texts_.begin(), texts_.end(), [&](const Box& t) { return t.overlaps(b, 3); });
}

bool Labels::take(const Box& b) {
  if (!b.within(area_) || !clear(b)) return false;
  texts_.push_back(b);
  return true;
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

std::size_t Labels::crossed(const std::vector<Px>& line) const {
  const std::vector<Px> along = sampled(line, 2);
  return static_cast<std::size_t>(std::count_if(samples_.begin(), samples_.end(), [&](Px s) {
    return std::any_of(along.begin(), along.end(),
                       [&](Px p) { return std::hypot(p.first - s.first, p.second - s.second) < 3; });
  }));
}

double Labels::clear_share(const std::vector<Px>& line) const {
  const std::vector<Px> along = sampled(line, 2);
  if (along.empty()) return 0;
  const auto clear_of_all = [&](Px p) {
    return std::none_of(samples_.begin(), samples_.end(),
                        [&](Px s) { return std::hypot(p.first - s.first, p.second - s.second) <= 3; });
  };
  return static_cast<double>(std::count_if(along.begin(), along.end(), clear_of_all)) / static_cast<double>(along.size());
}

std::optional<Labels::Placed> Labels::place_beside(const std::vector<Px>& line, double width, double size) {
  const std::vector<Px> along = sampled(line, 6);
  if (along.empty()) return std::nullopt;
  // From the middle outwards: the middle, then one step either way, two steps, …
  const std::size_t middle = along.size() / 2;
  for (std::size_t k = 0; k < 2 * along.size(); ++k) {
    const std::size_t offset = (k + 1) / 2;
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

namespace {

// Whether the segment from a to b passes through the inside of the box: the part of it within each
// of the box's slabs (Liang–Barsky), intersected, is not empty.
bool passes_through(Px a, Px b, const Box& box) {
  double t0 = 0;
  double t1 = 1;
  const double dx = b.first - a.first;
  const double dy = b.second - a.second;
  const auto clip = [&](double p, double q) {  // keep the t with p·t < q
    if (p == 0) return q > 0;
    if (p < 0) {
      t0 = std::max(t0, q / p);
    } else {
      t1 = std::min(t1, q / p);
    }
    return t0 < t1;
  };
  return clip(-dx, a.first - box.x0) && clip(dx, box.x1 - a.first) && clip(-dy, a.second - box.y0) &&
         clip(dy, box.y1 - a.second);
}

}  // namespace

std::optional<Labels::Placed> Labels::place(Px anchor, double width, double size, std::size_t reach, bool only_clear) {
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
    // Between those, from the fourth distance on, eight more directions: the box's centre on the
    // circle at 22.5°, 67.5°, … from the right.
    std::vector<std::pair<double, double>> places(std::begin(starts), std::end(starts));
    if (tier >= 3) {
      for (int j = 0; j < 8; ++j) {
        const double a = (22.5 + 45.0 * j) * std::numbers::pi / 180;
        const double cx = anchor.first + (d + width / 2) * std::cos(a);
        const double cy = anchor.second - (d + size / 2) * std::sin(a);
        places.emplace_back(cx - width / 2, cy + 0.35 * size);
      }
    }
    for (std::size_t k = 0; k < places.size(); ++k) {
      const auto [x, baseline] = places[k];
      const Box box = text_box(x, baseline, width, size);
      if (!box.within(area_)) continue;
      if (std::any_of(texts_.begin(), texts_.end(), [&](const Box& t) { return t.overlaps(box, 3); })) continue;
      Px nearest{std::clamp(anchor.first, box.x0, box.x1), std::clamp(anchor.second, box.y0, box.y1)};
      const bool far = tier >= 2;
      if (far) {
        // The leader ends 2 px short of the box, and crosses no text.
        const double n = std::hypot(anchor.first - nearest.first, anchor.second - nearest.second);
        if (n > 2) {
          nearest = {nearest.first + 2 * (anchor.first - nearest.first) / n,
                     nearest.second + 2 * (anchor.second - nearest.second) / n};
        }
        if (std::any_of(texts_.begin(), texts_.end(), [&](const Box& t) {
              return passes_through(anchor, nearest, Box{t.x0 - 1, t.y0 - 1, t.x1 + 1, t.y1 + 1});
            })) {
          continue;
        }
      }
      // A sample crossed costs more than any distance: the nearest place that crosses nothing wins.
      const double cost = 1000.0 * static_cast<double>(crossings(box)) + 6.0 * static_cast<double>(tier) +
                          0.1 * static_cast<double>(k);
      if (cost < best_cost) {
        best_cost = cost;
        best = Placed{x, baseline, far, nearest};
      }
    }
    if (best && best_cost < 6.0 * static_cast<double>(tier + 1)) break;  // nothing crossed at this distance
  }
  if (!best || (only_clear && best_cost >= 1000)) return std::nullopt;
  texts_.push_back(text_box(best->x, best->baseline, width, size));
  if (best->far) {
    keep_off({anchor, best->near});
    keep_off(anchor, 2);
  }
  return best;
}

}  // namespace ombrelta::drawing
