// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recording_dsp.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <utility>

namespace varnholt::recording {
namespace {

struct State {
  std::vector<Call> calls;
  std::map<std::int32_t, std::int32_t> replySizes;
  std::map<std::int32_t, std::vector<std::uint32_t>> replyWords;
  std::int32_t lastSentCode = 0;
  const char* versionText = nullptr;
};

State& TheState() {
  static State state;
  return state;
}

Call MakeCall(CallKind kind, std::int32_t code = 0, std::int64_t size = 0) {
  Call call;
  call.kind = kind;
  call.code = code;
  call.size = size;
  return call;
}

void Record(Call call) { TheState().calls.push_back(std::move(call)); }

std::int32_t Initialize(const unsigned char* lengthPrefixedPath) {
  Call call = MakeCall(CallKind::Initialize);
  if (lengthPrefixedPath != nullptr) {
    call.bytes.assign(lengthPrefixedPath, lengthPrefixedPath + 1 + lengthPrefixedPath[0]);
  }
  Record(std::move(call));
  return 0;
}

std::int32_t Close() {
  Record(MakeCall(CallKind::Close));
  return 0;
}

const char* DllVersion() {
  Record(MakeCall(CallKind::DllVersion));
  return TheState().versionText;
}

std::int32_t DspFuncTx(std::int32_t code, std::int32_t payloadBytes) {
  TheState().lastSentCode = code;
  Record(MakeCall(CallKind::DspFuncTx, code, payloadBytes));
  return 0;
}

std::int32_t DspFuncRx(std::int32_t code) {
  Record(MakeCall(CallKind::DspFuncRx, code));
  const auto& sizes = TheState().replySizes;
  const auto found = sizes.find(code);
  return found == sizes.end() ? 0 : found->second;
}

std::int32_t PutIntArray(const std::int32_t* words, std::int32_t count) {
  Call call = MakeCall(CallKind::PutIntArray, 0, count);
  for (std::int32_t i = 0; i < count; ++i) {
    call.words.push_back(static_cast<std::uint32_t>(words[i]));
  }
  Record(std::move(call));
  return 0;
}

std::int32_t GetIntArray(std::int32_t* buffer, std::int32_t count) {
  State& state = TheState();
  const std::int32_t code = state.lastSentCode;
  Record(MakeCall(CallKind::GetIntArray, code, count));
  const std::vector<std::uint32_t>& words = state.replyWords[code];
  for (std::int32_t i = 0; i < count; ++i) {
    const auto index = static_cast<std::size_t>(i);
    buffer[i] = static_cast<std::int32_t>(index < words.size() ? words[index] : 0u);
  }
  return 0;
}

}  // namespace

void Reset() { TheState() = State{}; }

DspFunctions Functions() {
  return DspFunctions{
      .initialize = &Initialize,
      .close = &Close,
      .dllVersion = &DllVersion,
      .dspFuncTx = &DspFuncTx,
      .dspFuncRx = &DspFuncRx,
      .putIntArray = &PutIntArray,
      .getIntArray = &GetIntArray,
  };
}

std::function<void(std::chrono::milliseconds)> Sleep() {
  return [](std::chrono::milliseconds duration) {
    Record(MakeCall(CallKind::Sleep, 0, duration.count()));
  };
}

const std::vector<Call>& Calls() { return TheState().calls; }

std::string CallText(const Call& call) {
  const std::string size = std::to_string(call.size);
  const std::string code = std::to_string(call.code);
  switch (call.kind) {
    case CallKind::Initialize:
      return "Initialize(" + (call.bytes.empty() ? std::string("null") : std::to_string(call.bytes[0])) + ")";
    case CallKind::Close:
      return "Close()";
    case CallKind::DllVersion:
      return "DllVersion()";
    case CallKind::DspFuncTx:
      return "Tx(" + code + "," + size + ")";
    case CallKind::DspFuncRx:
      return "Rx(" + code + ")";
    case CallKind::PutIntArray:
      return "Put(" + size + ")";
    case CallKind::GetIntArray:
      return "Get(" + size + ")";
    case CallKind::Sleep:
      return "Sleep(" + size + ")";
  }
  return "?";
}

std::vector<std::string> CallTexts() {
  std::vector<std::string> texts;
  std::ranges::transform(Calls(), std::back_inserter(texts), CallText);
  return texts;
}

void SetReplySize(std::int32_t code, std::int32_t bytes) { TheState().replySizes[code] = bytes; }

void SetReplyWords(std::int32_t code, std::vector<std::uint32_t> words) {
  TheState().replyWords[code] = std::move(words);
}

void SetVersionText(const char* text) { TheState().versionText = text; }

}  // namespace varnholt::recording
