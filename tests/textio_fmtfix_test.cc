#include "textio/fmtfix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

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
};

TEST(Fmtfix, RendersFields) {
  for (const auto& c : kCases) {
    SCOPED_TRACE(::testing::Message() << "F" << c.w << "." << c.d << " of " << c.value);
    EXPECT_EQ(fmtfix(c.value, c.w, c.d), c.want);
  }
}

TEST(Fmtfix, RendersTheLargestFloat) {
  // 340282346638528859811704183484516925440 is the exact value of the largest float.
  EXPECT_EQ(fmtfix(std::numeric_limits<float>::max(), 44, 4), "340282346638528859811704183484516925440.0000");
  EXPECT_EQ(fmtfix(-std::numeric_limits<float>::max(), 44, 4), "********************************************");
}

TEST(Fmtfix, AppendsToALine) {
  std::string line = " Focal length:";
  append_fmtfix(line, 2.25f, 7, 2);
  EXPECT_EQ(line, " Focal length:   2.25");
}

}  // namespace
}  // namespace ombrelta
