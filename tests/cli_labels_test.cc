// The placer of the pictures' labels (drawing/labels.h): a line kept off keeps a label off wherever
// along it the label would go, however long the line.
#include <gtest/gtest.h>

#include <vector>

#include "drawing/labels.h"

namespace ombrelta {
namespace {

using drawing::Box;
using drawing::Labels;
using drawing::Px;

// A line across the page is sampled along its whole length: a box on its middle crosses it. A line
// 2e10 px long (a design drawn at a scale that overflows) has more samples than an int can count;
// it is sampled all the same, its middle (0, 50) among the samples.
TEST(Labels, ALineKeepsLabelsOffAlongItsWholeLengthHoweverLong) {
  for (const double half : {300.0, 1e10}) {
    SCOPED_TRACE(half);
    Labels labels(Box{-1e12, -1e12, 1e12, 1e12});
    labels.keep_off(std::vector<Px>{{-half, 50}, {half, 50}});
    EXPECT_FALSE(labels.clear(Box{-5, 45, 5, 55}));
    EXPECT_TRUE(labels.clear(Box{-5, 60, 5, 70}));
  }
}

}  // namespace
}  // namespace ombrelta
