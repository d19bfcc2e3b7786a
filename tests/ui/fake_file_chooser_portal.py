#!/usr/bin/python3
"""A stand-in for the desktop's file chooser portal, written from xdg-desktop-portal's D-Bus
interfaces (org.freedesktop.portal.FileChooser and org.freedesktop.portal.Request, as
Debian's xdg-desktop-portal-dev documents them).

It owns org.freedesktop.portal.Desktop on the session bus it is started on and serves
/org/freedesktop/portal/desktop: the property `version` and the methods OpenFile and SaveFile.
Each call is written to LOG as one JSON line (method, parent window, title, options). The
reply is the handle of a request object named as the portal names it (the caller's unique
name without ':' and with '.' as '_', then the caller's handle_token); right after the reply
that object sends its Response signal, with the answer the test wrote to ANSWER as JSON:
{"response": 0, "uris": ["file:///..."]} (a missing file answers 1, cancelled; {"end": true}
ends the portal right after the reply, without an answer; "after_ms" answers that much later,
as a person who takes a moment). A caller that
subscribes to the signal only after the reply misses it, as with the real portal.

Usage: fake_file_chooser_portal.py LOG ANSWER [VERSION]. Prints "ready" once the name is
owned; ends by itself after two minutes.
"""
import json
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

PORTAL = "org.freedesktop.portal.Desktop"
PATH = "/org/freedesktop/portal/desktop"
FILE_CHOOSER = "org.freedesktop.portal.FileChooser"
REQUEST = "org.freedesktop.portal.Request"
PROPERTIES = "org.freedesktop.DBus.Properties"
LIFETIME_SECONDS = 120


def plain(value):
    """A D-Bus value as JSON can hold it; byte arrays (paths) as text, NUL included."""
    if isinstance(value, dbus.Array) and value.signature == "y":
        return bytes(int(b) for b in value).decode("utf-8", "surrogateescape")
    if isinstance(value, (dbus.Array, dbus.Struct, list, tuple)):
        return [plain(item) for item in value]
    if isinstance(value, dbus.Dictionary):
        return {str(key): plain(item) for key, item in value.items()}
    if isinstance(value, dbus.Boolean):
        return bool(value)
    if isinstance(value, (dbus.UInt32, dbus.Int32, dbus.Byte, dbus.UInt64, dbus.Int64)):
        return int(value)
    return str(value)


class Request(dbus.service.Object):
    @dbus.service.method(REQUEST)
    def Close(self):
        self.remove_from_connection()

    @dbus.service.signal(REQUEST, signature="ua{sv}")
    def Response(self, response, results):
        pass


class Portal(dbus.service.Object):
    def __init__(self, bus, log, answer, version):
        super().__init__(bus, PATH)
        self.bus, self.log, self.answer, self.version = bus, log, answer, version
        self.calls = 0

    @dbus.service.method(PROPERTIES, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == FILE_CHOOSER and name == "version":
            return dbus.UInt32(self.version)
        raise dbus.exceptions.DBusException("no such property",
                                            name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(FILE_CHOOSER, in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender", async_callbacks=("reply", "error"))
    def OpenFile(self, parent_window, title, options, sender=None, reply=None, error=None):
        self.choose("OpenFile", parent_window, title, options, sender, reply)

    @dbus.service.method(FILE_CHOOSER, in_signature="ssa{sv}", out_signature="o",
                         sender_keyword="sender", async_callbacks=("reply", "error"))
    def SaveFile(self, parent_window, title, options, sender=None, reply=None, error=None):
        self.choose("SaveFile", parent_window, title, options, sender, reply)

    def choose(self, method, parent_window, title, options, sender, reply):
        self.calls += 1
        token = str(options.get("handle_token", f"fake{self.calls}"))
        handle = f"{PATH}/request/{sender[1:].replace('.', '_')}/{token}"
        request = Request(self.bus, handle)
        with open(self.log, "a", encoding="utf-8") as log:
            log.write(json.dumps({"method": method, "parent_window": str(parent_window),
                                  "title": str(title), "options": plain(options)}) + "\n")
        try:
            with open(self.answer, encoding="utf-8") as answer:
                chosen = json.load(answer)
        except FileNotFoundError:
            chosen = {"response": 1}
        reply(dbus.ObjectPath(handle))
        if chosen.get("end"):
            # Ends without answering, as a portal that crashes mid-dialog.
            self.bus.flush()
            os._exit(0)
        def respond():
            request.Response(dbus.UInt32(chosen["response"]),
                             dbus.Dictionary({"uris": dbus.Array(chosen.get("uris", []),
                                                                 signature="s")},
                                             signature="sv"))
            request.remove_from_connection()
            return False

        if chosen.get("after_ms"):
            GLib.timeout_add(chosen["after_ms"], respond)
        else:
            respond()


def main():
    log, answer = sys.argv[1], sys.argv[2]
    version = int(sys.argv[3]) if len(sys.argv) > 3 else 3
    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    name = dbus.service.BusName(PORTAL, bus, do_not_queue=True)
    Portal(bus, log, answer, version)
    loop = GLib.MainLoop()
    GLib.timeout_add_seconds(LIFETIME_SECONDS, loop.quit)
    print("ready", flush=True)
    loop.run()
    del name


if __name__ == "__main__":
    main()
