// SPDX-License-Identifier: GPL-3.0-or-later
// The program's side of the DSP link: the three exchange patterns, one
// direct call per library function, over one port (dsp_port.h). The port
// holds the connection's state; the link holds none beyond the sleep.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dsp/dsp_port.h"
#include "protocol/dsp_protocol.h"

namespace varnholt {

// How an exchange went, from the results of its calls: every call done; the
// board answered that it has no program loaded (the library's failure
// values); or the port lost its way to the board. Ordered from best to
// worst: an exchange of several calls has the worst of theirs.
enum class ExchangeOutcome { Done, NoProgram, LinkLost };

// The reply of a read: the whole 10 000-word buffer (zeros past what was
// fetched), W, the word count of the exchange (may be 0 or negative), and
// how the exchange went.
struct Reply {
  std::vector<std::uint32_t> words = std::vector<std::uint32_t>(ReplyBufferWords, 0u);
  std::int32_t count = 0;
  ExchangeOutcome outcome = ExchangeOutcome::Done;
};

class DspLink {
 public:
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  // The port must outlive the link.
  explicit DspLink(DspPort& port, Sleep sleep = {});

  // VH_Initialize with a pointer to the length byte of the prefixed text.
  void Initialize(const std::vector<unsigned char>& lengthPrefixedPath);
  void Close();
  // VH_DLLVer: first 255 bytes up to the first zero; null gives "".
  // The bytes are returned as they are (8-bit, Windows-1252).
  std::string Version();

  // Program pattern: Put(block, ParamBlockWords); Tx(CmdProgram,
  // ProgramPayloadBytes); sleep 100 ms.
  ExchangeOutcome Program(const ParamBlock& block);
  // Mute and 0 dB pattern: Tx(code, 0) alone.
  ExchangeOutcome Command(std::int32_t code);

  // Read pattern, first half: Tx(code, 0); sleep 100 ms; Rx(code);
  // returns W = reply bytes / WordBytes rounded half to even, at most
  // ReplyBufferWords (a larger reply is cut to the buffer).
  std::int32_t RequestReply(std::int32_t code);
  // Read pattern, second half: Get(buffer, count) with count = words clamped to
  // 0..ReplyBufferWords, so the library never writes past the buffer and never sees a
  // negative count. The Reply keeps W = words as given.
  Reply FetchReply(std::int32_t words);
  // Both halves; CmdReadAttackRelease always fetches AttackReleaseFetchWords
  // words (its W is then that count). The outcome covers both halves.
  Reply Read(std::int32_t code);

  // Whether an exchange since the last asking found the board started afresh
  // (DspPort::TakeRestart): it holds no program then, unless that exchange
  // programmed it.
  bool BoardRestarted();

 private:
  struct Request {
    std::int32_t words;
    ExchangeOutcome outcome;
  };
  Request Send(std::int32_t code);
  ExchangeOutcome OutcomeOf(std::int32_t result) const;

  DspPort& port_;
  Sleep sleep_;
};

}  // namespace varnholt
