// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/fitting_window.h"

#include <QAction>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QVBoxLayout>

#include "app/ears/ear_style.h"
#include "app/fitting/qt_fitting_prompts.h"
#include "fitting/loaded_fitting.h"
#include "fitting/prescription_rules.h"
#include "tables/ear_table.h"
#include "tables/start_values.h"

namespace varnholt::fitting_window {

namespace {

QPushButton* Button(const QString& text, const QString& name) {
  auto* button = new QPushButton(text);
  button->setAccessibleName(name);
  return button;
}

// A label for `buddy`, its mnemonic moving the focus there.
QLabel* LabelFor(const QString& text, QWidget* buddy) {
  auto* label = new QLabel(text);
  label->setBuddy(buddy);
  return label;
}

QSpinBox* BlocksBox(const QString& name, int value) {
  auto* box = new QSpinBox;
  box->setRange(0, fitting::LongestTimeBlocks);
  box->setValue(value);
  box->setAccessibleName(name);
  return box;
}

QSpinBox* BandBox(const QString& name, int value) {
  auto* box = new QSpinBox;
  box->setRange(1, BandCount);
  box->setValue(value);
  box->setAccessibleName(name);
  return box;
}

// The tables as the window starts without a file: empty level rows.
Configuration EmptyConfiguration() {
  EarTable left, right;
  return CaptureConfiguration(left, right, std::to_string(StartAttackBlocks),
                              std::to_string(StartReleaseBlocks), std::to_string(StartKneeCalibration));
}

}  // namespace

FittingWindow::FittingWindow(std::filesystem::path socket, FittingPrompts& prompts, QWidget* parent)
    : QMainWindow(parent),
      socket_(std::move(socket)),
      prompts_(prompts),
      configuration_(EmptyConfiguration()),
      audiogramView_(new AudiogramView),
      editedEar_(new QComboBox),
      audiogramTable_(new AudiogramTable),
      openAudiogram_(Button("Open au&diogram…", "Open audiogram")),
      saveAudiogram_(Button("Sa&ve audiogram…", "Save audiogram")),
      rule_(new QComboBox),
      attack_(BlocksBox("Attack", StartAttackBlocks)),
      release_(BlocksBox("Release", StartReleaseBlocks)),
      fit_(Button("&Fit to rule", "Fit to rule")),
      match_(Button("&Match to target", "Match to target")),
      progress_(new QProgressBar),
      cancel_(Button("&Cancel", "Cancel matching")),
      matchFigures_(new QLabel),
      charts_{new GainChartView(Ear::Left), new GainChartView(Ear::Right)},
      speechMapViews_{new SpeechMapView(Ear::Left), new SpeechMapView(Ear::Right)},
      speechMapToggles_{new QCheckBox("Left ear: sho&w speech map"), new QCheckBox("Right ear: show speec&h map")},
      firstBand_(BandBox("First band", 1)),
      lastBand_(BandBox("Last band", BandCount)),
      tunedEars_(new QComboBox),
      openConfiguration_(Button("&Open fitting…", "Open fitting")),
      saveConfiguration_(Button("&Save fitting…", "Save fitting")),
      program_(Button("&Program board", "Program board")),
      saveReport_(Button("Save &report…", "Save report")),
      subject_(new QLineEdit),
      operator_(new QLineEdit),
      testDate_(new QDateEdit(QDate::currentDate())),
      status_(new QLabel) {
  setWindowTitle(FittingWindowTitle);
  auto* central = new QWidget;
  central->setAccessibleName("Fitting");
  auto* columns = new QHBoxLayout(central);
  auto* left = new QVBoxLayout;
  left->addWidget(MakeAudiogramPanel(), 1);
  left->addWidget(MakeRulePanel());
  auto* right = new QVBoxLayout;
  right->addWidget(MakeChartSlot(Ear::Right), 1);
  right->addWidget(MakeChartSlot(Ear::Left), 1);
  right->addWidget(MakeMatchPanel());
  auto* lower = new QHBoxLayout;
  lower->addWidget(MakeTuningPanel(), 1);
  lower->addWidget(MakeFilePanel());
  right->addLayout(lower);
  columns->addLayout(left, 2);
  columns->addLayout(right, 3);
  setCentralWidget(central);

  status_->setAccessibleName("Status");
  status_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  status_->setWordWrap(true);
  left->addWidget(status_);

  auto* quit = new QAction("Quit", this);
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  addAction(quit);

  editors_ = {audiogramView_, audiogramTable_, openAudiogram_, rule_, attack_, release_, fit_, match_,
              firstBand_, lastBand_, tunedEars_, openConfiguration_};
  editors_.insert(editors_.end(), tuning_.begin(), tuning_.end());
  Wire();
  SetMatching(false);
  RefreshFigures();
  resize(1500, 980);
  SetConfiguration(configuration_);
}

FittingWindow::~FittingWindow() {
  for (QObject* child : findChildren<QObject*>()) child->disconnect(this);
}

QWidget* FittingWindow::MakeAudiogramPanel() {
  auto* box = new QGroupBox("Audiogram");
  auto* layout = new QVBoxLayout(box);
  editedEar_->addItems({ui::EarTitle(Ear::Right) + " (O)", ui::EarTitle(Ear::Left) + " (X)"});
  editedEar_->setAccessibleName("Edited ear");
  auto* earRow = new QHBoxLayout;
  earRow->addWidget(LabelFor("&Edited ear:", editedEar_));
  earRow->addWidget(editedEar_);
  earRow->addStretch(1);
  earRow->addWidget(openAudiogram_);
  earRow->addWidget(saveAudiogram_);
  layout->addLayout(earRow);
  // The table under the picture, which keeps its aspect: the panel's whole width for it.
  layout->addWidget(audiogramView_, 1);
  layout->addWidget(audiogramTable_);
  return box;
}

QWidget* FittingWindow::MakeRulePanel() {
  auto* box = new QGroupBox("Rule");
  auto* layout = new QFormLayout(box);
  rule_->addItem("FIG6", static_cast<int>(fitting::Rule::Fig6));
  rule_->addItem("NAL-R", static_cast<int>(fitting::Rule::NalR));
  rule_->setAccessibleName("Rule");
  layout->addRow(LabelFor("R&ule:", rule_), rule_);
  layout->addRow(LabelFor("&Attack (blocks):", attack_), attack_);
  layout->addRow(LabelFor("Re&lease (blocks):", release_), release_);
  return box;
}

QWidget* FittingWindow::MakeMatchPanel() {
  auto* box = new QWidget;
  auto* layout = new QGridLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  progress_->setRange(0, 1000);
  progress_->setAccessibleName("Matching progress");
  progress_->setTextVisible(true);
  matchFigures_->setAccessibleName("Match result");
  matchFigures_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  matchFigures_->setWordWrap(true);
  layout->addWidget(fit_, 0, 0);
  layout->addWidget(match_, 0, 1);
  layout->addWidget(progress_, 0, 2);
  layout->addWidget(cancel_, 0, 3);
  layout->addWidget(matchFigures_, 1, 0, 1, 4);
  layout->setColumnStretch(2, 1);
  return box;
}

QWidget* FittingWindow::MakeTuningPanel() {
  auto* box = new QGroupBox("Fine tuning, 1 dB steps");
  auto* layout = new QGridLayout(box);
  tunedEars_->addItems({"Both ears", ui::EarTitle(Ear::Right), ui::EarTitle(Ear::Left)});
  tunedEars_->setAccessibleName("Tuned ears");
  layout->addWidget(LabelFor("Tu&ned ears:", tunedEars_), 0, 0);
  layout->addWidget(tunedEars_, 0, 1, 1, 2);
  layout->addWidget(LabelFor("First &band:", firstBand_), 1, 0);
  layout->addWidget(firstBand_, 1, 1);
  layout->addWidget(LabelFor("Las&t band:", lastBand_), 1, 2);
  layout->addWidget(lastBand_, 1, 3);
  int column = 0;
  for (const fitting::TuningHandle handle : fitting::TuningHandles) {
    const QString name = QString::fromUtf8(fitting::TuningHandleName(handle).data(),
                                           static_cast<qsizetype>(fitting::TuningHandleName(handle).size()));
    layout->addWidget(new QLabel(name), 2, column, Qt::AlignHCenter);
    for (const int step : {1, -1}) {
      auto* button = Button(step > 0 ? "+1 dB" : "−1 dB", QString("%1 %2 1 dB").arg(name, step > 0 ? "up" : "down"));
      connect(button, &QPushButton::clicked, this, [this, handle, step] { OnTune(handle, step); });
      layout->addWidget(button, step > 0 ? 3 : 4, column);
      tuning_.push_back(button);
    }
    ++column;
  }
  return box;
}

QWidget* FittingWindow::MakeFilePanel() {
  auto* box = new QGroupBox("Fitting");
  auto* layout = new QVBoxLayout(box);
  auto* record = new QFormLayout;
  subject_->setAccessibleName("Subject ID");
  operator_->setAccessibleName("Operator");
  testDate_->setAccessibleName("Date of test");
  testDate_->setDisplayFormat("yyyy-MM-dd");
  testDate_->setCalendarPopup(true);
  record->addRow(LabelFor("Subject &ID:", subject_), subject_);
  record->addRow(LabelFor("Operator:", operator_), operator_);
  record->addRow(LabelFor("Date of test:", testDate_), testDate_);
  layout->addLayout(record);
  for (QPushButton* button : {openConfiguration_, saveConfiguration_, program_, saveReport_}) layout->addWidget(button);
  return box;
}

void FittingWindow::Wire() {
  connect(editedEar_, &QComboBox::currentIndexChanged, this,
          [this](int index) { audiogramView_->SetEditedEar(index == 0 ? Ear::Right : Ear::Left); });
  connect(audiogramView_, &AudiogramView::Edited, this, &FittingWindow::OnAudiogramEdited);
  connect(audiogramTable_, &AudiogramTable::Edited, this, &FittingWindow::OnAudiogramEdited);
  connect(audiogramTable_, &AudiogramTable::Refused, status_, &QLabel::setText);
  connect(openAudiogram_, &QPushButton::clicked, this, &FittingWindow::OnOpenAudiogram);
  connect(saveAudiogram_, &QPushButton::clicked, this, &FittingWindow::OnSaveAudiogram);
  connect(rule_, &QComboBox::currentIndexChanged, this, &FittingWindow::OnRuleChanged);
  connect(attack_, &QSpinBox::valueChanged, this, &FittingWindow::OnAttackReleaseChanged);
  connect(release_, &QSpinBox::valueChanged, this, &FittingWindow::OnAttackReleaseChanged);
  connect(fit_, &QPushButton::clicked, this, [this] { Guard([this] { FitToRule(); }); });
  connect(match_, &QPushButton::clicked, this, &FittingWindow::OnMatch);
  connect(cancel_, &QPushButton::clicked, &runner_, &MatchRunner::Cancel);
  connect(&runner_, &MatchRunner::Progressed, this,
          [this](double fraction) { progress_->setValue(static_cast<int>(fraction * progress_->maximum())); });
  connect(&runner_, &MatchRunner::Finished, this, &FittingWindow::OnMatchFinished);
  connect(&runner_, &MatchRunner::Failed, this, [this](const QString& why) {
    SetMatching(false);
    RefreshFigures();
    prompts_.Error(why);
  });
  connect(&measurer_, &SpeechMeasurer::Measured, this, &FittingWindow::OnMeasured);
  connect(&measurer_, &SpeechMeasurer::Failed, this, [this](const QString& why) {
    SetChartNotes("Not measured: " + why);
  });
  connect(openConfiguration_, &QPushButton::clicked, this, &FittingWindow::OnOpenConfiguration);
  connect(saveConfiguration_, &QPushButton::clicked, this, &FittingWindow::OnSaveConfiguration);
  connect(program_, &QPushButton::clicked, this, &FittingWindow::OnProgram);
  connect(saveReport_, &QPushButton::clicked, this, &FittingWindow::OnSaveReport);
}

void FittingWindow::Guard(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    prompts_.Error(QString::fromUtf8(error.what()));
  } catch (...) {
    prompts_.Error("Unknown error");
  }
}

void FittingWindow::SetMatching(bool matching) {
  for (QWidget* editor : editors_) editor->setEnabled(!matching);
  cancel_->setEnabled(matching);
  progress_->setVisible(matching);
  if (matching) progress_->setValue(0);
}

}  // namespace varnholt::fitting_window
