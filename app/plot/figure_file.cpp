// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/figure_file.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <iostream>
#include <optional>
#include <string_view>

#include "app/plot/scene_render.h"
#include "app/qt_setup/offscreen_without_display.h"
#include "app/qt_setup/qt_errors_only.h"
#include "app/qt_setup/session_bus.h"
#include "errors/command_failure.h"
#include "files/output_file.h"
#include "files/output_name.h"

namespace varnholt::plot {

namespace {

bool Render(QGraphicsScene& scene, const std::string& target, const QString& title, QBuffer& buffer) {
  if (HasEnding(target, ".pdf")) return RenderPdf(scene, title, buffer);
  if (IsStandardOutput(target) || HasEnding(target, ".svg")) return RenderSvg(scene, title, buffer);
  return RenderPng(scene, buffer);
}

}  // namespace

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
  if (!Render(*scene, target, title, buffer)) throw FileFailure(target, "the image could not be drawn");
  const std::string_view bytes(image.constData(), static_cast<std::size_t>(image.size()));
  if (!output) {
    std::cout << bytes;  // a failed write is reported when the program ends
    return;
  }
  output->Write(bytes);
  output->Commit();
}

}  // namespace varnholt::plot
