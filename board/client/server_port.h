// SPDX-License-Identifier: GPL-3.0-or-later
// A connection to the board server as a DSP port, so DspLink runs the
// window's exchanges on a running board without VH_Initialize:
//
//   auto board = BoardConnection::Connect(wire::BoardSocketPath(), error);
//   ServerPort port(*board);
//   DspLink link(port);
//   const Reply reply = link.Read(CmdReadKnees);  // reply.outcome says how it went
//
// Each port is its own connection: several can be used at once, on one
// server or on several. Once the connection failed, every call returns the
// library's failure values (Rx 0, the others -1) and Lost() is true.
#pragma once

#include "board/client/board_connection.h"
#include "dsp/dsp_port.h"

namespace varnholt::board::client {

class ServerPort final : public DspPort {
 public:
  // The connection must outlive the port; it stays usable for status and
  // snapshots between the port's calls.
  explicit ServerPort(BoardConnection& connection) : connection_(connection) {}

  std::int32_t Initialize(const unsigned char* lengthPrefixedPath) override;
  std::int32_t Close() override;
  const char* Version() override;
  std::int32_t Transmit(std::int32_t code, std::int32_t payloadBytes) override;
  std::int32_t ReplyBytes(std::int32_t code) override;
  std::int32_t Put(const std::int32_t* words, std::int32_t count) override;
  std::int32_t Get(std::int32_t* buffer, std::int32_t count) override;
  bool Lost() const override { return !connection_.Connected(); }

 private:
  BoardConnection& connection_;
};

}  // namespace varnholt::board::client
