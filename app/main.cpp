// SPDX-License-Identifier: GPL-3.0-or-later
// The program entry: the toolkit, the one window on the linked DSP library,
// the event loop until the window closes. The command line is ignored: Qt
// gets the program name alone, so none of its own options (-reverse,
// -qwindowtitle, ...) takes effect. Without a session bus none is started
// for it. Exit status 0.
#include <QApplication>

#include "app/qt_setup/session_bus.h"
#include "app/window/compressor_window.h"
#include "app/window/library_presence.h"
#include "app/window/parented_prompts.h"
#include "dsp/dsp_link.h"
#include "dsp/linked_library.h"

int main(int /*argc*/, char** argv) {
  varnholt::qt_setup::KeepSessionBusFromAutolaunching();
  int qtArgumentCount = 1;
  char* qtArguments[] = {argv[0], nullptr};
  QApplication application(qtArgumentCount, qtArguments);
  varnholt::ui::ParentedPrompts prompts;
  varnholt::LibraryPort library(varnholt::LinkedLibrary());
  varnholt::ui::CompressorWindow window(prompts, varnholt::DspLink(library), varnholt::ui::DspLibraryFileName);
  prompts.SetParent(&window);
  window.show();
  return QApplication::exec();
}
