// SPDX-License-Identifier: GPL-3.0-or-later
#include "board/audio/jack_client_open.h"

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>

#include <jack/session.h>

namespace varnholt::board::audio {

namespace {

constexpr auto OpenDeadline = std::chrono::seconds(2);

// Whether a client named `name` is on the server: asked through a client of
// a name the server makes unique. A server that refuses an exact name in use
// may say only that it failed, without JackNameNotUnique.
bool NameInUse(const std::string& name) {
  jack_status_t status{};
  jack_client_t* probe = jack_client_open((name + "-probe").c_str(), JackNoStartServer, &status);
  if (probe == nullptr) return false;
  char* uuid = jack_get_uuid_for_client_name(probe, name.c_str());
  const bool found = uuid != nullptr;
  if (uuid != nullptr) jack_free(uuid);
  jack_client_close(probe);
  return found;
}

// libjack's own messages (a missing server or a name in use takes several
// lines) would bury the one line the program says; its failures come back
// as statuses.
void QuietLibjack() {
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
}

}  // namespace

// jack_client_open has no deadline of its own: it runs on a thread of its
// own, and a client that opens after we gave up is closed there.
jack_client_t* OpenJackClient(const std::string& name) {
  struct Attempt {
    std::mutex lock;
    std::condition_variable done;
    bool finished = false, abandoned = false;
    jack_client_t* client = nullptr;
    jack_status_t status{};
  };
  QuietLibjack();
  auto attempt = std::make_shared<Attempt>();
  std::thread([attempt, name] {
    jack_status_t status{};
    jack_client_t* client =
        jack_client_open(name.c_str(), static_cast<jack_options_t>(JackNoStartServer | JackUseExactName), &status);
    if (client == nullptr && (status & JackServerFailed) == 0 && NameInUse(name)) {
      status = static_cast<jack_status_t>(status | JackNameNotUnique);
    }
    std::lock_guard guard(attempt->lock);
    if (attempt->abandoned) {
      if (client != nullptr) jack_client_close(client);
      return;
    }
    attempt->client = client;
    attempt->status = status;
    attempt->finished = true;
    attempt->done.notify_all();
  }).detach();

  std::unique_lock lock(attempt->lock);
  if (!attempt->done.wait_for(lock, OpenDeadline, [&] { return attempt->finished; })) {
    attempt->abandoned = true;
    throw std::runtime_error("the JACK server does not answer");
  }
  if (attempt->client != nullptr) return attempt->client;
  if ((attempt->status & JackNameNotUnique) != 0) {
    throw std::runtime_error("the JACK client name " + name + " is in use by another client");
  }
  if ((attempt->status & JackServerFailed) != 0) throw std::runtime_error("no JACK server is running");
  if ((attempt->status & JackServerError) != 0) throw std::runtime_error("the JACK server fails to answer properly");
  throw std::runtime_error("cannot open a JACK client (status " + std::to_string(attempt->status) + ")");
}

}  // namespace varnholt::board::audio
