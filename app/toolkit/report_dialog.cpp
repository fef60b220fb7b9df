// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/report_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QVBoxLayout>
#include <algorithm>

#include "app/toolkit/error_box_text.h"

namespace varnholt::ui {

QString ReportDisplayText(const QString& text) {
  QString shown = text;
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return shown;
}

ReportDialog::ReportDialog(const QString& text, QWidget* parent)
    : QDialog(parent), view_(new QPlainTextEdit(this)) {
  setWindowTitle(ApplicationTitle());
  setModal(true);

  view_->setReadOnly(true);
  view_->setLineWrapMode(QPlainTextEdit::NoWrap);
  view_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  view_->setPlainText(ReportDisplayText(text));
  view_->setAccessibleName(QStringLiteral("Report"));

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(view_);
  layout->addWidget(buttons);

  FitToScreen();
}

// The room the text needs in the view, frame and scroll bars included.
QSize ReportDialog::TextExtent() const {
  const QFontMetrics metrics(view_->font());
  const QStringList lines = view_->toPlainText().split(QLatin1Char('\n'));
  int width = 0;
  for (const QString& line : lines) {
    width = std::max(width, metrics.horizontalAdvance(line));
  }
  const int margins =
      2 * (static_cast<int>(view_->document()->documentMargin()) + view_->frameWidth());
  const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view_);
  return {width + margins + bar, static_cast<int>(lines.size()) * metrics.lineSpacing() + margins + bar};
}

void ReportDialog::FitToScreen() {
  const QSize text = TextExtent();
  const QSize rest = layout()->sizeHint() - view_->sizeHint();
  QSize wanted(std::max(text.width() + rest.width(), layout()->sizeHint().width()),
               text.height() + rest.height());
  const QScreen* shown = screen();
  if (shown != nullptr) {
    // Leave room for the frame and title bar the platform adds around the dialog.
    wanted = wanted.boundedTo(shown->availableSize() - QSize(16, 48));
  }
  resize(wanted);
}

}  // namespace varnholt::ui
