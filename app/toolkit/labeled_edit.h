// SPDX-License-Identifier: GPL-3.0-or-later
// A line edit with its own label, placed 3 pixels to the left of the edit and
// centred on its height. The change event is QLineEdit::textChanged: it fires
// on every real change of the text and never on a write of the same text.
#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPointer>

namespace varnholt::ui {

class LabeledEdit : public QLineEdit {
  Q_OBJECT

 public:
  // The label is created beside the edit, with the same parent.
  LabeledEdit(const QString& labelText, QWidget* parent);
  ~LabeledEdit() override;

  void Place(int left, int top, int width, int height, int labelWidth, int labelHeight = 16);
  QLabel* EditLabel() const;

 private:
  QPointer<QLabel> label_;
};

}  // namespace varnholt::ui
