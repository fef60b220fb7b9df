// Converting a signal between sample rates with libsamplerate.
#pragma once

#include <vector>

namespace varnholt::cli {

// Converts one channel from `fromRate` to `toRate` and returns exactly
// `frames` samples (the converter's last few are cut or padded with zeros),
// time-aligned with the input. Equal rates return the signal unchanged.
std::vector<float> ConvertSampleRate(const std::vector<float>& signal, int fromRate, int toRate,
                                     std::size_t frames);

// Whether libsamplerate can convert between the two rates (a ratio up to 256).
bool CanConvertSampleRate(int fromRate, int toRate);

// The length a signal of `frames` at `fromRate` has at `toRate`, rounded to nearest.
std::size_t ConvertedLength(std::size_t frames, int fromRate, int toRate);

}  // namespace varnholt::cli
