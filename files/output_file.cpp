// SPDX-License-Identifier: GPL-3.0-or-later
#include "files/output_file.h"

#include "errors/command_failure.h"
#include "errors/operation_error.h"

namespace varnholt {

namespace {

template <typename Step>
auto NamingTheFile(const std::filesystem::path& shown, Step step) {
  try {
    return step();
  } catch (const OperationError& error) {
    throw FileFailure(shown, error.what());
  }
}

}  // namespace

OutputFile::OutputFile(const std::filesystem::path& target)
    : shown_(target), file_(NamingTheFile(target, [&] { return ReplacementFile(target); })) {}

void OutputFile::Write(std::string_view bytes) {
  NamingTheFile(shown_, [&] { file_.Write(bytes); });
}

void OutputFile::Commit() {
  NamingTheFile(shown_, [&] { file_.Commit(); });
}

}  // namespace varnholt
