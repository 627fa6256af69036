#include "textio/fmtfix.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace ombrelta {
namespace {

struct FixedCase {
  float value;
  int w, d;
  const char* want;
};

constexpr float kInf = std::numeric_limits<float>::infinity();

const FixedCase kCases[] = {
    {1.5f, 9, 4, "   1.5000"},
    {0.5f, 9, 4, "   0.5000"},
    {-0.5f, 9, 4, "  -0.5000"},
    {-0.00004f, 9, 4, "   0.0000"},  // rounds to zero: no minus sign
    {0.00006f, 9, 4, "   0.0001"},
    {0.00005f, 9, 4, "   0.0000"},  // held as 0.0000499999987..., below the half
    {1234.5f, 9, 4, "1234.5000"},
    {-1234.5f, 9, 4, "*********"},
    {12345.678f, 9, 4, "*********"},
    {0.125f, 9, 2, "     0.12"},  // exact tie: to the even digit
    {0.375f, 9, 2, "     0.38"},
    {2.0005f, 8, 3, "   2.000"},       // held as 2.00049996...
    {-999.9996f, 9, 3, "-1000.000"},   // held as -999.99957...: carries into a new digit
    {99999.9996f, 9, 3, "*********"},  // held as 100000
    {0.5f, 5, 4, ".5000"},             // no room for the zero
    {-0.5f, 6, 4, "-.5000"},           // the spare position holds the sign
    {-0.5f, 5, 4, "*****"},
    {std::numeric_limits<float>::quiet_NaN(), 9, 4, " NaN     "},
    {kInf, 9, 4, " Infinity"},
    {-kInf, 9, 4, "*********"},
    // Beyond the table of examples:
    {-0.0f, 9, 4, "   0.0000"},
    {-0.00005f, 9, 4, "   0.0000"},
    {1.005f, 9, 2, "     1.00"},  // held as 1.00499999...: the exact value decides, not "1.005"
    {0.625f, 9, 2, "     0.62"},
    {0.875f, 9, 2, "     0.88"},
    {2.5f, 4, 0, "  2."},  // an F4.0 field ends in its period; ties to even
    {3.5f, 4, 0, "  4."},
    {-kInf, 10, 4, " -Infinity"},
    {kInf, 10, 4, " Infinity "},
    {std::numeric_limits<float>::quiet_NaN(), 3, 1, "***"},
    {std::numeric_limits<float>::max(), 9, 3, "*********"},
    {10000.0f, 9, 3, "10000.000"},
    {-1000.0f, 9, 3, "-1000.000"},
    {9999.999f, 9, 3, " 9999.999"},  // held as 9999.9990234375
    {0.0f, 5, 4, ".0000"},
    // Where |value|·10^d as a 64-bit integer ends: 18446744·10^12 is just below 2^64, and
    // 18446746·10^12, of the next float, just above it.
    {18446744.0f, 30, 12, "         18446744.000000000000"},
    {18446746.0f, 30, 12, "         18446746.000000000000"},
    {0x1.fffffep-1f, 9, 6, " 1.000000"},       // 1 - 2^-24 = 0.99999994...: carries into 1
    {0x1p-13f, 16, 12, "  0.000122070312"},    // 0.0001220703125 exactly: a tie, to the even 2
    {0x1p-13f, 17, 13, "  0.0001220703125"},   // more places than the scaled integer takes
    {-0x1p-149f, 16, 12, "  0.000000000000"},  // the smallest subnormal
    {99999990.0f, 9, 0, "99999992."},          // held as 99999992
    {1e8f, 9, 0, "*********"},                 // from 10^(w-1) up: too wide before any digit is made
};

TEST(Fmtfix, RendersFields) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "F" << c.w << "." << c.d << " of " << c.value);
    EXPECT_EQ(fmtfix(c.value, c.w, c.d), c.want);
    EXPECT_EQ(fmtfix(c.value, c.w, c.d, FixedDigits::kLibrary), c.want);
  }
}

TEST(Fmtfix, RendersTheLargestFloat) {
  // 340282346638528859811704183484516925440 is the exact value of the largest float.
  EXPECT_EQ(fmtfix(std::numeric_limits<float>::max(), 44, 4), "340282346638528859811704183484516925440.0000");
  EXPECT_EQ(fmtfix(-std::numeric_limits<float>::max(), 44, 4), "********************************************");
}

// The scaled integer held to the standard library's conversion, byte for byte. A fault in it would
// show near a rounding boundary: half a unit of the last place (where a digit changes, a field
// grows a digit, a negative value stops rounding to zero or a field stops fitting) and the ties
// between two candidates. So every float near those places is compared, on both sides of zero,
// for each field the program prints, and beside them a pseudo-random sample of all floats.
class ScaledIntegerOracle : public ::testing::Test {
 protected:
  struct Field {
    int w, d;
  };
  // The report's lengths F9.4 and angles F9.2, the sweep rows F9.3, the typed values' echoes
  // F8.3 and F8.2.
  static constexpr Field kProgramFields[] = {{9, 4}, {9, 2}, {9, 3}, {8, 3}, {8, 2}};
  static constexpr std::uint32_t kLargestFinite = 0x7f7fffff;

  void TearDown() override { EXPECT_EQ(mismatches_, 0) << "of " << compared_ << " fields compared"; }

  void compare(float x, Field f) {
    fast_.clear();
    library_.clear();
    append_fmtfix(fast_, x, f.w, f.d);
    append_fmtfix(library_, x, f.w, f.d, FixedDigits::kLibrary);
    ++compared_;
    if (fast_ != library_ && ++mismatches_ <= 10) {
      ADD_FAILURE() << "F" << f.w << "." << f.d << " of " << std::hexfloat << x << ": \"" << fast_
                    << "\", the library \"" << library_ << "\"";
    }
  }

  // Every float within `reach` floats of |x| (the nearest float to it when x is not one), and
  // their negatives.
  void around(double x, Field f, std::uint32_t reach = 1 << 14) {
    const auto bits = std::bit_cast<std::uint32_t>(static_cast<float>(std::fabs(x)));
    const std::uint32_t first = bits > reach ? bits - reach : 0;
    const std::uint32_t last = bits < kLargestFinite - reach ? bits + reach : kLargestFinite;
    for (std::uint32_t b = first; b <= last; ++b) {
      const auto y = std::bit_cast<float>(b);
      compare(y, f);
      compare(-y, f);
    }
  }

  // A fixed pseudo-random sequence of 32-bit patterns (splitmix64), the same on every run.
  std::uint32_t next_bits() {
    state_ += 0x9e3779b97f4a7c15;
    std::uint64_t z = state_;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9;
    z = (z ^ (z >> 27)) * 0x94d049bb133111eb;
    return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
  }

  long compared_ = 0;
  long mismatches_ = 0;

 private:
  std::string fast_;
  std::string library_;
  std::uint64_t state_ = 13;
};

TEST_F(ScaledIntegerOracle, AgreesNearEveryBoundaryOfTheProgramsFields) {
  for (const Field f : kProgramFields) {
    SCOPED_TRACE(::testing::Message() << "F" << f.w << "." << f.d);
    const double unit = std::pow(10.0, -f.d);
    const double half = unit / 2;
    const double whole = std::pow(10.0, f.w - f.d - 1);  // the first magnitude too wide for the field
    // Half a unit of the last place: the first nonzero result, the carry into 1, the last
    // negative value that fits and the last positive one.
    for (const double x : {half, 1 - half, whole / 10 - half, whole - half}) around(x, f);
    // Ties, held exactly: odd multiples of 2^-(d+1), from the smallest to just below `whole`.
    const double tie = std::ldexp(1.0, -(f.d + 1));
    for (const double x : {tie, 3 * tie, 1 + tie, 100 + 5 * tie, whole / 10 - tie, whole - tie}) around(x, f);
    // Zero and the subnormals, the smallest normal floats, and the largest floats.
    around(0, f);
    around(std::numeric_limits<float>::min(), f);
    around(std::numeric_limits<float>::max(), f);
  }
}

TEST_F(ScaledIntegerOracle, AgreesOnASampleOfAllFloats) {
  // Every bit pattern is as likely: all magnitudes, negative values, subnormals, NaNs and the
  // infinities, in the program's fields and in fields up to and past the scaled integer's limit.
  for (int k = 0; k < (1 << 20); ++k) {
    const auto x = std::bit_cast<float>(next_bits());
    for (const Field f : kProgramFields) compare(x, f);
  }
  for (int k = 0; k < (1 << 16); ++k) {
    const auto x = std::bit_cast<float>(next_bits());
    for (int d = 0; d <= kScaledIntegerDecimals + 1; ++d) {
      compare(x, {9, d});
      compare(x, {44, d});
    }
  }
  // Magnitudes from 2^-20 to 2^24, where the program's fields show digits: the exponent drawn
  // from those 44 binades, the sign and significand as they come.
  for (int k = 0; k < (1 << 20); ++k) {
    const std::uint32_t bits = next_bits();
    const std::uint32_t exponent = 127 - 20 + next_bits() % 44;
    const auto x = std::bit_cast<float>((bits & 0x807fffff) | (exponent << 23));
    for (const Field f : kProgramFields) compare(x, f);
    compare(x, {30, kScaledIntegerDecimals});
  }
}

TEST(Fmtfix, AppendsToALine) {
  std::string line = " Focal length:";
  append_fmtfix(line, 2.25f, 7, 2);
  EXPECT_EQ(line, " Focal length:   2.25");
}

}  // namespace
}  // namespace ombrelta
