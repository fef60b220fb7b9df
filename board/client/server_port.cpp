// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/client/server_port.h"

#include "board/client/library_version.h"
#include "board/client/program_path.h"

namespace varnholt::board::client {

namespace {

// Turns DSP port calls into requests on the borrowed board connection, flattening each optional
// result into a plain integer: the value if there is one, else a fixed failure code.
constexpr std::int32_t Failed = -1, NoReply = 0;

}  // namespace

// A null path fails here, before the conversion or the connection sees it.
std::int32_t ServerPort::Initialize(const unsigned char* lengthPrefixedPath) {
  if (lengthPrefixedPath == nullptr) return Failed;
  return connection_.Initialize(ProgramPathFromLengthPrefixed(lengthPrefixedPath)).value_or(Failed);
}

std::int32_t ServerPort::Close() { return connection_.Close().value_or(Failed); }

// Answered from a constant without asking the connection, so it still works once that is lost.
const char* ServerPort::Version() { return BoardVersionText; }

std::int32_t ServerPort::Transmit(std::int32_t code, std::int32_t payloadBytes) {
  return connection_.Transmit(code, payloadBytes).value_or(Failed);
}

// Falls back to 0 where the other calls give -1, so 0 alone does not reveal a failed connection;
// Lost() does.
std::int32_t ServerPort::ReplyBytes(std::int32_t code) { return connection_.ReplySize(code).value_or(NoReply); }

std::int32_t ServerPort::Put(const std::int32_t* words, std::int32_t count) {
  return connection_.Put(words, count).value_or(Failed);
}

std::int32_t ServerPort::Get(std::int32_t* buffer, std::int32_t count) {
  return connection_.Get(buffer, count).value_or(Failed);
}

}  // namespace varnholt::board::client
