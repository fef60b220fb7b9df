#include "dsp/program_compressor.h"

#include "dsp/param_block.h"
#include "tables/read_int_text.h"

namespace varnholt {

void ProgramCompressor(DspLink& link, const EarTable& left, const EarTable& right, std::string_view attackText,
                       std::string_view releaseText, std::int32_t kneeCalibration) {
  link.Program(BuildParamBlock(left, right, attackText, releaseText, kneeCalibration));
}

std::int32_t KneeCalibrationFromText(std::string_view text, std::int32_t current) {
  const IntReading reading = ReadIntText(text);
  return reading.valid ? reading.value : current;
}

}  // namespace varnholt
