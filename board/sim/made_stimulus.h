// SPDX-License-Identifier: GPL-3.0-or-later
// The stimuli the simulated board makes itself, from a program file's
// settings alone: the noises, the tone and silence. Apart from the sound
// files (stimulus.h), so that what only needs these (the speech check of a
// fitting) links no sound-file library.
#pragma once

#include <memory>

#include "board/sim/program_file.h"
#include "board/sim/stimulus.h"
#include "protocol/dsp_protocol.h"

namespace varnholt::board {

// The stimulus `spec` describes for `ear`; nothing for a sound file.
std::unique_ptr<Stimulus> MakeMadeStimulus(const StimulusSpec& spec, Ear ear);

}  // namespace varnholt::board
