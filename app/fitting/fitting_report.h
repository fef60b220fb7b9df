// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting report (PDF): on its first page the date, the rule with attack
// and release, the audiogram with its values, per ear the targets against
// the measured gains, and the two ear tables; on its second the speech map of
// each ear. The pictures are painted by the same code as the window's.
#pragma once

#include <QDate>
#include <QPainter>
#include <QRectF>
#include <cstdint>
#include <filesystem>

#include "config/hac_layout.h"
#include "fitting/audiogram.h"
#include "fitting/gain_figures.h"
#include "fitting/prescription_rules.h"
#include "fitting/speech_map.h"

namespace varnholt::fitting_window {

struct FittingReport {
  QDate date;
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
