#include "dsp/program_compressor.h"

#include <cstdio>

#include "dsp/param_block.h"
#include "tables/read_int_text.h"

namespace varnholt {

std::string ProgrammedStatus(TimeOfDay time, std::string_view timeSeparator) {
  const auto twoDigits = [](int value) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", value);
    return std::string(digits);
  };
  const std::string separator(timeSeparator);
  return "DSP Programmed..." + twoDigits(time.hour) + separator + twoDigits(time.minute) + separator +
         twoDigits(time.second);
}

void ProgramCompressor(DspLink& link, const EarTable& left, const EarTable& right, std::string_view attackText,
                       std::string_view releaseText, std::int32_t kneeCalibration) {
  link.Program(BuildParamBlock(left, right, attackText, releaseText, kneeCalibration));
}

std::int32_t KneeCalibrationFromText(std::string_view text, std::int32_t current) {
  const IntReading reading = ReadIntText(text);
  return reading.valid ? reading.value : current;
}

}  // namespace varnholt
