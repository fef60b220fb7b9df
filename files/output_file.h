// SPDX-License-Identifier: GPL-3.0-or-later
// A command's output file: the one safe replacement (files/replacement_file.h),
// with its failures reported as CommandFailure naming the file.
#pragma once

#include <filesystem>
#include <string_view>

#include "files/replacement_file.h"

namespace varnholt {

class OutputFile {
 public:
  explicit OutputFile(const std::filesystem::path& target);

  int Descriptor() const { return file_.Descriptor(); }
  void Write(std::string_view bytes);
  void Commit();

 private:
  std::filesystem::path shown_;
  ReplacementFile file_;
};

}  // namespace varnholt
