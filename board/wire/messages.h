// SPDX-License-Identifier: GPL-3.0-or-later
// The messages between the board server and its clients, and their frames.
//
// A connection opens with Hello both ways (same magic and version, else the
// server closes it); a server that serves as many clients as it takes sends
// Busy in place of its Hello and closes. After that every message is one
// frame:
//
//   u32 body length | u16 message type | u16 zero | body
//
// all integers big-endian, floats as the big-endian bits of an IEEE single,
// texts as u32 length then the bytes. A body is at most MaxBodyBytes. Each
// request gets exactly one reply frame, in order; Snapshot frames come only
// on a connection that subscribed and may arrive between replies.
//
// Each message lists its fields once (messages.cpp), for writing and for
// reading alike; a frame that is short, long, of an unknown type or out of
// range decodes to nothing.
#pragma once

#include <limits.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "board/engine/output_limits.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board::wire {

inline constexpr std::uint32_t Magic = 0x56484231;  // "VHB1"
inline constexpr std::uint32_t Version = 6;
inline constexpr std::size_t HeaderBytes = 8;
inline constexpr std::size_t MaxBodyBytes = 16384;
// A path's bytes, without the terminating zero PATH_MAX counts.
inline constexpr std::size_t MaxPathBytes = PATH_MAX - 1;
// A reason or a recording's error as the status carries it.
inline constexpr std::size_t MaxReasonBytes = 1024;
// While a sound change runs, its client hears SoundWorking this often.
inline constexpr std::chrono::milliseconds SoundProgressPeriod{1000};
// The longest reply of the board.
inline constexpr std::size_t MaxReplyWords = ReplyWords(CmdReadInputMagnitudes);
inline constexpr std::uint32_t MinSnapshotRate = 1, MaxSnapshotRate = 50;
// The name a client holding the board's sound gives itself.
inline constexpr std::size_t MaxHolderBytes = 256;

enum class Type : std::uint16_t {
  Hello = 1,
  Initialize = 2,
  Close = 3,
  Transmit = 4,
  ReplySize = 5,
  Put = 6,
  Get = 7,
  StatusRequest = 8,
  Subscribe = 9,
  Stop = 10,
  Sound = 11,
  Limits = 12,
  HoldSound = 13,
  ReleaseSound = 14,
  Result = 64,
  Words = 65,
  Status = 66,
  Snapshot = 67,
  SoundResult = 68,
  SoundWorking = 69,
  Busy = 70,
  Refused = 71,
};

// Requests (client to server).
struct Hello {
  std::uint32_t magic = Magic, version = Version;
};
// Loads the program file (an absolute path; see PathProblem); Result 0 or
// -1 (the status's programProblem then says why).
struct Initialize {
  std::string path;
};
// Unloads the board; Result 0.
struct Close {};
// VH_DSPFuncTx; Result 0, or -1 while unloaded.
struct Transmit {
  std::int32_t code = 0, payloadBytes = 0;
};
// VH_DSPFuncRx; Result is the reply size in bytes.
struct ReplySize {
  std::int32_t code = 0;
};
// VH_PutIntArray: the count as called and the words when it is exactly 98
// (none otherwise); Result 0, or -1 while unloaded.
struct Put {
  std::int32_t count = 0;
  std::vector<std::uint32_t> words;
};
// VH_GetIntArray; Words with at most `count` words of the pending reply.
struct Get {
  std::int32_t count = 0;
};
struct StatusRequest {};
// Snapshots at `rate` per second (MinSnapshotRate..MaxSnapshotRate).
struct Subscribe {
  std::uint32_t rate = 0;
};
// Ends the server; Result 0 first.
struct Stop {};
// Where the board's sound comes from and goes to, without resetting it:
// input "program", "jack" or an absolute WAV path; output "none", "jack" or
// an absolute WAV path (see SoundProblem); connect JACK's ports to the
// system's. SoundWorking every SoundProgressPeriod while the change runs,
// then SoundResult.
inline constexpr char ProgramWord[] = "program", JackWord[] = "jack", NoneWord[] = "none";
struct Sound {
  std::string input = ProgramWord, output = NoneWord;
  bool connect = false;
};
// A sound change held for this connection (a test run): as Sound, and
// until ReleaseSound or the connection closes the board is this client's
// alone: other clients' Initialize, Close, program, mute and unity
// commands are Refused and their sound changes refused, naming `holder`
// (the status shows it). ReleaseSound, or the connection closing, makes the
// server put the sound before the hold back itself, which ends the held
// recording. Refused while a file is being recorded (that recording is
// someone's), while a sound change runs, and while the board is held.
struct HoldSound {
  Sound sound;
  std::string holder;
};
// Ends this connection's hold: SoundWorking while the sound before it is
// put back, then SoundResult (empty, or why not; the hold ends either way).
struct ReleaseSound {};
// Whether an input or output text names a file rather than being a word.
inline bool InputIsFile(std::string_view input) { return input != ProgramWord && input != JackWord; }
inline bool OutputIsFile(std::string_view output) { return output != NoneWord && output != JackWord; }

// The board's output limits (board/engine/output_limits.h), in dB SPL: per
// ear (left, right) and band the band's limit (+infinity: none), and each
// ear's ceiling. As a request it sets them (Result 0); the status carries
// them. A value out of range (LimitInRange) makes the frame bad.
struct Limits {
  std::array<std::array<float, BandCount>, 2> bandDbSpl{};
  std::array<float, 2> ceilingDbSpl{};

  static Limits Of(const OutputLimits& limits);
  OutputLimits ToOutputLimits() const;
  bool Valid() const { return ToOutputLimits().Valid(); }
};

// Replies (server to client).
struct Result {
  std::int32_t value = 0;
};
// In place of Result: the board is held by another client (HoldSound); why.
struct Refused {
  std::string reason;
};
// The words of a Get (the caller pads with zeros) and the call's result.
struct Words {
  std::int32_t result = 0;
  std::vector<std::uint32_t> words;
};
// Where the delay from the board's input to its output comes from, in ms:
// under JACK the conversion to 24 kHz and back, the silence the output
// starts with beyond what the converters hold back (so that it never runs
// short), the engine's filter, and JACK's period (what a client sends
// reaches another in the next period).
struct LatencyParts {
  float conversionInMs = 0.0f, gatheringMs = 0.0f, filterMs = 0.0f, conversionOutMs = 0.0f, periodMs = 0.0f;
  float TotalMs() const { return conversionInMs + gatheringMs + filterMs + conversionOutMs + periodMs; }
};
// The board's sound as the status shows it (docs/board.md): audio NoneWord,
// FileWord or JackWord.
inline constexpr char FileWord[] = "file";
// The states of a recording.
inline constexpr char RecordingWord[] = "recording", RecordingDoneWord[] = "done",
                      RecordingSizeLimitWord[] = "size limit", RecordingFailedWord[] = "failed";
struct SoundState {
  std::string audio = NoneWord, input = ProgramWord, output = NoneWord;
  std::uint32_t rate = 0, period = 0;
  LatencyParts latency;
  std::int64_t xruns = 0;
  bool jackLost = false;
  // The current or last recording; state "" (none), RecordingWord,
  // RecordingDoneWord, RecordingSizeLimitWord or RecordingFailedWord (error
  // says why).
  std::string recordingFile, recordingState, recordingError;
  std::uint64_t recordingBytes = 0, recordingLimitBytes = 0;
};
struct Status {
  std::uint32_t pid = 0;
  bool loaded = false, programmed = false, muted = false, unity = false;
  std::uint32_t clients = 0;
  std::uint64_t uptimeMs = 0;
  std::int64_t blocks = 0, lateBlocks = 0;
  std::string socket, program;
  // Why the program file did not load; empty when it did or none was named.
  std::string programProblem;
  SoundState sound;
  Limits limits = Limits::Of(OutputLimits{});
  // Who holds the board's sound (HoldSound); empty when nobody does.
  std::string holder;
};
// Empty when the sound was applied, else why not (the old sound runs on).
struct SoundResult {
  std::string error;
};
// The sound change asked for still runs, this long so far.
struct SoundWorking {
  std::uint32_t elapsedMs = 0;
};
// In place of Hello: the server serves `clients` clients, the most it takes.
struct Busy {
  std::uint32_t clients = 0;
};
// Per band, levels in dB SPL and the gain in dB (SnapshotFloorDb when none).
struct EarLevels {
  std::array<float, BandCount> inputDb{}, gainDb{}, outputDb{};
};
inline constexpr float SnapshotFloorDb = -200.0f;
struct Snapshot {
  std::int64_t block = 0;
  bool loaded = false, programmed = false, muted = false, unity = false;
  std::array<EarLevels, 2> ears{};  // left, right
};

using Request = std::variant<Hello, Initialize, Close, Transmit, ReplySize, Put, Get, StatusRequest, Subscribe, Stop,
                             Sound, Limits, HoldSound, ReleaseSound>;
using Reply = std::variant<Hello, Result, Words, Status, Snapshot, SoundResult, SoundWorking, Busy, Refused>;

// One whole frame, header included.
std::vector<std::uint8_t> Encode(const Request& request);
std::vector<std::uint8_t> Encode(const Reply& reply);

// A frame split off the byte stream: its type and body.
struct Frame {
  std::uint16_t type = 0;
  std::vector<std::uint8_t> body;
};

// Cuts frames off the front of `buffer`. Returns nothing while the frame is
// incomplete; sets `bad` (and returns nothing) when the header is invalid
// (reserved bits set, or a body longer than MaxBodyBytes).
std::optional<Frame> TakeFrame(std::vector<std::uint8_t>& buffer, bool& bad);

std::optional<Request> DecodeRequest(const Frame& frame);
std::optional<Reply> DecodeReply(const Frame& frame);

// Whether the reply's frame stays within MaxBodyBytes.
bool Fits(const Reply& reply);

// Why a program or sound file path cannot go to the server (empty when it
// can): not absolute, holding a zero byte, or longer than MaxPathBytes.
std::string PathProblem(const std::string& path);
// The same for a sound request's input and output (the words aside).
std::string SoundProblem(const Sound& request);

}  // namespace varnholt::board::wire
