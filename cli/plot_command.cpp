#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/command_failure.h"
#include "cli/plot_command.h"
#include "cli/fitting.h"
#include "cli/fitting_figure.h"
#include "cli/replacement_file.h"

namespace varnholt::cli {

namespace {

bool WantsSvg(const std::string& output) {
  return QString::fromStdString(output).endsWith(".svg", Qt::CaseInsensitive);
}

// With no display to talk to, Qt draws on the offscreen platform.
void ChooseOffscreenWithoutDisplay() {
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
}

// Qt's own notes (missing runtime folder, font fallbacks) are no concern of
// someone asking for a picture; only its real errors are passed on.
void KeepOnlyQtErrors(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (type == QtCriticalMsg || type == QtFatalMsg) std::fprintf(stderr, "%s\n", qPrintable(message));
}

bool RenderSvg(QGraphicsScene& scene, const QString& path) {
  QSvgGenerator generator;
  generator.setFileName(path);
  generator.setSize(FigureSize);
  generator.setViewBox(QRect(QPoint(0, 0), FigureSize));
  generator.setTitle("varnholt fitting");
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  scene.render(&painter);
  return painter.end();
}

bool RenderPng(QGraphicsScene& scene, const QString& path) {
  QImage image(FigureSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter);
  painter.end();
  return image.save(path, "PNG");
}

}  // namespace

void DrawPlot(const Arguments& arguments) {
  const std::string target = arguments.Text("--output").value_or("");
  const Fitting fitting = LoadFitting(arguments.Positional(0), arguments.WholeNumber("--calibration", "dB"));
  ReplacementFile output(target);

  ChooseOffscreenWithoutDisplay();
  qInstallMessageHandler(KeepOnlyQtErrors);
  int argc = 1;
  std::string programName = "varnholt";
  char* argv[] = {programName.data(), nullptr};
  QApplication application(argc, argv);

  const std::unique_ptr<QGraphicsScene> figure = FittingFigure(fitting);
  QApplication::processEvents();
  const QString path = QString::fromStdString(output.TemporaryPath().string());
  const bool written = WantsSvg(target) ? RenderSvg(*figure, path) : RenderPng(*figure, path);
  if (!written) throw FileFailure(target, "the image could not be written");
  output.Commit();
}

}  // namespace varnholt::cli
