// The window started on the recording DSP double and fake prompts, shown on
// the offscreen platform, with helpers to reach its controls by name.
#pragma once

#include <QApplication>
#include <QTest>
#include <memory>
#include <string>

#include "app/window/compressor_window.h"
#include "dsp/dsp_link.h"
#include "tests/app/window/fake_prompts.h"
#include "tests/support/recording_dsp.h"

namespace varnholt::ui {

// A library every Linux process can load, standing in for the DSP library
// in the start-up presence check.
inline constexpr const char* LoadableLibrary = "libc.so.6";

class WindowFixture {
 public:
  explicit WindowFixture(const std::string& libraryFileName = LoadableLibrary) {
    recording::Reset();
    window = std::make_unique<CompressorWindow>(
        prompts, DspLink(recording::Functions(), recording::Sleep()), libraryFileName);
    window->show();
    QApplication::setActiveWindow(window.get());
    static_cast<void>(QTest::qWaitForWindowExposed(window.get()));
  }

  // Forgets the start-up calls, so a test sees only what it causes.
  void ForgetStartUp() { recording::Reset(); }

  template <class Widget>
  Widget* Find(const char* name) const {
    auto* found = window->findChild<Widget*>(QString::fromLatin1(name));
    if (found == nullptr) {
      qFatal("no control named %s", name);
    }
    return found;
  }

  FakePrompts prompts;
  std::unique_ptr<CompressorWindow> window;
};

}  // namespace varnholt::ui
