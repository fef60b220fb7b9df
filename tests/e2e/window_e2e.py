#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Drives the built window program from outside, as a screen reader and a user would.

Run inside an X server and a D-Bus session (xvfb-run -a dbus-run-session -- ...):

    window_e2e.py BIN_DIR keyboard-exit|close-request

Starts BIN_DIR/varnholt-compression from BIN_DIR (the real DSP library and the
default DSP program file lie beside it) with options Qt would act on, which the
program must ignore; finds its window (title kept, left ear table on the left)
and the headers of both grids over AT-SPI, checks that the window manager is
told the border cannot be dragged while maximising stays offered, types a
new attack time (which programs the board), checks the status, reads
"Attack / Release" back from the board, then closes the window either with the
menu accelerators Alt+S, E or with a window manager's close request, and
expects the process to end with status 0. Every wait is bounded; the program
is killed if anything fails.
"""

import ctypes
import os
import signal
import subprocess
import sys
import time

import pyatspi

PROGRAM = "varnholt-compression"
TITLE = "Varnholt Compression 1.00"
# Qt's own options: they would mirror the layout and rename the window.
IGNORED_ARGUMENTS = ["-reverse", "-qwindowtitle", "Renamed"]
# Motif hint bits: the functions field is in use; resizing and maximising.
MOTIF_FUNCTIONS, MOTIF_RESIZE, MOTIF_MAXIMISE = 0x1, 0x2, 0x10
OVERALL_SECONDS = 100


def fail(message):
    raise AssertionError(message)


def wait_for(what, probe, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            found = probe()
        except Exception:  # the tree changes under us while the program works
            found = None
        if found:
            return found
        time.sleep(0.2)
    fail("timed out waiting for " + what)


def children(node):
    for index in range(node.childCount):
        child = node.getChildAtIndex(index)
        if child is not None:
            yield child


def find(node, predicate, depth=0):
    if predicate(node):
        return node
    if depth > 12:
        return None
    for child in children(node):
        found = find(child, predicate, depth + 1)
        if found is not None:
            return found
    return None


def named(role, name=None, prefix=None):
    def predicate(node):
        if node.getRoleName() != role:
            return False
        if name is not None:
            return node.name == name
        return prefix is None or node.name.startswith(prefix)
    return predicate


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == PROGRAM:
            return app
    return None


def press(node):
    action = node.queryAction()
    for index in range(action.nActions):
        if action.getName(index) in ("press", "Press", "click"):
            action.doAction(index)
            return
    action.doAction(0)


def x_window_id():
    output = subprocess.run(["xdotool", "search", "--sync", "--name", "^" + TITLE + "$"],
                            capture_output=True, text=True, timeout=20, check=True).stdout
    return int(output.split()[0])


def check_border_fixed_but_maximisable():
    output = subprocess.run(["xprop", "-id", str(x_window_id()), "_MOTIF_WM_HINTS"],
                            capture_output=True, text=True, timeout=10, check=True).stdout
    if "=" not in output:
        fail("no Motif hints on the window: " + output)
    flags, functions = (int(word, 16) for word in output.split("=")[1].split(",")[:2])
    if not flags & MOTIF_FUNCTIONS or functions & MOTIF_RESIZE or not functions & MOTIF_MAXIMISE:
        fail("the Motif hints should offer maximising but not resizing: " + output.strip())


def left_edge(node):
    return node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS).x


def close_with_accelerators():
    window = x_window_id()
    subprocess.run(["xdotool", "windowfocus", "--sync", str(window)], timeout=10, check=True)
    subprocess.run(["xdotool", "key", "--window", str(window), "alt+s"], timeout=10, check=True)
    time.sleep(0.5)
    subprocess.run(["xdotool", "key", "e"], timeout=10, check=True)


class ClientMessage(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class XEvent(ctypes.Union):
    _fields_ = [("xclient", ClientMessage), ("pad", ctypes.c_long * 24)]


def send_close_request():
    """What a window manager sends when the title bar's close button is used."""
    x11 = ctypes.CDLL("libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
    x11.XInternAtom.restype = ctypes.c_ulong
    x11.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    x11.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(XEvent)]
    x11.XFlush.argtypes = [ctypes.c_void_p]
    x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
    display = x11.XOpenDisplay(None)
    if not display:
        fail("cannot open the X display")
    window = x_window_id()
    event = XEvent()
    event.xclient.type = 33  # ClientMessage
    event.xclient.window = window
    event.xclient.message_type = x11.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.xclient.format = 32
    event.xclient.data[0] = x11.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.xclient.data[1] = 0  # CurrentTime
    x11.XSendEvent(display, window, 0, 0, ctypes.byref(event))
    x11.XFlush(display)
    x11.XCloseDisplay(display)


def run(bin_dir, way):
    pyatspi.Registry.getDesktop(0)  # the registry runs before the program looks for it
    env = dict(os.environ, QT_QPA_PLATFORM="xcb", QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    program = subprocess.Popen([os.path.join(bin_dir, PROGRAM)] + IGNORED_ARGUMENTS, cwd=bin_dir, env=env)
    try:
        def window_or_box(node):
            return node.getRoleName() in ("alert", "dialog") or named("frame", TITLE)(node)
        frame = wait_for("the window", lambda: find(application(), window_or_box), 30)
        if frame.getRoleName() != "frame":
            fail("start-up showed a box (%s): the DSP library's presence check failed" % frame.name)
        tables = []
        for grid in ("Left ear table", "Right ear table"):
            table = wait_for(grid, lambda: find(frame, named("table", grid)), 10)
            shown = [child.name for child in children(table)]
            for name in ("Freq (Hz)", "750", "12000", "Max Output (dB SPL)", "L-CR", "empty, H-Gain (dB), band 1"):
                if name not in shown:
                    fail("%s does not show %s" % (grid, name))
            tables.append(table)
        if left_edge(tables[0]) >= left_edge(tables[1]):
            fail("the layout is mirrored: the left ear table is not on the left")
        check_border_fixed_but_maximisable()

        attack = wait_for("the attack edit", lambda: find(frame, named("text", "Attack Time (Blocks):")), 10)
        attack.queryEditableText().setTextContents("3")
        status = wait_for("the programmed status", lambda: find(frame, named("label", prefix="DSP Programmed...")), 10)
        if status.description != "Status":
            fail("the status label is described as " + repr(status.description))

        press(wait_for("Attack / Release", lambda: find(frame, named("push button", "Attack / Release")), 10))
        report = wait_for("the report", lambda: find(application(), named("dialog")), 15)
        text_view = wait_for("the report text", lambda: find(report, named("text")), 10)
        text = text_view.queryText()
        content = text.getText(0, text.characterCount)
        if "Attack Time: 3" not in content or "Release Time: 5" not in content:
            fail("the board reports " + repr(content))
        press(wait_for("OK", lambda: find(report, named("push button", "OK")), 10))
        wait_for("the report to close", lambda: find(application(), named("dialog")) is None, 10)

        if way == "keyboard-exit":
            close_with_accelerators()
        else:
            send_close_request()
        status = program.wait(timeout=20)
        if status != 0:
            fail("exit status %d" % status)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait(timeout=10)


def main():
    if len(sys.argv) != 3 or sys.argv[2] not in ("keyboard-exit", "close-request"):
        sys.exit("usage: window_e2e.py BIN_DIR keyboard-exit|close-request")
    signal.signal(signal.SIGALRM, lambda *_: fail("the whole test took too long"))
    signal.alarm(OVERALL_SECONDS)
    run(os.path.abspath(sys.argv[1]), sys.argv[2])
    print("ok")


if __name__ == "__main__":
    main()
