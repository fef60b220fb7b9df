// SPDX-License-Identifier: GPL-3.0-or-later
// The server's hold on the board's sound (where its input comes from and
// its output goes), which the sound requests and the status use. The board
// server program hands in board/audio's BoardSound; without one the board
// runs the program's stimuli and refuses sound requests.
#pragma once

#include <string>

#include "board/wire/messages.h"

namespace varnholt::board::server {

class SoundControl {
 public:
  virtual ~SoundControl() = default;
  // Changes the sound without resetting the board; returns why it could
  // not (the old sound then runs on), empty when it did.
  virtual std::string Apply(const wire::Sound& request) = 0;
  virtual wire::SoundState State() const = 0;
};

}  // namespace varnholt::board::server
