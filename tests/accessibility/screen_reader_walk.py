#!/usr/bin/env python3
"""A screen reader's walk through the inbox, the composer, a mail with links
among its words, every page of the settings and the access banner: every
window is listed under the program by its title, every interactive node must
be named, and buttons, switches, list rows, links, dialogs and entries must
work through AT-SPI alone; the keyboard's focus is heard where it stops,
choices tell which one is taken and links where they lead. Run inside its
own D-Bus session (dbus-run-session), with the path of the program as its
argument."""

import os
import sys

import pyatspi

from atspi_session import Display, Events, Keyboard, Program, RuntimeFolder, wait_for
from atspi_tree import describe, do_action, find, has_state, interactive_nodes, walk as walk_tree

# Share of the interactive nodes of a window that must carry a name.
NAMED_SHARE = 0.99


class Walk:
    """What one walk did, for the closing lines."""

    def __init__(self, events, keyboard):
        self.events, self.keyboard = events, keyboard
        self.figures, self.actions = [], []

    def check_names(self, window, place):
        nodes = interactive_nodes(window)
        unnamed = [n for n in nodes if not (n.name or "").strip()]
        share = 1 - len(unnamed) / len(nodes) if nodes else 0
        detail = "".join(f"\n  unnamed {describe(n)} under {describe(n.parent)}" for n in unnamed)
        assert nodes and share >= NAMED_SHARE, f"{place}: {len(unnamed)} of {len(nodes)} unnamed{detail}"
        self.figures.append(f"{place}: {len(nodes) - len(unnamed)} of {len(nodes)} interactive nodes named")

    def did(self, action):
        self.actions.append(action)


def check_windows_named(program, *titles):
    """Every window of the program is a child of it, named by its title."""
    names = wait_for(f"windows {titles}", lambda: [w.name for w in program.app if w is not None]
                     if len(program.app) >= len(titles) else None)
    for title in titles:
        assert any(title in name for name in names), f"no window titled like {title!r} among {names}"
    assert all(names), f"a window has no name: {names}"


def toggle(node, what, walk):
    was = has_state(node, pyatspi.STATE_CHECKED)
    do_action(node, "toggle")
    wait_for(f"{what} toggled", lambda: has_state(node, pyatspi.STATE_CHECKED) != was)
    walk.events.wait(f"{what} told as toggled", "object:state-changed:checked", node.getRole(), node.name)
    walk.did(f"toggled {what}")


def tab_to(walk, role, name, most=40):
    """Presses Tab until the focus lands on the node, as a screen reader hears it."""
    for _ in range(most):
        before = len(walk.events.heard)
        walk.keyboard.press("Tab")
        wait_for("the focus moved on", lambda: any(t.startswith("focus:") for t, *_ in walk.events.heard[before:]))
        if walk.events.has_heard("focus:", role, name):
            return
    raise AssertionError(f"{most} presses of Tab never told the focus on {name!r}")


def choices(root, role=pyatspi.ROLE_RADIO_BUTTON):
    """The names of the choices below root, and the one taken (None unless exactly one is)."""
    nodes = [n for n, _ in walk_tree(root) if n.getRole() == role]
    taken = [n.name for n in nodes if has_state(n, pyatspi.STATE_CHECKED)]
    return [n.name for n in nodes], taken[0] if len(taken) == 1 else None


def inbox(program, walk):
    window = program.window("Quillery")
    check_windows_named(program, "Quillery")
    walk.check_names(window, "inbox")
    # A stop that is no control of its own and a dropdown's trigger.
    tab_to(walk, pyatspi.ROLE_PANEL, "Inbox")
    tab_to(walk, pyatspi.ROLE_PUSH_BUTTON, "All mailboxes")
    walk.did("heard the focus reach the message column and the mailbox picker")
    messages = wait_for("the message list", lambda: find(window, pyatspi.ROLE_LIST, "Messages"))
    rows = messages.queryTable().nRows
    assert rows > messages.childCount >= 2, f"the list tells its full length: {rows} rows, {messages.childCount} drawn"
    first, second = messages[0], messages[1]
    for row in (first, second):
        do_action(row, "press")
        wait_for(f"{describe(row)} selected", lambda: has_state(row, pyatspi.STATE_SELECTED))
    assert not has_state(first, pyatspi.STATE_SELECTED), "moving on leaves the first row"
    walk.events.wait("the row told as selected", "object:state-changed:selected", pyatspi.ROLE_LIST_ITEM, second.name, 1)
    walk.did(f"moved through the rows of a list of {rows}")
    # The open message is read: its header, then its text.
    subject = second.name.split(" — ", 1)[-1]
    header = wait_for("the message header", lambda: find(window, pyatspi.ROLE_LABEL,
                                                         where=lambda n: n.name.startswith(subject)))
    assert find(window, pyatspi.ROLE_LABEL, where=lambda n: n is not header and len(n.name) > 40), "the text is read"
    walk.did("read the open message")
    do_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "Archive"), "press")
    walk.events.wait("the toast told", "object:state-changed:showing", pyatspi.ROLE_NOTIFICATION)
    walk.events.wait("the changed counts told", "object:property-change:accessible-name", pyatspi.ROLE_LIST_ITEM)
    walk.did("archived the message and heard the toast")

    # Qt 6.4 has no toggle button role: a checkable push button stands for one.
    unread = find(window, pyatspi.ROLE_PUSH_BUTTON, where=lambda n: n.name.startswith("Unread"))
    assert unread is not None, "the unread filter is a button"
    toggle(unread, "the unread filter", walk)

    new_label = find(window, pyatspi.ROLE_LIST_ITEM, "New label")
    do_action(new_label, "press")
    dialog = wait_for("the label dialog", lambda: find(window, pyatspi.ROLE_DIALOG))
    title = dialog.name
    assert title, "the dialog is named by its title"
    walk.check_names(dialog, f"dialog {title!r}")
    colours, taken = choices(dialog)
    assert colours == ["Blue", "Green", "Orange", "Red", "Violet", "Teal", "Pink", "Grey"] and taken, \
        f"the colours are named as users call them, one taken: {colours}, {taken}"
    do_action(find(dialog, pyatspi.ROLE_PUSH_BUTTON, "Cancel"), "press")
    wait_for("the dialog closed", lambda: find(window, pyatspi.ROLE_DIALOG) is None)
    walk.did(f"opened and cancelled the dialog {title!r}")

    do_action(find(window, pyatspi.ROLE_PUSH_BUTTON, "Write"), "press")
    check_windows_named(program, "Quillery", "New message")
    walk.did("opened the composer with Write")


def type_into(entry, words):
    entry.queryEditableText().insertText(0, words, len(words))
    text = entry.queryText()
    wait_for(f"{words!r} typed", lambda: text.getText(0, -1).startswith(words))


def composer(program, walk):
    window = program.window("Preventivo")
    check_windows_named(program, "Quillery", "Preventivo")
    walk.check_names(window, "composer")
    subject = wait_for("the subject entry", lambda: find(window, pyatspi.ROLE_TEXT, "Subject"))
    do_action(subject, "setFocus")
    walk.events.wait("the focus told", "focus:", pyatspi.ROLE_TEXT, "Subject")
    type_into(subject, "Quarterly figures ")
    body = find(window, pyatspi.ROLE_TEXT, where=lambda n: has_state(n, pyatspi.STATE_MULTI_LINE))
    assert body is not None, "the rich editor is a multi-line entry"
    type_into(body, "Dear Giulia, ")
    walk.did("moved the focus to the subject, typed into it and into the rich editor")
    toggle(find(window, pyatspi.ROLE_PUSH_BUTTON, "Bold"), "bold", walk)


def link_in_paragraph(program, walk):
    window = program.window("Quillery")
    link = wait_for("the link inside the paragraph", lambda: find(window, pyatspi.ROLE_LINK, "Giulia Rossi"))
    walk.check_names(window, "a mail with links")
    paragraph = link.parent
    assert paragraph.getRole() == pyatspi.ROLE_LABEL and paragraph.name.startswith("For the quote, write to Giulia"), \
        f"the link is a part of its paragraph, not {describe(paragraph)}"
    names = [paragraph[i].name for i in range(paragraph.childCount)]
    assert names == ["Giulia Rossi", "the price list"], f"each link of the paragraph is a node: {names}"
    targets = [paragraph[i].description for i in range(paragraph.childCount)]
    assert targets == ["mailto:giulia.rossi@example.org", "https://example.org/prices"], f"where they lead: {targets}"
    inside, around = (n.queryComponent().getExtents(pyatspi.DESKTOP_COORDS) for n in (link, paragraph))
    assert around.x <= inside.x and inside.x + inside.width <= around.x + around.width and inside.width > 0, \
        f"the link lies inside its paragraph: {inside} in {around}"
    do_action(link, "press")
    check_windows_named(program, "Quillery", "New message")
    walk.did("pressed the mail link inside a paragraph and the composer opened")


def settings(program, walk):
    window = program.window("Quillery")
    pages = wait_for("the settings pages", lambda: find(window, pyatspi.ROLE_LIST, "Settings"))
    for index in range(pages.childCount):
        page = pages[index]
        do_action(page, "press")
        wait_for(f"the page {page.name!r}", lambda: has_state(page, pyatspi.STATE_SELECTED))
        walk.check_names(window, f"settings › {page.name}")
    walk.did(f"went through the {pages.childCount} settings pages")
    do_action(find(pages, pyatspi.ROLE_LIST_ITEM, "Appearance"), "press")
    themes = wait_for("the theme cards", lambda: [find(window, pyatspi.ROLE_RADIO_BUTTON, n) for n in ("System", "Light", "Dark")]
                      if find(window, pyatspi.ROLE_RADIO_BUTTON, "Dark") else None)
    taken = lambda: [t.name for t in themes if has_state(t, pyatspi.STATE_CHECKED)]
    was = taken()
    assert len(was) == 1 and was != ["Dark"], f"one theme is taken: {was}"
    do_action(themes[2], "toggle")
    wait_for("the dark theme taken", lambda: taken() == ["Dark"])
    walk.did(f"heard the theme {was[0]!r} taken and took the dark one")
    do_action(find(pages, pyatspi.ROLE_LIST_ITEM, "Notifications"), "press")
    switch = wait_for("a switch of the notifications", lambda: find(
        window, pyatspi.ROLE_CHECK_BOX, where=lambda n: has_state(n, pyatspi.STATE_ENABLED)))
    toggle(switch, f"the switch {switch.name!r}", walk)


def access_banner(program, walk):
    check_windows_named(program, "Quillery · Demo", "Quillery")
    banner = program.window_where(lambda w: find(w, pyatspi.ROLE_NOTIFICATION) is not None)
    walk.check_names(banner, "access banner")
    notice = find(banner, pyatspi.ROLE_NOTIFICATION)
    assert any(c.isdigit() for c in notice.name), f"the banner tells its code: {notice.name!r}"
    copy = find(banner, pyatspi.ROLE_PUSH_BUTTON, "Copy")
    do_action(copy, "press")
    wait_for("the code copied", lambda: find(banner, pyatspi.ROLE_PUSH_BUTTON, "Copied"))
    walk.did("heard the access code and copied it")


def main():
    binary = sys.argv[1]
    results = []
    with Display() as display, RuntimeFolder():
        os.environ["DISPLAY"] = display.name
        # Starts the accessibility bus before the program looks for it.
        pyatspi.Registry.getDesktop(0).childCount
        keyboard = Keyboard(display)
        fixture = os.path.join(os.path.dirname(os.path.abspath(__file__)), "link_in_paragraph.html")
        for view, steps, arguments in (("inbox", inbox, ()), ("compose-rich", composer, ()),
                                       ("html", link_in_paragraph, ("--demo-html", fixture)),
                                       ("settings", settings, ()), ("access-code", access_banner, ())):
            walk = Walk(Events(), keyboard)
            with Program(binary, display, view, *arguments) as program:
                try:
                    steps(program, walk)
                    results.append((view, walk, None))
                except AssertionError as failure:
                    results.append((view, walk, failure))
    for view, walk, failure in results:
        print(f"{view}: {'FAILED ' + str(failure) if failure else 'passed'}")
        for line in walk.figures + walk.actions:
            print(f"  {line}")
    failed = sum(1 for _, _, f in results if f)
    print(f"{len(results) - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
