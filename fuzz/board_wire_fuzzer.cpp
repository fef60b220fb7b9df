// SPDX-License-Identifier: GPL-3.0-or-later
// Feeds arbitrary bytes to the board link's frame reader and message
// decoders, as the server reads requests (BOARD_WIRE_REPLIES unset) or the
// client reads replies (set). Every frame that decodes must encode back to
// exactly its own bytes, no decoded message may exceed the size cap, and
// output limits that decode (the Limits request, the status's) are in range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "board/wire/messages.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace varnholt::board::wire;
  std::vector<std::uint8_t> stream(data, data + size);
  while (true) {
    const std::vector<std::uint8_t> before = stream;
    bool bad = false;
    const auto frame = TakeFrame(stream, bad);
    if (!frame) {
      Require(stream == before);
      break;
    }
    Require(!bad && frame->body.size() <= MaxBodyBytes);
    const std::vector<std::uint8_t> frameBytes(before.begin(), before.begin() + (before.size() - stream.size()));
#ifdef BOARD_WIRE_REPLIES
    const auto message = DecodeReply(*frame);
    if (const auto* status = message ? std::get_if<Status>(&*message) : nullptr) Require(status->limits.Valid());
#else
    const auto message = DecodeRequest(*frame);
    if (const auto* limits = message ? std::get_if<Limits>(&*message) : nullptr) Require(limits->Valid());
#endif
    if (!message) continue;
    Require(Encode(*message) == frameBytes);
  }
  return 0;
}
