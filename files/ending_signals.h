// SPDX-License-Identifier: GPL-3.0-or-later
// The signals that end a run early (Ctrl-C, kill, a closed terminal), and
// the status a program ends with after one: 128 + its number (130, 143, 129),
// as a shell reports a program ended by it.
#pragma once

#include <csignal>

#include <array>

namespace varnholt {

inline constexpr std::array<int, 3> EndingSignals = {SIGINT, SIGTERM, SIGHUP};

constexpr int EndingStatus(int signal) { return 128 + signal; }

}  // namespace varnholt
