// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/draw_plot.h"

#include <QString>
#include <iostream>
#include <string>

#include "app/plot/figure_file.h"
#include "app/plot/fitting_figure.h"
#include "app/plot/verify_figure.h"
#include "command/fitting_argument.h"
#include "command/verify_command.h"

namespace varnholt::plot {

using cli::Arguments;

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
