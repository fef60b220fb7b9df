// SPDX-License-Identifier: GPL-3.0-or-later
#include "tests/audio/jack_server.h"

#include <fcntl.h>
#include <jack/jack.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <thread>
#include <vector>

extern char** environ;

namespace varnholt::audio_test {

namespace {

bool Answers(const std::string& name) {
  jack_status_t status{};
  jack_client_t* client = jack_client_open(
      "varnholt-test-ready", static_cast<jack_options_t>(JackNoStartServer | JackServerName), &status, name.c_str());
  if (client == nullptr) return false;
  jack_client_close(client);
  return true;
}

bool WaitForExit(pid_t pid, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return false;
}

}  // namespace

void QuietJack() {
  jack_set_error_function([](const char*) {});
  jack_set_info_function([](const char*) {});
}

JackServer::JackServer(int rate, int period) {
  static std::atomic<int> serial{0};
  name_ = "varnholt-test-" + std::to_string(getpid()) + "-" + std::to_string(serial++);
  QuietJack();
  const std::string rateText = std::to_string(rate), periodText = std::to_string(period);
  std::vector<const char*> arguments{"jackd", "-n", name_.c_str(), "--no-realtime", "-d", "dummy",
                                     "-r", rateText.c_str(), "-p", periodText.c_str(), nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int failed = posix_spawnp(&pid_, "jackd", &actions, nullptr, const_cast<char* const*>(arguments.data()), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (failed != 0) throw std::runtime_error("cannot start jackd");
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!Answers(name_)) {
    const bool ended = waitpid(pid_, nullptr, WNOHANG) == pid_;
    if (ended) pid_ = -1;
    if (ended || std::chrono::steady_clock::now() > end) {
      Stop();
      throw std::runtime_error("jackd " + name_ + " did not come up");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  setenv("JACK_DEFAULT_SERVER", name_.c_str(), 1);
}

JackServer::~JackServer() { Stop(); }

void JackServer::Stop() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    if (!WaitForExit(pid_, std::chrono::seconds(5))) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    pid_ = -1;
  }
  // What a killed server leaves in shared memory: jack_sem.0_NAME_* and jack_NAME_*.
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/shm", ignored)) {
    const std::string file = entry.path().filename();
    if (file.find("_" + name_ + "_") != std::string::npos) std::filesystem::remove(entry.path(), ignored);
  }
}

}  // namespace varnholt::audio_test
