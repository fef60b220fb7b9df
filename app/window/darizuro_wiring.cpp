// Every event the window handles, wired to its handler. Each handler runs
// inside Guarded, so an error ends it with the error box and the window goes on.
#include <QAction>
#include <QPushButton>

#include "app/toolkit/guarded.h"
#include "app/toolkit/labeled_edit.h"
#include "app/toolkit/level_scroll_bar.h"
#include "app/toolkit/string_grid.h"
#include "app/window/darizuro.h"

namespace varnholt::ui {

void TDarizURO::WireEvents() {
  const auto guard = [this](void (TDarizURO::*handler)()) {
    return [this, handler] { Guarded(prompts_, [this, handler] { (this->*handler)(); }); };
  };

  connect(Button1, &QPushButton::clicked, this, guard(&TDarizURO::Button1Click));
  connect(Button2, &QPushButton::clicked, this, guard(&TDarizURO::Button2Click));
  connect(Button3, &QPushButton::clicked, this, guard(&TDarizURO::Button3Click));
  connect(Button4, &QPushButton::clicked, this, guard(&TDarizURO::Button4Click));
  connect(Button5, &QPushButton::clicked, this, guard(&TDarizURO::Button5Click));
  connect(Button6, &QPushButton::clicked, this, guard(&TDarizURO::Button6Click));
  connect(Button7, &QPushButton::clicked, this, guard(&TDarizURO::Button7Click));
  connect(Button8, &QPushButton::clicked, this, guard(&TDarizURO::Button8Click));
  connect(Button9, &QPushButton::clicked, this, guard(&TDarizURO::Button9Click));

  connect(LabeledEdit1, &QLineEdit::textChanged, this, guard(&TDarizURO::LabeledEdit1Change));
  connect(LabeledEdit2, &QLineEdit::textChanged, this, guard(&TDarizURO::LabeledEdit2Change));
  connect(LabeledEdit3, &QLineEdit::textChanged, this, guard(&TDarizURO::LabeledEdit3Change));

  connect(LGrid, &StringGrid::Click, this, guard(&TDarizURO::LGridClick));
  connect(RGrid, &StringGrid::Click, this, guard(&TDarizURO::RGridClick));
  connect(ScrollBar1, &LevelScrollBar::Change, this,
          [this](int position) { Guarded(prompts_, [this, position] { ScrollBar1Change(position); }); });

  connect(SaveCurrentConfiguration1, &QAction::triggered, this,
          guard(&TDarizURO::SaveCurrentConfiguration1Click));
  connect(LoadConfiguration1, &QAction::triggered, this, guard(&TDarizURO::LoadConfiguration1Click));
  connect(Exit1, &QAction::triggered, this, guard(&TDarizURO::Exit1Click));
  connect(DLLVersion1, &QAction::triggered, this, guard(&TDarizURO::DLLVersion1Click));
}

}  // namespace varnholt::ui
