// SPDX-License-Identifier: GPL-3.0-or-later
// A person's hearing, per ear, read from a CSV file or from "F:DB,F:DB,..."
// lists: air-conduction thresholds, and where measured, bone-conduction
// thresholds and uncomfortable loudness levels (UCL).
//
// The CSV file starts with a header naming its columns, in any order:
// `frequency` and at least one of `left`, `right` (air conduction), and
// optionally `left_bc`, `right_bc` (bone conduction) and `left_ucl`,
// `right_ucl`; names are read without regard to case. Each further row gives
// a frequency in Hz (125 to 16000) and values in dB HL (-10 to 120). A
// threshold cell (air or bone) may read `NR` (no response up to 120 dB HL) or
// `NR` and a level ("NR 90": no response up to 90 dB HL). An empty cell is a
// frequency not tested; `#` starts a comment that runs to the end of the
// line; blank lines are skipped; a UTF-8 byte-order mark at the start is
// skipped. An audiogram needs air thresholds for at least one ear; an ear
// without them is left unaided.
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
  // No response up to thresholdDbHl: the threshold lies above it.
  bool noResponse = false;
};

// Points of one ear, sorted by frequency, each frequency once.
using EarThresholds = std::vector<ThresholdPoint>;

// What a column of the audiogram holds.
enum class HearingMeasure { Air, Bone, Ucl };
inline constexpr HearingMeasure AllMeasures[] = {HearingMeasure::Air, HearingMeasure::Bone, HearingMeasure::Ucl};

struct Audiogram {
  EarThresholds left;  // air conduction
  EarThresholds right;
  EarThresholds leftBone{};  // unmasked bone conduction
  EarThresholds rightBone{};
  EarThresholds leftUcl{};  // uncomfortable loudness levels
  EarThresholds rightUcl{};

  const EarThresholds& Of(Ear ear) const { return ear == Ear::Left ? left : right; }
  const EarThresholds& Of(Ear ear, HearingMeasure measure) const;
  EarThresholds& Of(Ear ear, HearingMeasure measure);
  // An ear with air thresholds is fitted; one without is left unaided.
  bool Aided(Ear ear) const { return !Of(ear).empty(); }
};

// The CSV column of an ear's measure: "left", "right_bc", "left_ucl".
std::string ColumnName(Ear ear, HearingMeasure measure);
// A threshold cell of no response starts with this; alone it stands for no
// response up to HighestThresholdDbHl.
inline constexpr std::string_view NoResponseText = "NR";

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

// One ear's air thresholds from "F:DB,F:DB,..." (same ranges and NR cells as
// the file); `source` names the list in messages (for example "--left").
// Throws AudiogramError.
EarThresholds ParseEarThresholds(std::string_view list, const std::string& source);

}  // namespace varnholt::fitting
