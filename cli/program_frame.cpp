#include "cli/program_frame.h"

#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli/usage_text.h"
#include "dsp/operation_error.h"

namespace varnholt::cli {

int RunProgram(int argc, char** argv, const std::function<void(const CommandLine&)>& run) {
  const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    const CommandLine line = ParseCommandLine(arguments);
    if (line.version) {
      std::cout << "varnholt " << VARNHOLT_VERSION << '\n';
    } else if (line.help) {
      std::cout << UsageText(line.command);
    } else {
      run(line);
    }
    std::cout.flush();
    return std::cout ? ExitDone : ExitFailed;
  } catch (const UsageError& error) {
    std::cerr << "varnholt: " << error.what() << "\n\n" << UsageText(error.command());
    return ExitWrongUsage;
  } catch (const OperationError& error) {
    std::cerr << "varnholt: " << ErrorBoxText(error.what()) << '\n';
  } catch (const std::exception& error) {
    std::cerr << "varnholt: " << error.what() << '\n';
  }
  return ExitFailed;
}

}  // namespace varnholt::cli
