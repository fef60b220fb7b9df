// SPDX-License-Identifier: GPL-3.0-or-later
// A recording port: a double of the seven DSP library calls, for tests of
// code that talks to the DSP through a DspLink. Each port records its own
// calls, so several can be used at once.
//
//   varnholt::recording::RecordingPort dsp;
//   dsp.SetReplySize(varnholt::CmdReadGains, 256);
//   dsp.SetReplyWords(varnholt::CmdReadGains, {0x40000000u});
//   varnholt::DspLink link(dsp, dsp.Sleep());
//   ... run the code under test ...
//   EXPECT_EQ(dsp.CallTexts(),
//             (std::vector<std::string>{"Tx(200,0)", "Sleep(100)", "Rx(200)", "Get(64)"}));
//
// Every call of the seven, and every sleep through Sleep(), is recorded in
// order with its arguments.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "dsp/dsp_port.h"

namespace varnholt::recording {

enum class CallKind { Initialize, Close, DllVersion, DspFuncTx, DspFuncRx, PutIntArray, GetIntArray, Sleep };

struct Call {
  CallKind kind = CallKind::Close;
  // DspFuncTx, DspFuncRx: the command code; GetIntArray: the code whose reply was served.
  std::int32_t code = 0;
  // DspFuncTx: payload bytes; PutIntArray, GetIntArray: word count; Sleep: milliseconds.
  std::int64_t size = 0;
  // PutIntArray: the words passed (count of them; none when count <= 0).
  std::vector<std::uint32_t> words;
  // Initialize: the length byte followed by that many path bytes (empty for a null address).
  std::vector<unsigned char> bytes;
};

// The call as a short text: "Initialize(<length byte>)", "Close()",
// "DllVersion()", "Tx(<code>,<bytes>)", "Rx(<code>)", "Put(<count>)",
// "Get(<count>)", "Sleep(<ms>)".
std::string CallText(const Call& call);

class RecordingPort final : public DspPort {
 public:
  // Forgets every recorded call and every scripted reply and result; the
  // version text becomes null.
  void Reset();

  // A sleep that records Sleep(ms) among the calls and returns at once; fits
  // DspLink's sleep parameter. The port must outlive it.
  std::function<void(std::chrono::milliseconds)> Sleep();

  // The calls so far, in order.
  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<std::string> CallTexts() const;

  // ReplyBytes(code) returns this size in bytes (0 when not scripted).
  void SetReplySize(std::int32_t code, std::int32_t bytes);
  // Get(buffer, count) serves the reply of the code most recently sent with
  // Transmit: it writes exactly count words (none when count <= 0), these
  // words first, then zeros.
  void SetReplyWords(std::int32_t code, std::vector<std::uint32_t> words);
  // Version returns this address as it is (null allowed). The text is not
  // copied: it must outlive its use.
  void SetVersionText(const char* text);
  // The result of Initialize, Close, Transmit, Put and Get (0 unless set),
  // and what Lost() says: a board without a program, or a lost link.
  void SetResult(std::int32_t result) { result_ = result; }
  void SetLost(bool lost) { lost_ = lost; }

  std::int32_t Initialize(const unsigned char* lengthPrefixedPath) override;
  std::int32_t Close() override;
  const char* Version() override;
  std::int32_t Transmit(std::int32_t code, std::int32_t payloadBytes) override;
  std::int32_t ReplyBytes(std::int32_t code) override;
  std::int32_t Put(const std::int32_t* words, std::int32_t count) override;
  std::int32_t Get(std::int32_t* buffer, std::int32_t count) override;
  bool Lost() const override { return lost_; }

 private:
  std::vector<Call> calls_;
  std::map<std::int32_t, std::int32_t> replySizes_;
  std::map<std::int32_t, std::vector<std::uint32_t>> replyWords_;
  std::int32_t lastSentCode_ = 0;
  const char* versionText_ = nullptr;
  std::int32_t result_ = 0;
  bool lost_ = false;
};

}  // namespace varnholt::recording
