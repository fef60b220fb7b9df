// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/wire/messages.h"

#include <bit>
#include <type_traits>

namespace varnholt::board::wire {

namespace {

class Writer {
 public:
  explicit Writer(Type type) : bytes_(HeaderBytes, 0) {
    bytes_[4] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(type) >> 8);
    bytes_[5] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(type));
  }
  void U8(std::uint8_t v) { bytes_.push_back(v); }
  void Bool(bool v) { U8(v ? 1 : 0); }
  void U32(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void I32(std::int32_t v) { U32(static_cast<std::uint32_t>(v)); }
  void U64(std::uint64_t v) {
    U32(static_cast<std::uint32_t>(v >> 32));
    U32(static_cast<std::uint32_t>(v));
  }
  void I64(std::int64_t v) { U64(static_cast<std::uint64_t>(v)); }
  void F32(float v) { U32(std::bit_cast<std::uint32_t>(v)); }
  void Text(const std::string& text) {
    U32(static_cast<std::uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void WordList(const std::vector<std::uint32_t>& words) {
    U32(static_cast<std::uint32_t>(words.size()));
    for (auto w : words) U32(w);
  }
  std::vector<std::uint8_t> Finish() {
    const auto body = static_cast<std::uint32_t>(bytes_.size() - HeaderBytes);
    for (int i = 0; i < 4; ++i) bytes_[i] = static_cast<std::uint8_t>(body >> (24 - 8 * i));
    return std::move(bytes_);
  }

 private:
  std::vector<std::uint8_t> bytes_;
};

// Reads a body field by field; any read past the end makes it fail, and a
// body is only accepted when it was read to its last byte.
class Reader {
 public:
  explicit Reader(const std::vector<std::uint8_t>& body) : body_(body) {}
  bool Ok() const { return ok_; }
  bool Done() const { return ok_ && at_ == body_.size(); }
  std::uint8_t U8() {
    if (!Need(1)) return 0;
    return body_[at_++];
  }
  bool Bool() {
    const auto v = U8();
    if (v > 1) ok_ = false;
    return v == 1;
  }
  std::uint32_t U32() {
    if (!Need(4)) return 0;
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v = (v << 8) | body_[at_++];
    return v;
  }
  std::int32_t I32() { return static_cast<std::int32_t>(U32()); }
  std::uint64_t U64() {
    const std::uint64_t high = U32();
    return (high << 32) | U32();
  }
  std::int64_t I64() { return static_cast<std::int64_t>(U64()); }
  float F32() { return std::bit_cast<float>(U32()); }
  std::string Text(std::size_t max) {
    const std::uint32_t size = U32();
    if (size > max || !Need(size)) {
      ok_ = false;
      return {};
    }
    std::string text(body_.begin() + static_cast<std::ptrdiff_t>(at_), body_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
    return text;
  }
  std::vector<std::uint32_t> WordList(std::size_t max) {
    const std::uint32_t count = U32();
    if (count > max || !Need(std::size_t{count} * 4)) {
      ok_ = false;
      return {};
    }
    std::vector<std::uint32_t> words(count);
    for (auto& w : words) w = U32();
    return words;
  }

 private:
  bool Need(std::size_t bytes) {
    if (!ok_ || body_.size() - at_ < bytes) ok_ = false;
    return ok_;
  }
  const std::vector<std::uint8_t>& body_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

void WriteEar(Writer& w, const EarLevels& ear) {
  for (const auto* levels : {&ear.inputDb, &ear.gainDb, &ear.outputDb}) {
    for (float v : *levels) w.F32(v);
  }
}

void ReadEar(Reader& r, EarLevels& ear) {
  for (auto* levels : {&ear.inputDb, &ear.gainDb, &ear.outputDb}) {
    for (float& v : *levels) v = r.F32();
  }
}

std::vector<std::uint8_t> EncodeOne(const Hello& m) {
  Writer w(Type::Hello);
  w.U32(m.magic);
  w.U32(m.version);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Initialize& m) {
  Writer w(Type::Initialize);
  w.Text(m.path);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Close&) { return Writer(Type::Close).Finish(); }
std::vector<std::uint8_t> EncodeOne(const Transmit& m) {
  Writer w(Type::Transmit);
  w.I32(m.code);
  w.I32(m.payloadBytes);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const ReplySize& m) {
  Writer w(Type::ReplySize);
  w.I32(m.code);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Put& m) {
  Writer w(Type::Put);
  w.I32(m.count);
  w.WordList(m.words);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Get& m) {
  Writer w(Type::Get);
  w.I32(m.count);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const StatusRequest&) { return Writer(Type::StatusRequest).Finish(); }
std::vector<std::uint8_t> EncodeOne(const Subscribe& m) {
  Writer w(Type::Subscribe);
  w.U32(m.rate);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Stop&) { return Writer(Type::Stop).Finish(); }
std::vector<std::uint8_t> EncodeOne(const Sound& m) {
  Writer w(Type::Sound);
  w.Text(m.input);
  w.Text(m.output);
  w.Bool(m.connect);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const SoundResult& m) {
  Writer w(Type::SoundResult);
  w.Text(m.error);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Busy& m) {
  Writer w(Type::Busy);
  w.U32(m.clients);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Result& m) {
  Writer w(Type::Result);
  w.I32(m.value);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Words& m) {
  Writer w(Type::Words);
  w.I32(m.result);
  w.WordList(m.words);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Status& m) {
  Writer w(Type::Status);
  w.U32(m.pid);
  for (bool flag : {m.loaded, m.programmed, m.muted, m.unity}) w.Bool(flag);
  w.U32(m.clients);
  w.U64(m.uptimeMs);
  w.I64(m.blocks);
  w.I64(m.lateBlocks);
  w.Text(m.socket);
  w.Text(m.program);
  const SoundState& sound = m.sound;
  for (const auto* text : {&sound.audio, &sound.input, &sound.output}) w.Text(*text);
  w.U32(sound.rate);
  w.U32(sound.period);
  w.F32(sound.latencyMs);
  w.I64(sound.xruns);
  w.Bool(sound.jackLost);
  for (const auto* text : {&sound.recordingFile, &sound.recordingState, &sound.recordingError}) w.Text(*text);
  w.U64(sound.recordingBytes);
  w.U64(sound.recordingLimitBytes);
  return w.Finish();
}
std::vector<std::uint8_t> EncodeOne(const Snapshot& m) {
  Writer w(Type::Snapshot);
  w.I64(m.block);
  for (bool flag : {m.loaded, m.programmed, m.muted, m.unity}) w.Bool(flag);
  for (const auto& ear : m.ears) WriteEar(w, ear);
  return w.Finish();
}

template <typename Message>
std::optional<Message> Finished(const Reader& r, Message&& message) {
  if (!r.Done()) return std::nullopt;
  return std::move(message);
}

std::optional<Hello> ReadHello(Reader& r) {
  Hello m;
  m.magic = r.U32();
  m.version = r.U32();
  return Finished(r, std::move(m));
}

}  // namespace

std::vector<std::uint8_t> Encode(const Request& request) {
  return std::visit([](const auto& m) { return EncodeOne(m); }, request);
}

std::vector<std::uint8_t> Encode(const Reply& reply) {
  return std::visit([](const auto& m) { return EncodeOne(m); }, reply);
}

std::optional<Frame> TakeFrame(std::vector<std::uint8_t>& buffer, bool& bad) {
  bad = false;
  if (buffer.size() < HeaderBytes) return std::nullopt;
  const std::uint32_t length = (std::uint32_t{buffer[0]} << 24) | (std::uint32_t{buffer[1]} << 16) |
                               (std::uint32_t{buffer[2]} << 8) | buffer[3];
  if (length > MaxBodyBytes || buffer[6] != 0 || buffer[7] != 0) {
    bad = true;
    return std::nullopt;
  }
  if (buffer.size() - HeaderBytes < length) return std::nullopt;
  Frame frame;
  frame.type = static_cast<std::uint16_t>((buffer[4] << 8) | buffer[5]);
  frame.body.assign(buffer.begin() + HeaderBytes, buffer.begin() + static_cast<std::ptrdiff_t>(HeaderBytes + length));
  buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(HeaderBytes + length));
  return frame;
}

std::optional<Request> DecodeRequest(const Frame& frame) {
  Reader r(frame.body);
  switch (static_cast<Type>(frame.type)) {
    case Type::Hello:
      return ReadHello(r);
    case Type::Initialize: {
      Initialize m{r.Text(MaxPathBytes)};
      return Finished(r, std::move(m));
    }
    case Type::Close:
      return Finished(r, Close{});
    case Type::Transmit: {
      Transmit m;
      m.code = r.I32();
      m.payloadBytes = r.I32();
      return Finished(r, std::move(m));
    }
    case Type::ReplySize: {
      ReplySize m{r.I32()};
      return Finished(r, std::move(m));
    }
    case Type::Put: {
      Put m;
      m.count = r.I32();
      m.words = r.WordList(ParamBlockWords);
      if (!m.words.empty() && m.words.size() != static_cast<std::size_t>(m.count)) return std::nullopt;
      return Finished(r, std::move(m));
    }
    case Type::Get: {
      Get m{r.I32()};
      return Finished(r, std::move(m));
    }
    case Type::StatusRequest:
      return Finished(r, StatusRequest{});
    case Type::Subscribe: {
      Subscribe m{r.U32()};
      if (m.rate < MinSnapshotRate || m.rate > MaxSnapshotRate) return std::nullopt;
      return Finished(r, std::move(m));
    }
    case Type::Stop:
      return Finished(r, Stop{});
    case Type::Sound: {
      Sound m;
      m.input = r.Text(MaxPathBytes);
      m.output = r.Text(MaxPathBytes);
      m.connect = r.Bool();
      return Finished(r, std::move(m));
    }
    default:
      return std::nullopt;
  }
}

std::optional<Reply> DecodeReply(const Frame& frame) {
  Reader r(frame.body);
  switch (static_cast<Type>(frame.type)) {
    case Type::Hello:
      return ReadHello(r);
    case Type::Result: {
      Result m{r.I32()};
      return Finished(r, std::move(m));
    }
    case Type::Words: {
      Words m;
      m.result = r.I32();
      m.words = r.WordList(MaxReplyWords);
      return Finished(r, std::move(m));
    }
    case Type::Status: {
      Status m;
      m.pid = r.U32();
      for (bool* flag : {&m.loaded, &m.programmed, &m.muted, &m.unity}) *flag = r.Bool();
      m.clients = r.U32();
      m.uptimeMs = r.U64();
      m.blocks = r.I64();
      m.lateBlocks = r.I64();
      m.socket = r.Text(MaxPathBytes);
      m.program = r.Text(MaxPathBytes);
      SoundState& sound = m.sound;
      for (auto* text : {&sound.audio, &sound.input, &sound.output}) *text = r.Text(MaxPathBytes);
      sound.rate = r.U32();
      sound.period = r.U32();
      sound.latencyMs = r.F32();
      sound.xruns = r.I64();
      sound.jackLost = r.Bool();
      for (auto* text : {&sound.recordingFile, &sound.recordingState, &sound.recordingError}) {
        *text = r.Text(MaxPathBytes);
      }
      sound.recordingBytes = r.U64();
      sound.recordingLimitBytes = r.U64();
      return Finished(r, std::move(m));
    }
    case Type::SoundResult: {
      SoundResult m{r.Text(MaxPathBytes)};
      return Finished(r, std::move(m));
    }
    case Type::Busy: {
      Busy m{r.U32()};
      return Finished(r, std::move(m));
    }
    case Type::Snapshot: {
      Snapshot m;
      m.block = r.I64();
      for (bool* flag : {&m.loaded, &m.programmed, &m.muted, &m.unity}) *flag = r.Bool();
      for (auto& ear : m.ears) ReadEar(r, ear);
      return Finished(r, std::move(m));
    }
    default:
      return std::nullopt;
  }
}

}  // namespace varnholt::board::wire
