// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of varnholt's pictures share: the environment that names no
// display, and a written picture read back.
#pragma once

#include <QImage>
#include <QImageReader>
#include <QString>
#include <filesystem>
#include <string>
#include <vector>

namespace varnholt::cli::test {

// Unset for the run: with no display named, the program must pick the
// offscreen platform itself.
inline const std::vector<std::string> NoDisplay = {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"};

inline QImage ReadImage(const std::filesystem::path& path) {
  return QImageReader(QString::fromStdString(path.string())).read();
}

}  // namespace varnholt::cli::test
