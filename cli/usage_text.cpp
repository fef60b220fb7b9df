/*
 * Holds the command-line help as fixed texts and picks one by command. Each text is a run of
 * adjacent string literals that the compiler joins into one constant, and UsageText copies the
 * chosen one into a std::string. Nothing is derived from the option parser, so a changed option or
 * default has to be edited here as well.
 */
#include "cli/usage_text.h"

namespace varnholt::cli {

namespace {

constexpr const char* BlockUsage =
    "usage: varnholt block FILE.HAC [--calibration DB]\n"
    "\n"
    "Lists the 98 parameter words that programming sends for the fitting in\n"
    "FILE.HAC, one per line: word number, what it holds, bit pattern, value.\n"
    "\n"
    "  --calibration DB  knee calibration in whole dB (default: the file's\n"
    "                    knee calibration line when it is a whole number, else 100)\n";

constexpr const char* PlotUsage =
    "usage: varnholt plot FILE.HAC -o OUT.svg|OUT.png [--calibration DB]\n"
    "\n"
    "Draws the fitting in FILE.HAC as a 1600 x 1000 figure: per ear, the\n"
    "input/output curve of each of the 16 bands with its knee and maximum\n"
    "marked, and the gain against frequency for inputs of 50, 65 and 80 dB SPL.\n"
    "\n"
    "  -o, --output OUT  the image to write; .svg or .png\n"
    "  --calibration DB  knee calibration in whole dB (default: the file's\n"
    "                    knee calibration line when it is a whole number, else 100)\n";

constexpr const char* ProcessUsage =
    "usage: varnholt process FILE.HAC IN.wav OUT.wav [--full-scale DB]\n"
    "\n"
    "Runs the board's compressor, programmed with the fitting in FILE.HAC, over\n"
    "IN.wav and writes OUT.wav with the same rate, channels and length. Stereo\n"
    "feeds the left and right ears; mono feeds both and keeps the left ear.\n"
    "Other rates than 24000 Hz are converted for processing and back.\n"
    "\n"
    "  --full-scale DB   dB SPL of a full-scale sine (default 100)\n";

// Repeats the argument lines of the three texts above; change both places together. It is also
// what UsageText falls back to.
constexpr const char* Overview =
    "usage: varnholt COMMAND ARGUMENTS...\n"
    "       varnholt COMMAND --help\n"
    "       varnholt --help | --version\n"
    "\n"
    "Checks a compressor fitting (.HAC file) without the window.\n"
    "\n"
    "Commands:\n"
    "  block FILE.HAC [--calibration DB]                 list the 98 parameter words\n"
    "  plot FILE.HAC -o OUT.svg|OUT.png [--calibration DB]  draw the fitting's curves\n"
    "  process FILE.HAC IN.wav OUT.wav [--full-scale DB]   compress a sound file\n"
    "\n"
    "Exit status: 0 done, 1 a file could not be read or written or a level\n"
    "overflowed, 2 a wrong command line.\n";

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points here when
// a command is added. None leaves the switch and reaches the final return, as would a value
// outside the enumeration, so there is a text for every input.
std::string UsageText(Command command) {
  switch (command) {
    case Command::Block: return BlockUsage;
    case Command::Plot: return PlotUsage;
    case Command::Process: return ProcessUsage;
    case Command::None: break;
  }
  return Overview;
}

}  // namespace varnholt::cli
