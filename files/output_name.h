// SPDX-License-Identifier: GPL-3.0-or-later
// The one rule for the names of the files that commands write: "-" means
// standard output, and otherwise the name's ending (any letter case) chooses
// the format, so a name the command cannot write (out.mp3) is refused before
// anything is read or written.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

namespace varnholt {

inline constexpr std::string_view StandardOutputName = "-";

bool IsStandardOutput(std::string_view name);

// Whether `name` ends in `ending` (".svg"), ignoring letter case.
bool HasEnding(std::string_view name, std::string_view ending);

struct OutputNameRule {
  std::initializer_list<std::string_view> endings;  // {".svg", ".png"}
  bool standardOutput = false;                       // "-" allowed
  bool withoutExtension = false;                     // a name with no extension allowed (written in the one format)
};

// Throws UsageError unless `name` passes `rule`. `what` names the file in the
// message ("the plot's file name").
void RequireOutputName(std::string_view what, const std::string& name, const OutputNameRule& rule);

}  // namespace varnholt
