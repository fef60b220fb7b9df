// SPDX-License-Identifier: GPL-3.0-or-later
// The top-left cell of a grid, drawn as a header section with its text.
#pragma once

#include <QWidget>

namespace varnholt::ui {

class HeaderCorner : public QWidget {
  Q_OBJECT

 public:
  explicit HeaderCorner(QWidget* parent);

  void SetText(const QString& text);
  QString Text() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString text_;
};

}  // namespace varnholt::ui
