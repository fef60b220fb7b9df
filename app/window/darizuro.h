// The program's one window: the two ear grids, the level scroll bar, the
// panel of buttons and edits, the menu, and every event handler.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <string>

#include "dsp/dsp_link.h"
#include "tables/ear_table.h"

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QTimer;

namespace varnholt::ui {

class LabeledEdit;
class LevelScrollBar;
class Prompts;
class StringGrid;

class TDarizURO : public QMainWindow {
 public:
  // prompts: the boxes and file dialogs; link: the DSP library as the window
  // uses it; libraryFileName: what the start-up presence check loads.
  TDarizURO(Prompts& prompts, DspLink link, std::string libraryFileName, QWidget* parent = nullptr);
  ~TDarizURO() override;

  // What the handlers keep between events.
  const QString& ActiveEar() const { return activeEar_; }
  std::int32_t KneeCalibration() const { return kneeCalibration_; }
  double SamplingRate() const { return samplingRate_; }
  const std::string& WorkDir() const { return workDir_; }
  const EarTable& LeftTable() const { return left_; }
  const EarTable& RightTable() const { return right_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void BuildControls();
  void BuildPanel();
  void BuildMenu();
  void SetTabOrder();
  void WireEvents();
  void CentreOnScreen();

  // Start-up and shutdown.
  void FormCreate();
  void FormShow();
  void FormClose();
  void UpdateSettingsDisplay();
  void Exit1Click();
  void DLLVersion1Click();

  // Ear tables and the level scroll bar.
  void LGridClick();
  void RGridClick();
  void ScrollBar1Change(int position);

  // Programming and the two data-less commands.
  void Button2Click();
  void Button3Click();
  void Button4Click();
  void LabeledEdit1Change();
  void LabeledEdit2Change();
  void LabeledEdit3Change();
  void ProgramAndShowStatus();

  // Read-back reports.
  void Button1Click();
  void Button5Click();
  void Button6Click();
  void Button7Click();
  void Button8Click();
  void Button9Click();

  // Configuration files.
  void SaveCurrentConfiguration1Click();
  void LoadConfiguration1Click();

  Prompts& prompts_;
  DspLink link_;
  std::string libraryFileName_;

  EarTable left_;
  EarTable right_;
  QString activeEar_;
  std::int32_t kneeCalibration_ = 0;
  double samplingRate_ = 0.0;
  std::string workDir_;
  bool shown_ = false;
  bool closed_ = false;
  bool loading_ = false;

  QLabel* Label1 = nullptr;
  QLabel* Label2 = nullptr;
  QLabel* Label3 = nullptr;
  QLabel* Label4 = nullptr;
  QLabel* Label6 = nullptr;
  QLabel* Label7 = nullptr;
  QLabel* Label8 = nullptr;
  QFrame* panel1 = nullptr;
  StringGrid* LGrid = nullptr;
  StringGrid* RGrid = nullptr;
  LevelScrollBar* ScrollBar1 = nullptr;
  QPushButton* Button1 = nullptr;
  QPushButton* Button2 = nullptr;
  QPushButton* Button3 = nullptr;
  QPushButton* Button4 = nullptr;
  QPushButton* Button5 = nullptr;
  QPushButton* Button6 = nullptr;
  QPushButton* Button7 = nullptr;
  QPushButton* Button8 = nullptr;
  QPushButton* Button9 = nullptr;
  LabeledEdit* LabeledEdit1 = nullptr;
  LabeledEdit* LabeledEdit2 = nullptr;
  LabeledEdit* LabeledEdit3 = nullptr;
  QAction* StimulusSamplingRate1 = nullptr;
  QAction* SaveCurrentConfiguration1 = nullptr;
  QAction* LoadConfiguration1 = nullptr;
  QAction* Exit1 = nullptr;
  QAction* DLLVersion1 = nullptr;
  QTimer* Timer1 = nullptr;
};

}  // namespace varnholt::ui
