// SPDX-License-Identifier: GPL-3.0-or-later
// Saving and loading a ".HAC" configuration file (its lines in
// config/hac_layout.h).
#pragma once

#include <filesystem>

#include "config/hac_layout.h"

namespace varnholt {

// Writes to a temporary file beside the target, syncs, renames over it.
// Throws OperationError with the failure's text ("File access denied",
// "Disk full", or the system's text); the old file is kept.
void SaveConfigurationFile(const std::filesystem::path& path, const Configuration& configuration);
// Throws OperationError `Cannot open "<path>": <reason>` when the file cannot
// be opened or is a folder; a short or malformed file loads by the rules.
Configuration LoadConfigurationFile(const std::filesystem::path& path);

}  // namespace varnholt
