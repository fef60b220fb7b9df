// Writing an output file without ever leaving a partial one: the content goes
// to a temporary file beside the target, which replaces the target only once
// it is complete.
#pragma once

#include <filesystem>

namespace varnholt::cli {

class ReplacementFile {
 public:
  // Creates the temporary file (mode as for a new file); throws CommandFailure
  // naming the target when its folder cannot take it.
  explicit ReplacementFile(std::filesystem::path target);
  // Removes the temporary file unless Commit() succeeded.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  const std::filesystem::path& TemporaryPath() const { return temporary_; }
  // Renames the temporary file over the target; throws CommandFailure naming the target.
  void Commit();

 private:
  std::filesystem::path target_;
  std::filesystem::path temporary_;
  bool committed_ = false;
};

}  // namespace varnholt::cli
