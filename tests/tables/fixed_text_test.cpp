// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/fixed_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace varnholt {
namespace {

struct TextCase {
  double x;
  int w;
  int d;
  std::string text;
};

std::ostream& operator<<(std::ostream& out, const TextCase& c) {
  return out << "FixedText(" << c.x << ", " << c.w << ", " << c.d << ") -> \"" << c.text << '"';
}

double Decibels(double v) { return 20 * std::log(v) / std::log(10.0); }

constexpr double Inf = std::numeric_limits<double>::infinity();

class FixedTextTest : public testing::TestWithParam<TextCase> {};

TEST_P(FixedTextTest, WritesExactText) {
  const TextCase& c = GetParam();
  EXPECT_EQ(FixedText(c.x, c.w, c.d), c.text);
}

// Halves of the 18-digit decimal round away from zero.
INSTANTIATE_TEST_SUITE_P(
    HalvesAwayFromZero, FixedTextTest,
    testing::Values(TextCase{187.5, 0, 0, "188"}, TextCase{562.5, 5, 0, "  563"},
                    TextCase{-562.5, 0, 0, "-563"}, TextCase{0.125, 3, 2, "0.13"},
                    TextCase{1.0 / 8, 3, 2, "0.13"}, TextCase{5.0 / 8, 3, 2, "0.63"},
                    TextCase{-1.0 / 8, 3, 2, "-0.13"}, TextCase{2.0 / 3, 3, 2, "0.67"},
                    TextCase{0.5, 0, 0, "1"}, TextCase{9.995, 0, 2, "9.99"},
                    TextCase{9.9951, 0, 2, "10.00"}, TextCase{999.5, 3, 0, "1000"},
                    TextCase{0.005, 0, 2, "0.01"}, TextCase{0.0049, 0, 2, "0.00"},
                    TextCase{0.0001, 0, 2, "0.00"}));

// The value is first cut to 18 significant digits (ties to even on the exact
// binary value), and only that decimal is rounded to d places.
INSTANTIATE_TEST_SUITE_P(
    EighteenDigitsFirst, FixedTextTest,
    testing::Values(
        // 2.67499999999999982..: the 18 digits keep it below the half.
        TextCase{107.0 / 40, 3, 2, "2.67"},
        // 1000000000000.2449951171875 becomes 1000000000000.24500 first.
        TextCase{1000000000000.245, 0, 2, "1000000000000.25"},
        // 123456789012345.5625 has 19 digits: the tie goes to the even 2.
        TextCase{123456789012345.5625, 0, 3, "123456789012345.562"},
        TextCase{123456789012345.6875, 0, 3, "123456789012345.688"},
        // Beyond 18 digits the text carries zeros.
        TextCase{0x1p100, 0, 1, "1267650600228229400000000000000.0"},
        TextCase{1.0 / 3, 0, 20, "0.33333333333333331500"}));

INSTANTIATE_TEST_SUITE_P(
    SignAndZero, FixedTextTest,
    testing::Values(TextCase{0.0, 4, 2, "0.00"}, TextCase{-0.0, 4, 2, "0.00"},
                    TextCase{-0.001, 3, 2, "-0.00"}, TextCase{-0.4, 0, 0, "-0"},
                    TextCase{0.3, 0, 0, "0"}, TextCase{Decibels(0.99999), 4, 2, "-0.00"},
                    TextCase{Decibels(1.0), 4, 2, "0.00"}));

// Fields fill with blanks in front and widen rather than cut.
INSTANTIATE_TEST_SUITE_P(
    FieldWidth, FixedTextTest,
    testing::Values(TextCase{2.0, 8, 4, "  2.0000"}, TextCase{0.5, 8, 4, "  0.5000"},
                    TextCase{0.0, 8, 4, "  0.0000"}, TextCase{Decibels(2.0), 4, 2, "6.02"},
                    TextCase{Decibels(0.5), 4, 2, "-6.02"}, TextCase{Decibels(4.0), 4, 2, "12.04"},
                    TextCase{-100.0, 4, 2, "-100.00"}, TextCase{1e5, 8, 4, "100000.0000"},
                    TextCase{60.0, 8, 2, "   60.00"}, TextCase{-40.0, 8, 2, "  -40.00"},
                    TextCase{1000.0, 15, 0, "           1000"},
                    TextCase{0.0, 15, 0, "              0"}, TextCase{1.25, 0, 2, "1.25"},
                    TextCase{5.0, -3, 1, "5.0"}));

// The frequency axis of the reports: 187.5 Hz steps, odd ones round up.
INSTANTIATE_TEST_SUITE_P(
    FrequencyAxis, FixedTextTest,
    testing::Values(TextCase{1 * 187.5, 5, 0, "  188"}, TextCase{2 * 187.5, 5, 0, "  375"},
                    TextCase{3 * 187.5, 5, 0, "  563"}, TextCase{4 * 187.5, 5, 0, "  750"},
                    TextCase{5 * 187.5, 5, 0, "  938"}, TextCase{6 * 187.5, 5, 0, " 1125"},
                    TextCase{7 * 187.5, 5, 0, " 1313"}, TextCase{8 * 187.5, 5, 0, " 1500"}));

INSTANTIATE_TEST_SUITE_P(
    Scientific, FixedTextTest,
    testing::Values(
        TextCase{0x1p-120, 8, 2, " 7.5E-0037"}, TextCase{-0x1p-120, 4, 2, "-7.5E-0037"},
        TextCase{Decibels(0x1p-120), 4, 2, "-722.47"},
        // W - 8 significant digits, rounded like the fixed form.
        TextCase{0x1p-120, 15, 0, " 7.523164E-0037"}, TextCase{1e36, 15, 0, " 1.000000E+0036"},
        TextCase{-1e-40, 12, 2, "-1.000E-0040"}, TextCase{9.96e-40, 10, 2, " 1.0E-0039"},
        TextCase{9.94e-40, 10, 2, " 9.9E-0040"}, TextCase{1e300, 8, 4, " 1.0E+0300"},
        TextCase{4.9e-324, 10, 0, " 4.9E-0324"},
        TextCase{1.25e-300, 26, 0, " 1.24999999999999999E-0300"},
        TextCase{1.25e-300, 11, 0, " 1.25E-0300"}));

// The fixed form runs from 2^-116 up to, not including, 2^119.
INSTANTIATE_TEST_SUITE_P(
    FormBoundaries, FixedTextTest,
    testing::Values(TextCase{0x1p-116, 3, 2, "0.00"},
                    TextCase{std::nextafter(0x1p-116, 0.0), 3, 2, " 1.2E-0035"},
                    TextCase{0x1p119, 8, 0, " 6.6E+0035"},
                    TextCase{std::nextafter(0x1p119, 0.0), 0, 0,
                             "664613997892457863000000000000000000"},
                    TextCase{-std::nextafter(0x1p119, 0.0), 0, 0,
                             "-664613997892457863000000000000000000"}));

INSTANTIATE_TEST_SUITE_P(
    NotFinite, FixedTextTest,
    testing::Values(TextCase{Inf, 8, 4, "    +Inf"}, TextCase{-Inf, 8, 4, "    -Inf"},
                    TextCase{Inf, 2, 2, "+Inf"},
                    TextCase{std::numeric_limits<double>::quiet_NaN(), 8, 4, "     Nan"},
                    TextCase{std::numeric_limits<double>::quiet_NaN(), 0, 0, "Nan"}));

}  // namespace
}  // namespace varnholt
