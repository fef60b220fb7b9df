#include "cli/rate_converter.h"

#include <stdexcept>
#include <string>

namespace varnholt::cli {

namespace {

constexpr std::size_t BufferFrames = 4096;

}  // namespace

bool CanConvertSampleRate(int fromRate, int toRate) {
  return src_is_valid_ratio(static_cast<double>(toRate) / fromRate) != 0;
}

RateConverter::RateConverter(int fromRate, int toRate, int channels)
    : ratio_(static_cast<double>(toRate) / fromRate), channels_(channels) {
  if (fromRate == toRate) return;
  int error = 0;
  state_ = src_new(SRC_SINC_MEDIUM_QUALITY, channels, &error);
  if (state_ == nullptr) throw std::runtime_error(std::string("sample rate converter: ") + src_strerror(error));
  buffer_.resize(BufferFrames * static_cast<std::size_t>(channels));
}

RateConverter::~RateConverter() {
  if (state_ != nullptr) src_delete(state_);
}

void RateConverter::Convert(const float* in, std::size_t frames, bool last, std::vector<float>& out) {
  const auto width = static_cast<std::size_t>(channels_);
  if (state_ == nullptr) {
    out.insert(out.end(), in, in + frames * width);
    return;
  }
  SRC_DATA data{};
  data.src_ratio = ratio_;
  data.end_of_input = last ? 1 : 0;
  data.data_out = buffer_.data();
  data.output_frames = static_cast<long>(BufferFrames);
  while (true) {
    data.data_in = in;
    data.input_frames = static_cast<long>(frames);
    const int error = src_process(state_, &data);
    if (error != 0) throw std::runtime_error(std::string("sample rate converter: ") + src_strerror(error));
    const auto used = static_cast<std::size_t>(data.input_frames_used);
    const auto made = static_cast<std::size_t>(data.output_frames_gen);
    out.insert(out.end(), buffer_.begin(), buffer_.begin() + static_cast<std::ptrdiff_t>(made * width));
    in += used * width;
    frames -= used;
    if (frames == 0 && (made == 0 || (!last && made < BufferFrames))) return;
    if (used == 0 && made == 0) return;  // nothing moves: the converter wants no more
  }
}

}  // namespace varnholt::cli
