// The one reader of typed numbers: what is a number, and its value rounded once, with both ends of
// the range as C's strtof and strtod give them.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "lexical/decimal.h"

namespace ombrelta {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

bool same_bits(float a, float b) { return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b); }

struct FloatCase {
  std::string text;
  float value;
};

TEST(Decimal, ReadsEveryFormOnceRounded) {
  const FloatCase cases[] = {
      {"1", 1.0f},
      {"+1.5", 1.5f},
      {"-.5", -0.5f},
      {"2.", 2.0f},
      {"1e-3", 0.001f},
      {"1d0", 1.0f},    // the D and Q exponent letters of a Fortran program's input, either case
      {"1Q+2", 100.0f},
      {"25D-1", 2.5f},
      {"1e-40", 1e-40f},  // a subnormal float
      // 10^-45 is 0.71 of the smallest float 2^-149 (1.4013e-45): it rounds up to that float;
      // 10^-46, 0.071 of it, rounds to zero, keeping its sign.
      {"100000e-50", std::numeric_limits<float>::denorm_min()},
      {"10000e-50", 0.0f},
      {"-1e-50", -0.0f},
      {"1e-99999999999999999999", 0.0f},
      {"0e99999", 0.0f},
      // Beyond the largest float by more than half its last step: an infinity of the sign.
      {"3.4028235e38", std::numeric_limits<float>::max()},
      {"3.4028236e38", kInf},
      {"-1e39", -kInf},
      {"0.000001e46", kInf},  // 10^40: the leading zeros count against the exponent
      {"1e99999999999999999999", kInf},
      // Halfway between 1 and 1 + 2^-23, and a hair above: ties to even, then up.
      {"1.00000005960464477539062500", 1.0f},
      {"1.00000005960464477539062501", 1.00000012f},
  };
  for (const FloatCase& c : cases) {
    SCOPED_TRACE(c.text);
    const auto d = parse_decimal(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(same_bits(decimal_float(*d), c.value)) << decimal_float(*d);
  }
}

TEST(Decimal, DoublesAtBothEnds) {
  EXPECT_EQ(decimal_double(*parse_decimal("1d2")), 100.0);
  EXPECT_EQ(decimal_double(*parse_decimal("0.1")), 0.1);
  EXPECT_EQ(decimal_double(*parse_decimal("1e309")), std::numeric_limits<double>::infinity());
  const double tiny = decimal_double(*parse_decimal("-1e-400"));
  EXPECT_EQ(tiny, 0.0);
  EXPECT_TRUE(std::signbit(tiny));
}

// Out of range, the side is the magnitude's, and the zeros before the first digit that is not
// one are part of it: 0…01e-46 with fifty zeros is 1e-46, below the smallest float, though the
// digits before its exponent alone would put it at 1e4; 0.0…01e350 with four hundred zeros after
// the period is 1e-51, though its exponent alone is far beyond the largest float.
TEST(Decimal, LeadingZerosCountInTheSideOutOfRange) {
  const std::string fifty_zeros(50, '0');
  const std::string four_hundred_zeros(400, '0');
  const struct {
    std::string text;
    float value;
  } cases[] = {
      {fifty_zeros + "1e-46", 0.0f},
      {"-" + fifty_zeros + "1e-46", -0.0f},
      {"0." + four_hundred_zeros + "1e350", 0.0f},
      {fifty_zeros + "1e39", kInf},                      // zeros before a large value change nothing
      {"0." + four_hundred_zeros + "1e440", kInf},       // 1e39
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 12) + "…" + c.text.substr(c.text.size() - 6));
    const auto d = parse_decimal(c.text);
    ASSERT_TRUE(d.has_value());
    EXPECT_TRUE(same_bits(decimal_float(*d), c.value)) << decimal_float(*d);
  }
  EXPECT_EQ(decimal_double(*parse_decimal("0." + four_hundred_zeros + "1e70")), 0.0);  // 1e-331
}

TEST(Decimal, AnythingElseIsNoNumber) {
  for (const std::string text : {"", "+", "-", ".", "+-1", "1e", "1e+", "1d", "1.5q-", "1x", "1..2", "1e5.0",
                                 "inf", "nan", "infinity", "0x10", "1,5", " 1", "1 ", "T"}) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(parse_decimal(text).has_value());
  }
}

}  // namespace
}  // namespace ombrelta
