// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/server/board_server.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <list>
#include <utility>
#include <optional>
#include <thread>
#include <vector>

#include "board/server/locked_board.h"
#include "board/server/board_snapshot.h"
#include "board/server/server_log.h"
#include "board/sim/exchange.h"
#include "board/wire/messages.h"
#include "board/wire/ready_signal.h"

namespace varnholt::board::server {

namespace {

using SteadyClock = std::chrono::steady_clock;

constexpr std::size_t MaxClients = 64;
// A client that lets more than this pile up unread (a stalled subscriber),
// or sends more than this before its requests can be served (while its own
// sound change runs), is dropped.
constexpr std::size_t MaxBufferedBytes = 1 << 20;
constexpr std::size_t ReadChunk = 8192;
// A peer that has not said Hello by then is closed.
constexpr std::chrono::seconds HelloDeadline{2};
// A snapshot asked of the blocks' thread is looked for this often, and
// taken here when no block came within SnapshotFallback (four blocks).
constexpr std::chrono::milliseconds SnapshotPoll{2}, SnapshotFallback{22};

// The single-instance lock beside the socket.
std::filesystem::path LockPath(const std::filesystem::path& socket) { return socket.string() + ".lock"; }

std::string Error(const std::string& what) { return what + ": " + std::strerror(errno); }

class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(Descriptor&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  Descriptor& operator=(Descriptor&&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

struct Client {
  Client(Descriptor&& fd, int number) : fd(std::move(fd)), number(number) {}
  Descriptor fd;
  int number;
  bool greeted = false;
  bool dropped = false;
  std::vector<std::uint8_t> in, out;
  Exchange exchange;
  bool awaitingSound = false;  // its further requests wait for the sound change's result
  std::uint32_t rate = 0;
  SteadyClock::time_point nextSnapshot{};
  const SteadyClock::time_point connected = SteadyClock::now();
};

// What a sound change is: a client's plain change, the start of a hold,
// or putting the sound before a hold back.
enum class SoundPurpose { Plain, Hold, Release };

struct Hold {
  int client;  // -1 once it went
  std::string holder;
  wire::Sound previous;
  bool released = false;  // asked for, or the holder went
};

class Server {
 public:
  Server(const ServerOptions& options, LockedBoard& board, ServerLog& log, int listener, int signals)
      : options_(options), board_(board), log_(log), listener_(listener), signals_(signals) {}
  ~Server() {
    if (soundWorker_.joinable()) soundWorker_.join();
  }
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Loads the program file at `path`; false (the board unloaded and the
  // reason kept for the status and the log) when it cannot.
  bool Load(const std::string& path) {
    std::string problem = wire::PathProblem(path);
    if (problem.empty()) {
      wire::Status after = CurrentStatus();
      after.program = path;
      after.programProblem.assign(wire::MaxReasonBytes, ' ');
      after.holder.assign(wire::MaxHolderBytes, ' ');
      if (!wire::Fits(after)) problem = "the path is too long together with the sound's files for the board's status";
    }
    if (problem.empty()) {
      if (!board_.Load(path, &problem) && problem.empty()) problem = "not a valid DSP program file";
    } else {
      board_.Unload();
    }
    programProblem_ = problem;
    if (!problem.empty()) log_.Write("cannot use the DSP program file " + path + ": " + problem + "; the board is unloaded");
    return problem.empty();
  }

  // Why the server refuses the sound request before trying it: a path the
  // wire does not take, one of the server's own files as the output, or
  // paths too long together for the status.
  std::string SoundProblem(const wire::Sound& m) {
    if (auto problem = wire::SoundProblem(m); !problem.empty()) return problem;
    if (wire::OutputIsFile(m.output)) {
      for (const auto& own : OwnFiles()) {
        if (SameFile(own, m.output)) return "the output " + m.output + " is one of the board server's own files";
      }
    }
    wire::Status after = CurrentStatus();
    after.sound.input = m.input;
    after.sound.output = m.output;
    if (wire::OutputIsFile(m.output)) after.sound.recordingFile = m.output;
    after.sound.recordingError.assign(wire::MaxReasonBytes, ' ');
    after.holder.assign(wire::MaxHolderBytes, ' ');
    if (!wire::Fits(after)) return "the paths are too long together with the program's for the board's status";
    return {};
  }

  void Run() {
    auto idleSince = SteadyClock::now();
    while (!stopping_) {
      const auto now = SteadyClock::now();
      for (auto& client : clients_) {
        if (!client.greeted && now - client.connected >= HelloDeadline) Drop(client, "no hello within 2 s");
      }
      if (RemoveDropped()) idleSince = now;
      std::vector<pollfd> fds{{listener_, POLLIN, 0}, {signals_, POLLIN, 0}, {soundDone_.get(), POLLIN, 0}};
      for (const auto& client : clients_) {
        fds.push_back({client.fd.get(), static_cast<short>(POLLIN | (client.out.empty() ? 0 : POLLOUT)), 0});
      }
      std::optional<SteadyClock::time_point> wake;
      for (const auto& client : clients_) {
        const auto snapshotDue = snapshotAsked_ ? now + SnapshotPoll : client.nextSnapshot;
        const auto due = client.greeted ? snapshotDue : client.connected + HelloDeadline;
        if ((client.rate > 0 || !client.greeted) && (!wake || due < *wake)) wake = due;
      }
      for (const auto due : {log_.ReportDue(), SoundProgressDue()}) {
        if (due && (!wake || *due < *wake)) wake = due;
      }
      if (clients_.empty() && options_.idleExit.count() > 0) {
        const auto idleEnd = idleSince + options_.idleExit;
        if (now >= idleEnd) {
          log_.Write("no client for " + std::to_string(options_.idleExit.count()) + " s; exiting");
          return;
        }
        if (!wake || idleEnd < *wake) wake = idleEnd;
      }
      int timeout = -1;
      if (wake) {
        const auto ms = std::chrono::ceil<std::chrono::milliseconds>(*wake - now).count();
        timeout = static_cast<int>(std::clamp<long long>(ms, 0, 60'000));
      }
      if (::poll(fds.data(), fds.size(), timeout) < 0 && errno != EINTR) {
        log_.Write(Error("poll"));
        return;
      }
      if (fds[1].revents != 0) {
        signalfd_siginfo info{};
        if (::read(signals_, &info, sizeof info) > 0) log_.Write("signal " + std::to_string(info.ssi_signo) + "; exiting");
        return;
      }
      if (fds[2].revents != 0) FinishSound();
      std::size_t i = 3;
      for (auto& client : clients_) {
        const short revents = fds[i++].revents;
        if ((revents & (POLLIN | POLLHUP | POLLERR)) != 0) Receive(client);
        if (!client.dropped && (revents & POLLOUT) != 0) Flush(client);
      }
      SendSnapshots();
      SendSoundProgress();
      log_.Tick();
      if (fds[0].revents != 0) Accept();
      if (RemoveDropped()) idleSince = SteadyClock::now();
    }
  }

 private:
  // Forgets the dropped clients; true when that left none. A holder gone
  // (closed, killed, or dropped) gets its sound put back.
  bool RemoveDropped() {
    for (const auto& client : clients_) {
      if (client.dropped && hold_ && hold_->client == client.number && !hold_->released) {
        ReleaseHold("its connection closed");
      }
    }
    const bool hadClients = !clients_.empty();
    clients_.remove_if([](const Client& c) { return c.dropped; });
    return hadClients && clients_.empty();
  }

  void Accept() {
    while (true) {
      const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
      if (fd < 0) return;
      Descriptor owned(fd);
      ucred peer{};
      socklen_t size = sizeof peer;
      if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0 || peer.uid != ::geteuid()) {
        log_.Write("refused a client of user id " + std::to_string(peer.uid) + " (pid " + std::to_string(peer.pid) + ")");
        continue;
      }
      if (clients_.size() >= MaxClients) {
        log_.Write("refused a client: " + std::to_string(MaxClients) + " are connected");
        // Said in place of Hello, so the client can tell why; a fresh
        // socket has room for it, and it is not waited for.
        const auto busy = wire::Encode(wire::Reply{wire::Busy{static_cast<std::uint32_t>(clients_.size())}});
        [[maybe_unused]] const auto sent = ::send(fd, busy.data(), busy.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        continue;
      }
      clients_.emplace_back(std::move(owned), ++clientsSeen_);
      clients_.back().nextSnapshot = SteadyClock::now();
    }
  }

  void Drop(Client& client, const std::string& why) {
    if (!why.empty()) log_.Write("client " + std::to_string(client.number) + ": " + why + "; connection closed");
    client.dropped = true;
  }

  void Receive(Client& client) {
    std::uint8_t chunk[ReadChunk];
    for (int reads = 0; reads < 8 && !client.dropped; ++reads) {
      const ssize_t got = ::recv(client.fd.get(), chunk, sizeof chunk, MSG_DONTWAIT);
      if (got == 0) return Drop(client, "");
      if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) break;
        return Drop(client, "");
      }
      client.in.insert(client.in.end(), chunk, chunk + got);
      HandleFrames(client);
      if (client.in.size() > MaxBufferedBytes) return Drop(client, "more than 1 MiB sent ahead of its replies");
      if (got < static_cast<ssize_t>(sizeof chunk)) break;
    }
    if (!client.dropped) Flush(client);
  }

  // Handles the complete frames received, in order, until one must wait.
  void HandleFrames(Client& client) {
    while (!client.dropped && !stopping_ && !client.awaitingSound) {
      bool bad = false;
      auto frame = wire::TakeFrame(client.in, bad);
      if (bad) return Drop(client, "bad frame header (" + std::to_string(client.in.size()) + " bytes waiting)");
      if (!frame) break;
      auto request = wire::DecodeRequest(*frame);
      if (!request) {
        return Drop(client, "bad frame (type " + std::to_string(frame->type) + ", " +
                                std::to_string(frame->body.size()) + " bytes)");
      }
      Handle(client, *request);
    }
  }

  void Send(Client& client, const wire::Reply& reply) {
    const auto bytes = wire::Encode(reply);
    if (client.out.size() + bytes.size() > MaxBufferedBytes) return Drop(client, "too much unread");
    client.out.insert(client.out.end(), bytes.begin(), bytes.end());
  }

  void Flush(Client& client) {
    while (!client.out.empty()) {
      const ssize_t sent = ::send(client.fd.get(), client.out.data(), client.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (sent < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
        return Drop(client, "");
      }
      client.out.erase(client.out.begin(), client.out.begin() + sent);
    }
  }

  static wire::Result ResultOf(std::int32_t value) { return wire::Result{value}; }

  void Handle(Client& client, const wire::Request& request) {
    if (!client.greeted) {
      const auto* hello = std::get_if<wire::Hello>(&request);
      if (hello == nullptr || hello->magic != wire::Magic || hello->version != wire::Version) {
        return Drop(client, "no valid hello");
      }
      client.greeted = true;
      return Send(client, wire::Hello{});
    }
    std::visit([&](const auto& message) { HandleOne(client, message); }, request);
  }

  void HandleOne(Client& client, const wire::Hello&) { Drop(client, "a second hello"); }

  // The board is held by another client: the request that would change it
  // gets Refused naming the holder; true when it was.
  bool RefusedWhileHeld(Client& client) {
    if (!HeldByAnother(client)) return false;
    Send(client, wire::Refused{HeldText()});
    return true;
  }
  bool HeldByAnother(const Client& client) const { return hold_ && hold_->client != client.number; }
  std::string HeldText() const {
    return "the board is held by " + hold_->holder + " until its run ends (see `varnholt board status`); try again then";
  }

  void HandleOne(Client& client, const wire::Initialize& m) {
    if (RefusedWhileHeld(client)) return;
    // A relative path would be taken from the server's folder, not the
    // caller's, and one holding a zero byte would name another file: both
    // are refused, and the board starts afresh unloaded as for any file that
    // cannot be used.
    Send(client, ResultOf(Load(m.path) ? 0 : -1));
  }

  void HandleOne(Client& client, const wire::Close&) {
    if (RefusedWhileHeld(client)) return;
    board_.Unload();
    Send(client, ResultOf(0));
  }

  void HandleOne(Client& client, const wire::Transmit& m) {
    // Reads pass; what changes the sound is the holder's alone.
    if ((m.code == CmdProgram || m.code == CmdMute || m.code == CmdUnityGain) && RefusedWhileHeld(client)) return;
    Send(client, ResultOf(board_.WithBoard([&](Board& board) {
      client.exchange.Transmit(board, m.code, m.payloadBytes);
      return board.Loaded() ? 0 : -1;
    })));
  }

  void HandleOne(Client& client, const wire::ReplySize& m) {
    Send(client, ResultOf(board_.WithBoard([&](Board& board) { return client.exchange.ReplyBytes(board, m.code); })));
  }

  void HandleOne(Client& client, const wire::Put& m) {
    std::vector<std::int32_t> words(m.words.begin(), m.words.end());
    Send(client, ResultOf(board_.WithBoard([&](Board& board) {
      client.exchange.Put(board, words.empty() ? nullptr : words.data(), m.count);
      return board.Loaded() ? 0 : -1;
    })));
  }

  void HandleOne(Client& client, const wire::Get& m) {
    wire::Words reply = board_.WithBoard([&](Board& board) {
      wire::Words words;
      words.result = board.Loaded() ? 0 : -1;
      if (m.count <= 0) return words;
      words.words = client.exchange.TakePending(board);
      words.words.resize(std::min(words.words.size(), static_cast<std::size_t>(m.count)));
      words.words.resize(std::min(words.words.size(), wire::MaxReplyWords));
      return words;
    });
    Send(client, reply);
  }

  void HandleOne(Client& client, const wire::StatusRequest&) { Send(client, CurrentStatus()); }

  wire::Status CurrentStatus() {
    wire::Status status = board_.WithBoard([](Board& board) {
      wire::Status s;
      s.loaded = board.Loaded();
      s.programmed = board.Programmed();
      s.muted = board.Muted();
      s.unity = board.Unity();
      return s;
    });
    status.pid = static_cast<std::uint32_t>(::getpid());
    status.clients = static_cast<std::uint32_t>(
        std::count_if(clients_.begin(), clients_.end(), [](const Client& c) { return c.greeted && !c.dropped; }));
    status.uptimeMs = static_cast<std::uint64_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - started_).count());
    status.blocks = board_.Blocks();
    status.lateBlocks = board_.LateBlocks();
    status.limits = wire::Limits::Of(board_.Limits());
    status.socket = options_.socket.string();
    status.program = board_.ProgramFile().string();
    status.programProblem = Reason(programProblem_);
    if (options_.sound != nullptr) status.sound = options_.sound->State();
    status.sound.recordingError = Reason(status.sound.recordingError);
    if (hold_) status.holder = hold_->holder;
    return status;
  }

  // A reason as the status carries it: its first MaxReasonBytes.
  static std::string Reason(std::string text) {
    if (text.size() > wire::MaxReasonBytes) text.resize(wire::MaxReasonBytes);
    return text;
  }

  // Reading a sound file or opening a JACK client takes a moment: it runs
  // on a thread of its own while the other clients are served; this
  // client's next requests wait for its result.
  void HandleOne(Client& client, const wire::Sound& m) {
    if (auto problem = SoundRefusal(client, m); !problem.empty()) return Send(client, wire::SoundResult{problem});
    StartSound(m, client.number, SoundPurpose::Plain);
  }

  // The sound changed for this connection alone: see wire::HoldSound.
  void HandleOne(Client& client, const wire::HoldSound& m) {
    std::string problem = SoundRefusal(client, m.sound);
    if (problem.empty() && hold_) problem = "this connection already holds the board's sound";
    if (problem.empty() && m.holder.empty()) problem = "a hold needs the holder's name";
    const wire::SoundState before = problem.empty() ? options_.sound->State() : wire::SoundState{};
    if (problem.empty() && before.recordingState == wire::RecordingWord) {
      problem = "the board is recording to " + before.recordingFile +
                ", which this sound change would end: end that recording first (`varnholt board sound --output none`)";
    }
    if (!problem.empty()) return Send(client, wire::SoundResult{problem});
    // What the board goes back to: its sound before, a recording it made
    // not restarted over its file.
    hold_ = Hold{client.number, m.holder,
                 wire::Sound{before.input, wire::OutputIsFile(before.output) ? wire::NoneWord : before.output, false}};
    log_.Write("client " + std::to_string(client.number) + " (" + m.holder + ") holds the board's sound");
    StartSound(m.sound, client.number, SoundPurpose::Hold);
  }

  void HandleOne(Client& client, const wire::ReleaseSound&) {
    if (!hold_ || hold_->client != client.number) return Send(client, wire::SoundResult{"this connection holds no sound"});
    // The hold's own change is done (this client's requests waited for it)
    // and nobody else changes the sound meanwhile.
    hold_->released = true;
    StartSound(hold_->previous, client.number, SoundPurpose::Release);
  }

  // Why the server refuses this client's sound change before trying it.
  std::string SoundRefusal(const Client& client, const wire::Sound& m) {
    if (options_.sound == nullptr) return "this board has no sound to change";
    if (HeldByAnother(client)) return HeldText();
    if (soundWorker_.joinable()) return "the board's sound is being changed; try again";
    if (auto problem = SoundProblem(m); !problem.empty()) {
      log_.Write("sound not changed: " + problem);
      return problem;
    }
    return {};
  }

  // The holder asked for its release or went: the sound before the hold
  // is put back (once the hold's own change is done, when it still runs).
  void ReleaseHold(const std::string& why) {
    log_.Write("putting the board's sound back for " + hold_->holder + ": " + why);
    hold_->client = -1;  // nobody waits for the result
    hold_->released = true;
    if (!soundWorker_.joinable()) StartSound(hold_->previous, -1, SoundPurpose::Release);
  }

  void StartSound(const wire::Sound& m, int forClient, SoundPurpose purpose) {
    for (auto& client : clients_) {
      if (client.number == forClient) client.awaitingSound = true;
    }
    soundClient_ = forClient;
    soundPurpose_ = purpose;
    soundStarted_ = SteadyClock::now();
    nextSoundProgress_ = soundStarted_ + wire::SoundProgressPeriod;
    soundWorker_ = std::thread([this, m] {
      soundError_ = options_.sound->Apply(m);
      const std::uint64_t done = 1;
      [[maybe_unused]] const auto written = ::write(soundDone_.get(), &done, sizeof done);
    });
  }

  void FinishSound() {
    std::uint64_t done = 0;
    [[maybe_unused]] const auto read = ::read(soundDone_.get(), &done, sizeof done);
    soundWorker_.join();
    // Kept: a further change may start below, whose thread sets soundError_.
    const std::string error = soundError_;
    if (!error.empty()) log_.Write("sound not changed: " + error);
    int answered = soundClient_;
    if (soundPurpose_ == SoundPurpose::Release && !error.empty() &&
        (hold_->previous.input != wire::ProgramWord || hold_->previous.output != wire::NoneWord)) {
      // The sound before cannot come back (its file went): the program's
      // stimuli and no output, so the run's signal and recording end anyway.
      log_.Write("the sound before the hold of " + hold_->holder + " cannot come back; the program's stimuli play");
      hold_->previous = wire::Sound{wire::ProgramWord, wire::NoneWord, false};
      StartSound(hold_->previous, -1, SoundPurpose::Release);
    } else if (soundPurpose_ == SoundPurpose::Release) {
      hold_.reset();
    } else if (soundPurpose_ == SoundPurpose::Hold && !error.empty()) {
      hold_.reset();  // the old sound runs on: nothing to put back
    } else if (soundPurpose_ == SoundPurpose::Hold && hold_->released) {
      // The holder went while its change ran: nobody waits for the answer.
      StartSound(hold_->previous, -1, SoundPurpose::Release);
      answered = -1;
    }
    for (auto& client : clients_) {
      if (client.number != answered || client.dropped) continue;
      client.awaitingSound = false;
      Send(client, wire::SoundResult{error});
      HandleFrames(client);
      if (!client.dropped) Flush(client);
    }
  }

  std::vector<std::filesystem::path> OwnFiles() const {
    std::vector<std::filesystem::path> own{options_.socket, LockPath(options_.socket)};
    if (!log_.File().empty()) {
      own.push_back(log_.File());
      own.push_back(log_.File().string() + ".1");
    }
    return own;
  }

  // The same file: the same path once made plain, or the same inode.
  static bool SameFile(const std::filesystem::path& a, const std::filesystem::path& b) {
    std::error_code ignored;
    if (std::filesystem::weakly_canonical(a, ignored) == std::filesystem::weakly_canonical(b, ignored)) return true;
    struct stat first {}, second {};
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev &&
           first.st_ino == second.st_ino;
  }

  std::optional<SteadyClock::time_point> SoundProgressDue() const {
    if (!soundWorker_.joinable()) return std::nullopt;
    return nextSoundProgress_;
  }

  // Tells the client whose sound change still runs that it does.
  void SendSoundProgress() {
    const auto now = SteadyClock::now();
    if (!soundWorker_.joinable() || now < nextSoundProgress_) return;
    nextSoundProgress_ = now + wire::SoundProgressPeriod;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - soundStarted_).count();
    for (auto& client : clients_) {
      if (client.number != soundClient_ || client.dropped || !client.awaitingSound) continue;
      Send(client, wire::SoundWorking{static_cast<std::uint32_t>(elapsed)});
      if (!client.dropped) Flush(client);
    }
  }

  // The limits are the board's, whatever program it holds or loads next;
  // while a run holds the board, only the holder changes them.
  void HandleOne(Client& client, const wire::Limits& m) {
    if (RefusedWhileHeld(client)) return;
    board_.SetLimits(m.ToOutputLimits());
    Send(client, ResultOf(0));
  }

  void HandleOne(Client& client, const wire::Subscribe& m) {
    client.rate = m.rate;
    client.nextSnapshot = SteadyClock::now();
  }

  void HandleOne(Client& client, const wire::Stop&) {
    log_.Write("stop requested by client " + std::to_string(client.number));
    Send(client, ResultOf(0));
    // Best effort: the reply goes out before the socket closes.
    for (int tries = 0; tries < 10 && !client.out.empty() && !client.dropped; ++tries) {
      Flush(client);
      if (!client.out.empty()) {
        pollfd fd{client.fd.get(), POLLOUT, 0};
        ::poll(&fd, 1, 10);
      }
    }
    stopping_ = true;
  }

  bool SnapshotDue(const Client& client, SteadyClock::time_point now) const {
    return !client.dropped && client.rate > 0 && client.nextSnapshot <= now;
  }

  // A snapshot is asked of the thread that runs the blocks (it comes after
  // the next block, without the board's lock taken here); the due clients
  // get it once it is there. A board that runs no blocks (unloaded, its
  // clock standing) has nobody to keep from waiting: after a while its
  // snapshot is taken here.
  void SendSnapshots() {
    const auto now = SteadyClock::now();
    if (std::none_of(clients_.begin(), clients_.end(), [&](const Client& c) { return SnapshotDue(c, now); })) {
      snapshotAsked_.reset();
      return;
    }
    if (!snapshotAsked_) {
      board_.TakeSnapshot();  // an older one, not sent
      board_.WantSnapshot();
      snapshotAsked_ = now;
      return;
    }
    const SnapshotSource* source = board_.TakeSnapshot();
    if (source == nullptr) {
      if (now - *snapshotAsked_ < SnapshotFallback) return;
      board_.WithBoard([&](Board& board) { FillSnapshotSource(board, unrunSnapshot_); });
      source = &unrunSnapshot_;
    }
    snapshotAsked_.reset();
    const wire::Snapshot snapshot = SnapshotOf(*source);
    for (auto& client : clients_) {
      if (!SnapshotDue(client, now)) continue;
      Send(client, snapshot);
      const auto period = std::chrono::duration_cast<SteadyClock::duration>(std::chrono::seconds(1)) / client.rate;
      client.nextSnapshot = std::max(client.nextSnapshot + period, now);
      if (!client.dropped) Flush(client);
    }
  }

  const ServerOptions& options_;
  LockedBoard& board_;
  ServerLog& log_;
  int listener_, signals_;
  std::string programProblem_;
  std::list<Client> clients_;
  int clientsSeen_ = 0;
  bool stopping_ = false;
  const SteadyClock::time_point started_ = SteadyClock::now();
  // When a snapshot was asked of the blocks' thread; one taken here.
  std::optional<SteadyClock::time_point> snapshotAsked_;
  SnapshotSource unrunSnapshot_;
  // The client holding the board's sound (HoldSound), and the sound before.
  std::optional<Hold> hold_;
  // The sound change in progress: its thread, its result, whom it is for
  // (-1: nobody waits) and what it is.
  SoundPurpose soundPurpose_ = SoundPurpose::Plain;
  std::thread soundWorker_;
  Descriptor soundDone_{::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)};
  std::string soundError_;
  int soundClient_ = -1;
  SteadyClock::time_point soundStarted_{}, nextSoundProgress_{};
};

// Whether a server listens on `socket` (it accepts, or its queue is full).
bool SomeoneListens(const std::filesystem::path& socket) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket.native().size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size() + 1);
  const Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  return ::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 || errno == EAGAIN;
}

// Takes the lock beside the socket: the single-instance rule. A lock file
// replaced behind a running server's back (renamed over) would let a
// second one in, so the lock only counts when the locked file is the one at
// the path and no server answers on the socket.
std::optional<Descriptor> Lock(const std::filesystem::path& socket, ServerLog& log, ServeOutcome& failure) {
  const auto lockPath = LockPath(socket);
  Descriptor lock(::open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0600));
  if (lock.get() < 0) {
    log.Write(Error("cannot open " + lockPath.string()));
    failure = ServeOutcome::Failed;
    return std::nullopt;
  }
  struct stat locked {}, atPath {};
  if (::flock(lock.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(lock.get(), &locked) != 0 ||
      ::lstat(lockPath.c_str(), &atPath) != 0 || locked.st_dev != atPath.st_dev || locked.st_ino != atPath.st_ino ||
      SomeoneListens(socket)) {
    log.Write("a board server already runs on " + socket.string());
    failure = ServeOutcome::AlreadyRunning;
    return std::nullopt;
  }
  return lock;
}

// Binds the listening socket once this process holds the lock beside it.
std::optional<Descriptor> Listen(const std::filesystem::path& socket, ServerLog& log_, ServeOutcome& failure) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socket.native().size() >= sizeof address.sun_path) {
    log_.Write("the socket path is too long: " + socket.string());
    failure = ServeOutcome::Failed;
    return std::nullopt;
  }
  std::memcpy(address.sun_path, socket.c_str(), socket.native().size() + 1);
  struct stat existing {};
  if (::lstat(socket.c_str(), &existing) == 0) {
    if (!S_ISSOCK(existing.st_mode)) {
      log_.Write(socket.string() + " exists and is not a socket");
      failure = ServeOutcome::Failed;
      return std::nullopt;
    }
    ::unlink(socket.c_str());  // left by a server that did not end cleanly
  }
  Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
  if (fd.get() < 0 || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::chmod(socket.c_str(), 0600) != 0 || ::listen(fd.get(), 64) != 0) {
    log_.Write(Error("cannot listen on " + socket.string()));
    failure = ServeOutcome::Failed;
    return std::nullopt;
  }
  return fd;
}

}  // namespace

ServeOutcome Serve(const ServerOptions& options, std::unique_ptr<BlockClock> clock) {
  std::optional<Descriptor> ready;
  if (options.readyFd >= 0) ready.emplace(options.readyFd);
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGINT);
  ::pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);
  Descriptor signalFd(::signalfd(-1, &signals, SFD_NONBLOCK | SFD_CLOEXEC));

  ServerLog log;
  if (!options.log.empty()) {
    if (const auto why = log.Open(options.log); !why.empty()) log.Write("cannot log to " + why);
  }
  ServeOutcome failure = ServeOutcome::Failed;
  const auto lock = Lock(options.socket, log, failure);
  if (!lock) return failure;
  auto listener = Listen(options.socket, log, failure);
  if (!listener) return failure;
  if (ready) {
    // Clients may connect now: they wait in the queue while the rest starts.
    [[maybe_unused]] const auto written = ::write(ready->get(), &wire::ReadyByte, 1);
    ready.reset();
  }
  struct stat bound {};
  ::stat(options.socket.c_str(), &bound);

  LockedBoard board;
  Server server(options, board, log, listener->get(), signalFd.get());
  if (!options.programFile.empty()) server.Load(options.programFile.string());
  clock->Start(board);
  if (options.sound != nullptr && options.initialSound) {
    auto why = server.SoundProblem(*options.initialSound);
    if (why.empty()) why = options.sound->Apply(*options.initialSound);
    if (!why.empty()) log.Write("sound not set: " + why);
  }
  log.Write("serving on " + options.socket.string() + " (pid " + std::to_string(::getpid()) + ")");
  server.Run();
  clock->Stop();

  // Remove the socket only while it is still the one bound here.
  struct stat now {};
  if (::stat(options.socket.c_str(), &now) == 0 && now.st_ino == bound.st_ino && now.st_dev == bound.st_dev) {
    ::unlink(options.socket.c_str());
  }
  return ServeOutcome::Stopped;
}

}  // namespace varnholt::board::server
