// SPDX-License-Identifier: GPL-3.0-or-later
// Fine tuning a fitting by ear: the gain that soft, medium or loud speech
// receives, or all of them, up or down over a range of bands.
//
// By the board's gain rule soft speech lies below the knee (it gets L-Gain),
// medium speech on it (its output is TK Output) and loud speech past it (it
// gets H-Gain, up to Max Output), so each handle moves the rows that govern
// its level: soft L-Gain, medium TK Output, loud H-Gain with Max Output, and
// overall all four. Every row is written by the tables' own level rule
// (narrowed to its limits, ratios recomputed); Max Output stays above the knee.
#pragma once

#include <array>
#include <string_view>

#include "tables/ear_table.h"

namespace varnholt::fitting {

enum class TuningHandle { Soft, Medium, Loud, Overall };
inline constexpr std::array<TuningHandle, 4> TuningHandles = {TuningHandle::Soft, TuningHandle::Medium,
                                                              TuningHandle::Loud, TuningHandle::Overall};

// "soft", "medium", "loud", "overall".
std::string_view TuningHandleName(TuningHandle handle);

// Moves the handle's rows by stepDb in bands firstBand..lastBand (1-based,
// inclusive; an empty range does nothing) of one ear's table. Returns whether
// any cell changed: a row at its limit stays there.
bool FineTune(EarTable& table, TuningHandle handle, int firstBand, int lastBand, int stepDb);

}  // namespace varnholt::fitting
