// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/window/compressor_window.h"

#include <QCloseEvent>
#include <QFont>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/toolkit/fixed_border.h"
#include "app/toolkit/guarded.h"
#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/string_grid.h"
#include "app/window/library_presence.h"
#include "app/window/start_texts.h"
#include "app/window/window_icon.h"
#include "dsp/length_prefixed_path.h"
#include "tables/table_layout.h"
#include "text/ansi_code_page.h"

namespace varnholt::ui {

CompressorWindow::CompressorWindow(Prompts& prompts, DspLink link, std::string libraryFileName,
                                   QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts),
      link_(std::move(link)),
      libraryFileName_(std::move(libraryFileName)) {
  setObjectName(QStringLiteral("compressorWindow"));
  setWindowTitle(QStringLiteral("Varnholt Compression 1.00"));
  setWindowIcon(WindowIcon());
  QFont windowFont = font();
  windowFont.setPixelSize(13);
  setFont(windowFont);

  BuildControls();
  BuildMenu();
  SetTabOrder();
  WireEvents();
  Guarded(prompts_, [this] { OnCreate(); });
}

CompressorWindow::~CompressorWindow() = default;

void CompressorWindow::showEvent(QShowEvent* event) {
  if (!shown_) {
    shown_ = true;
    Guarded(prompts_, [this] { OnFirstShow(); });
    CentreOnScreen();
    KeepBorderFixed(*this);
  }
  QMainWindow::showEvent(event);
}

void CompressorWindow::closeEvent(QCloseEvent* event) {
  Guarded(prompts_, [this] { OnClose(); });
  event->accept();
}

void CompressorWindow::CentreOnScreen() {
  QRect frame = frameGeometry();
  frame.moveCenter(screen()->availableGeometry().center());
  move(frame.topLeft());
}

void CompressorWindow::OnCreate() {
  if (!LibraryLoads(libraryFileName_)) {
    prompts_.Message(QStringLiteral("Error Loading KorrinInterface DLL Library"));
  }
}

void CompressorWindow::OnFirstShow() {
  statusLabel_->clear();
  kneeCalibration_ = StartKneeCalibration;
  samplingRate_ = StartSamplingRate;
  std::error_code noCurrentDirectory;  // a removed folder gives the empty text
  workDir_ = std::filesystem::current_path(noCurrentDirectory).string();
  link_.Initialize(LengthPrefixedPath(DspProgramPath(workDir_)));
  ShowSettings();
  LayOutEarTables(left_, right_, samplingRate_);
  leftGrid_->Model().TableChanged();
  rightGrid_->Model().TableChanged();
}

void CompressorWindow::ShowSettings() {
  samplingRateItem_->setText(QString::fromStdString(SamplingRateCaption(samplingRate_)));
  kneeCalibrationEdit_->setText(QString::number(kneeCalibration_));
}

void CompressorWindow::OnClose() {
  if (closed_) {
    return;
  }
  closed_ = true;
  idleTimer_->stop();
  idleTimer_->setInterval(0);
  link_.Close();
}

void CompressorWindow::OnExit() { close(); }

void CompressorWindow::OnDllVersion() {
  prompts_.Message(QString::fromStdString(AnsiToUtf8(link_.Version())));
}

}  // namespace varnholt::ui
