// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/draw_plot.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <functional>
#include <iostream>
#include <optional>
#include <string>

#include "app/plot/fitting_figure.h"
#include "app/plot/scene_render.h"
#include "app/plot/verify_figure.h"
#include "app/qt_setup/offscreen_without_display.h"
#include "app/qt_setup/qt_errors_only.h"
#include "app/qt_setup/session_bus.h"
#include "command/fitting_argument.h"
#include "command/verify_command.h"
#include "errors/command_failure.h"
#include "files/output_file.h"
#include "files/output_name.h"

namespace varnholt::plot {

using cli::Arguments;

namespace {

// "-" is SVG on standard output.
bool WantsSvg(const std::string& output) {
  return IsStandardOutput(output) || HasEnding(output, ".svg");
}

// Builds the scene `figure` makes (inside a QApplication) and writes it as
// SVG or PNG, as the target's name says, through the safe replacement, or as
// SVG to standard output for "-".
void WriteFigure(const std::string& target, const QString& title,
                 const std::function<std::unique_ptr<QGraphicsScene>()>& figure) {
  std::optional<OutputFile> output;
  if (!IsStandardOutput(target)) output.emplace(target);

  qt_setup::ChooseOffscreenWithoutDisplay();
  qt_setup::KeepSessionBusFromAutolaunching();
  qt_setup::PassOnOnlyQtErrors();
  int argc = 1;
  std::string programName = "varnholt";
  char* argv[] = {programName.data(), nullptr};
  QApplication application(argc, argv);

  const std::unique_ptr<QGraphicsScene> scene = figure();
  QApplication::processEvents();
  QByteArray image;
  QBuffer buffer(&image);
  buffer.open(QIODevice::WriteOnly);
  const bool drawn = WantsSvg(target) ? RenderSvg(*scene, title, buffer) : RenderPng(*scene, buffer);
  if (!drawn) throw FileFailure(target, "the image could not be drawn");
  const std::string_view bytes(image.constData(), static_cast<std::size_t>(image.size()));
  if (!output) {
    std::cout << bytes;  // a failed write is reported when the program ends
    return;
  }
  output->Write(bytes);
  output->Commit();
}

}  // namespace

void DrawPlot(const Arguments& arguments) {
  const fitting::Fitting fitting = cli::LoadFittingArgument(arguments);
  WriteFigure(arguments.Text("--output").value_or(""), "varnholt fitting", [&] { return FittingFigure(fitting); });
}

void DrawVerify(const Arguments& arguments) {
  const fitting::VerifyReport report = cli::MeasureForVerify(arguments);
  const QString title =
      QString::fromStdString(report.fittingName + ": the board's speech-shaped noise, band levels; " +
                             (report.targets ? "targets by " + std::string(fitting::RuleTitle(report.targets->rule))
                                             : std::string("no audiogram, no targets")));
  WriteFigure(arguments.Text("--output").value_or(""), "varnholt verify", [&] {
    return VerifyFigure(report, title);
  });
  cli::PrintVerifyReport(report, arguments, std::cout);
}

}  // namespace varnholt::plot
