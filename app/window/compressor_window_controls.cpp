// SPDX-License-Identifier: GPL-3.0-or-later
// The window description: every control with its name, place, size, text,
// colour and font, the panel, the menu, the timer and the tab order.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/level_scroll_bar.h"
#include "app/toolkit/string_grid.h"
#include "app/window/compressor_window.h"
#include "tables/start_values.h"

namespace varnholt::ui {
namespace {

constexpr int ClientWidth = 1638;
constexpr int ClientHeight = 344;

const QColor Red(0xFF, 0x00, 0x00);
const QColor Blue(0x00, 0x00, 0xFF);
const QColor Maroon(0x80, 0x00, 0x00);

// Arial, 11 pixels, bold, in its colour; sized to its text.
QLabel* MakeLabel(QWidget* parent, const char* name, int left, int top, const QString& text,
                  const QColor& colour) {
  auto* label = new QLabel(text, parent);
  label->setObjectName(QString::fromLatin1(name));
  QFont labelFont(QStringLiteral("Arial"));
  labelFont.setPixelSize(11);
  labelFont.setBold(true);
  label->setFont(labelFont);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
  label->move(left, top);
  label->adjustSize();
  return label;
}

QPushButton* MakeButton(QWidget* parent, const char* name, int left, int top, int width,
                        const QString& text) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(name));
  button->setGeometry(left, top, width, 25);
  button->setAutoDefault(true);  // Enter presses the focused button, as Space does
  button->setAccessibleName(text);
  return button;
}

LabeledEdit* MakeEdit(QWidget* parent, const char* name, int top, int labelWidth,
                      const QString& labelText, const QString& text) {
  auto* edit = new LabeledEdit(labelText, parent);
  edit->setObjectName(QString::fromLatin1(name));
  edit->EditLabel()->setObjectName(QString::fromLatin1(name) + QStringLiteral("Label"));
  // The label ends 3 pixels left of the edit and is never narrower than its text.
  edit->Place(166, top, 121, 24, std::max(labelWidth, edit->EditLabel()->sizeHint().width()));
  edit->setText(text);
  edit->setAccessibleName(labelText);
  return edit;
}

StringGrid* MakeGrid(QWidget* parent, const char* name, int left, EarTable& table,
                     const QString& accessibleName) {
  auto* grid = new StringGrid(table, parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setAccessibleName(accessibleName);
  grid->setGeometry(left, 49, 800, 181);
  return grid;
}

}  // namespace

// The controls sit at fixed places in the client area, which is the central
// widget: maximising makes it larger and moves or resizes no control.
void CompressorWindow::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("clientArea"));
  client->setAccessibleName(QStringLiteral("Compressor settings"));
  client->setMinimumSize(ClientWidth, ClientHeight);
  setCentralWidget(client);

  statusLabel_ = MakeLabel(client, "statusLabel", 8, 0, QStringLiteral("Label1"), Red);
  // Read out by its text, which changes; what it is goes in the description.
  statusLabel_->setAccessibleDescription(QStringLiteral("Status"));
  leftEarLabel_ = MakeLabel(client, "leftEarLabel", 8, 36, QStringLiteral("Left Ear:"), Blue);
  rightEarLabel_ = MakeLabel(client, "rightEarLabel", 833, 36, QStringLiteral("Right Ear:"), Red);
  levelHintLabel_ = MakeLabel(client, "levelHintLabel", 627, 8,
                              QStringLiteral("Use this Scroll Bar to set values:"), Maroon);
  selectionHintLabel_ = MakeLabel(
      client, "selectionHintLabel", 833, 8,
      QStringLiteral("Use mouse to select multiple columns in a Row to set all equal values"), Maroon);
  BuildPanel(client);

  leftGrid_ = MakeGrid(client, "leftGrid", 8, left_, QStringLiteral("Left ear table"));
  rightGrid_ = MakeGrid(client, "rightGrid", 833, right_, QStringLiteral("Right ear table"));

  levelBar_ = new LevelScrollBar(client);
  levelBar_->setObjectName(QStringLiteral("levelBar"));
  levelBar_->setGeometry(810, 8, 17, 222);

  idleTimer_ = new QTimer(this);
  idleTimer_->setObjectName(QStringLiteral("idleTimer"));
  idleTimer_->setInterval(1000);
}

void CompressorWindow::BuildPanel(QWidget* clientArea) {
  panel_ = new QFrame(clientArea);
  panel_->setObjectName(QStringLiteral("panel"));
  panel_->setAccessibleName(QStringLiteral("DSP controls"));
  panel_->setGeometry(6, 244, 1624, 100);
  panel_->setFrameShape(QFrame::Panel);
  panel_->setFrameShadow(QFrame::Raised);
  panel_->setLineWidth(1);

  dspValuesLabel_ = MakeLabel(panel_, "dspValuesLabel", 386, 45, QStringLiteral("DSP Values:"), Blue);
  blockTimeLabel_ = MakeLabel(panel_, "blockTimeLabel", 290, 13, QStringLiteral("(5.3ms/Block)"), Blue);
  muteButton_ = MakeButton(panel_, "muteButton", 583, 8, 121, QStringLiteral("Mute"));
  unityGainButton_ = MakeButton(panel_, "unityGainButton", 710, 8, 121, QStringLiteral("0 dB Gain"));
  readGainsButton_ = MakeButton(panel_, "readGainsButton", 456, 39, 121, QStringLiteral("Read Gain Values"));
  attackEdit_ = MakeEdit(panel_, "attackEdit", 7, 134, QStringLiteral("Attack Time (Blocks):"),
                         QString::number(StartAttackBlocks));
  releaseEdit_ = MakeEdit(panel_, "releaseEdit", 37, 150, QStringLiteral("Release Time (Blocks):"),
                          QString::number(StartReleaseBlocks));
  programButton_ = MakeButton(panel_, "programButton", 456, 8, 121, QStringLiteral("Program Values"));
  readTxFunctionButton_ =
      MakeButton(panel_, "readTxFunctionButton", 583, 39, 121, QStringLiteral("Read Tx Function"));
  readTxInUseButton_ = MakeButton(panel_, "readTxInUseButton", 710, 39, 121, QStringLiteral("Read Tx in Use"));
  readKneesButton_ = MakeButton(panel_, "readKneesButton", 837, 39, 121, QStringLiteral("Knee Values"));
  readInputMagnitudesButton_ =
      MakeButton(panel_, "readInputMagnitudesButton", 964, 39, 121, QStringLiteral("Input Magnitudes"));
  kneeCalibrationEdit_ = MakeEdit(panel_, "kneeCalibrationEdit", 67, 141,
                                  QStringLiteral("Knee Calibration (dB):"), QString::number(StartKneeCalibration));
  readAttackReleaseButton_ =
      MakeButton(panel_, "readAttackReleaseButton", 1091, 39, 120, QStringLiteral("Attack / Release"));
}

void CompressorWindow::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("mainMenu"));
  QMenu* settings = bar->addMenu(QStringLiteral("&Settings"));
  settings->setObjectName(QStringLiteral("settingsMenu"));
  samplingRateItem_ = settings->addAction(QStringLiteral("Stimulus Sampling Rate:"));
  samplingRateItem_->setObjectName(QStringLiteral("samplingRateItem"));
  settings->addSeparator();
  saveConfigurationItem_ = settings->addAction(QStringLiteral("Save Current Configuration"));
  saveConfigurationItem_->setObjectName(QStringLiteral("saveConfigurationItem"));
  loadConfigurationItem_ = settings->addAction(QStringLiteral("Load Configuration"));
  loadConfigurationItem_->setObjectName(QStringLiteral("loadConfigurationItem"));
  settings->addSeparator();
  exitItem_ = settings->addAction(QStringLiteral("&Exit"));
  exitItem_->setObjectName(QStringLiteral("exitItem"));

  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("helpMenu"));
  dllVersionItem_ = help->addAction(QStringLiteral("DLL Version"));
  dllVersionItem_->setObjectName(QStringLiteral("dllVersionItem"));
}

void CompressorWindow::SetTabOrder() {
  QWidget* const order[] = {muteButton_,         unityGainButton_,     readGainsButton_,
                            attackEdit_,         releaseEdit_,         programButton_,
                            readTxFunctionButton_, readTxInUseButton_, readKneesButton_,
                            readInputMagnitudesButton_, kneeCalibrationEdit_, readAttackReleaseButton_,
                            leftGrid_,           rightGrid_,           levelBar_};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget::setTabOrder(order[i], order[i + 1]);
  }
}

}  // namespace varnholt::ui
