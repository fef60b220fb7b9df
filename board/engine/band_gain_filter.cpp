// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/engine/band_gain_filter.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <tuple>

#include "board/engine/filter_sums.h"
#include "board/engine/sqrt_hann_window.h"

namespace varnholt::board {

namespace {

// Relative change of a gain (0.001 dB) below which the taps stay.
constexpr float SmallestGainChange = 1.1513e-4f;

// Weight of the new taps at each sample of a change: the rising half of the
// squared square-root Hann window, the share a frame takes over its
// predecessor in the overlap-add.
const std::array<float, HopSize>& FadeIn() {
  static const auto fade = [] {
    std::array<float, HopSize> f{};
    const auto& window = SqrtHannWindow();
    for (int n = 0; n < HopSize; ++n) f[n] = window[n] * window[n];
    return f;
  }();
  return fade;
}

// The most the roundings of a blend a·share + b·(1 - share) take it past
// the larger of |a| and |b|.
constexpr float BlendRounding = 1.0f + 8.0f * std::numeric_limits<float>::epsilon() / 2.0f;

}  // namespace

BandGainFilter::BandGainFilter() : faded_(HopSize) {
  gains_.fill(1.0f);
  taps_[FilterTaps - 1] = 1.0f;
  previous_ = taps_;
}

bool BandGainFilter::Wants(const BandGains& gains) const {
  if (gains == gains_) return false;
  const bool equal = std::all_of(gains.begin(), gains.end(), [&](float g) { return g == gains[0]; });
  const bool close = std::equal(gains.begin(), gains.end(), gains_.begin(), [](float now, float made) {
    return std::abs(now - made) <= SmallestGainChange * std::abs(made);
  });
  return equal || !close;
}

void BandGainFilter::SetTaps(const BandGains& gains, const Taps& taps) {
  if (lowering_ != 1.0f) {  // a LowerTo cut short: its scale as it will be
    for (auto& tap : taps_) tap *= lowering_;
    lowering_ = 1.0f;
  }
  gains_ = gains;
  previous_ = taps_;
  taps_ = taps;
  faded_ = 0;
}

void BandGainFilter::LowerTo(const BandGains& gains) {
  // Each band's fall from the gain the taps were made for (none for a band
  // made for 0, and none for a NaN), four bands at once with no branch.
  using FourFloats = float __attribute__((vector_size(4 * sizeof(float))));
  static_assert(std::tuple_size_v<BandGains> % 4 == 0);
  const FourFloats none{1.0f, 1.0f, 1.0f, 1.0f};
  FourFloats most = none;
  for (std::size_t k = 0; k < gains.size(); k += 4) {
    FourFloats now, made;
    std::memcpy(&now, gains.data() + k, sizeof now);
    std::memcpy(&made, gains_.data() + k, sizeof made);
    now = now < 0.0f ? -now : now;
    made = made < 0.0f ? -made : made;
    const FourFloats fall = made != 0.0f ? now / made : none;
    most = fall < most ? fall : most;  // as std::min(most, fall)
  }
  const float scale = std::min(std::min(most[0], most[1]), std::min(most[2], most[3]));
  if (scale >= 1.0f - SmallestGainChange) return;  // within 0.001 dB: as Wants
  for (auto& gain : gains_) gain *= scale;
  lowering_ = scale;
  faded_ = 0;
}

float BandGainFilter::Run(const float* in, float* out, int count) {
  const auto& fade = FadeIn();
  constexpr int kept = FilterTaps - 1;  // inputs the next sample's sum reaches back to
  float largest = 0.0f;
  for (int done = 0; done < count;) {
    // A stretch of inputs is put in place, then summed at once.
    const int part = std::min(count - done, FilterStretch);
    if (start_ + kept + FilterStretch > static_cast<int>(history_.size())) {
      std::copy(history_.begin() + start_, history_.begin() + start_ + kept, history_.begin());
      start_ = 0;
    }
    float* const samples = history_.data() + start_;
    std::copy(in + done, in + done + part, samples + kept);
    // The taps are kept last first, so they and the samples run oldest first.
    // Scaled by factors of 1 or less, the sums stay within their largest.
    largest = LargerSize(largest, FilterSums(taps_.data(), samples, out + done, part));
    const int fading = std::min(part, HopSize - faded_);
    if (lowering_ != 1.0f) {
      // The same taps, their sums scaled from 1 to lowering_ over the change.
      const float fall = 1.0f - lowering_;
      for (int i = 0; i < fading; ++i) out[done + i] *= 1.0f - fade[faded_ + i] * fall;
      for (int i = fading; i < part; ++i) out[done + i] *= lowering_;
      faded_ += fading;
      if (faded_ == HopSize) {
        for (auto& tap : taps_) tap *= lowering_;
        lowering_ = 1.0f;
      }
    } else if (fading > 0) {
      std::array<float, FilterStretch> before;
      const float largestBefore = FilterSums(previous_.data(), samples, before.data(), fading);
      for (int i = 0; i < fading; ++i) {
        const float share = fade[faded_++];
        out[done + i] = out[done + i] * share + before[i] * (1.0f - share);
      }
      // A blend of two sums is at most the larger of them, but for its
      // three roundings.
      largest = LargerSize(largest, LargerSize(largest, largestBefore) * BlendRounding);
    }
    start_ += part;
    done += part;
  }
  return largest;
}

}  // namespace varnholt::board
