// SPDX-License-Identifier: GPL-3.0-or-later
// The live picture of the board a subscriber receives.
#pragma once

#include "board/server/snapshot_source.h"
#include "board/wire/messages.h"

namespace varnholt::board::server {

// Per ear and band, from the latest block: the band input level and output
// level in dB SPL (the band level rule of the engine: the power of the
// band's four bins over the window's noise bandwidth) and the gain in use in
// dB. Levels and gains that are zero read wire::SnapshotFloorDb.
wire::Snapshot SnapshotOf(const SnapshotSource& source);

}  // namespace varnholt::board::server
