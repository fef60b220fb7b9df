#include <QApplication>
#include <QBuffer>
#include <QByteArray>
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
#include "cli/output_file.h"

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

// The figure drawn into memory, so that writing it is one checked step.
bool RenderSvg(QGraphicsScene& scene, QBuffer& buffer) {
  QSvgGenerator generator;
  generator.setOutputDevice(&buffer);
  generator.setSize(FigureSize);
  generator.setViewBox(QRect(QPoint(0, 0), FigureSize));
  generator.setTitle("varnholt fitting");
  QPainter painter;
  if (!painter.begin(&generator)) return false;
  scene.render(&painter);
  return painter.end();
}

bool RenderPng(QGraphicsScene& scene, QBuffer& buffer) {
  QImage image(FigureSize, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  scene.render(&painter);
  painter.end();
  return image.save(&buffer, "PNG");
}

}  // namespace

void DrawPlot(const Arguments& arguments) {
  const std::string target = arguments.Text("--output").value_or("");
  const Fitting fitting = LoadFitting(arguments.Positional(0), arguments.WholeNumber("--calibration", "dB"));
  OutputFile output(target);

  ChooseOffscreenWithoutDisplay();
  qInstallMessageHandler(KeepOnlyQtErrors);
  int argc = 1;
  std::string programName = "varnholt";
  char* argv[] = {programName.data(), nullptr};
  QApplication application(argc, argv);

  const std::unique_ptr<QGraphicsScene> figure = FittingFigure(fitting);
  QApplication::processEvents();
  QByteArray image;
  QBuffer buffer(&image);
  buffer.open(QIODevice::WriteOnly);
  const bool drawn = WantsSvg(target) ? RenderSvg(*figure, buffer) : RenderPng(*figure, buffer);
  if (!drawn) throw FileFailure(target, "the image could not be drawn");
  output.Write(std::string_view(image.constData(), static_cast<std::size_t>(image.size())));
  output.Commit();
}

}  // namespace varnholt::cli
