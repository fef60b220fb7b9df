// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/fitting_report.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <utility>

#include "app/ears/ear_style.h"
#include "app/fitting/audiogram_painting.h"
#include "app/fitting/gain_chart_painting.h"
#include "app/fitting/speech_map_painting.h"
#include "errors/operation_error.h"
#include "files/replacement_file.h"
#include "fitting/audiogram_edit.h"
#include "fitting/audiogram_saving.h"
#include "fitting/max_output_levels.h"
#include "tables/ear_table.h"
#include "tables/start_values.h"
#include "tables/table_layout.h"
#include "text/sentence_start.h"

namespace varnholt::fitting_window {

namespace {

// Units per inch of the page: those of the screen, so the pictures are painted as on the window.
constexpr int PageResolution = 96;
constexpr double Margin = 36.0;

// A grid of texts, the first column and row bold, in `bounds`.
void PaintTextGrid(QPainter& painter, const QRectF& bounds, const std::vector<QStringList>& rows,
                   double firstColumnShare) {
  if (rows.empty()) return;
  const double rowHeight = bounds.height() / static_cast<double>(rows.size());
  const double firstWidth = bounds.width() * firstColumnShare;
  const auto columns = static_cast<double>(rows.front().size() - 1);
  const double width = (bounds.width() - firstWidth) / columns;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const double y = bounds.top() + rowHeight * static_cast<double>(r);
    painter.setPen(QColor(215, 215, 215));
    painter.drawLine(QPointF(bounds.left(), y + rowHeight), QPointF(bounds.right(), y + rowHeight));
    painter.setPen(Qt::black);
    for (qsizetype c = 0; c < rows[r].size(); ++c) {
      const QRectF cell = c == 0 ? QRectF(bounds.left(), y, firstWidth, rowHeight)
                                 : QRectF(bounds.left() + firstWidth + width * static_cast<double>(c - 1), y, width,
                                          rowHeight);
      QFont font = painter.font();
      font.setBold(r == 0 || c == 0);
      painter.setFont(font);
      painter.drawText(cell, (c == 0 ? Qt::AlignLeft : Qt::AlignHCenter) | Qt::AlignVCenter, rows[r][c]);
    }
  }
  QFont font = painter.font();
  font.setBold(false);
  painter.setFont(font);
}

// The columns the audiogram file would have, right ear first; "–" where nothing was measured.
std::vector<QStringList> AudiogramRows(const fitting::Audiogram& audiogram) {
  std::vector<fitting::AudiogramColumn> columns = fitting::AudiogramColumns(audiogram);
  for (std::size_t i = 0; i + 1 < columns.size(); i += 2) std::swap(columns[i], columns[i + 1]);
  QStringList header{"Hz"};
  for (const auto& column : columns) {
    const QString ear = column.ear == Ear::Right ? "R" : "L";
    header << (column.measure == fitting::HearingMeasure::Air    ? ear
               : column.measure == fitting::HearingMeasure::Bone ? ear + " bc"
                                                                  : ear + " UCL");
  }
  std::vector<QStringList> rows{header};
  for (const double hz : fitting::AudiometricFrequenciesHz) {
    QStringList row{QString::number(hz)};
    for (const auto& column : columns) {
      const QString text = QString::fromStdString(fitting::CellText(audiogram.Of(column.ear, column.measure), hz));
      row << (text.isEmpty() ? QString("–") : text);
    }
    rows.push_back(row);
  }
  return rows;
}

QString TextOf(std::string_view text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

QString OrDash(const QString& text) { return text.trimmed().isEmpty() ? QString("–") : text.trimmed(); }

// The lines that make the report a record of the session, in order.
QStringList RecordLines(const FittingReport& report) {
  QStringList lines{QString("Subject ID: %1    Operator: %2").arg(OrDash(report.subjectId), OrDash(report.operatorName))};
  if (report.fittingFile) {
    lines << QString("Fitting file: %1%2")
                 .arg(QString::fromStdString(report.fittingFile->path.filename().string()),
                      report.fittingFile->changedSince ? ", changed since" : "");
  } else {
    lines << "Fitting file: not saved";
  }
  if (report.board) {
    lines << "Board: " + QString::fromStdString(report.board->socket.string())
          << QString("Programmed at %1, DSP program file %2%3")
                 .arg(report.board->time.toString("HH:mm"),
                      OrDash(QString::fromStdString(std::filesystem::path(report.board->programFile).filename().string())),
                      report.board->thisFitting ? "" : "; the fitting changed since");
  } else {
    lines << "Board: not programmed from the fitting window";
  }
  lines << QString("Rule: %1 · attack %2 blocks · release %3 blocks")
               .arg(TextOf(fitting::RuleTitle(report.rule)))
               .arg(report.attackBlocks)
               .arg(report.releaseBlocks);
  return lines;
}

// The limits: per band its frequency, and per ear the Max Output row in dB SPL
// at the eardrum and as a hearing level at that frequency.
std::vector<QStringList> LimitsRows(const Configuration& configuration) {
  EarTable left, right;
  ApplyCells(configuration, left, right);
  const fitting::MaxOutputLevels hearingLevels = fitting::MaxOutputLevelsOf(configuration);
  QStringList header{"Max Output"};
  for (int band = 1; band <= BandCount; ++band) header << QString::number(BandFrequency(band, SampleRate));
  std::vector<QStringList> rows{header};
  for (const Ear ear : {Ear::Right, Ear::Left}) {
    const QString name = QString::fromStdString(SentenceStart(EarName(ear)));
    QStringList spl{name + " dB SPL"}, hl{name + " dB HL"};
    for (int band = 1; band <= BandCount; ++band) {
      spl << OrDash(QString::fromStdString((ear == Ear::Right ? right : left).Cell(band, MaxOutputRow)));
      const auto threshold = fitting::ThresholdAt(hearingLevels[EarIndex(ear)], BandFrequency(band, SampleRate));
      hl << (threshold ? QString::number(*threshold, 'f', 0) : QString("–"));
    }
    rows.push_back(spl);
    rows.push_back(hl);
  }
  return rows;
}

std::vector<QStringList> TableRows(const EarTable& table) {
  std::vector<QStringList> rows;
  for (int row = 0; row < RowCount; ++row) {
    QStringList cells;
    for (int column = 0; column < ColumnCount; ++column) cells << QString::fromStdString(table.Cell(column, row));
    rows.push_back(cells);
  }
  return rows;
}

// The page's heading, `title` on the left and `right` on the right, in the
// title's font; the body's font is set again after it. Returns where the
// page goes on below it.
double PaintPageHeading(QPainter& painter, const QRectF& body, const QFont& font, const QString& title,
                        const QString& right) {
  const double line = QFontMetricsF(font).height();
  QFont titleFont = font;
  titleFont.setPointSizeF(14.0);
  titleFont.setBold(true);
  painter.setFont(titleFont);
  painter.setPen(Qt::black);
  const QRectF strip(body.left(), body.top(), body.width(), line * 2.2);
  painter.drawText(strip, Qt::AlignLeft | Qt::AlignVCenter, title);
  painter.setFont(font);
  painter.drawText(strip, Qt::AlignRight | Qt::AlignVCenter, right);
  return body.top() + line * 2.4;
}

}  // namespace

void PaintFittingReport(QPainter& painter, const QRectF& page, const FittingReport& report) {
  const QRectF body = page.adjusted(Margin, Margin, -Margin, -Margin);
  QFont font = painter.font();
  font.setPointSizeF(8.0);
  painter.setFont(font);
  const double line = QFontMetricsF(painter.font()).height();
  double y =
      PaintPageHeading(painter, body, font, "Fitting report", "Date of test: " + report.date.toString(Qt::ISODate));
  for (const QString& text : RecordLines(report)) {
    painter.drawText(QRectF(body.left(), y, body.width(), line), Qt::AlignLeft | Qt::AlignVCenter, text);
    y += line * 1.15;
  }
  y += line * 0.5;

  const double audiogramHeight = body.height() * 0.3;
  PaintAudiogram(painter, QRectF(body.left(), y, body.width() * 0.56, audiogramHeight), report.audiogram,
                 fitting::MaxOutputLevelsOf(report.configuration));
  PaintTextGrid(painter, QRectF(body.left() + body.width() * 0.58, y, body.width() * 0.42, audiogramHeight),
                AudiogramRows(report.audiogram), 0.16);
  y += audiogramHeight + line;

  const double chartHeight = body.height() * 0.18;
  for (const Ear ear : {Ear::Right, Ear::Left}) {
    PaintGainChart(painter, QRectF(body.left(), y, body.width(), chartHeight), ear, report.figures.Of(ear));
    y += chartHeight + line * 0.5;
  }

  QFont small = font;
  small.setPointSizeF(6.5);
  painter.setFont(small);
  const double limitsHeight = line * 5.0;
  PaintTextGrid(painter, QRectF(body.left(), y, body.width(), limitsHeight), LimitsRows(report.configuration), 0.1);
  y += limitsHeight + line * 0.5;

  EarTable left, right;
  LayOutEarTables(left, right, StartSamplingRate);
  ApplyCells(report.configuration, left, right);
  const double tableHeight = (body.bottom() - y - line * 2) / 2.0;
  for (const Ear ear : {Ear::Right, Ear::Left}) {
    painter.drawText(QRectF(body.left(), y, body.width(), line), Qt::AlignLeft | Qt::AlignVCenter,
                     ui::EarTitle(ear) + " table");
    y += line;
    PaintTextGrid(painter, QRectF(body.left(), y, body.width(), tableHeight - line * 0.2),
                  TableRows(ear == Ear::Right ? right : left), 0.2);
    y += tableHeight;
  }
}

void PaintSpeechMapPage(QPainter& painter, const QRectF& page, const FittingReport& report) {
  const QRectF body = page.adjusted(Margin, Margin, -Margin, -Margin);
  QFont font = painter.font();
  font.setPointSizeF(8.0);
  painter.setFont(font);
  const double line = QFontMetricsF(painter.font()).height();
  double y =
      PaintPageHeading(painter, body, font, "Fitting report: speech mapping", report.date.toString(Qt::ISODate));
  const QRectF scale(body.left(), y, body.width(), line * 3.2);
  painter.drawText(scale, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, SpeechMapScaleText());
  y = scale.bottom() + line * 0.5;
  const double mapHeight = (body.bottom() - y - line) / 2.0;
  for (const Ear ear : {Ear::Right, Ear::Left}) {
    PaintSpeechMap(painter, QRectF(body.left(), y, body.width(), mapHeight), ear, report.speechMaps.Of(ear));
    y += mapHeight + line;
  }
}

void SaveFittingReport(const std::filesystem::path& path, const FittingReport& report) {
  QByteArray pdf;
  {
    QBuffer buffer(&pdf);
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setTitle("Fitting report");
    writer.setCreator("varnholt-fitting");
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setResolution(PageResolution);
    QPainter painter;
    if (!painter.begin(&writer)) throw OperationError(path.string() + ": the report could not be drawn");
    PaintFittingReport(painter, QRectF(0, 0, writer.width(), writer.height()), report);
    writer.newPage();
    PaintSpeechMapPage(painter, QRectF(0, 0, writer.width(), writer.height()), report);
    painter.end();
  }
  try {
    ReplaceFileContents(path, std::string_view(pdf.constData(), static_cast<std::size_t>(pdf.size())));
  } catch (const OperationError& error) {
    throw OperationError(path.string() + ": " + error.what());
  }
}

}  // namespace varnholt::fitting_window
