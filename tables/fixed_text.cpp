// SPDX-License-Identifier: GPL-3.0-or-later
#include "tables/fixed_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace varnholt {

namespace {

constexpr int SignificantDigits = 18;

// |x| as 18 significant decimal digits, nearest with ties to even on the
// exact binary value: |x| = digits[0].digits[1..17] * 10^exponent.
struct Decimal18 {
  std::array<char, SignificantDigits> digits{};  // '0'..'9'
  int exponent = 0;

  char At(int index) const {
    return index >= 0 && index < SignificantDigits ? digits[index] : '0';
  }

  // Keeps the first `kept` digits and rounds them half away from zero on the
  // first dropped digit; a carry out of the first digit raises the exponent.
  // With kept == 0 the result is either zero or one unit at 10^(exponent+1).
  void RoundHalfUp(int kept) {
    if (kept >= SignificantDigits) return;
    const bool up = kept >= 0 && digits[kept] >= '5';
    for (int i = std::max(kept, 0); i < SignificantDigits; ++i) digits[i] = '0';
    if (!up) return;
    int i = kept - 1;
    while (i >= 0 && digits[i] == '9') digits[i--] = '0';
    if (i >= 0) {
      ++digits[i];
    } else {
      digits[0] = '1';
      ++exponent;
    }
  }
};

Decimal18 ToDecimal18(double magnitude) {
  // "d.ddddddddddddddddde+XXX"; the C++ library rounds ties to even and
  // ignores the locale.
  std::array<char, 32> text{};
  const auto result = std::to_chars(text.data(), text.data() + text.size(), magnitude,
                                    std::chars_format::scientific, SignificantDigits - 1);
  Decimal18 decimal;
  decimal.digits[0] = text[0];
  for (int i = 1; i < SignificantDigits; ++i) decimal.digits[i] = text[i + 1];
  const char* exponentText = text.data() + SignificantDigits + 2;  // after "e"
  const bool negativeExponent = *exponentText == '-';
  int exponent = 0;
  for (const char* p = exponentText + 1; p < result.ptr; ++p) exponent = exponent * 10 + (*p - '0');
  decimal.exponent = negativeExponent ? -exponent : exponent;
  return decimal;
}

std::string PadFront(std::string_view body, int width) {
  const std::size_t size = std::max<std::size_t>(body.size(), width > 0 ? width : 0);
  std::string out(size - body.size(), ' ');
  out.append(body);
  return out;
}

std::string FixedForm(double x, int w, int d) {
  Decimal18 decimal = ToDecimal18(std::fabs(x));
  // Digits kept: those of the integer part and the d decimals.
  decimal.RoundHalfUp(decimal.exponent + 1 + d);

  const int integerDigits = decimal.exponent >= 0 ? decimal.exponent + 1 : 1;
  const bool negative = x < 0;
  const int length = (negative ? 1 : 0) + integerDigits + (d > 0 ? 1 + d : 0);
  std::string out(static_cast<std::size_t>(std::max(length, w)), ' ');
  char* p = out.data() + (out.size() - static_cast<std::size_t>(length));
  if (negative) *p++ = '-';
  if (decimal.exponent >= 0) {
    for (int i = 0; i <= decimal.exponent; ++i) *p++ = decimal.At(i);
  } else {
    *p++ = '0';
  }
  if (d > 0) {
    *p++ = '.';
    for (int k = 1; k <= d; ++k) *p++ = decimal.At(decimal.exponent + k);
  }
  return out;
}

std::string ScientificForm(double x, int w) {
  const int width = std::max(w, 10);
  const int mantissaDigits = width - 8;
  Decimal18 decimal = ToDecimal18(std::fabs(x));
  decimal.RoundHalfUp(mantissaDigits);

  std::string out(static_cast<std::size_t>(width), ' ');
  char* p = out.data();
  *p++ = x < 0 ? '-' : ' ';
  *p++ = decimal.At(0);
  *p++ = '.';
  for (int i = 1; i < mantissaDigits; ++i) *p++ = decimal.At(i);
  *p++ = 'E';
  *p++ = decimal.exponent < 0 ? '-' : '+';
  int exponent = std::abs(decimal.exponent);
  for (int k = 3; k >= 0; --k) {
    p[k] = static_cast<char>('0' + exponent % 10);
    exponent /= 10;
  }
  return out;
}

}  // namespace

// Fixed form for zero and for 2^-116 <= |x| < 2^119, scientific form for
// every other finite value; +Inf, -Inf and Nan spelled out. Fields widen and
// are never cut. A negative d counts as 0.
std::string FixedText(double x, int w, int d) {
  if (std::isnan(x)) return PadFront("Nan", w);
  if (std::isinf(x)) return PadFront(x > 0 ? "+Inf" : "-Inf", w);
  const double magnitude = std::fabs(x);
  if (x == 0 || (magnitude >= 0x1p-116 && magnitude < 0x1p119)) return FixedForm(x, w, std::max(d, 0));
  return ScientificForm(x, w);
}

}  // namespace varnholt
