// SPDX-License-Identifier: GPL-3.0-or-later
// A recording double of the seven DSP library functions, for tests of code
// that talks to the DSP through a DspFunctions table.
//
// The functions are plain function pointers, so the double's state is
// process-wide: call Reset() at the start of every test.
//
//   varnholt::recording::Reset();
//   varnholt::recording::SetReplySize(varnholt::CmdReadGains, 256);
//   varnholt::recording::SetReplyWords(varnholt::CmdReadGains, {0x40000000u});
//   varnholt::DspLink link(varnholt::recording::Functions(), varnholt::recording::Sleep());
//   ... run the code under test ...
//   EXPECT_EQ(varnholt::recording::CallTexts(),
//             (std::vector<std::string>{"Tx(200,0)", "Sleep(100)", "Rx(200)", "Get(64)"}));
//
// Every call of the seven functions, and every sleep through Sleep(), is
// recorded in order with its arguments.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dsp/dsp_functions.h"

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

// Forgets every recorded call and every scripted reply; the version text
// becomes null.
void Reset();

// The seven functions of the double.
DspFunctions Functions();
// A sleep that records Sleep(ms) among the calls and returns at once; fits
// DspLink's sleep parameter.
std::function<void(std::chrono::milliseconds)> Sleep();

// The calls so far, in order.
const std::vector<Call>& Calls();
// The calls as short texts, in order: "Initialize(<length byte>)", "Close()",
// "DllVersion()", "Tx(<code>,<bytes>)", "Rx(<code>)", "Put(<count>)",
// "Get(<count>)", "Sleep(<ms>)".
std::vector<std::string> CallTexts();
std::string CallText(const Call& call);

// DspFuncRx(code) returns this size in bytes (0 when not scripted).
void SetReplySize(std::int32_t code, std::int32_t bytes);
// GetIntArray(buffer, count) serves the reply of the code most recently sent
// with DspFuncTx: it writes exactly count words (none when count <= 0),
// these words first, then zeros.
void SetReplyWords(std::int32_t code, std::vector<std::uint32_t> words);
// DllVersion returns this address as it is (null allowed). The text is not
// copied: it must outlive its use.
void SetVersionText(const char* text);

}  // namespace varnholt::recording
