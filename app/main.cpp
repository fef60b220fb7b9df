// The program entry: the toolkit, the one window on the linked DSP library,
// the event loop until the window closes. No arguments, exit status 0.
#include <QApplication>

#include "app/window/darizuro.h"
#include "app/window/library_presence.h"
#include "app/window/parented_prompts.h"
#include "dsp/dsp_link.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  varnholt::ui::ParentedPrompts prompts;
  varnholt::ui::TDarizURO window(prompts, varnholt::DspLink(varnholt::LinkedDspFunctions()),
                                 varnholt::ui::DspLibraryFileName);
  prompts.SetParent(&window);
  window.show();
  return QApplication::exec();
}
