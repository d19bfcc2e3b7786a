#!/usr/bin/python3
"""Sends a mailing with the real program through its accessibility tree (AT-SPI) alone, as a
person with a screen reader does: nothing here clicks, types into X or looks at pixels.

Run inside a private session bus (dbus-run-session) on a display of its own. The session
bus starts the accessibility bus (at-spi-bus-launcher) and its registry (at-spi2-registryd)
when they are first asked for. The program is started with QT_LINUX_ACCESSIBILITY_ALWAYS_ON.

Steps: open the composition window from the main window's menu; write the subject and the
body; untick one client in the recipient list; Send and answer Yes; as soon as the first
client's success is announced, press Stop; answer the box that says the run stopped and read
the run report; tick the clients not yet mailed and send again; answer Yes to the question
about failed addresses and read the failed-address report; end the program from its menu.

Usage: atspi_mailing.py --program PATH --out RESULT.json --subject S --body B --untick ADDR
RESULT.json holds what was read and heard:
  boxes          every message box answered, in order: title, text, answer
  announcements  every announcement: text, politeness (detail 1), role and name of its source
  focused        the names of the objects that took the focus, in order
  ticked_label   the recipient list's count after the untick
  ticks          each address's tick as the list tells it, after the untick
  ticked_label_again  the count after "Tick only the clients not yet mailed"
  status_box     the status box's text at the end
  heard_when_read  how many announcements had come when status_box was read
  run_report     the run report: its end text and each list's title and text
  failed_report  the failed-address report's text
  stop_answered_ms  how long the program took to answer the press of Stop during the run
  exit_code      the program's exit status after its "Exit" command
Exits 1, naming the step, when a step cannot be done; every wait is bounded.
"""
import argparse
import json
import os
import subprocess
import sys
import time

import gi

gi.require_version("Atspi", "2.0")
from gi.repository import GLib  # noqa: E402
import pyatspi  # noqa: E402

WAIT = 30.0  # seconds any one step may take
STARTED = time.monotonic()
POLL = 0.05


class StepFailed(Exception):
    pass


class Recorder:
    """What the accessibility bus told us while the steps ran."""

    def __init__(self):
        self.announcements = []
        self.focused = []
        pyatspi.Registry.registerEventListener(
            self.on_event, "object:announcement", "object:state-changed:focused")

    def on_event(self, event):
        if event.type.startswith("object:announcement"):
            heard = {"text": str(event.any_data), "politeness": event.detail1,
                     "at": round(time.monotonic() - STARTED, 2)}
            heard["role"], heard["name"] = source_of(event)
            self.announcements.append(heard)
        elif event.detail1 == 1:
            self.focused.append(source_of(event)[1])


def source_of(event):
    """The role and name of the event's source; "(gone)" when it can no longer be asked."""
    try:
        return event.source.getRoleName(), event.source.name
    except GLib.Error:
        return "(gone)", "(gone)"


def pump():
    """Delivers the events that have arrived."""
    context = GLib.MainContext.default()
    for _ in range(1000):
        if not context.pending():
            break
        context.iteration(False)


def wait_for(what, condition, seconds=WAIT):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        pump()
        try:
            found = condition()
        except GLib.Error:
            found = None  # the tree changed under the question; ask again
        if found:
            return found
        time.sleep(POLL)
    raise StepFailed("waited %.0f s for %s" % (seconds, what))


def children(node):
    try:
        count = node.childCount
    except GLib.Error:
        return []
    found = []
    for index in range(min(count, 2000)):
        try:
            child = node.getChildAtIndex(index)
        except GLib.Error:
            child = None
        if child is not None:
            found.append(child)
    return found


def find_all(root, role, depth=30):
    """Every object under `root` (itself included) with `role`, in the tree's order."""
    if depth < 0 or root is None:
        return []
    hits = []
    try:
        if root.getRoleName() == role:
            hits.append(root)
    except GLib.Error:
        return []
    for child in children(root):
        hits.extend(find_all(child, role, depth - 1))
    return hits


def fresh(node):
    """`node` with what the library keeps of it forgotten, so that its states and texts are
    asked of the program again (Qt announces no change of a cell's tick)."""
    node.clear_cache()
    return node


def text_of(node):
    text = node.queryText()
    return text.getText(0, text.characterCount).replace("\u2029", "\n")


def act(node, action):
    """Does `action` ("Press", "Toggle") of `node`. An action that opens a modal window
    answers only when that window closes: its missing reply is no failure, what follows
    shows whether it was done."""
    actions = node.queryAction()
    names = [actions.getName(i) for i in range(actions.nActions)]
    if action not in names:
        raise StepFailed("%s %r has no action %s (%s)" % (node.getRoleName(), node.name,
                                                          action, names))
    pyatspi.setTimeout(1500, 1500)
    try:
        actions.doAction(names.index(action))
    except GLib.Error as error:
        if "reply" not in str(error):
            raise
    finally:
        pyatspi.setTimeout(10000, 15000)


class Program:
    def __init__(self, path):
        env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_QPA_PLATFORM="xcb")
        self.process = subprocess.Popen([path], env=env)
        self.app = wait_for("the program on the accessibility bus", self.find_app)

    def find_app(self):
        desktop = pyatspi.Registry.getDesktop(0)
        for app in children(desktop):
            if app.get_process_id() == self.process.pid:
                return app
        return None

    def window(self, role, name):
        return wait_for("the %s %r" % (role, name),
                        lambda: next((w for w in children(self.app)
                                      if w.getRoleName() == role and w.name == name), None))

    def control(self, window, role, name):
        """The control of `role` named `name` in `window`; of two with the same name (a body
        editor for plain text and one for formatted text), the one on the screen."""
        def shown_first():
            hits = [n for n in find_all(window, role) if n.name == name]
            shown = [n for n in hits if fresh(n).getState().contains(pyatspi.STATE_SHOWING)]
            return (shown or hits or [None])[0]
        return wait_for("the %s %r in %r" % (role, name, window.name), shown_first)

    def end(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(10)


class Mailing:
    def __init__(self, program, recorder):
        self.p = program
        self.recorder = recorder
        self.boxes = []
        self.result = {}

    def answer_box(self, answer, title=None):
        """Answers the next message box with the button `answer`; records what it said."""
        box = wait_for("a message box" + (" %r" % title if title else ""), lambda: next(
            (w for w in children(self.p.app) if w.getRoleName() == "alert"
             and (title is None or w.name == title)), None))
        labels = [n.name for n in find_all(box, "label") if n.name]
        self.boxes.append({"title": box.name, "text": "\n".join(labels), "answer": answer})
        buttons = {b.name.replace("&", ""): b for b in find_all(box, "push button")}
        if answer not in buttons:
            raise StepFailed("the box %r has no button %s (%s)" % (box.name, answer,
                                                                   sorted(buttons)))
        act(buttons[answer], "Press")
        wait_for("the box %r to close" % box.name, lambda: box not in children(self.p.app))

    def open_composition_window(self):
        main = self.p.window("frame", "Tessaly v 1.0")
        act(self.p.control(main, "menu item", "Email Clients"), "Press")
        self.window = self.p.window("dialog", "Email Clients")

    def show_tab(self, name):
        act(self.p.control(self.window, "page tab", name), "Press")

    def write(self, subject, body):
        field = self.p.control(self.window, "text", "Subject")
        field.queryEditableText().insertText(0, subject, len(subject))
        self.show_tab("Email Message")
        editor = self.p.control(self.window, "text", "Email Message")
        editor.queryEditableText().setTextContents(body)
        wait_for("the subject and body to be taken",
                 lambda: text_of(field) == subject and text_of(editor) == body)

    def untick(self, address):
        """Finds `address` with the list's find box, unticks what it shows, and empties the
        box again; then reads every row's tick from the list itself."""
        self.show_tab("Recipients")
        find_box = wait_for("the find box", lambda: next(
            (n for n in find_all(self.window, "text") if n.description == "Find name or address"),
            None))
        find_box.queryEditableText().setTextContents(address)
        table = self.p.control(self.window, "table", "Recipients")
        wait_for("the list to show only %s" % address,
                 lambda: [c.name for c in self.cells(table)] == [address])
        before = self.tick_count()
        act(self.p.control(self.window, "push button", "Untick shown"), "Press")
        wait_for("the count of ticked clients to fall",
                 lambda: self.tick_count() not in (None, before))
        find_box.queryEditableText().setTextContents("")
        wait_for("the list to show every client again", lambda: len(self.cells(table)) > 1)
        self.result["ticked_label"] = self.tick_count()
        self.result["ticks"] = {cell.name: fresh(cell).getState().contains(pyatspi.STATE_CHECKED)
                                for cell in self.cells(table)}

    def tick_count(self):
        """The recipient bar's count ("N of M ticked")."""
        return next((n.name for n in find_all(self.window, "label")
                     if n.name.endswith(" ticked")), None)

    @staticmethod
    def cells(table):
        """The cells of the list's first column, the addresses, which carry the ticks."""
        grid = fresh(table).queryTable()
        return [grid.getAccessibleAt(row, 0) for row in range(min(grid.nRows, 2000))]

    def send(self):
        # Stop is found before the run: during it the program answers between its waits on
        # the server, and a search of the whole window would outlast a short run.
        self.stop = self.p.control(self.window, "push button", "Stop")
        act(self.p.control(self.window, "push button", "Send Email"), "Press")
        self.answer_box("Yes", "Confirm")

    def stop_after_first_success(self):
        wait_for("the first success to be announced", lambda: any(
            "Email successfully sent: " in a["text"] for a in self.recorder.announcements))
        pressed = time.monotonic()
        act(self.stop, "Press")
        self.result["stop_answered_ms"] = round((time.monotonic() - pressed) * 1000)

    def read_run_report(self):
        report = self.p.window("dialog", "Sending Report")
        lists = {}
        for name in ("Sent", "Failed", "Unknown", "Not tried"):
            box = self.p.control(report, "text", name)
            group = box.parent
            lists[name] = {"title": group.name if group is not None else "",
                           "text": text_of(box)}
        end = [n.name for n in find_all(report, "label") if n.name]
        self.result["run_report"] = {"end": "\n".join(end), "lists": lists}

    def tick_not_yet_mailed(self):
        self.show_tab("Recipients")
        before = self.tick_count()
        act(self.p.control(self.window, "push button", "Tick only the clients not yet mailed"),
            "Press")
        self.result["ticked_label_again"] = wait_for(
            "the ticks to change", lambda: next(
                (count for count in [self.tick_count()] if count not in (None, before)), None))

    def read_failed_report(self):
        report = self.p.window("dialog", "Failed Email Addresses")
        self.result["failed_report"] = text_of(
            self.p.control(report, "text", "Failed addresses"))

    def exit_program(self):
        # The report is still open, so the run's last steps (disconnecting) come after Exit:
        # what was heard is compared with what was shown at this moment. An announcement goes
        # out before its lines are shown, so it is here before the box's text is.
        self.result["status_box"] = text_of(self.p.control(self.window, "text", "Sending Status"))
        pump()
        self.result["heard_when_read"] = len(self.recorder.announcements)
        main = self.p.window("frame", "Tessaly v 1.0")
        act(self.p.control(main, "menu item", "Exit"), "Press")
        try:
            self.result["exit_code"] = self.p.process.wait(WAIT)
        except subprocess.TimeoutExpired:
            raise StepFailed("the program did not end within %.0f s of Exit" % WAIT)


def describe_windows(program):
    """What the program shows, for the report of a failed step."""
    try:
        for window in children(program.app):
            texts = [n.name for n in find_all(window, "label") if n.name][:12]
            print("  window: %s %r: %s" % (window.getRoleName(), window.name, texts),
                  file=sys.stderr)
    except GLib.Error as error:
        print("  (the windows could not be read: %s)" % error, file=sys.stderr)


def main():
    parser = argparse.ArgumentParser()
    for option in ("--program", "--out", "--subject", "--body", "--untick"):
        parser.add_argument(option, required=True)
    args = parser.parse_args()

    pyatspi.setTimeout(10000, 15000)
    recorder = Recorder()
    program = Program(args.program)
    mailing = Mailing(program, recorder)
    step = "starting"
    try:
        for step, do in [
                ("opening the composition window", mailing.open_composition_window),
                ("writing the mailing", lambda: mailing.write(args.subject, args.body)),
                ("unticking a client", lambda: mailing.untick(args.untick)),
                ("sending", mailing.send),
                ("pressing Stop", mailing.stop_after_first_success),
                ("answering the stop", lambda: mailing.answer_box("OK")),
                ("reading the run report", mailing.read_run_report),
                ("ticking the clients not yet mailed", mailing.tick_not_yet_mailed),
                ("sending again", mailing.send),
                ("asking for the failed addresses", lambda: mailing.answer_box("Yes", "Confirm")),
                ("reading the failed-address report", mailing.read_failed_report),
                ("ending the program", mailing.exit_program)]:
            print("%6.2f step: %s" % (time.monotonic() - STARTED, step), file=sys.stderr,
                  flush=True)
            do()
        pump()
    except (StepFailed, GLib.Error) as error:
        print("atspi_mailing: %s: %s" % (step, error), file=sys.stderr)
        describe_windows(program)
        return 1
    finally:
        program.end()
        result = dict(mailing.result)
        result["boxes"] = mailing.boxes
        result["announcements"] = recorder.announcements
        result["focused"] = recorder.focused
        with open(args.out, "w", encoding="utf-8") as out:
            json.dump(result, out, indent=1, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
