// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/support/recording_port.h"

#include <algorithm>
#include <iterator>
#include <utility>

namespace varnholt::recording {
namespace {

Call MakeCall(CallKind kind, std::int32_t code = 0, std::int64_t size = 0) {
  Call call;
  call.kind = kind;
  call.code = code;
  call.size = size;
  return call;
}

}  // namespace

void RecordingPort::Reset() { *this = RecordingPort{}; }

std::int32_t RecordingPort::Initialize(const unsigned char* lengthPrefixedPath) {
  Call call = MakeCall(CallKind::Initialize);
  if (lengthPrefixedPath != nullptr) {
    call.bytes.assign(lengthPrefixedPath, lengthPrefixedPath + 1 + lengthPrefixedPath[0]);
  }
  calls_.push_back(std::move(call));
  return result_;
}

std::int32_t RecordingPort::Close() {
  calls_.push_back(MakeCall(CallKind::Close));
  return result_;
}

const char* RecordingPort::Version() {
  calls_.push_back(MakeCall(CallKind::DllVersion));
  return versionText_;
}

std::int32_t RecordingPort::Transmit(std::int32_t code, std::int32_t payloadBytes) {
  lastSentCode_ = code;
  calls_.push_back(MakeCall(CallKind::DspFuncTx, code, payloadBytes));
  return result_;
}

std::int32_t RecordingPort::ReplyBytes(std::int32_t code) {
  calls_.push_back(MakeCall(CallKind::DspFuncRx, code));
  const auto found = replySizes_.find(code);
  return found == replySizes_.end() ? 0 : found->second;
}

std::int32_t RecordingPort::Put(const std::int32_t* words, std::int32_t count) {
  Call call = MakeCall(CallKind::PutIntArray, 0, count);
  for (std::int32_t i = 0; i < count; ++i) call.words.push_back(static_cast<std::uint32_t>(words[i]));
  calls_.push_back(std::move(call));
  return result_;
}

std::int32_t RecordingPort::Get(std::int32_t* buffer, std::int32_t count) {
  const std::int32_t code = lastSentCode_;
  calls_.push_back(MakeCall(CallKind::GetIntArray, code, count));
  const std::vector<std::uint32_t>& words = replyWords_[code];
  for (std::int32_t i = 0; i < count; ++i) {
    const auto index = static_cast<std::size_t>(i);
    buffer[i] = static_cast<std::int32_t>(index < words.size() ? words[index] : 0u);
  }
  return result_;
}

std::function<void(std::chrono::milliseconds)> RecordingPort::Sleep() {
  return [this](std::chrono::milliseconds duration) { calls_.push_back(MakeCall(CallKind::Sleep, 0, duration.count())); };
}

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

std::vector<std::string> RecordingPort::CallTexts() const {
  std::vector<std::string> texts;
  std::ranges::transform(calls_, std::back_inserter(texts), CallText);
  return texts;
}

void RecordingPort::SetReplySize(std::int32_t code, std::int32_t bytes) { replySizes_[code] = bytes; }

void RecordingPort::SetReplyWords(std::int32_t code, std::vector<std::uint32_t> words) {
  replyWords_[code] = std::move(words);
}

void RecordingPort::SetVersionText(const char* text) { versionText_ = text; }

}  // namespace varnholt::recording
