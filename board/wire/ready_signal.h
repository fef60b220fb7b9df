// SPDX-License-Identifier: GPL-3.0-or-later
// How a server started on demand tells its starter that it listens: the
// starter passes the write end of a pipe as `--ready-fd N`; the server
// writes one byte on it once its socket listens, and closes it. A server
// that ends before that (another one runs, or it failed) closes it unwritten.
#pragma once

namespace varnholt::board::wire {

inline constexpr char ReadyFdOption[] = "--ready-fd";
inline constexpr char ReadyByte = 'R';

}  // namespace varnholt::board::wire
