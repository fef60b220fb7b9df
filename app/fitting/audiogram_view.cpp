// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/fitting/audiogram_view.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/ears/ear_style.h"
#include "fitting/audiogram_edit.h"

namespace varnholt::fitting_window {

namespace {

using fitting::AudiometricFrequenciesHz;

std::size_t NearestFrequencyIndex(double hz) {
  std::size_t nearest = 0;
  for (std::size_t i = 1; i < AudiometricFrequenciesHz.size(); ++i) {
    if (std::abs(std::log(AudiometricFrequenciesHz[i] / hz)) <
        std::abs(std::log(AudiometricFrequenciesHz[nearest] / hz))) {
      nearest = i;
    }
  }
  return nearest;
}

// Where the keyboard places a threshold at a frequency not yet tested: at the
// nearest tested frequency's threshold, or 0 dB HL in an ear not tested at all.
double StartingThreshold(const fitting::EarThresholds& ear, double frequencyHz) {
  if (ear.empty()) return 0.0;
  const auto nearest = std::min_element(ear.begin(), ear.end(), [&](const auto& a, const auto& b) {
    return std::abs(std::log(a.frequencyHz / frequencyHz)) < std::abs(std::log(b.frequencyHz / frequencyHz));
  });
  return fitting::SnappedThresholdDbHl(nearest->thresholdDbHl);
}

}  // namespace

AudiogramView::AudiogramView(QWidget* parent) : QWidget(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setAccessibleName("Audiogram");
  Describe();
}

void AudiogramView::SetAudiogram(const fitting::Audiogram& audiogram) {
  audiogram_ = audiogram;
  Describe();
  update();
}

void AudiogramView::SetEditedEar(Ear ear) {
  cursor_.ear = ear;
  Describe();
  update();
}

QPointF AudiogramView::PlaceOf(double frequencyHz, double thresholdDbHl) const {
  return AudiogramFrame(QRectF(rect()), font()).At(frequencyHz, thresholdDbHl);
}

fitting::EarThresholds& AudiogramView::EditedPoints() {
  return cursor_.ear == Ear::Left ? audiogram_.left : audiogram_.right;
}

void AudiogramView::SetAt(double frequencyHz, double thresholdDbHl) {
  cursor_.frequencyHz = frequencyHz;
  const double snapped = fitting::SnappedThresholdDbHl(thresholdDbHl);
  if (fitting::ThresholdAt(EditedPoints(), frequencyHz) != snapped) {
    fitting::SetThreshold(EditedPoints(), frequencyHz, snapped);
    emit Edited(audiogram_);
  }
  Describe();
  update();
}

void AudiogramView::Step(double stepDb) {
  const auto now = fitting::ThresholdAt(EditedPoints(), cursor_.frequencyHz);
  SetAt(cursor_.frequencyHz, now ? *now + stepDb : StartingThreshold(EditedPoints(), cursor_.frequencyHz));
}

void AudiogramView::MoveCursor(int frequencies) {
  const auto index = static_cast<int>(NearestFrequencyIndex(cursor_.frequencyHz)) + frequencies;
  const int last = static_cast<int>(AudiometricFrequenciesHz.size()) - 1;
  cursor_.frequencyHz = AudiometricFrequenciesHz[static_cast<std::size_t>(std::clamp(index, 0, last))];
  Describe();
  update();
}

void AudiogramView::Describe() {
  const auto threshold = fitting::ThresholdAt(audiogram_.Of(cursor_.ear), cursor_.frequencyHz);
  const QString value = threshold ? QString("%1 dB HL").arg(*threshold) : QString("not tested");
  setAccessibleDescription(QString("%1, %2 Hz: %3. Left and right arrows choose the frequency, up and down move "
                                   "the threshold by 5 dB, Delete clears it; the table Audiogram values lists them all")
                               .arg(ui::EarTitle(cursor_.ear))
                               .arg(cursor_.frequencyHz)
                               .arg(value));
  if (QAccessible::isActive()) {
    QAccessibleEvent event(this, QAccessible::DescriptionChanged);
    QAccessible::updateAccessibility(&event);
  }
}

void AudiogramView::SetMaxOutput(const fitting::MaxOutputLevels& maxOutput) {
  maxOutput_ = maxOutput;
  update();
}

void AudiogramView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  PaintAudiogram(painter, QRectF(rect()), audiogram_, maxOutput_, hasFocus() ? std::optional(cursor_) : std::nullopt);
  if (hasFocus()) {
    painter.setPen(QPen(palette().highlight().color(), 2.0));
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
  }
}

void AudiogramView::mousePressEvent(QMouseEvent* event) {
  if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
  const PlotFrame frame = AudiogramFrame(QRectF(rect()), font());
  const QPointF at = event->position();
  if (!frame.Area().adjusted(-8, -8, 8, 8).contains(at)) return;
  dragging_ = true;
  SetAt(AudiometricFrequenciesHz[NearestFrequencyIndex(frame.HzAt(at.x()))], frame.ValueAt(at.y()));
}

void AudiogramView::mouseMoveEvent(QMouseEvent* event) {
  if (!dragging_ || !(event->buttons() & Qt::LeftButton)) return QWidget::mouseMoveEvent(event);
  SetAt(cursor_.frequencyHz, AudiogramFrame(QRectF(rect()), font()).ValueAt(event->position().y()));
}

void AudiogramView::mouseReleaseEvent(QMouseEvent* event) {
  dragging_ = false;
  QWidget::mouseReleaseEvent(event);
}

void AudiogramView::keyPressEvent(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Left:
      return MoveCursor(-1);
    case Qt::Key_Right:
      return MoveCursor(1);
    case Qt::Key_Up:
      return Step(-fitting::ThresholdStepDb);
    case Qt::Key_Down:
      return Step(fitting::ThresholdStepDb);
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      if (fitting::ClearThreshold(EditedPoints(), cursor_.frequencyHz)) emit Edited(audiogram_);
      Describe();
      update();
      return;
    default:
      QWidget::keyPressEvent(event);
  }
}

}  // namespace varnholt::fitting_window
