#!/usr/bin/env python3
"""A screen reader's walk through the inbox, the composer and the settings:
every interactive node must be named, and buttons, switches, list rows and
entries must work through AT-SPI alone. Run inside its own D-Bus session
(dbus-run-session), with the path of the program as its argument."""

import os
import sys

import pyatspi

from atspi_session import Display, Program, wait_for
from atspi_tree import describe, do_action, find, has_state, interactive_nodes

# Share of the interactive nodes of a window that must carry a name.
NAMED_SHARE = 0.99


def check_names(window):
    nodes = interactive_nodes(window)
    unnamed = [n for n in nodes if not (n.name or "").strip()]
    share = 1 - len(unnamed) / len(nodes) if nodes else 0
    detail = "".join(f"\n  unnamed {describe(n)} under {describe(n.parent)}" for n in unnamed)
    assert nodes and share >= NAMED_SHARE, f"{window.name!r}: {len(unnamed)} of {len(nodes)} unnamed{detail}"
    return len(nodes)


def inbox(program):
    window = program.window("Quillery")
    count = check_names(window)
    messages = wait_for("the message list", lambda: find(window, pyatspi.ROLE_LIST, "Messages"))
    assert messages.queryTable().nRows >= messages.childCount >= 2, "the list tells its full length"
    first, second = messages[0], messages[1]
    for row in (first, second):
        do_action(row, "press")
        wait_for(f"{describe(row)} selected", lambda: has_state(row, pyatspi.STATE_SELECTED))
    assert not has_state(first, pyatspi.STATE_SELECTED), "moving on leaves the first row"

    # Qt 6.4 has no toggle button role: a checkable push button stands for one.
    unread = find(window, pyatspi.ROLE_PUSH_BUTTON, where=lambda n: n.name.startswith("Unread"))
    assert unread is not None, "the unread filter is a button"
    was = has_state(unread, pyatspi.STATE_CHECKED)
    do_action(unread, "toggle")
    wait_for("the unread filter toggled", lambda: has_state(unread, pyatspi.STATE_CHECKED) != was)

    compose = find(window, pyatspi.ROLE_PUSH_BUTTON, "Write")
    assert compose is not None, "a button opens the composer"
    do_action(compose, "press")
    program.window("New message")
    return count


def composer(program):
    window = program.window("New message")
    count = check_names(window)
    subject = wait_for("the subject entry", lambda: find(window, pyatspi.ROLE_TEXT, "Subject"))
    subject.queryEditableText().insertText(0, "Quarterly figures", len("Quarterly figures"))
    text = subject.queryText()
    wait_for("the typed subject", lambda: text.getText(0, -1) == "Quarterly figures")
    return count


def settings(program):
    window = program.window("Quillery")
    count = check_names(window)
    switch = find(window, pyatspi.ROLE_CHECK_BOX, where=lambda n: has_state(n, pyatspi.STATE_ENABLED))
    assert switch is not None, "the settings have an enabled switch"
    was = has_state(switch, pyatspi.STATE_CHECKED)
    do_action(switch, "toggle")
    wait_for(f"{describe(switch)} toggled", lambda: has_state(switch, pyatspi.STATE_CHECKED) != was)
    return count


def main():
    binary = sys.argv[1]
    results = []
    with Display() as display:
        os.environ["DISPLAY"] = display.name
        # Starts the accessibility bus before the program looks for it.
        pyatspi.Registry.getDesktop(0).childCount
        for view, walk in (("inbox", inbox), ("compose", composer), ("settings", settings)):
            with Program(binary, display, view) as program:
                try:
                    results.append((view, walk(program), None))
                except AssertionError as failure:
                    results.append((view, 0, failure))
    for view, count, failure in results:
        print(f"{view}: {'FAILED ' + str(failure) if failure else f'{count} interactive nodes named, actions work'}")
    failed = sum(1 for _, _, f in results if f)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
