#include "cli/sample_rate_conversion.h"

#include <samplerate.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace varnholt::cli {

bool CanConvertSampleRate(int fromRate, int toRate) {
  return src_is_valid_ratio(static_cast<double>(toRate) / fromRate) != 0;
}

std::size_t ConvertedLength(std::size_t frames, int fromRate, int toRate) {
  return static_cast<std::size_t>(std::llround(static_cast<double>(frames) * toRate / fromRate));
}

std::vector<float> ConvertSampleRate(const std::vector<float>& signal, int fromRate, int toRate,
                                     std::size_t frames) {
  if (fromRate == toRate) {
    std::vector<float> same = signal;
    same.resize(frames, 0.0f);
    return same;
  }
  // Room for the converter's rounding of the output length.
  std::vector<float> converted(frames + 16, 0.0f);
  SRC_DATA data{};
  data.data_in = signal.data();
  data.input_frames = static_cast<long>(signal.size());
  data.data_out = converted.data();
  data.output_frames = static_cast<long>(converted.size());
  data.src_ratio = static_cast<double>(toRate) / fromRate;
  const int error = src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1);
  if (error != 0) throw std::runtime_error(std::string("sample rate conversion failed: ") + src_strerror(error));
  converted.resize(frames);
  return converted;
}

}  // namespace varnholt::cli
