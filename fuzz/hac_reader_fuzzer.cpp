// Feeds arbitrary bytes to the configuration reader and checks what every read
// text must be: at most 20 code-page characters, not starting or ending with a
// character of code 32 or less, and unchanged by a save and a second read.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>
#include <string_view>

#include "config/hac_file.h"
#include "text/ansi_code_page.h"

namespace {

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

void CheckText(const std::string& text) {
  if (varnholt::Utf8ToAnsi(text).size() > static_cast<std::size_t>(varnholt::HacLineLimit)) std::abort();
  if (!text.empty() && (IsBlankOrControl(text.front()) || IsBlankOrControl(text.back()))) std::abort();
}

template <typename Visit>
void ForEachText(const varnholt::Configuration& configuration, Visit visit) {
  for (const auto& cell : configuration.cells) visit(cell);
  visit(configuration.attack);
  visit(configuration.release);
  visit(configuration.kneeCalibration);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const varnholt::Configuration read = varnholt::ReadConfiguration(in);
  ForEachText(read, CheckText);

  std::stringstream saved;
  varnholt::WriteConfiguration(saved, read);
  const varnholt::Configuration again = varnholt::ReadConfiguration(saved);
  if (again.cells != read.cells || again.attack != read.attack || again.release != read.release ||
      again.kneeCalibration != read.kneeCalibration) {
    std::abort();
  }
  return 0;
}
