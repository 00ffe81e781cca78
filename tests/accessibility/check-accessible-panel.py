#!/usr/bin/env python3
"""Reads the real panel through the accessibility bus, as a screen reader does.

Run inside a session bus of its own, on a display with a window manager:
    tests/tools/with-window-manager dbus-run-session -- \
        python3 tests/accessibility/check-accessible-panel.py <quarnel program>

It starts the AT-SPI bus, puts every port on a pseudo-terminal and remote control on a free
loopback port in a throwaway settings folder, starts the panel with its accessibility bridge on,
then checks the tree of the main, setup and Memories windows (names, roles, descriptions, values)
against one table (accessible-tree.tsv), and the events a frequency change sends: one per step
for a click, a wheel burst and a remote client's F, the mode and filter a remote client sets, and
a recall by a remote client and from the Memories window's table.
"""

import os
import pty
import re
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

FAILURES = []
HERE = os.path.dirname(os.path.abspath(__file__))


def check(condition, what):
    if not condition:
        FAILURES.append(what)
        print("FAIL:", what, flush=True)


def wait_for(predicate, seconds, step=0.05):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump()
        value = predicate()
        if value:
            return value
        time.sleep(step)
    return predicate()


# ---- The world the panel runs in -------------------------------------------------------------


def start_bus():
    """The AT-SPI bus and its registry on this session bus."""
    launcher = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"],
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    # The bus is up once its address can be asked for.
    for _ in range(200):
        asked = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                                "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
                               capture_output=True, text=True)
        if asked.returncode == 0 and "unix:" in asked.stdout:
            return launcher
        time.sleep(0.05)
    sys.exit("the AT-SPI bus did not come up")


class PortReader:
    """The receiver's end of port 1: collects every command the panel writes."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.path = os.ttyname(self.slave)
        self.data = b""
        self.lock = threading.Lock()
        threading.Thread(target=self.run, daemon=True).start()

    def run(self):
        while True:
            try:
                chunk = os.read(self.master, 4096)
            except OSError:
                return
            if not chunk:
                return
            with self.lock:
                self.data += chunk

    def frequency_commands(self):
        with self.lock:
            return re.findall(rb"K\d{17}\r\n", self.data)


def free_port():
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return probe.getsockname()[1]


def make_config(home, device, remote_port):
    """Every port on the pseudo-terminal (so no port number reaches a real serial line), remote
    control on, click tuning off."""
    ports = os.path.join(home, "Kavro Programs", "Quarnel", "ports")
    os.makedirs(ports)
    for n in range(1, 15):
        os.symlink(device, os.path.join(ports, "com%d" % n))
    with open(os.path.join(home, "Kavro Programs", "Quarnel.conf"), "w") as conf:
        conf.write("[Startup]\nFrequency=145.312\nFreq.%20Step=2\nClick%20Tune=false\n"
                   "[Remote%20Control]\nEnabled=true\nPort=" + str(remote_port) + "\n")
    # One memory to recall, the one the table's Memories window shows.
    shutil.copy(os.path.join(HERE, "one-memory.csv"),
                os.path.join(home, "Kavro Programs", "Quarnel", "memories.csv"))


def remote(port, line):
    """One command from a remote client; its answer."""
    with socket.create_connection(("127.0.0.1", port), timeout=10) as client:
        client.sendall(line.encode() + b"\n")
        answer = b""
        while not answer.endswith(b"\n"):
            chunk = client.recv(256)
            if not chunk:
                break
            answer += chunk
        return answer.decode().strip()


def xdotool(*args):
    subprocess.run(["xdotool"] + [str(a) for a in args], check=True)


# ---- The tree ---------------------------------------------------------------------------------

pyatspi = None
GLib = None


def pump():
    if GLib:
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)


def descendants(node):
    for child in node:
        if child is None:
            continue
        yield child
        yield from descendants(child)


def find_window(app, name):
    for window in app:
        if window is not None and window.name.strip() == name:
            return window
    return None


def value_of(node):
    """What a screen reader reads as the control's value: the text of a text box, the current
    value of a slider."""
    if node.getRole() in (pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON):
        return "%g" % node.queryValue().currentValue
    if node.getRole() == pyatspi.ROLE_TEXT:
        text = node.queryText()
        return text.getText(0, text.characterCount)
    return None


def tree_rows(window):
    rows = []
    for node in descendants(window):
        role = node.getRoleName()
        if role in ("filler", "scroll bar", "list item", "panel") and not node.name:
            continue
        rows.append((role, node.name, node.description, value_of(node)))
    return rows


def labelled_by(node):
    for relation in node.getRelationSet():
        if relation.getRelationType() == pyatspi.RELATION_LABELLED_BY:
            return [relation.getTarget(i).name for i in range(relation.getNTargets())]
    return []


def expected_tree(window):
    """The rows of accessible-tree.tsv for one window: (role, name, description, value)."""
    rows = []
    with open(os.path.join(HERE, "accessible-tree.tsv"), encoding="utf-8") as table:
        for line in table:
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            where, role, name, description, value = line.split("\t")
            if where == window:
                rows.append((role, name, description, None if value == "-" else value))
    return rows


def check_tree(window_name, window, table_window):
    """The window's tree, printed as a screen reader meets it, against the table's rows."""
    found = tree_rows(window)
    print("The %s as a screen reader meets it:" % window_name)
    for row in found:
        print("  %-20s %-36r description %-58r value %r" % row)
    # The menu and the lists' items read as their captions; the table holds the controls.
    found = [row for row in found
             if row[0] not in ("menu bar", "popup menu", "menu item", "list item")]
    expected = expected_tree(table_window)
    missing = [row for row in expected if row not in found]
    extra = [row for row in found if row not in expected]
    check(not missing and not extra,
          "%s: tree differs\n  missing: %s\n  unexpected: %s" % (window_name, missing, extra))


# ---- Events -----------------------------------------------------------------------------------


class Events:
    """The events of one kind on one object, as the bus delivers them."""

    def __init__(self, kind, source_name):
        self.kind = kind
        self.source_name = source_name
        self.seen = []
        pyatspi.Registry.registerEventListener(self.take, kind)

    def take(self, event):
        try:
            if event.source.name == self.source_name:
                self.seen.append((event.type, event.detail1, event.any_data))
        except Exception:  # a source gone meanwhile
            pass

    def settle(self, seconds=1.0):
        """The events once none has come for a while."""
        last = -1
        deadline = time.monotonic() + 20
        while time.monotonic() < deadline:
            wait_for(lambda: False, seconds)
            if len(self.seen) == last:
                break
            last = len(self.seen)
        return list(self.seen)

    def clear(self):
        self.settle()
        self.seen.clear()


def main():
    global pyatspi, GLib
    program = sys.argv[1]
    launcher = start_bus()
    import gi
    gi.require_version("Atspi", "2.0")
    from gi.repository import GLib as glib
    import pyatspi as atspi
    pyatspi, GLib = atspi, glib

    home = tempfile.mkdtemp(prefix="quarnel-accessibility-")
    port = PortReader()
    remote_port = free_port()
    make_config(home, port.path, remote_port)
    environment = dict(os.environ, XDG_CONFIG_HOME=home, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                       QT_ACCESSIBILITY="1")
    panel = subprocess.Popen([program], env=environment)
    try:
        run_checks(panel, port, remote_port)
        check(panel.poll() is None, "the panel is still running at the end of the checks")
    finally:
        panel.terminate()
        try:
            panel.wait(timeout=10)
        except subprocess.TimeoutExpired:
            panel.kill()
        launcher.terminate()
        shutil.rmtree(home, ignore_errors=True)
    if FAILURES:
        print("%d checks failed" % len(FAILURES))
        sys.exit(1)
    print("every accessibility check passed")


def run_checks(panel, port, remote_port):
    desktop = pyatspi.Registry.getDesktop(0)
    app = wait_for(lambda: next((a for a in desktop if a is not None and a.name == "quarnel"),
                                None), 30)
    check(app is not None, "the panel shows up on the accessibility bus")
    if app is None:
        return
    main_window = wait_for(lambda: find_window(app, "Quarnel / Kavro"), 30)
    check(main_window is not None, "the main window shows up on the bus")
    if main_window is None:
        return

    check_tree("main window", main_window, "main")
    nodes = {(n.getRoleName(), n.name): n for n in descendants(main_window)}
    frequency = nodes.get(("text", "Frequency"))
    check(frequency is not None and labelled_by(frequency) == ["Frequency"],
          "the frequency box is labelled by its label")

    tune_up = nodes[("push button", "Tune up one step")]
    text_events = Events("object:text-changed:insert", "Frequency")
    text_events.clear()

    # A click on ">": one step, one event, with the new value in MHz.
    before = value_of(frequency)
    sent = len(port.frequency_commands())
    x, y, width, height = tune_up.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", x + width // 2, y + height // 2, "click", 1)
    seen = text_events.settle()
    check(len(port.frequency_commands()) == sent + 1, "a click on > sends one command")
    check(value_of(frequency) != before and
          [event[2] for event in seen] == [value_of(frequency)],
          "a click on > announces the new frequency once: %s" % seen)

    # A burst of wheel notches: the panel merges what comes during a pause into one step, and
    # tells of each step once, never once a notch.
    text_events.clear()
    sent = len(port.frequency_commands())
    x, y, width, height = frequency.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    xdotool("mousemove", x + width // 2, y + height // 2, "click", "--repeat", 8, "--delay", 5, 4)
    seen = text_events.settle()
    steps = len(port.frequency_commands()) - sent
    check(1 <= steps < 8, "the wheel burst is merged into fewer steps than notches: %d" % steps)
    check(len(seen) == steps, "one event per step of the wheel burst: %d steps, %s" % (steps, seen))
    check(seen and seen[-1][2] == value_of(frequency),
          "the wheel burst ends announcing the frequency shown: %s" % seen)

    # A remote client's frequency: one event with the new value.
    text_events.clear()
    check(remote(remote_port, "F 14074000") == "RPRT 0", "the remote F is taken")
    seen = text_events.settle()
    check(value_of(frequency).startswith("14.074") and
          [event[2] for event in seen] == [value_of(frequency)],
          "a remote F announces the new frequency once: %s" % seen)

    # A remote client's mode and filter: the chosen items tell they are checked, once each.
    checked = Events("object:state-changed:checked", "AM")
    filter_checked = Events("object:state-changed:checked", "6 KHz")
    check(remote(remote_port, "M AM 6000") == "RPRT 0", "the remote M is taken")
    check([e[1] for e in checked.settle()] == [1], "the mode AM is announced as checked")
    check([e[1] for e in filter_checked.settle()] == [1], "the filter 6 KHz is announced")

    # A memory recalled by a remote client: one event with the memory's frequency, and its mode
    # announced as checked.
    text_events.clear()
    recalled_mode = Events("object:state-changed:checked", "NFM")
    check(remote(remote_port, "E 1") == "RPRT 0", "the remote recall is taken")
    seen = text_events.settle()
    check(value_of(frequency).startswith("162.55") and
          [event[2] for event in seen] == [value_of(frequency)],
          "a recall announces the new frequency once: %s" % seen)
    check([e[1] for e in recalled_mode.settle()] == [1], "the recalled mode NFM is announced")

    # The IF shift reads as the caption shows it.
    slider = nodes[("slider", "IF shift")]
    slider.queryComponent().grabFocus()
    xdotool("key", "Left", "Left", "Left")
    wait_for(lambda: slider.queryValue().currentValue == -3, 10)
    check(slider.queryValue().currentValue == -3, "three steps left read as an IF shift of -3")

    # The setup window, opened from the keyboard: F10 opens the menu, Down goes to its first
    # item, Enter chooses it.
    frequency.queryComponent().grabFocus()
    xdotool("key", "--delay", 200, "F10", "Down", "Return")
    setup = wait_for(lambda: find_window(app, "Setup  Quarnel / Kavro"), 10)
    check(setup is not None, "F10, Down and Enter open the setup window")
    if setup is not None:
        check_tree("setup window", setup, "setup")
        cancel = next(n for n in descendants(setup) if n.name == "Cancel")
        cancel.queryAction().doAction(0)
        wait_for(lambda: find_window(app, "Setup  Quarnel / Kavro") is None, 10)

    # The Memories window, opened by its key: its tree, then a recall from its table by the
    # keyboard, announced once like any other change of frequency.
    check(remote(remote_port, "F 7100000") == "RPRT 0", "the remote F before the recall is taken")
    frequency.queryComponent().grabFocus()
    xdotool("key", "--delay", 200, "ctrl+m")
    memories = wait_for(lambda: find_window(app, "Memories  Quarnel / Kavro"), 10)
    check(memories is not None, "Ctrl+M opens the Memories window")
    if memories is not None:
        check_tree("Memories window", memories, "memories")
        text_events.clear()
        sent = len(port.frequency_commands())
        # The window opens in its filter box; Tab goes on to the table.
        xdotool("key", "--delay", 200, "Tab", "ctrl+Home", "Return")
        seen = text_events.settle()
        check(len(port.frequency_commands()) == sent + 1, "Enter on the row recalls it")
        check(value_of(frequency).startswith("162.55") and
              [event[2] for event in seen] == [value_of(frequency)],
              "a recall from the Memories window announces the new frequency once: %s" % seen)
        xdotool("key", "alt+F4")  # the window manager closes it, as on any desktop
        wait_for(lambda: find_window(app, "Memories  Quarnel / Kavro") is None, 10)

    # The Schedule window, from the menu by the keyboard: its tree with no schedule read yet.
    frequency.queryComponent().grabFocus()
    xdotool("key", "--delay", 200, "F10", "Down", "Down", "Down", "Down", "Return")
    schedule = wait_for(lambda: find_window(app, "Schedule  Quarnel / Kavro"), 10)
    check(schedule is not None, "F10, Down four times and Enter open the Schedule window")
    if schedule is not None:
        check_tree("Schedule window", schedule, "schedule")
        xdotool("key", "alt+F4")
        wait_for(lambda: find_window(app, "Schedule  Quarnel / Kavro") is None, 10)

    # A box is an alert, so its text is read when it opens: the About box, through the same
    # box as every error, opened from the keyboard the other way: Alt moves to the menu bar,
    # Down opens the menu at its first item (Setup, Remote Control, Memories, Schedule, About).
    frequency.queryComponent().grabFocus()
    xdotool("key", "--delay", 200, "alt", "Down", "Down", "Down", "Down", "Down", "Return")
    alert = wait_for(lambda: next((w for w in app if w is not None and
                                   w.getRole() == pyatspi.ROLE_ALERT), None), 10)
    check(alert is not None, "Alt, Down five times and Enter open the box as an alert")
    if alert is not None:
        texts = [n.name for n in descendants(alert) if n.getRole() == pyatspi.ROLE_LABEL]
        check(any("Quarnel Ver 1.1" in text for text in texts),
              "the box's text is on the bus: %s" % texts)
        xdotool("key", "Return")


if __name__ == "__main__":
    main()
