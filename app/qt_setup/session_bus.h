// SPDX-License-Identifier: GPL-3.0-or-later
// The D-Bus session bus of the Qt programs (the accessibility bridge and the
// platform theme talk over it). Started without one (a plain X session,
// ssh -X, a container), the D-Bus library would start a session daemon of
// its own (autolaunch) that outlives the program and writes under ~/.dbus.
#pragma once

namespace varnholt::qt_setup {

// A DBUS_SESSION_BUS_ADDRESS the caller set is kept, and so is the user's
// bus at $XDG_RUNTIME_DIR/bus, which the library finds itself; with neither,
// the address is set to "disabled:" so that no bus is started and the
// program runs without one. Call before the QApplication is made.
void KeepSessionBusFromAutolaunching();

}  // namespace varnholt::qt_setup
