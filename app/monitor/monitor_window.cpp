// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/monitor/monitor_window.h"

#include <QAction>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "app/ears/ear_style.h"
#include "app/monitor/monitor_colours.h"
#include "board/client/limits_text.h"
#include "protocol/dsp_protocol.h"
#include "tables/level_limits.h"
#include "tables/table_layout.h"

namespace varnholt::monitor {

namespace {

using board::wire::Snapshot;
using board::wire::SnapshotFloorDb;

constexpr double ReadableFontScale = 1.25;
const BarScale LevelScale{"level (dB SPL)", 0.0, HighestLevelDbSpl, 0.0, 20.0};
// Bars grow from 0 dB, so amplification points up and attenuation points down.
const BarScale GainScale{"gain (dB)", -40.0, 60.0, 0.0, 20.0};

QString Decibels(float value, const char* unit, bool sign = false) {
  // The floor value stands for no level. NaN passes the first comparison as false, so it needs the
  // isfinite() test.
  if (value <= SnapshotFloorDb || !std::isfinite(value)) return QString("none");
  // With `sign` set, 12.34 reads "+12.3 dB" and -3 reads "-3.0 dB", whose minus comes from the
  // number itself.
  return QString("%1%2 %3").arg(sign && value >= 0.0f ? "+" : "").arg(value, 0, 'f', 1).arg(unit);
}

QLabel* BoldLabel(const QString& name) {
  auto* label = new QLabel;
  QFont font = label->font();
  font.setBold(true);
  label->setFont(font);
  // The name goes to assistive technology only; the visible text is set by the callers.
  label->setAccessibleName(name);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  return label;
}

}  // namespace

MonitorWindow::MonitorWindow(const std::filesystem::path& socket, QWidget* parent)
    : QMainWindow(parent),
      banner_(BoldLabel("Board connection")),
      state_(BoldLabel("Board state")),
      program_(new QLabel),
      limits_(new QLabel),
      pause_(new QPushButton("&Pause")),
      band_(new QComboBox),
      feed_(socket) {
  setWindowTitle("Varnholt Monitor");
  QFont readable = font();
  readable.setPointSizeF(readable.pointSizeF() * ReadableFontScale);
  setFont(readable);
  QFont large = banner_->font();
  large.setPointSizeF(large.pointSizeF() * 1.2);
  banner_->setFont(large);
  banner_->setWordWrap(true);
  program_->setAccessibleName("Board program");
  program_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  limits_->setAccessibleName("Board limits");
  limits_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  limits_->setWordWrap(true);

  pause_->setCheckable(true);
  pause_->setAccessibleName("Pause");
  pause_->setAccessibleDescription("Freezes the picture; press again to follow the board");
  for (int band = 1; band <= BandCount; ++band) {
    // Item 0 is band 1, so the code converts between index and band by one throughout.
    band_->addItem(QString("%1: %2 Hz").arg(band).arg(BandFrequency(band, SampleRate)));
  }
  band_->setAccessibleName("Band");
  auto* bandLabel = new QLabel("&Band:");
  // The buddy makes the label's mnemonic move the focus to the band list.
  bandLabel->setBuddy(band_);

  auto* controls = new QHBoxLayout;
  controls->addWidget(pause_);
  controls->addSpacing(24);
  controls->addWidget(bandLabel);
  controls->addWidget(band_);
  controls->addSpacing(24);
  controls->addWidget(state_, 1);

  auto* earsRow = new QHBoxLayout;
  // MakeEarPanel() fills ears_, so both calls must come before the tab order and the feed's slots
  // use those pointers.
  earsRow->addWidget(MakeEarPanel(Ear::Left));
  earsRow->addWidget(MakeEarPanel(Ear::Right));

  auto* central = new QWidget;
  central->setAccessibleName("Board monitor");
  auto* layout = new QVBoxLayout(central);
  layout->addWidget(banner_);
  layout->addWidget(program_);
  layout->addWidget(limits_);
  layout->addLayout(controls);
  layout->addLayout(earsRow, 1);
  setCentralWidget(central);

  // setTabOrder() needs widgets that share a window, hence its place after setCentralWidget(). The
  // gain bars take no focus and so are left out.
  setTabOrder(pause_, band_);
  setTabOrder(band_, ears_[0].levels);
  setTabOrder(ears_[0].levels, ears_[1].levels);

  auto* quit = new QAction("Quit", this);
  quit->setShortcut(QKeySequence::Quit);
  connect(quit, &QAction::triggered, this, &QWidget::close);
  // The action is in no menu; adding it to the window is what makes its shortcut work.
  addAction(quit);

  connect(pause_, &QPushButton::toggled, this, &MonitorWindow::OnPauseToggled);
  connect(band_, &QComboBox::currentIndexChanged, this, [this](int index) { ChooseBand(index + 1); });
  connect(&feed_, &BoardFeed::Connected, this, &MonitorWindow::OnConnected);
  connect(&feed_, &BoardFeed::Lost, this, &MonitorWindow::OnLost);
  connect(&feed_, &BoardFeed::StatusRead, this, &MonitorWindow::OnStatus);
  connect(&feed_, &BoardFeed::CurvesChanged, this, [this](const std::optional<ProgrammedCurves>& curves) {
    for (EarPanel& ear : ears_) ear.curve->SetCurves(curves);
  });
  connect(&feed_, &BoardFeed::SnapshotArrived, this, &MonitorWindow::OnSnapshot);

  // Puts the window in its "no board" state before any signal arrives. The feed starts last, when
  // its signals are connected and the widgets they update exist.
  OnLost(QString("Looking for the board at %1…").arg(QString::fromStdString(socket.string())));
  resize(1440, 920);
  feed_.Start();
}

QWidget* MonitorWindow::MakeEarPanel(Ear ear) {
  // Fills this ear's slot in ears_ and returns the box that holds the widgets. They are created
  // without a parent and get one when the box's layout takes them in.
  EarPanel& panel = ears_[EarIndex(ear)];
  const QString name = ui::EarTitle(ear);
  // The order of the kinds fixes the indices used with SetValues(): 0 is input, 1 is output.
  panel.levels = new BandBars(LevelScale, {{"input", colours::Input}, {"output", colours::Output}});
  panel.levels->setAccessibleName(name + " band levels");
  panel.levels->setAccessibleDescription("Input and output level of each band in dB SPL; arrow keys choose the band");
  panel.gains = new BandBars(GainScale, {{"gain", colours::Gain}});
  panel.gains->setFocusPolicy(Qt::NoFocus);
  panel.gains->setAccessibleName(name + " band gains");
  panel.gains->setAccessibleDescription("Gain in use of each band in dB");
  panel.curve = new BandCurveView(ear);
  panel.readout = new QLabel;
  panel.readout->setAccessibleName(name + " chosen band");
  panel.readout->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // The bars of both ears report to the same slot, so a click on one moves the choice in all the
  // views.
  for (BandBars* bars : {panel.levels, panel.gains}) connect(bars, &BandBars::BandChosen, this, &MonitorWindow::ChooseBand);

  auto* title = BoldLabel(name);
  title->setText(name);
  auto* box = new QWidget;
  auto* layout = new QVBoxLayout(box);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(title);
  // The stretch factors 3, 2 and 4 share out the height left by the title and readout: 900 pixels
  // would split into about 300, 200 and 400, minimum sizes permitting.
  layout->addWidget(panel.levels, 3);
  layout->addWidget(panel.gains, 2);
  layout->addWidget(panel.readout);
  layout->addWidget(panel.curve, 4);
  return box;
}

void MonitorWindow::OnConnected(const board::wire::Status& status) {
  connected_ = true;
  QPalette palette = banner_->palette();
  // Undoes the warning colour set by OnLost().
  palette.setColor(QPalette::WindowText, Qt::black);
  banner_->setPalette(palette);
  banner_->setText(QString("Watching the board at %1 (server %2).")
                       .arg(QString::fromStdString(status.socket))
                       .arg(status.pid));
  // The status that comes with the connection is shown here, because StatusRead follows only when
  // a later reading differs.
  OnStatus(status);
}

void MonitorWindow::OnLost(const QString& why) {
  connected_ = false;
  QPalette palette = banner_->palette();
  palette.setColor(QPalette::WindowText, colours::Attention);
  banner_->setPalette(palette);
  banner_->setText(why);
  // Dropping the latest snapshot keeps Resume from showing levels of a board that has gone. While
  // paused, the frozen levels stay on screen and only the banner and state line change.
  latest_.reset();
  if (!Paused()) ClearLevels();
  ShowState();
}

void MonitorWindow::OnStatus(const board::wire::Status& status) {
  program_->setText(status.loaded ? QString("Program: %1").arg(QString::fromStdString(status.program))
                                  : QString("Program: none loaded"));
  const board::OutputLimits limits = status.limits.ToOutputLimits();
  limits_->setText(QString("Output limits, left ear: %1\nright ear: %2")
                       .arg(QString::fromStdString(board::client::EarLimitsText(limits, Ear::Left)))
                       .arg(QString::fromStdString(board::client::EarLimitsText(limits, Ear::Right))));
}

void MonitorWindow::OnSnapshot(const Snapshot& snapshot) {
  // Kept during a pause too, so that Resume can show the newest levels at once.
  latest_ = snapshot;
  if (!Paused()) ShowSnapshot(snapshot);
}

void MonitorWindow::OnPauseToggled(bool paused) {
  pause_->setText(paused ? "&Resume" : "&Pause");
  pause_->setAccessibleName(paused ? "Resume" : "Pause");
  if (!paused) {
    // There is no latest snapshot if the board was lost during the pause and has sent none since,
    // or if none ever came; the frozen levels are then cleared.
    if (latest_) {
      ShowSnapshot(*latest_);
    } else {
      ClearLevels();
    }
  }
  ShowState();
}

void MonitorWindow::ChooseBand(int band) {
  // Changing the index emits currentIndexChanged, which calls this method again. For band 5 the
  // inner call finds index 4 already set and goes straight on, so the recursion stops there; the
  // outer call then repeats the same settings harmlessly.
  if (band_->currentIndex() != band - 1) band_->setCurrentIndex(band - 1);
  for (EarPanel& ear : ears_) {
    ear.levels->SetBand(band);
    ear.gains->SetBand(band);
    ear.curve->SetBand(band);
  }
  // The readouts and operating points belong to the chosen band, so they are worked out again from
  // the snapshot on screen.
  ShowReadouts();
}

void MonitorWindow::ShowSnapshot(const Snapshot& snapshot) {
  // Must be set first: ShowReadouts() and ShowState() below read shown_, not the argument.
  shown_ = snapshot;
  BandBars::Values none;
  // NaN draws no bar, whereas 0 would be a real reading, such as a gain of 0 dB.
  none.fill(std::numeric_limits<float>::quiet_NaN());
  for (const Ear ear : BothEars) {
    const auto& levels = snapshot.ears[EarIndex(ear)];
    EarPanel& panel = ears_[EarIndex(ear)];
    // An unloaded board has no levels and no gains (not a gain of 0).
    panel.levels->SetValues(0, snapshot.loaded ? levels.inputDb : none);
    panel.levels->SetValues(1, snapshot.loaded ? levels.outputDb : none);
    panel.gains->SetValues(0, snapshot.loaded ? levels.gainDb : none);
  }
  ShowReadouts();
  ShowState();
}

void MonitorWindow::ShowReadouts() {
  const int band = band_->currentIndex() + 1;
  for (const Ear ear : BothEars) {
    EarPanel& panel = ears_[EarIndex(ear)];
    QString text = QString("Band %1 (%2 Hz): ").arg(band).arg(BandFrequency(band, SampleRate));
    // Reads shown_ rather than latest_, so choosing another band during a pause gives that band's
    // values from the frozen snapshot.
    if (!shown_ || !shown_->loaded) {
      panel.readout->setText(text + "no levels");
      panel.curve->SetOperatingPoint(std::nullopt);
      continue;
    }
    const auto& levels = shown_->ears[EarIndex(ear)];
    const float input = levels.inputDb[band - 1], gain = levels.gainDb[band - 1], output = levels.outputDb[band - 1];
    panel.readout->setText(text + QString("input %1, gain %2, output %3")
                                      .arg(Decibels(input, "dB SPL"), Decibels(gain, "dB", true),
                                           Decibels(output, "dB SPL")));
    // On the curve: the input level and what the gain in use makes of it.
    if (input <= SnapshotFloorDb) {
      panel.curve->SetOperatingPoint(std::nullopt);
    } else {
      // An input of 60 with a gain of 12.5 puts the point at (60, 72.5). A gain at the floor means
      // silence, so the point goes to 0, the bottom of the output axis.
      panel.curve->SetOperatingPoint(QPointF(input, gain <= SnapshotFloorDb ? 0.0 : input + gain));
    }
  }
}

void MonitorWindow::ShowState() {
  QString text;
  // The order matters: a lost board is named first, even if a paused snapshot is still on screen,
  // and the flags are read only from a snapshot with a program loaded.
  if (!connected_) {
    text = "No board";
  } else if (!shown_) {
    text = "Waiting for levels";
  } else if (!shown_->loaded) {
    text = "No program loaded";
  } else {
    text = QString("%1 · %2 · %3 · block %4")
               .arg(shown_->programmed ? "Programmed" : "Not programmed (gain 1)")
               .arg(shown_->muted ? "MUTED" : "not muted")
               .arg(shown_->unity ? "0 dB GAIN" : "gains as programmed")
               .arg(shown_->block);
  }
  // The prefix is added to whichever text was chosen, so losing the board during a pause reads
  // "PAUSED · No board".
  if (Paused()) text = "PAUSED · " + text;
  state_->setText(text);
}

void MonitorWindow::ClearLevels() {
  // With shown_ empty, ShowReadouts() writes "no levels" and hides both operating points. The
  // state line is left to the callers, which call ShowState() afterwards.
  shown_.reset();
  BandBars::Values none;
  none.fill(std::numeric_limits<float>::quiet_NaN());
  for (EarPanel& panel : ears_) {
    panel.levels->SetValues(0, none);
    panel.levels->SetValues(1, none);
    panel.gains->SetValues(0, none);
  }
  ShowReadouts();
}

}  // namespace varnholt::monitor
