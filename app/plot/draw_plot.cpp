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
#include "cli/command_failure.h"
#include "cli/fitting_argument.h"
#include "cli/output_file.h"
#include "cli/output_name.h"
#include "cli/verify_report.h"

namespace varnholt::plot {

using cli::Arguments;
using cli::FileFailure;
using cli::Fitting;
using cli::OutputFile;

namespace {

// "-" is SVG on standard output.
bool WantsSvg(const std::string& output) {
  return cli::IsStandardOutput(output) || cli::HasEnding(output, ".svg");
}

// Builds the scene `figure` makes (inside a QApplication) and writes it as
// SVG or PNG, as the target's name says, through the safe replacement, or as
// SVG to standard output for "-".
void WriteFigure(const std::string& target, const QString& title,
                 const std::function<std::unique_ptr<QGraphicsScene>()>& figure) {
  std::optional<OutputFile> output;
  if (!cli::IsStandardOutput(target)) output.emplace(target);

  ChooseOffscreenWithoutDisplay();
  qInstallMessageHandler(KeepOnlyQtErrors);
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
  const Fitting fitting = cli::LoadFittingArgument(arguments);
  WriteFigure(arguments.Text("--output").value_or(""), "varnholt fitting", [&] { return FittingFigure(fitting); });
}

void DrawVerify(const Arguments& arguments) {
  const cli::VerifyReport report = cli::MeasureForVerify(arguments);
  const QString title =
      QString::fromStdString(report.fittingName + ": the board's speech-shaped noise, band levels; " +
                             (report.targets ? "targets by " + std::string(fitting::RuleTitle(report.targets->rule))
                                             : std::string("no audiogram, no targets")));
  WriteFigure(arguments.Text("--output").value_or(""), "varnholt verify", [&] {
    return VerifyFigure(report.results, report.targets ? &*report.targets : nullptr, title);
  });
  cli::PrintVerifyReport(report, arguments, std::cout);
}

}  // namespace varnholt::plot
