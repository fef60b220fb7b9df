// SPDX-License-Identifier: GPL-3.0-or-later
// The band-importance functions of the Speech Intelligibility Index by name:
// "average" (average speech: Table 3, Table 4 and Table 1 of ANSI S3.5-1997
// for the three procedures) and, for the one-third octave procedure only,
// the speech tests of Table B.2: "nonsense-syllables" (tests where most
// English phonemes occur equally often), "cid-22", "nu6", "drt" (diagnostic
// rhyme test), "short-passages" (short passages of easy reading material)
// and "spin".
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "sii/band_procedures.h"

namespace varnholt::sii {

// One weight per band of the procedure; nothing for a name the procedure does not have.
std::optional<std::span<const double>> NamedImportance(Method method, std::string_view name);

// The names the procedure has, separated by ", ", for messages and help texts.
std::string ImportanceNames(Method method);

}  // namespace varnholt::sii
