// SPDX-License-Identifier: GPL-3.0-or-later
// One way to a DSP board, with its own state: the seven calls of the DSP
// interface library and their results as the library gives them (0 done, -1
// failed; ReplyBytes 0 when there is no reply). DspLink runs the exchanges
// over a port; each port is one board connection, and several can be in use
// in one process at once:
//
//   LibraryPort        the DSP library the program is linked with (the window)
//   board ServerPort   a connection to the board server (varnholt, the monitor)
//   RecordingPort      a recording double (tests)
//
// A port is used by one thread at a time.
#pragma once

#include <cstdint>

namespace varnholt {

class DspPort {
 public:
  virtual ~DspPort() = default;

  // The length byte of the length-prefixed program path (null: no path).
  virtual std::int32_t Initialize(const unsigned char* lengthPrefixedPath) = 0;
  virtual std::int32_t Close() = 0;
  // Zero-terminated 8-bit text owned by the port, or null.
  virtual const char* Version() = 0;
  virtual std::int32_t Transmit(std::int32_t code, std::int32_t payloadBytes) = 0;
  // The size in bytes of the reply to the last command sent with `code`.
  virtual std::int32_t ReplyBytes(std::int32_t code) = 0;
  virtual std::int32_t Put(const std::int32_t* words, std::int32_t count) = 0;
  // Writes at most `count` words of the pending reply into `buffer`.
  virtual std::int32_t Get(std::int32_t* buffer, std::int32_t count) = 0;

  // True once the way to the board is lost (the server went away or did not
  // answer in time): a failure then is the link's, not the board saying it
  // has no program loaded.
  virtual bool Lost() const = 0;
  // True, once, when a call since the last asking found the board started
  // afresh (the way to it was lost and a new board reached, which holds no
  // parameter block sent before). A port that never reaches a board again
  // says false.
  virtual bool TakeRestart() { return false; }
};

}  // namespace varnholt
