// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting report (PDF), a record of the session. On its first page:
// subject, operator and date of the test, the fitting file, the board and its
// DSP program file when the window programmed it, the rule with attack and
// release, the audiogram with its values, per ear the targets against the
// measured gains, the limits (Max Output per band in dB SPL at the eardrum
// and in dB HL) and the two ear tables; on its second the speech map of each
// ear. The pictures are painted by the same code as the window's. Test-box
// figures are not on it: the window does not measure them (`varnholt testbox
// -o` draws their sheet).
#pragma once

#include <QDate>
#include <QPainter>
#include <QRectF>
#include <QString>
#include <QTime>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "config/hac_layout.h"
#include "fitting/audiogram.h"
#include "fitting/gain_figures.h"
#include "fitting/prescription_rules.h"
#include "fitting/speech_map.h"

namespace varnholt::fitting_window {

// The board the window programmed, and when.
struct BoardRecord {
  std::filesystem::path socket;
  std::string programFile;  // empty when the board's status did not say
  QTime time;
  bool thisFitting = true;  // false: the fitting changed after it was programmed
};

// The .HAC file the fitting was last opened from or saved to.
struct FittingFileRecord {
  std::filesystem::path path;
  bool changedSince = false;
};

struct FittingReport {
  QString subjectId;
  QString operatorName;
  QDate date;  // of the test
  std::optional<FittingFileRecord> fittingFile;  // nothing: never opened or saved
  std::optional<BoardRecord> board;              // nothing: not programmed from the window
  fitting::Rule rule = fitting::Rule::Fig6;
  std::int32_t attackBlocks = 0;
  std::int32_t releaseBlocks = 0;
  fitting::Audiogram audiogram;
  fitting::GainFigures figures;
  fitting::SpeechMaps speechMaps;
  Configuration configuration;
};

// The report's first A4 page, painted into `page` (96 units to the inch).
void PaintFittingReport(QPainter& painter, const QRectF& page, const FittingReport& report);
// Its second page: the speech maps.
void PaintSpeechMapPage(QPainter& painter, const QRectF& page, const FittingReport& report);

// Writes the report as a PDF file through the one safe replacement; throws
// OperationError "<path>: <reason>" (nothing written) when it cannot.
void SaveFittingReport(const std::filesystem::path& path, const FittingReport& report);

}  // namespace varnholt::fitting_window
