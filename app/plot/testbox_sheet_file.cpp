// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/plot/testbox_sheet_file.h"

#include <unistd.h>

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

#include "app/plot/scene_render.h"
#include "app/plot/testbox_sheet.h"
#include "files/replacement_file.h"
#include "testbox/report_json.h"
#include "testbox/sheet_handover.h"

namespace varnholt::plot {

namespace {

std::string ReadStandardInput() {
  std::string text;
  char chunk[1 << 16];
  while (text.size() <= testbox::SheetJsonLimit) {
    const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) throw std::runtime_error(std::string("cannot read the figures: ") + std::strerror(errno));
    if (got == 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  throw std::runtime_error("the figures are too large");
}

QByteArray Render(QGraphicsScene& scene, const QString& target) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  const QString title = "varnholt testbox";
  const bool drawn = target.endsWith(".pdf", Qt::CaseInsensitive)   ? RenderPdf(scene, title, buffer)
                     : target.endsWith(".svg", Qt::CaseInsensitive) ? RenderSvg(scene, title, buffer)
                                                                    : RenderPng(scene, buffer);
  if (!drawn) throw std::runtime_error("the sheet could not be drawn");
  return bytes;
}

}  // namespace

int DrawTestBoxSheet(const char* target) {
  try {
    const testbox::TestReport report = testbox::ReportFromJson(ReadStandardInput());
    ChooseOffscreenWithoutDisplay();
    qInstallMessageHandler(KeepOnlyQtErrors);
    int argc = 1;
    std::string programName = "varnholt";
    char* argv[] = {programName.data(), nullptr};
    QApplication application(argc, argv);
    const std::unique_ptr<QGraphicsScene> scene = TestBoxSheet(report);
    QApplication::processEvents();
    const QByteArray bytes = Render(*scene, QString::fromLocal8Bit(target));
    ReplaceFileContents(target, std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "varnholt: %s: %s\n", target, error.what());
    return 1;
  }
}

}  // namespace varnholt::plot
