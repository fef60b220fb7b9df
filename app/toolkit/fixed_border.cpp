// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/toolkit/fixed_border.h"

#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace varnholt::ui {

namespace {

// Motif hint words: which of the two fields below count, then their bits.
constexpr std::uint32_t FunctionsAndDecorations = 0x1 | 0x2;
// Move, minimise, maximise, close; no resize.
constexpr std::uint32_t Functions = 0x4 | 0x8 | 0x10 | 0x20;
// Border, title, window menu, minimise and maximise buttons; no resize handles.
constexpr std::uint32_t Decorations = 0x2 | 0x8 | 0x10 | 0x20 | 0x40;

}  // namespace

void KeepBorderFixed(QWidget& window) {
  const auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) {
    return;
  }
  xcb_connection_t* connection = x11->connection();
  constexpr char name[] = "_MOTIF_WM_HINTS";
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, sizeof name - 1, name);
  const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
      xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
  if (!atom) {
    return;
  }
  // flags, functions, decorations, input mode, status
  const std::array<std::uint32_t, 5> hints{FunctionsAndDecorations, Functions, Decorations, 0, 0};
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window.winId()),
                      atom->atom, atom->atom, 32, hints.size(), hints.data());
  xcb_flush(connection);
}

}  // namespace varnholt::ui
