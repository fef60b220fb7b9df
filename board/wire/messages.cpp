// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/wire/messages.h"

#include <bit>
#include <concepts>
#include <type_traits>
#include <utility>

namespace varnholt::board::wire {

namespace {

class Writer {
 public:
  explicit Writer(Type type) : bytes_(HeaderBytes, 0) {
    bytes_[4] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(type) >> 8);
    bytes_[5] = static_cast<std::uint8_t>(static_cast<std::uint16_t>(type));
  }
  void operator()(bool v) { bytes_.push_back(v ? 1 : 0); }
  void operator()(std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) bytes_.push_back(static_cast<std::uint8_t>(v >> shift));
  }
  void operator()(std::int32_t v) { (*this)(static_cast<std::uint32_t>(v)); }
  void operator()(std::uint64_t v) {
    (*this)(static_cast<std::uint32_t>(v >> 32));
    (*this)(static_cast<std::uint32_t>(v));
  }
  void operator()(std::int64_t v) { (*this)(static_cast<std::uint64_t>(v)); }
  void operator()(float v) { (*this)(std::bit_cast<std::uint32_t>(v)); }
  void Text(const std::string& text, std::size_t) {
    (*this)(static_cast<std::uint32_t>(text.size()));
    bytes_.insert(bytes_.end(), text.begin(), text.end());
  }
  void WordList(const std::vector<std::uint32_t>& words, std::size_t) {
    (*this)(static_cast<std::uint32_t>(words.size()));
    for (auto w : words) (*this)(w);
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
  bool Done() const { return ok_ && at_ == body_.size(); }
  void operator()(bool& v) {
    if (!Need(1)) return;
    const auto byte = body_[at_++];
    if (byte > 1) ok_ = false;
    v = byte == 1;
  }
  void operator()(std::uint32_t& v) {
    v = 0;
    if (!Need(4)) return;
    for (int i = 0; i < 4; ++i) v = (v << 8) | body_[at_++];
  }
  void operator()(std::int32_t& v) { v = static_cast<std::int32_t>(U32()); }
  void operator()(std::uint64_t& v) {
    const std::uint64_t high = U32();
    v = (high << 32) | U32();
  }
  void operator()(std::int64_t& v) {
    std::uint64_t u = 0;
    (*this)(u);
    v = static_cast<std::int64_t>(u);
  }
  void operator()(float& v) { v = std::bit_cast<float>(U32()); }
  void Text(std::string& text, std::size_t max) {
    const std::uint32_t size = U32();
    if (size > max || !Need(size)) {
      ok_ = false;
      return;
    }
    text.assign(body_.begin() + static_cast<std::ptrdiff_t>(at_), body_.begin() + static_cast<std::ptrdiff_t>(at_ + size));
    at_ += size;
  }
  void WordList(std::vector<std::uint32_t>& words, std::size_t max) {
    const std::uint32_t count = U32();
    if (count > max || !Need(std::size_t{count} * 4)) {
      ok_ = false;
      return;
    }
    words.resize(count);
    for (auto& w : words) (*this)(w);
  }

 private:
  std::uint32_t U32() {
    std::uint32_t v = 0;
    (*this)(v);
    return v;
  }
  bool Need(std::size_t bytes) {
    if (!ok_ || body_.size() - at_ < bytes) ok_ = false;
    return ok_;
  }
  const std::vector<std::uint8_t>& body_;
  std::size_t at_ = 0;
  bool ok_ = true;
};

// Each message's type and fields, in their order on the wire: one list for
// the Writer (const messages) and the Reader alike.
template <typename M, typename Message>
concept Is = std::same_as<std::remove_const_t<M>, Message>;

template <typename Io, typename M> requires Is<M, Hello>
void Fields(Io& io, M& m) {
  io(m.magic);
  io(m.version);
}
template <typename Io, typename M> requires Is<M, Initialize>
void Fields(Io& io, M& m) { io.Text(m.path, MaxPathBytes); }
template <typename Io, typename M> requires Is<M, Close> || Is<M, StatusRequest> || Is<M, Stop> || Is<M, ReleaseSound>
void Fields(Io&, M&) {}
template <typename Io, typename M> requires Is<M, Transmit>
void Fields(Io& io, M& m) {
  io(m.code);
  io(m.payloadBytes);
}
template <typename Io, typename M> requires Is<M, ReplySize>
void Fields(Io& io, M& m) { io(m.code); }
template <typename Io, typename M> requires Is<M, Get>
void Fields(Io& io, M& m) { io(m.count); }
template <typename Io, typename M> requires Is<M, Put>
void Fields(Io& io, M& m) {
  io(m.count);
  io.WordList(m.words, ParamBlockWords);
}
template <typename Io, typename M> requires Is<M, Subscribe>
void Fields(Io& io, M& m) { io(m.rate); }
template <typename Io, typename M> requires Is<M, Sound>
void Fields(Io& io, M& m) {
  io.Text(m.input, MaxPathBytes);
  io.Text(m.output, MaxPathBytes);
  io(m.connect);
}
template <typename Io, typename M> requires Is<M, HoldSound>
void Fields(Io& io, M& m) {
  Fields(io, m.sound);
  io.Text(m.holder, MaxHolderBytes);
}
template <typename Io, typename M> requires Is<M, Result>
void Fields(Io& io, M& m) { io(m.value); }
template <typename Io, typename M> requires Is<M, Refused>
void Fields(Io& io, M& m) { io.Text(m.reason, MaxReasonBytes); }
template <typename Io, typename M> requires Is<M, Words>
void Fields(Io& io, M& m) {
  io(m.result);
  io.WordList(m.words, MaxReplyWords);
}
template <typename Io, typename M> requires Is<M, SoundState>
void Fields(Io& io, M& m) {
  for (auto* text : {&m.audio, &m.input, &m.output}) io.Text(*text, MaxPathBytes);
  io(m.rate);
  io(m.period);
  for (auto* part : {&m.latency.conversionInMs, &m.latency.gatheringMs, &m.latency.filterMs,
                     &m.latency.conversionOutMs, &m.latency.periodMs}) {
    io(*part);
  }
  io(m.xruns);
  io(m.jackLost);
  io.Text(m.recordingFile, MaxPathBytes);
  io.Text(m.recordingState, MaxPathBytes);
  io.Text(m.recordingError, MaxReasonBytes);
  io(m.recordingBytes);
  io(m.recordingLimitBytes);
}
template <typename Io, typename M> requires Is<M, Limits>
void Fields(Io& io, M& m) {
  for (auto& ear : m.bandDbSpl) {
    for (auto& limit : ear) io(limit);
  }
  for (auto& ceiling : m.ceilingDbSpl) io(ceiling);
}
template <typename Io, typename M> requires Is<M, Status>
void Fields(Io& io, M& m) {
  io(m.pid);
  for (auto* flag : {&m.loaded, &m.programmed, &m.muted, &m.unity}) io(*flag);
  io(m.clients);
  io(m.uptimeMs);
  io(m.blocks);
  io(m.lateBlocks);
  io.Text(m.socket, MaxPathBytes);
  io.Text(m.program, MaxPathBytes);
  io.Text(m.programProblem, MaxReasonBytes);
  Fields(io, m.sound);
  Fields(io, m.limits);
  io.Text(m.holder, MaxHolderBytes);
}
template <typename Io, typename M> requires Is<M, SoundResult>
void Fields(Io& io, M& m) { io.Text(m.error, MaxBodyBytes); }
template <typename Io, typename M> requires Is<M, SoundWorking>
void Fields(Io& io, M& m) { io(m.elapsedMs); }
template <typename Io, typename M> requires Is<M, Busy>
void Fields(Io& io, M& m) { io(m.clients); }
template <typename Io, typename M> requires Is<M, EarLevels>
void Fields(Io& io, M& m) {
  for (auto* levels : {&m.inputDb, &m.gainDb, &m.outputDb}) {
    for (auto& v : *levels) io(v);
  }
}
template <typename Io, typename M> requires Is<M, Snapshot>
void Fields(Io& io, M& m) {
  io(m.block);
  for (auto* flag : {&m.loaded, &m.programmed, &m.muted, &m.unity}) io(*flag);
  for (auto& ear : m.ears) Fields(io, ear);
}

// What the fields cannot say: ranges and counts that must agree.
bool Valid(const Put& m) { return m.words.empty() || m.words.size() == static_cast<std::size_t>(m.count); }
bool Valid(const Subscribe& m) { return m.rate >= MinSnapshotRate && m.rate <= MaxSnapshotRate; }
bool Valid(const Limits& m) { return m.Valid(); }
bool Valid(const Status& m) { return m.limits.Valid(); }
bool Valid(const auto&) { return true; }

template <typename Message>
constexpr Type TypeOf = Message::unknown;
template <>
constexpr Type TypeOf<Hello> = Type::Hello;
template <>
constexpr Type TypeOf<Initialize> = Type::Initialize;
template <>
constexpr Type TypeOf<Close> = Type::Close;
template <>
constexpr Type TypeOf<Transmit> = Type::Transmit;
template <>
constexpr Type TypeOf<ReplySize> = Type::ReplySize;
template <>
constexpr Type TypeOf<Put> = Type::Put;
template <>
constexpr Type TypeOf<Get> = Type::Get;
template <>
constexpr Type TypeOf<StatusRequest> = Type::StatusRequest;
template <>
constexpr Type TypeOf<Subscribe> = Type::Subscribe;
template <>
constexpr Type TypeOf<Stop> = Type::Stop;
template <>
constexpr Type TypeOf<Sound> = Type::Sound;
template <>
constexpr Type TypeOf<Limits> = Type::Limits;
template <>
constexpr Type TypeOf<HoldSound> = Type::HoldSound;
template <>
constexpr Type TypeOf<ReleaseSound> = Type::ReleaseSound;
template <>
constexpr Type TypeOf<Result> = Type::Result;
template <>
constexpr Type TypeOf<Words> = Type::Words;
template <>
constexpr Type TypeOf<Status> = Type::Status;
template <>
constexpr Type TypeOf<Snapshot> = Type::Snapshot;
template <>
constexpr Type TypeOf<SoundResult> = Type::SoundResult;
template <>
constexpr Type TypeOf<SoundWorking> = Type::SoundWorking;
template <>
constexpr Type TypeOf<Busy> = Type::Busy;
template <>
constexpr Type TypeOf<Refused> = Type::Refused;

template <typename Variant>
std::vector<std::uint8_t> EncodeAny(const Variant& message) {
  return std::visit(
      [](const auto& m) {
        Writer w(TypeOf<std::decay_t<decltype(m)>>);
        Fields(w, m);
        return w.Finish();
      },
      message);
}

// The alternative of `Variant` whose type the frame names, read whole.
template <typename Variant, std::size_t... I>
std::optional<Variant> DecodeAny(const Frame& frame, std::index_sequence<I...>) {
  std::optional<Variant> decoded;
  const auto tryOne = [&]<typename Message>(std::type_identity<Message>) {
    if (frame.type != static_cast<std::uint16_t>(TypeOf<Message>)) return;
    Reader r(frame.body);
    Message m;
    Fields(r, m);
    if (r.Done() && Valid(m)) decoded = std::move(m);
  };
  (tryOne(std::type_identity<std::variant_alternative_t<I, Variant>>{}), ...);
  return decoded;
}

template <typename Variant>
std::optional<Variant> DecodeAny(const Frame& frame) {
  return DecodeAny<Variant>(frame, std::make_index_sequence<std::variant_size_v<Variant>>{});
}

}  // namespace

Limits Limits::Of(const OutputLimits& limits) {
  Limits m;
  for (int e = 0; e < 2; ++e) {
    for (int b = 0; b < BandCount; ++b) m.bandDbSpl[e][b] = static_cast<float>(limits.bandDbSpl[e][b]);
    m.ceilingDbSpl[e] = static_cast<float>(limits.ceilingDbSpl[e]);
  }
  return m;
}

OutputLimits Limits::ToOutputLimits() const {
  OutputLimits limits;
  for (int e = 0; e < 2; ++e) {
    for (int b = 0; b < BandCount; ++b) limits.bandDbSpl[e][b] = bandDbSpl[e][b];
    limits.ceilingDbSpl[e] = ceilingDbSpl[e];
  }
  return limits;
}

std::vector<std::uint8_t> Encode(const Request& request) { return EncodeAny(request); }

std::vector<std::uint8_t> Encode(const Reply& reply) { return EncodeAny(reply); }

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

std::optional<Request> DecodeRequest(const Frame& frame) { return DecodeAny<Request>(frame); }

std::optional<Reply> DecodeReply(const Frame& frame) { return DecodeAny<Reply>(frame); }

bool Fits(const Reply& reply) { return Encode(reply).size() <= HeaderBytes + MaxBodyBytes; }

std::string PathProblem(const std::string& path) {
  if (path.find('\0') != std::string::npos) return "a path holding a zero byte";
  if (path.empty() || path.front() != '/') return "not an absolute path";
  if (path.size() > MaxPathBytes) return "a path longer than " + std::to_string(MaxPathBytes) + " bytes";
  return {};
}

std::string SoundProblem(const Sound& request) {
  if (InputIsFile(request.input)) {
    if (auto problem = PathProblem(request.input); !problem.empty()) return "the input is " + problem;
  }
  if (OutputIsFile(request.output)) {
    if (auto problem = PathProblem(request.output); !problem.empty()) return "the output is " + problem;
  }
  return {};
}

}  // namespace varnholt::board::wire
