"""Reading a program's accessibility tree the way a screen reader does."""

import pyatspi

# The roles a user acts on, and so must hear a name for.
INTERACTIVE_ROLES = {
    pyatspi.ROLE_PUSH_BUTTON, pyatspi.ROLE_TOGGLE_BUTTON, pyatspi.ROLE_CHECK_BOX, pyatspi.ROLE_RADIO_BUTTON,
    pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY, pyatspi.ROLE_PASSWORD_TEXT, pyatspi.ROLE_LIST_ITEM,
    pyatspi.ROLE_MENU_ITEM, pyatspi.ROLE_CHECK_MENU_ITEM, pyatspi.ROLE_RADIO_MENU_ITEM, pyatspi.ROLE_PAGE_TAB,
    pyatspi.ROLE_LINK, pyatspi.ROLE_COMBO_BOX, pyatspi.ROLE_SLIDER, pyatspi.ROLE_SPIN_BUTTON,
}
# A bound on the walk, far above any window's size, against a tree that loops.
MAX_NODES = 20000


def walk(root):
    """Every node below root, depth first, with its depth."""
    stack, seen = [(root, 0)], 0
    while stack:
        node, depth = stack.pop()
        seen += 1
        if seen > MAX_NODES:
            raise AssertionError("the tree has no end")
        yield node, depth
        children = [node.getChildAtIndex(i) for i in range(node.childCount)]
        stack.extend((c, depth + 1) for c in reversed(children) if c is not None)


def describe(node):
    return f"{node.getRoleName()} {node.name!r}"


def has_state(node, state):
    return node.getState().contains(state)


def interactive_nodes(root):
    return [n for n, _ in walk(root) if n.getRole() in INTERACTIVE_ROLES]


def find(root, role, name=None, where=lambda n: True):
    """The first node of the role (and name, when given) that passes `where`."""
    for node, _ in walk(root):
        if node.getRole() == role and (name is None or node.name == name) and where(node):
            return node
    return None


def do_action(node, *names):
    """Runs the first of the named actions the node offers."""
    action = node.queryAction()
    offered = [action.getName(i) for i in range(action.nActions)]
    for wanted in names:
        for i, got in enumerate(offered):
            if got.lower() == wanted.lower():
                action.doAction(i)
                return
    raise AssertionError(f"{describe(node)} offers {offered}, none of {names}")


def dump(root):
    for node, depth in walk(root):
        states = [pyatspi.stateToString(s) for s in node.getState().getStates()]
        print("  " * depth + describe(node), " ".join(states))
