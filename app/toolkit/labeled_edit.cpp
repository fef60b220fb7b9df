// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/labeled_edit.h"

namespace varnholt::ui {

namespace {
constexpr int LabelGap = 3;
}

LabeledEdit::LabeledEdit(const QString& labelText, QWidget* parent)
    : QLineEdit(parent), label_(new QLabel(labelText, parent)) {
  label_->setBuddy(this);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setAccessibleName(label_->text());
}

LabeledEdit::~LabeledEdit() { delete label_; }

void LabeledEdit::Place(int left, int top, int width, int height, int labelWidth,
                        int labelHeight) {
  setGeometry(left, top, width, height);
  label_->setGeometry(left - LabelGap - labelWidth, top + (height - labelHeight) / 2, labelWidth,
                      labelHeight);
}

QLabel* LabeledEdit::EditLabel() const { return label_; }

}  // namespace varnholt::ui
