// The window description: every control with its name, place, size, text,
// colour and font, the panel, the menu, the timer and the tab order.
#include <QAction>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTimer>
#include <algorithm>

#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/level_scroll_bar.h"
#include "app/toolkit/string_grid.h"
#include "app/window/darizuro.h"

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

StringGrid* MakeGrid(QWidget* parent, const char* name, int left, EarTable& table) {
  auto* grid = new StringGrid(table, parent);
  grid->setObjectName(QString::fromLatin1(name));
  grid->setAccessibleName(QString::fromLatin1(name));
  grid->setGeometry(left, 49, 800, 181);
  return grid;
}

}  // namespace

void TDarizURO::BuildControls() {
  auto* client = new QWidget(this);
  client->setObjectName(QStringLiteral("ClientArea"));
  client->setFixedSize(ClientWidth, ClientHeight);
  setCentralWidget(client);
  // The border cannot be dragged: the window is as large as menu and client area.
  layout()->setSizeConstraint(QLayout::SetFixedSize);

  Label1 = MakeLabel(client, "Label1", 8, 0, QStringLiteral("Label1"), Red);
  Label2 = MakeLabel(client, "Label2", 8, 36, QStringLiteral("Left Ear:"), Blue);
  Label3 = MakeLabel(client, "Label3", 833, 36, QStringLiteral("Right Ear:"), Red);
  Label7 = MakeLabel(client, "Label7", 627, 8, QStringLiteral("Use this Scroll Bar to set values:"), Maroon);
  Label8 = MakeLabel(client, "Label8", 833, 8,
                     QStringLiteral("Use mouse to select multiple columns in a Row to set all equal values"),
                     Maroon);
  BuildPanel();

  LGrid = MakeGrid(client, "LGrid", 8, left_);
  RGrid = MakeGrid(client, "RGrid", 833, right_);

  ScrollBar1 = new LevelScrollBar(client);
  ScrollBar1->setObjectName(QStringLiteral("ScrollBar1"));
  ScrollBar1->setAccessibleName(QStringLiteral("ScrollBar1"));
  ScrollBar1->setGeometry(810, 8, 17, 222);

  Timer1 = new QTimer(this);
  Timer1->setObjectName(QStringLiteral("Timer1"));
  Timer1->setInterval(1000);
}

void TDarizURO::BuildPanel() {
  panel1 = new QFrame(centralWidget());
  panel1->setObjectName(QStringLiteral("panel1"));
  panel1->setGeometry(6, 244, 1624, 100);
  panel1->setFrameShape(QFrame::Panel);
  panel1->setFrameShadow(QFrame::Raised);
  panel1->setLineWidth(1);

  Label6 = MakeLabel(panel1, "Label6", 386, 45, QStringLiteral("DSP Values:"), Blue);
  Label4 = MakeLabel(panel1, "Label4", 290, 13, QStringLiteral("(5.3ms/Block)"), Blue);
  Button3 = MakeButton(panel1, "Button3", 583, 8, 121, QStringLiteral("Mute"));
  Button4 = MakeButton(panel1, "Button4", 710, 8, 121, QStringLiteral("0 dB Gain"));
  Button1 = MakeButton(panel1, "Button1", 456, 39, 121, QStringLiteral("Read Gain Values"));
  LabeledEdit1 = MakeEdit(panel1, "LabeledEdit1", 7, 134, QStringLiteral("Attack Time (Blocks):"),
                          QStringLiteral("1"));
  LabeledEdit2 = MakeEdit(panel1, "LabeledEdit2", 37, 150, QStringLiteral("Release Time (Blocks):"),
                          QStringLiteral("5"));
  Button2 = MakeButton(panel1, "Button2", 456, 8, 121, QStringLiteral("Program Values"));
  Button5 = MakeButton(panel1, "Button5", 583, 39, 121, QStringLiteral("Read Tx Function"));
  Button6 = MakeButton(panel1, "Button6", 710, 39, 121, QStringLiteral("Read Tx in Use"));
  Button7 = MakeButton(panel1, "Button7", 837, 39, 121, QStringLiteral("Knee Values"));
  Button8 = MakeButton(panel1, "Button8", 964, 39, 121, QStringLiteral("Input Magnitudes"));
  LabeledEdit3 = MakeEdit(panel1, "LabeledEdit3", 67, 141, QStringLiteral("Knee Calibration (dB):"),
                          QStringLiteral("100"));
  Button9 = MakeButton(panel1, "Button9", 1091, 39, 120, QStringLiteral("Attack / Release"));
}

void TDarizURO::BuildMenu() {
  QMenuBar* bar = menuBar();
  bar->setObjectName(QStringLiteral("MainMenu1"));
  QMenu* system = bar->addMenu(QStringLiteral("&Settings"));
  system->setObjectName(QStringLiteral("System1"));
  StimulusSamplingRate1 = system->addAction(QStringLiteral("Stimulus Sampling Rate:"));
  StimulusSamplingRate1->setObjectName(QStringLiteral("StimulusSamplingRate1"));
  system->addSeparator()->setObjectName(QStringLiteral("N6"));
  SaveCurrentConfiguration1 = system->addAction(QStringLiteral("Save Current Configuration"));
  SaveCurrentConfiguration1->setObjectName(QStringLiteral("SaveCurrentConfiguration1"));
  LoadConfiguration1 = system->addAction(QStringLiteral("Load Configuration"));
  LoadConfiguration1->setObjectName(QStringLiteral("LoadConfiguration1"));
  system->addSeparator()->setObjectName(QStringLiteral("N1"));
  Exit1 = system->addAction(QStringLiteral("&Exit"));
  Exit1->setObjectName(QStringLiteral("Exit1"));

  QMenu* help = bar->addMenu(QStringLiteral("Help"));
  help->setObjectName(QStringLiteral("Help1"));
  DLLVersion1 = help->addAction(QStringLiteral("DLL Version"));
  DLLVersion1->setObjectName(QStringLiteral("DLLVersion1"));
}

void TDarizURO::SetTabOrder() {
  QWidget* const order[] = {Button3, Button4, Button1, LabeledEdit1, LabeledEdit2,
                            Button2, Button5, Button6, Button7,      Button8,
                            LabeledEdit3, Button9, LGrid, RGrid,     ScrollBar1};
  for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
    QWidget::setTabOrder(order[i], order[i + 1]);
  }
}

}  // namespace varnholt::ui
