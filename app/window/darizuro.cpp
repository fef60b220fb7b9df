#include "app/window/darizuro.h"

#include <QCloseEvent>
#include <QFont>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <filesystem>
#include <system_error>
#include <utility>

#include "app/toolkit/guarded.h"
#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/string_grid.h"
#include "app/window/library_presence.h"
#include "app/window/start_values.h"
#include "app/window/window_icon.h"
#include "tables/table_layout.h"
#include "text/ansi_code_page.h"

namespace varnholt::ui {

TDarizURO::TDarizURO(Prompts& prompts, DspLink link, std::string libraryFileName, QWidget* parent)
    : QMainWindow(parent),
      prompts_(prompts),
      link_(std::move(link)),
      libraryFileName_(std::move(libraryFileName)) {
  setObjectName(QStringLiteral("DarizURO"));
  setWindowTitle(QStringLiteral("Varnholt Compression 1.00"));
  setWindowIcon(WindowIcon());
  QFont windowFont = font();
  windowFont.setPixelSize(13);
  setFont(windowFont);

  BuildControls();
  BuildMenu();
  SetTabOrder();
  WireEvents();
  Guarded(prompts_, [this] { FormCreate(); });
}

TDarizURO::~TDarizURO() = default;

void TDarizURO::showEvent(QShowEvent* event) {
  if (!shown_) {
    shown_ = true;
    Guarded(prompts_, [this] { FormShow(); });
    CentreOnScreen();
  }
  QMainWindow::showEvent(event);
}

void TDarizURO::closeEvent(QCloseEvent* event) {
  Guarded(prompts_, [this] { FormClose(); });
  event->accept();
}

void TDarizURO::CentreOnScreen() {
  QRect frame = frameGeometry();
  frame.moveCenter(screen()->availableGeometry().center());
  move(frame.topLeft());
}

void TDarizURO::FormCreate() {
  if (!LibraryLoads(libraryFileName_)) {
    prompts_.Message(QStringLiteral("Error Loading KorrinInterface DLL Library"));
  }
}

void TDarizURO::FormShow() {
  Label1->clear();
  kneeCalibration_ = StartKneeCalibration;
  samplingRate_ = StartSamplingRate;
  std::error_code noCurrentDirectory;  // a removed folder gives the empty text
  workDir_ = std::filesystem::current_path(noCurrentDirectory).string();
  link_.Initialize(LengthPrefixedPath(DspProgramPath(workDir_)));
  UpdateSettingsDisplay();
  LayOutEarTables(left_, right_, samplingRate_);
  LGrid->Model().TableChanged();
  RGrid->Model().TableChanged();
}

void TDarizURO::UpdateSettingsDisplay() {
  StimulusSamplingRate1->setText(QString::fromStdString(SamplingRateCaption(samplingRate_)));
  LabeledEdit3->setText(QString::number(kneeCalibration_));
}

void TDarizURO::FormClose() {
  if (closed_) {
    return;
  }
  closed_ = true;
  Timer1->stop();
  Timer1->setInterval(0);
  link_.Close();
}

void TDarizURO::Exit1Click() { close(); }

void TDarizURO::DLLVersion1Click() {
  prompts_.Message(QString::fromStdString(AnsiToUtf8(link_.Version())));
}

}  // namespace varnholt::ui
