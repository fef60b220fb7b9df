// SPDX-License-Identifier: GPL-3.0-or-later
// The ".HAC" configuration file: 192 cell lines (per band 1..16, per row 1..6,
// right then left), then the attack, release and knee calibration texts.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <istream>
#include <ostream>
#include <string>

#include "tables/ear_table.h"

namespace varnholt {

inline constexpr int HacCellLines = 192;
inline constexpr int HacLines = 195;
inline constexpr int HacLineLimit = 20;
// A reader looks at no more than the first MiB of a file (195 lines of 20
// characters take 4 KiB); whatever lies past it counts as past the end.
inline constexpr std::size_t HacReadLimit = 1024 * 1024;

// What a configuration file holds, as UTF-8 texts.
struct Configuration {
  std::array<std::string, HacCellLines> cells{};  // in file order
  std::string attack;
  std::string release;
  std::string kneeCalibration;
};

// Line index (0-based) of a table cell; column 1..16, row 1..6.
int HacLineOf(bool rightTable, int column, int row);

Configuration CaptureConfiguration(const EarTable& left, const EarTable& right, std::string attack,
                                   std::string release, std::string kneeCalibration);
// Writes the 192 cell texts into the tables (ratio rows as stored, not recomputed).
void ApplyCells(const Configuration& configuration, EarTable& left, EarTable& right);

// Writes the 195 texts as they are, in Windows-1252, each ended by CR LF.
void WriteConfiguration(std::ostream& out, const Configuration& configuration);
// Reads 195 lines: at most 20 characters of each are kept, LF or CR LF ends a
// line, a lone CR is dropped, Ctrl-Z ends the file, both ends are trimmed of
// characters of code 32 or less; lines past the end of the input are empty.
// Only the first HacReadLimit bytes are read, so neither memory use nor time
// grows with the input.
Configuration ReadConfiguration(std::istream& in);

// Writes to a temporary file beside the target, syncs, renames over it.
// Throws OperationError with the failure's text ("File access denied",
// "Disk full", or the system's text); the old file is kept.
void SaveConfigurationFile(const std::filesystem::path& path, const Configuration& configuration);
// Throws OperationError `Cannot open "<path>": <reason>` when the file cannot
// be opened or is a folder; a short or malformed file loads by the rules.
Configuration LoadConfigurationFile(const std::filesystem::path& path);

}  // namespace varnholt
