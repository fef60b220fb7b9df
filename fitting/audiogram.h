// SPDX-License-Identifier: GPL-3.0-or-later
// A person's hearing thresholds, per ear, read from a CSV file or from
// "F:DB,F:DB,..." lists.
//
// The CSV file starts with the header `frequency,left,right`; each further row
// gives a frequency in Hz (125 to 16000) and the thresholds of both ears in
// dB HL (-10 to 120). An empty cell is a frequency not tested in that ear; `#`
// starts a comment that runs to the end of the line; blank lines are skipped;
// a UTF-8 byte-order mark at the start is skipped.
#pragma once

#include <cstddef>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "protocol/dsp_protocol.h"

namespace varnholt::fitting {

struct ThresholdPoint {
  double frequencyHz = 0.0;
  double thresholdDbHl = 0.0;
};

// Points of one ear, sorted by frequency, each frequency once.
using EarThresholds = std::vector<ThresholdPoint>;

struct Audiogram {
  EarThresholds left;
  EarThresholds right;

  const EarThresholds& Of(Ear ear) const { return ear == Ear::Left ? left : right; }
};

inline constexpr double LowestAudiogramHz = 125.0, HighestAudiogramHz = 16000.0;
inline constexpr double LowestThresholdDbHl = -10.0, HighestThresholdDbHl = 120.0;
// Larger files are not audiograms.
inline constexpr std::size_t MaxAudiogramBytes = 64 * 1024;

// Input that is not an audiogram; the message names the source and, where
// there is one, the line ("a.csv:4: ...").
class AudiogramError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// `source` names the text in messages. Throws AudiogramError.
Audiogram ParseAudiogramCsv(std::string_view text, const std::string& source);

// Opens without blocking and refuses anything but a regular file (throws
// OperationError "<path>: <reason>"); a file larger than MaxAudiogramBytes
// or content that is not an audiogram throws AudiogramError.
Audiogram ReadAudiogramFile(const std::filesystem::path& path);

// One ear from "F:DB,F:DB,..." (same ranges as the file); `source` names the
// list in messages (for example "--left"). Throws AudiogramError.
EarThresholds ParseEarThresholds(std::string_view list, const std::string& source);

}  // namespace varnholt::fitting
