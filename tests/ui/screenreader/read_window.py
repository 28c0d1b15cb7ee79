"""Reads the window of the program as a screen reader does, over AT-SPI.

Started inside a private D-Bus session with the program's command line after
"--": starts the program, finds its block button named BLOCK, presses it
through its action, waits for the grid cells named CELL; with PICTURE it
presses the first cell and waits for the strip's item PICTURE, selected, and
the viewer's picture; then it reads the status bar and waits for it to
change. Prints one line per finding ("found: ...", "status: ...") and exits 0
when everything was there in time, 1 otherwise, naming what was missing.
"""

import argparse
import subprocess
import sys
import time

import pyatspi
from gi.repository import Gio, GLib

# The whole reading, the program's start and its site's download included.
BOUND_SECONDS = 90
DEADLINE = time.monotonic() + BOUND_SECONDS


def wait_for(what, find):
    """Polls `find` until it answers something, dispatching AT-SPI events
    meanwhile; exits when the bound passes first."""
    while time.monotonic() < DEADLINE:
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)
        found = find()
        if found:
            return found
        time.sleep(0.05)
    print(f"missing: {what}")
    sys.exit(1)


def program_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for index in range(desktop.childCount):
        application = desktop.getChildAtIndex(index)
        try:
            if application is not None and application.get_process_id() == pid:
                return application
        except GLib.Error:
            continue
    return None


def descendants(root, wanted):
    """The showing descendants of `root` for which `wanted` holds."""
    return pyatspi.utils.findAllDescendants(
        root,
        lambda node: node.getState().contains(pyatspi.STATE_SHOWING) and wanted(node))


def described(node):
    return f"{node.getRoleName()} {node.name!r}"


def press(node):
    actions = node.queryAction()
    names = [actions.getName(index) for index in range(actions.nActions)]
    if "Press" not in names:
        print(f"missing: a press action on {described(node)}, it has {names}")
        sys.exit(1)
    actions.doAction(names.index("Press"))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--block", required=True)
    parser.add_argument("--cell", action="append", required=True)
    # Pressing the first cell then shows the strip with this picture selected.
    parser.add_argument("--picture")
    parser.add_argument("program", nargs=argparse.REMAINDER)
    arguments = parser.parse_args()
    command = arguments.program[1:] if arguments.program[:1] == ["--"] else arguments.program

    # What a screen reader does as it starts: the programs of the session
    # then put their accessible objects on the accessibility bus.
    session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.freedesktop.DBus.Properties", "Set",
                      GLib.Variant("(ssv)", ("org.a11y.Status", "ScreenReaderEnabled",
                                             GLib.Variant("b", True))),
                      None, Gio.DBusCallFlags.NONE, -1, None)

    names_seen = []
    pyatspi.Registry.registerEventListener(
        lambda event: names_seen.append((event.source.getRoleName(), event.source.name)),
        "object:property-change:accessible-name")
    focus_seen = []
    pyatspi.Registry.registerEventListener(
        lambda event: focus_seen.append(described(event.source)) if event.detail1 else None,
        "object:state-changed:focused")

    program = subprocess.Popen(command)
    try:
        application = wait_for("the program on the accessibility bus",
                               lambda: program_application(program.pid))
        print(f"found: application {application.name!r}")
        # The virtual screen has no window manager to give the new window the
        # keyboard, as a desktop does: the reader's focus is the active window's.
        subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(program.pid),
                        "--name", "^Tessivar$", "windowfocus", "--sync"], check=True, timeout=60)

        block = wait_for(f"the block button {arguments.block!r}", lambda: descendants(
            application,
            lambda node: node.getRole() == pyatspi.ROLE_PAGE_TAB and node.name == arguments.block))
        block = block[0]
        print(f"found: {described(block)} in {described(block.parent)}")
        # Once the bar is built the keyboard's focus is on its first block.
        focused = wait_for("a focused block button", lambda: descendants(
            application, lambda node: node.getRole() == pyatspi.ROLE_PAGE_TAB
            and node.getState().contains(pyatspi.STATE_FOCUSED)))
        print(f"focused: {described(focused[0])}")
        press(block)
        wait_for(f"the block {arguments.block!r} selected",
                 lambda: block.getState().contains(pyatspi.STATE_SELECTED))
        print(f"found: {described(block)} selected")

        for cell in arguments.cell:
            found = wait_for(f"the cell {cell!r}", lambda cell=cell: descendants(
                application,
                lambda node: node.getRole() == pyatspi.ROLE_LIST_ITEM and node.name == cell))
            print(f"found: {described(found[0])} in {described(found[0].parent)}")
        # An opened block has the focus on its first cell, and the move is told.
        wait_for("the focus moving to a cell",
                 lambda: any(seen.startswith("list item") for seen in focus_seen))
        for seen in focus_seen:
            print(f"focus moved: {seen}")

        if arguments.picture:
            cell = descendants(application, lambda node: node.getRole() == pyatspi.ROLE_LIST_ITEM
                               and node.name == arguments.cell[0])[0]
            press(cell)
            picture = wait_for(f"the strip's picture {arguments.picture!r}", lambda: descendants(
                application, lambda node: node.getRole() == pyatspi.ROLE_LIST_ITEM
                and node.name == arguments.picture
                and node.getState().contains(pyatspi.STATE_SELECTED)))
            print(f"found: {described(picture[0])} in {described(picture[0].parent)} selected")
            viewer = wait_for("the viewer showing a picture", lambda: descendants(
                application, lambda node: node.getRole() == pyatspi.ROLE_IMAGE and node.name))
            print(f"found: {described(viewer[0])}")

        status = wait_for("a status bar with a text", lambda: descendants(
            application,
            lambda node: node.getRole() == pyatspi.ROLE_STATUS_BAR and node.name))
        print(f"status: {status[0].name}")
        wait_for("a name change of the status bar",
                 lambda: any(role == "status bar" for role, _ in names_seen))
        for role, name in names_seen:
            if role == "status bar":
                print(f"status changed: {name}")
        return 0
    finally:
        program.terminate()
        program.wait()


if __name__ == "__main__":
    sys.exit(main())
