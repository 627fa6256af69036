// The placer of a picture's labels: each label goes where it overlaps no other text and crosses
// as few lines and marks as can be, as near the point it names as that allows.
//
// The lines and marks a label should keep off are sampled every few pixels (3 px: a segment that
// passes through a box padded by 2 px leaves a sample in it); a place is scored by the samples its
// box holds, each far worse than any distance, and by how far out it is. The places tried lie at
// eleven distances from the point, in eight directions each (sixteen from the fourth on), the
// nearest place that crosses nothing winning; a label that ends up at the third distance or beyond wants a leader line to its point,
// which crosses no text placed before it and which the labels after it keep off.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "drawing/svg.h"

namespace ombrelta::drawing {

/// A box of the picture, in pixels, y downwards.
struct Box {
  double x0 = 0;
  double y0 = 0;
  double x1 = 0;
  double y1 = 0;

  /// Whether the two boxes come closer than `pad` to each other.
  bool overlaps(const Box& o, double pad) const {
    return x0 - pad < o.x1 && o.x0 - pad < x1 && y0 - pad < o.y1 && o.y0 - pad < y1;
  }
  bool within(const Box& o) const { return x0 >= o.x0 && y0 >= o.y0 && x1 <= o.x1 && y1 <= o.y1; }
  bool holds(Px p) const { return p.first >= x0 && p.first <= x1 && p.second >= y0 && p.second <= y1; }
};

/// The box of a one-line text of `width` at (x, baseline) in a font of `size`.
Box text_box(double x, double baseline, double width, double size);

class Labels {
 public:
  /// Labels within `area`.
  explicit Labels(const Box& area) : area_(area) {}

  /// A line or a mark that a label should keep off.
  void keep_off(const std::vector<Px>& line);
  void keep_off(Px mark, double radius);
  /// A text already placed, which no label may overlap.
  void taken(const Box& b) { texts_.push_back(b); }
  /// Whether a box overlaps a text placed or crosses a line or mark kept off.
  bool clear(const Box& b) const;
  /// Takes the box when it lies within the area and is clear; whether it did.
  bool take(const Box& b);
  /// How many samples of the lines and marks kept off lie within 3 px of the polyline `line`.
  std::size_t crossed(const std::vector<Px>& line) const;
  /// The share of the polyline `line` (sampled every 2 px) farther than 3 px from every sample of
  /// the lines and marks kept off: how much of it shows clear of them, from 0 to 1.
  double clear_share(const std::vector<Px>& line) const;

  struct Placed {
    double x;         // start of the text
    double baseline;
    bool far;         // far enough from its point to want a leader line
    Px near;          // the box's point nearest the anchor, for that line; for a far label, 2 px
                      // short of the box, the end of the leader line
  };

  /// The distances from its point at which a label is tried, nearest first.
  static constexpr double kDistances[] = {6, 13, 24, 40, 62, 90, 125, 170, 230, 300, 380};
  static constexpr std::size_t kReach = std::size(kDistances);

  /// Where a text of `width` goes near `anchor`, no farther than the `reach`-th of the distances;
  /// nothing when every place overlaps another text or leaves the area, or, with `only_clear`,
  /// when every place crosses a line or mark kept off. The place is taken, and the leader line of
  /// a far one is kept off.
  std::optional<Placed> place(Px anchor, double width, double size, std::size_t reach = kReach, bool only_clear = false);

  /// A text of `width` just beside the polyline `line` (a few pixels to its right or left), at
  /// the first point along it, from its middle outwards, where the text overlaps no other text
  /// and crosses nothing; nothing when there is no such place. The place is taken.
  std::optional<Placed> place_beside(const std::vector<Px>& line, double width, double size);

 private:
  std::size_t crossings(const Box& b) const;

  Box area_;
  std::vector<Px> samples_;
  std::vector<Box> texts_;
};

}  // namespace ombrelta::drawing
