// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_name.h"

#include <filesystem>

#include "errors/usage_error.h"

namespace varnholt {

namespace {

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

bool IsStandardOutput(std::string_view name) { return name == StandardOutputName; }

bool HasEnding(std::string_view name, std::string_view ending) {
  if (name.size() <= ending.size()) return false;
  const std::string_view tail = name.substr(name.size() - ending.size());
  for (std::size_t i = 0; i < ending.size(); ++i) {
    if (Lower(tail[i]) != Lower(ending[i])) return false;
  }
  return true;
}

void RequireOutputName(std::string_view what, const std::string& name, const OutputNameRule& rule) {
  if (rule.standardOutput && IsStandardOutput(name)) return;
  if (rule.withoutExtension && !std::filesystem::path(name).has_extension()) return;
  for (const std::string_view ending : rule.endings) {
    if (HasEnding(name, ending)) return;
  }
  std::string allowed;
  for (const std::string_view ending : rule.endings) {
    if (!allowed.empty()) allowed += " or ";
    allowed += ending;
  }
  if (rule.standardOutput) allowed += ", or be - for standard output";
  throw UsageError(std::string(what) + " must end in " + allowed + ": '" + name + "'");
}

}  // namespace varnholt
