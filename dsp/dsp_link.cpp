// SPDX-License-Identifier: GPL-3.0-or-later
#include "dsp/dsp_link.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "dsp/rounded_quotient.h"

namespace varnholt {
namespace {

constexpr std::chrono::milliseconds ExchangeWait{100};
constexpr std::size_t VersionLimit = 255;

}  // namespace

DspLink::DspLink(DspFunctions functions, Sleep sleep) : functions_(functions), sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
}

void DspLink::Initialize(const std::vector<unsigned char>& lengthPrefixedPath) {
  functions_.initialize(lengthPrefixedPath.data());
}

void DspLink::Close() { functions_.close(); }

std::string DspLink::Version() {
  const char* text = functions_.dllVersion();
  if (text == nullptr) return {};
  std::size_t length = 0;
  while (length < VersionLimit && text[length] != '\0') ++length;
  return std::string(text, length);
}

void DspLink::Program(const ParamBlock& block) {
  functions_.putIntArray(reinterpret_cast<const std::int32_t*>(block.data()), ParamBlockWords);
  functions_.dspFuncTx(CmdProgram, ProgramPayloadBytes);
  sleep_(ExchangeWait);
}

void DspLink::Command(std::int32_t code) { functions_.dspFuncTx(code, 0); }

std::int32_t DspLink::RequestReply(std::int32_t code) {
  functions_.dspFuncTx(code, 0);
  sleep_(ExchangeWait);
  const std::int32_t bytes = functions_.dspFuncRx(code);
  // A reply larger than the buffer is cut to the buffer: the counts shown and
  // the report's block length then follow what can be held, so a board that
  // announces gigabytes cannot make a report of gigabytes.
  return static_cast<std::int32_t>(std::min<std::int64_t>(RoundedQuotient(bytes, WordBytes), ReplyBufferWords));
}

Reply DspLink::FetchReply(std::int32_t words) {
  Reply reply;
  reply.count = words;
  const std::int32_t fetched = std::clamp(words, 0, ReplyBufferWords);
  // int32_t and uint32_t may alias each other.
  functions_.getIntArray(reinterpret_cast<std::int32_t*>(reply.words.data()), fetched);
  return reply;
}

Reply DspLink::Read(std::int32_t code) {
  const std::int32_t words = RequestReply(code);
  return FetchReply(code == CmdReadAttackRelease ? AttackReleaseFetchWords : words);
}

}  // namespace varnholt
