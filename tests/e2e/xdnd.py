"""Drops files on a window through a real X drag-and-drop (XDND, version 5), as a file
manager does: xdotool cannot, because a drop is a conversation of client messages and a
selection between the two programs, not pointer input."""

import time
from urllib.parse import quote

from Xlib import X, Xatom, display as xdisplay
from Xlib.protocol import event

XDND_VERSION = 5
URI_LIST = "text/uri-list"


class DropFailed(AssertionError):
    pass


def uri_list(paths):
    return "".join("file://" + quote(path) + "\r\n" for path in paths).encode()


def drop_files(display_name, target, x, y, paths, timeout=5.0):
    """Drags `paths` from a window of our own onto window `target` at root position (x, y)
    and drops them there. Returns whether the target said it took the drop."""
    d = xdisplay.Display(display_name)
    try:
        return _Drag(d, target, x, y, uri_list(paths), timeout).run()
    finally:
        d.close()


class _Drag:
    def __init__(self, d, target, x, y, data, timeout):
        self.d = d
        self.target = d.create_resource_object("window", target)
        self.x, self.y = x, y
        self.data = data
        self.deadline = time.monotonic() + timeout
        self.atom = lambda name: d.intern_atom(name)
        screen = d.screen()
        self.source = screen.root.create_window(0, 0, 1, 1, 0, X.CopyFromParent,
                                                X.InputOnly, X.CopyFromParent)

    def send(self, name, data):
        message = event.ClientMessage(window=self.target, client_type=self.atom(name),
                                      data=(32, data))
        self.target.send_event(message, event_mask=X.NoEventMask)
        self.d.flush()

    def next_event(self):
        while time.monotonic() < self.deadline:
            if self.d.pending_events():
                return self.d.next_event()
            time.sleep(0.01)
        raise DropFailed("the target stopped answering the drag")

    def wait_for(self, name):
        """Waits for client message `name`, answering selection requests meanwhile."""
        wanted = self.atom(name)
        while True:
            e = self.next_event()
            if e.type == X.SelectionRequest:
                self.answer(e)
            elif e.type == X.ClientMessage and e.client_type == wanted:
                return e

    def answer(self, request):
        """Hands the file list to the target when it asks for it as text/uri-list."""
        prop = request.property or request.target
        if request.target == self.atom(URI_LIST):
            request.requestor.change_property(prop, self.atom(URI_LIST), 8, self.data)
        else:
            prop = X.NONE
        notify = event.SelectionNotify(time=request.time, requestor=request.requestor,
                                       selection=request.selection, target=request.target,
                                       property=prop)
        request.requestor.send_event(notify, event_mask=X.NoEventMask)
        self.d.flush()

    def run(self):
        aware = self.target.get_full_property(self.atom("XdndAware"), Xatom.ATOM)
        if aware is None or not aware.value:
            raise DropFailed("the window does not take drops (no XdndAware)")
        version = min(XDND_VERSION, aware.value[0])
        self.source.set_selection_owner(self.atom("XdndSelection"), X.CurrentTime)
        source = self.source.id
        self.send("XdndEnter", [source, version << 24, self.atom(URI_LIST), 0, 0])
        self.send("XdndPosition", [source, 0, (self.x << 16) | self.y, X.CurrentTime,
                                   self.atom("XdndActionCopy")])
        status = self.wait_for("XdndStatus")
        if not status.data[1][1] & 1:
            self.send("XdndLeave", [source, 0, 0, 0, 0])
            return False
        self.send("XdndDrop", [source, 0, X.CurrentTime, 0, 0])
        finished = self.wait_for("XdndFinished")
        # Version 5: bit 0 of the second word says the target took the drop.
        return version < 5 or bool(finished.data[1][1] & 1)
