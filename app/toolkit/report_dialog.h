// SPDX-License-Identifier: GPL-3.0-or-later
// A modal dialog showing one read-back report in a fixed-pitch font, sized to
// the text but never beyond the available screen, scrollable, with one OK.
#pragma once

#include <QDialog>

class QPlainTextEdit;

namespace varnholt::ui {

class ReportDialog : public QDialog {
  Q_OBJECT

 public:
  // text: lines separated by a lone CR (CR LF and LF are accepted too).
  ReportDialog(const QString& text, QWidget* parent);

 private:
  QSize TextExtent() const;
  void FitToScreen();

  QPlainTextEdit* view_;
};

// The report with every line end turned into a line feed, for display.
QString ReportDisplayText(const QString& text);

}  // namespace varnholt::ui
