// SPDX-License-Identifier: GPL-3.0-or-later
// The fitting window's handlers of files and the board: the audiogram CSV,
// the .HAC fitting, programming the board and the report. A file or board
// that fails shows an error box and changes nothing.
#include <QDate>
#include <QSignalBlocker>
#include <QTime>

#include "app/fitting/board_programming.h"
#include "app/fitting/fitting_report.h"
#include "app/fitting/fitting_window.h"
#include "app/fitting/report_file_name.h"
#include "config/hac_file.h"
#include "errors/operation_error.h"
#include "fitting/audiogram_saving.h"
#include "fitting/loaded_fitting.h"

namespace varnholt::fitting_window {

namespace {

const QString AudiogramFilter = "Audiograms (*.csv *.CSV)";
const QString FittingFilter = "Fittings (*.HAC *.hac)";
const QString ReportFilter = "PDF files (*.pdf)";

std::filesystem::path PathOf(const QString& name) { return std::filesystem::path(name.toStdString()); }

}  // namespace

bool FittingWindow::OpenAudiogram(const std::filesystem::path& path) {
  try {
    OnAudiogramEdited(fitting::ReadAudiogramFile(path));
    status_->setText(QString("Audiogram %1").arg(QString::fromStdString(path.filename().string())));
    return true;
  } catch (const std::exception& error) {  // AudiogramError or OperationError
    prompts_.Error(QString::fromUtf8(error.what()));
    return false;
  }
}

bool FittingWindow::OpenConfiguration(const std::filesystem::path& path) {
  try {
    const Configuration configuration = LoadConfigurationFile(path);
    fitting::FittingOf(configuration, std::nullopt);  // a level that overflows stops it here
    // The times as programming reads them, or the file refused.
    const fitting::TimeBlocks times = fitting::CheckedTimeBlocks(configuration);
    {
      const QSignalBlocker attackBlocker(attack_), releaseBlocker(release_);
      attack_->setValue(times.attack);
      release_->setValue(times.release);
    }
    SetConfiguration(configuration);
    SetFittingFile(path);
    status_->setText(QString("Fitting %1").arg(QString::fromStdString(path.filename().string())));
    return true;
  } catch (const std::exception& error) {
    prompts_.Error(QString::fromUtf8(error.what()));
    return false;
  }
}

void FittingWindow::OnOpenAudiogram() {
  if (const auto name = prompts_.OpenFileName("Open audiogram", AudiogramFilter)) OpenAudiogram(PathOf(*name));
}

void FittingWindow::OnSaveAudiogram() {
  Guard([this] {
    const auto name = prompts_.SaveFileName("Save audiogram", AudiogramFilter, "csv", {});
    if (!name) return;
    fitting::SaveAudiogramFile(PathOf(*name), audiogram_);
    status_->setText(QString("Audiogram saved to %1").arg(*name));
  });
}

void FittingWindow::OnOpenConfiguration() {
  if (const auto name = prompts_.OpenFileName("Open fitting", FittingFilter)) OpenConfiguration(PathOf(*name));
}

void FittingWindow::OnSaveConfiguration() {
  Guard([this] {
    const auto name = prompts_.SaveFileName("Save fitting", FittingFilter, "HAC", {});
    if (!name) return;
    try {
      SaveConfigurationFile(PathOf(*name), configuration_);
    } catch (const OperationError& error) {
      throw OperationError(name->toStdString() + ": " + error.what());
    }
    SetFittingFile(PathOf(*name));
    status_->setText(QString("Fitting saved to %1").arg(*name));
  });
}

void FittingWindow::OnProgram() {
  Guard([this] {
    const ProgrammedBoard board = ProgramBoard(socket_, fitting::FittingOf(configuration_, std::nullopt));
    programmed_ = BoardRecord{.socket = socket_, .programFile = board.programFile, .time = QTime::currentTime()};
    programmedConfiguration_ = configuration_;
    status_->setText("The board is programmed with this fitting");
  });
}

void FittingWindow::SetFittingFile(const std::filesystem::path& path) {
  fittingFile_ = path;
  fileConfiguration_ = configuration_;
}

FittingReport FittingWindow::Report() const {
  FittingReport report{.subjectId = subject_->text().trimmed(),
                       .operatorName = operator_->text().trimmed(),
                       .date = testDate_->date(),
                       .fittingFile = std::nullopt,
                       .board = std::nullopt,
                       .rule = static_cast<fitting::Rule>(rule_->currentData().toInt()),
                       .attackBlocks = attack_->value(),
                       .releaseBlocks = release_->value(),
                       .audiogram = audiogram_,
                       .figures = figures_,
                       .speechMaps = speechMaps_,
                       .configuration = configuration_};
  if (fittingFile_) report.fittingFile = FittingFileRecord{*fittingFile_, !(fileConfiguration_ == configuration_)};
  if (programmed_) {
    report.board = programmed_;
    report.board->thisFitting = programmedConfiguration_ == configuration_;
  }
  return report;
}

void FittingWindow::OnSaveReport() {
  Guard([this] {
    const FittingReport report = Report();
    const auto name = prompts_.SaveFileName("Save fitting report", ReportFilter, "pdf",
                                            ReportFileName(report.subjectId, report.date));
    if (!name) return;
    SaveFittingReport(PathOf(*name), report);
    status_->setText(QString("Report saved to %1").arg(*name));
  });
}

}  // namespace varnholt::fitting_window
