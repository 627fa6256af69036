#include "textio/freeform.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

#include "test_support.h"
#include "textio/console.h"
#include "textio/input.h"
#include "textio/run_error.h"

namespace ombrelta {
namespace {

using ::ombrelta::testing::CaptureFile;

// Standard input made of `bytes`, with a console nobody reads.
class Typed {
 public:
  explicit Typed(std::string_view bytes) : in_(bytes), console_(out_.fd(), false), input_(in_.fd(), console_) {}
  Input& input() { return input_; }

 private:
  CaptureFile in_;
  CaptureFile out_;
  Console console_;
  Input input_;
};

// The error number a read ended with, or nothing.
template <typename Read>
std::optional<int> error_of(Read read) {
  try {
    read();
  } catch (const RunError& e) {
    return e.number();
  }
  return std::nullopt;
}

float bits(std::uint32_t b) { return std::bit_cast<float>(b); }

struct RealCase {
  const char* typed;
  std::array<float, 3> want;  // the items start as 7, 8, 9
  int error = 0;
};

constexpr float kMax = std::numeric_limits<float>::max();

TEST(Rdfree, ThreeReals) {
  const RealCase cases[] = {
      {"1 2 3\n", {1, 2, 3}},
      {"1,2,3\n", {1, 2, 3}},
      {"1\t2 , 3\n", {1, 2, 3}},
      {"1,,3\n", {1, 8, 3}},             // a null value keeps the item
      {"1/\n", {1, 8, 9}},               // the slash ends the read
      {"/ 1 2 3\n", {7, 8, 9}},
      {"1 2\n3\n", {1, 2, 3}},           // a read spread over two lines
      {"\n   \n1 2 3\n", {1, 2, 3}},     // empty and blank lines give nothing
      {"2*5 1\n", {5, 5, 1}},            // repeat factor
      {"3*4.5\n", {4.5f, 4.5f, 4.5f}},
      {"5*1\n", {1, 1, 1}},              // more copies than items
      {"2* 4\n", {7, 8, 4}},             // r* alone: r null values
      {"2*,4\n", {7, 8, 4}},
      {",5\n6\n", {7, 5, 6}},            // a comma first in the read is a null value
      {"1,\n,3\n", {1, 8, 3}},           // ... and first on a line after one that ended in a comma
      {"1\n,3\n4\n", {1, 3, 4}},         // after a line that ended in a value it only separates
      {"1,,,\n", {1, 8, 9}},
      {"1 2 3 4 yes\n", {1, 2, 3}},      // the rest of the last line is discarded
      {"1 2 3\r\n", {1, 2, 3}},          // CR before LF is no part of the line
      {"1 2 3", {1, 2, 3}},              // a last line without LF
      {"1.5E2 2D-1 -3q+1\n", {150, 0.2f, -30}},
      {"+.5 5. -0\n", {0.5f, 5, -0.0f}},
      {"1e0 1E+0 1d-0\n", {1, 1, 1}},
      {"3.4028235E38 -3.4028235E38 0\n", {kMax, -kMax, 0}},  // rounds down to the largest float
      {"1E-50 -1E-50 1E-40\n", {0, -0.0f, std::ldexp(71362.0f, -149)}},  // 1E-40 is 71362.38 subnormal steps
      {"1.00000005960464477539062500001 1.000000059604644775390625 0.1\n",
       {bits(0x3F800001), 1.0f, bits(0x3DCCCCCD)}},  // rounded once from the exact decimal, ties to even
      {"0e99999999999999999999 1e-99999999999999999999 7\n", {0, 0, 7}},
      {"1E39\n", {}, 64},
      {"-1E39\n", {}, 64},
      {"3.4028236E38\n", {}, 64},  // beyond half-way to the next power of two: infinity
      {"1e99999999999999999999\n", {}, 64},
      {"yes\n", {}, 59},
      {"T\n", {}, 59},  // no truth value for a real
      {".true.\n", {}, 59},
      {"-\n", {}, 59},
      {".\n", {}, 59},
      {"+.\n", {}, 59},
      {"1.2.3\n", {}, 59},
      {"1E\n", {}, 59},
      {"1E+\n", {}, 59},
      {"1+5\n", {}, 59},
      {"1.5x\n", {}, 59},
      {"0*5\n", {}, 59},
      {"*5\n", {}, 59},
      {"2**5\n", {}, 59},
      {"1\r 2 3\n", {}, 59},  // a CR elsewhere is data
      {"", {}, 24},
      {"1 2\n", {}, 24},
      {"\x1a\n", {}, 24},       // Ctrl-Z alone on a line is the end of input
      {"1\n\x1a\r\n3\n", {}, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(std::string(c.typed)));
    Typed typed(c.typed);
    std::array<float, 3> v{7, 8, 9};
    const FreeItem items[] = {&v[0], &v[1], &v[2]};
    const auto error = error_of([&] { rdfree(typed.input(), items); });
    if (c.error != 0) {
      EXPECT_EQ(error, c.error);
      continue;
    }
    ASSERT_EQ(error, std::nullopt);
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(std::bit_cast<std::uint32_t>(v[k]), std::bit_cast<std::uint32_t>(c.want[k])) << "item " << k;
    }
  }
}

struct IntegerCase {
  const char* typed;
  std::int32_t want;  // the item starts as 42
  int error = 0;
};

TEST(Rdfree, OneInteger) {
  const IntegerCase cases[] = {
      {"3\n", 3},
      {"2.7\n", 2},  // truncated toward zero
      {"-2.9\n", -2},
      {"1E1\n", 10},
      {"3 4\n", 3},
      {"+7\n", 7},
      {"0000000000000000000000007\n", 7},
      {"2147483647\n", 2147483647},
      {"-2147483648\n", std::numeric_limits<std::int32_t>::min()},
      {"T\n", -1},
      {"true\n", -1},
      {".F\n", 0},
      {"false\n", 0},
      {"/\n", 42},
      {",\n", 42},
      {"4294967301.5\n", 5},          // 2^32 + 5: the low 32 bits of the truncation
      {"2147483648.0\n", std::numeric_limits<std::int32_t>::min()},
      {"1E19\n", 0},                  // beyond even the 64-bit range
      {"-1E400\n", 0},
      {"1E-400\n", 0},
      {"99999999999\n", 0, 64},
      {"2147483648\n", 0, 64},
      {"-2147483649\n", 0, 64},
      {"99999999999999999999999999\n", 0, 64},
      {"yes\n", 0, 59},
      {"+T\n", 0, 59},
      {"\n\n", 0, 24},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    Typed typed(c.typed);
    std::int32_t value = 42;
    const auto error = error_of([&] { rdfree(typed.input(), &value); });
    if (c.error != 0) {
      EXPECT_EQ(error, c.error);
    } else {
      EXPECT_EQ(error, std::nullopt);
      EXPECT_EQ(value, c.want);
    }
  }
}

TEST(Rdfree, EveryReadStartsOnANewLine) {
  Typed typed("1 2 3 4\n5,6\n7\n");
  float a = 0, b = 0, c = 0;
  const FreeItem three[] = {&a, &b, &c};
  rdfree(typed.input(), three);
  EXPECT_EQ(c, 3);
  std::int32_t n = 0;
  rdfree(typed.input(), &n);
  EXPECT_EQ(n, 5);  // not the 4 left on the first line, and the 6 goes with the second
  rdfree(typed.input(), &a);
  EXPECT_EQ(a, 7);
}

TEST(Rdfree, MixedItemsAndRepeats) {
  Typed typed("2*2.5 T\n");
  std::int32_t i = 0;
  float r = 0;
  std::int32_t t = 0;
  const FreeItem items[] = {&i, &r, &t};
  rdfree(typed.input(), items);
  EXPECT_EQ(i, 2);
  EXPECT_EQ(r, 2.5f);
  EXPECT_EQ(t, -1);
}

TEST(Rdfree, NoLimitOnLineLength) {
  std::string line(3'000'000, ' ');
  line += "1.25";
  line.append(200'000, '0');  // digits after the period change nothing
  line += " 2 3\n";
  Typed typed(line);
  float a = 0, b = 0, c = 0;
  const FreeItem items[] = {&a, &b, &c};
  rdfree(typed.input(), items);
  EXPECT_EQ(a, 1.25f);
  EXPECT_EQ(c, 3);
}

TEST(Rdtext, CutsAndPads) {
  Typed typed(
      "report.txt\n"
      "123456789012345678901234567890123456789012345678901234567890123456789012345\n"
      "\n"
      "a,b\tc  \n"
      "ab\n");
  const std::array<std::size_t, 1> seventy{70};
  EXPECT_EQ(rdtext(typed.input(), seventy).front(), "report.txt" + std::string(60, ' '));
  EXPECT_EQ(rdtext(typed.input(), seventy).front(),
            "1234567890123456789012345678901234567890123456789012345678901234567890");
  EXPECT_EQ(rdtext(typed.input(), seventy).front(), std::string(70, ' '));
  EXPECT_EQ(rdtext(typed.input(), seventy).front(), "a,b\tc" + std::string(65, ' '));  // no conversion
  const std::array<std::size_t, 3> ones{1, 1, 1};
  EXPECT_EQ(rdtext(typed.input(), ones), (std::vector<std::string>{"a", "b", " "}));
  EXPECT_EQ(error_of([&] { rdtext(typed.input(), ones); }), 24);
  EXPECT_EQ(error_of([&] { rdtext(typed.input(), ones); }), 24);  // the end stays the end
}

TEST(Input, KeepsBytesAndEndsAtCtrlZ) {
  const std::string bytes = std::string("a\0b\r\r\n\xff\x1a\n", 9) + "\x1a\nafter\n";
  Typed typed(bytes);
  std::string line;
  ASSERT_TRUE(typed.input().read_line(line));
  EXPECT_EQ(line, std::string("a\0b\r", 4));  // only the CR right before the LF goes
  ASSERT_TRUE(typed.input().read_line(line));
  EXPECT_EQ(line, "\xff\x1a");  // Ctrl-Z with other bytes is data
  EXPECT_FALSE(typed.input().read_line(line));
  EXPECT_FALSE(typed.input().read_line(line));  // nothing is read after the end
}

}  // namespace
}  // namespace ombrelta
