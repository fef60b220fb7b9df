// SPDX-License-Identifier: GPL-3.0-or-later
// A real JACK server for one test: jackd with the dummy driver under a name
// of its own, which this process's JACK clients use (JACK_DEFAULT_SERVER).
// Stopped when the object goes, also when the test fails. Stopped servers
// must end cleanly: one that is killed keeps its slot in JACK's registry of
// servers (eight slots), so the tests never kill one with SIGKILL unless it
// will not stop; they hold the ctest resource lock "jackd" to keep the
// number running and the machine's load low.
#pragma once

#include <sys/types.h>

#include <string>

namespace varnholt::audio_test {

class JackServer {
 public:
  // Starts the server and waits until it answers; throws std::runtime_error
  // when it does not come up within ten seconds.
  explicit JackServer(int rate = 48000, int period = 128);
  ~JackServer();
  JackServer(const JackServer&) = delete;
  JackServer& operator=(const JackServer&) = delete;

  const std::string& Name() const { return name_; }
  pid_t Pid() const { return pid_; }
  // Stops the server now (SIGTERM, then SIGKILL after five seconds) and
  // removes what it left in /dev/shm.
  void Stop();

 private:
  std::string name_;
  pid_t pid_ = -1;
};

// Silences libjack's messages on standard error in this process.
void QuietJack();

}  // namespace varnholt::audio_test
