// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a JACK client within a deadline, never starting a JACK server.
#pragma once

#include <jack/jack.h>

#include <string>

namespace varnholt::board::audio {

// The client `name` (exactly that name), or std::runtime_error with the
// reason: no server, a server that does not answer within two seconds, a
// name in use. libjack's own messages are silenced in this process from then on.
jack_client_t* OpenJackClient(const std::string& name);

}  // namespace varnholt::board::audio
