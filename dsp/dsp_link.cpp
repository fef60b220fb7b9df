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

DspLink::DspLink(DspPort& port, Sleep sleep) : port_(port), sleep_(std::move(sleep)) {
  if (!sleep_) sleep_ = [](std::chrono::milliseconds duration) { std::this_thread::sleep_for(duration); };
}

ExchangeOutcome DspLink::OutcomeOf(std::int32_t result) const {
  if (result == 0) return ExchangeOutcome::Done;
  return port_.Lost() ? ExchangeOutcome::LinkLost : ExchangeOutcome::NoProgram;
}

void DspLink::Initialize(const std::vector<unsigned char>& lengthPrefixedPath) {
  port_.Initialize(lengthPrefixedPath.data());
}

void DspLink::Close() { port_.Close(); }

std::string DspLink::Version() {
  const char* text = port_.Version();
  if (text == nullptr) return {};
  std::size_t length = 0;
  while (length < VersionLimit && text[length] != '\0') ++length;
  return std::string(text, length);
}

ExchangeOutcome DspLink::Program(const ParamBlock& block) {
  const auto put = OutcomeOf(port_.Put(reinterpret_cast<const std::int32_t*>(block.data()), ParamBlockWords));
  const auto sent = OutcomeOf(port_.Transmit(CmdProgram, ProgramPayloadBytes));
  sleep_(ExchangeWait);
  return std::max(put, sent);
}

ExchangeOutcome DspLink::Command(std::int32_t code) { return OutcomeOf(port_.Transmit(code, 0)); }

DspLink::Request DspLink::Send(std::int32_t code) {
  const auto sent = OutcomeOf(port_.Transmit(code, 0));
  sleep_(ExchangeWait);
  const std::int32_t bytes = port_.ReplyBytes(code);
  // A reply larger than the buffer is cut to the buffer: the counts shown and
  // the report's block length then follow what can be held, so a board that
  // announces gigabytes cannot make a report of gigabytes.
  const auto words = static_cast<std::int32_t>(std::min<std::int64_t>(RoundedQuotient(bytes, WordBytes), ReplyBufferWords));
  return {words, sent};
}

std::int32_t DspLink::RequestReply(std::int32_t code) { return Send(code).words; }

Reply DspLink::FetchReply(std::int32_t words) {
  Reply reply;
  reply.count = words;
  const std::int32_t fetched = std::clamp(words, 0, ReplyBufferWords);
  // int32_t and uint32_t may alias each other.
  reply.outcome = OutcomeOf(port_.Get(reinterpret_cast<std::int32_t*>(reply.words.data()), fetched));
  return reply;
}

Reply DspLink::Read(std::int32_t code) {
  const Request request = Send(code);
  Reply reply = FetchReply(code == CmdReadAttackRelease ? AttackReleaseFetchWords : request.words);
  reply.outcome = std::max(reply.outcome, request.outcome);
  return reply;
}

bool DspLink::BoardRestarted() { return port_.TakeRestart(); }

}  // namespace varnholt
