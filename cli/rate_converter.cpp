// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/rate_converter.h"

#include <stdexcept>
#include <string>

namespace varnholt::cli {

namespace {

constexpr std::size_t BufferFrames = 8192;
constexpr double MaxRatio = 256.0;

}  // namespace

bool CanConvertSampleRate(int fromRate, int toRate) {
  if (fromRate <= 0 || toRate <= 0) return false;
  const double ratio = static_cast<double>(toRate) / fromRate;
  return ratio <= MaxRatio && ratio >= 1.0 / MaxRatio;
}

RateConverter::RateConverter(int fromRate, int toRate, int channels) : channels_(channels) {
  if (fromRate == toRate) return;
  const soxr_io_spec_t io = soxr_io_spec(SOXR_FLOAT32_I, SOXR_FLOAT32_I);
  const soxr_quality_spec_t quality = soxr_quality_spec(SOXR_MQ, 0);
  const soxr_runtime_spec_t runtime = soxr_runtime_spec(1);
  soxr_error_t error = nullptr;
  soxr_ = soxr_create(fromRate, toRate, static_cast<unsigned>(channels), &error, &io, &quality, &runtime);
  if (error != nullptr) {
    soxr_delete(soxr_);
    throw std::runtime_error(std::string("sample rate converter: ") + error);
  }
  buffer_.resize(BufferFrames * static_cast<std::size_t>(channels));
}

RateConverter::~RateConverter() { soxr_delete(soxr_); }

void RateConverter::Convert(const float* in, std::size_t frames, bool last, std::vector<float>& out) {
  const auto width = static_cast<std::size_t>(channels_);
  if (soxr_ == nullptr) {
    out.insert(out.end(), in, in + frames * width);
    return;
  }
  const auto append = [&](std::size_t made) {
    out.insert(out.end(), buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(made * width));
  };
  while (frames > 0) {
    std::size_t used = 0, made = 0;
    if (const soxr_error_t error = soxr_process(soxr_, in, frames, &used, buffer_.data(), BufferFrames, &made)) {
      throw std::runtime_error(std::string("sample rate converter: ") + error);
    }
    append(made);
    in += used * width;
    frames -= used;
    if (used == 0 && made == 0) break;  // nothing moves: the converter takes no more
  }
  if (!last) return;
  // A null input ends the stream: what the filter still holds comes out.
  while (true) {
    std::size_t made = 0;
    if (const soxr_error_t error = soxr_process(soxr_, nullptr, 0, nullptr, buffer_.data(), BufferFrames, &made)) {
      throw std::runtime_error(std::string("sample rate converter: ") + error);
    }
    if (made == 0) return;
    append(made);
  }
}

}  // namespace varnholt::cli
