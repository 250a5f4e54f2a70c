#!/usr/bin/python3
"""Prints the accessible tree of a running Nookmark, for writing and mending the end-to-end driver.

Run it inside the session that run_e2e.sh sets up:
  tests/e2e/run_e2e.sh --dump <nookmark binary>
It prints every showing node as: role 'name' [description] {actions}, indented by depth.
"""
import sys

import pyatspi


def describe(node):
    try:
        role = node.getRoleName()
        name = node.name or ""
        description = node.description or ""
    except Exception as error:  # a node that vanished while we looked
        return f"<gone: {error}>"
    actions = []
    try:
        action = node.queryAction()
        actions = [action.getName(i) for i in range(action.nActions)]
    except Exception:
        pass
    states = []
    try:
        state = node.getState()
        for flag, label in ((pyatspi.STATE_FOCUSED, "focused"), (pyatspi.STATE_CHECKED, "checked"),
                            (pyatspi.STATE_SELECTED, "selected"), (pyatspi.STATE_SENSITIVE, None)):
            if state.contains(flag) and label:
                states.append(label)
        if not state.contains(pyatspi.STATE_SENSITIVE):
            states.append("disabled")
    except Exception:
        pass
    extra = ""
    try:
        text = node.queryText()
        extra = f" text={text.getText(0, text.characterCount)!r}"
    except Exception:
        pass
    return (f"{role} {name!r}" + (f" [{description}]" if description else "")
            + (f" {{{', '.join(actions)}}}" if actions else "") + (f" <{' '.join(states)}>" if states else "") + extra)


def walk(node, depth=0, skip=None):
    """Yields (node, depth) for node and everything below it, depth first; a node for which
    skip(node, depth) is true is left out with all below it. Nodes that vanish are passed over."""
    if node is None or depth > 80:
        return
    try:
        if skip and skip(node, depth):
            return
    except Exception:
        return
    yield node, depth
    try:
        count = node.childCount
    except Exception:
        return
    for i in range(count):
        try:
            child = node.getChildAtIndex(i)
        except Exception:
            continue
        yield from walk(child, depth + 1, skip)


def dump(node, out=sys.stdout, only_showing=True):
    def hidden(candidate, depth):
        return only_showing and depth > 1 and not candidate.getState().contains(pyatspi.STATE_SHOWING)

    for found, depth in walk(node, skip=hidden):
        print("  " * depth + describe(found), file=out)


if __name__ == "__main__":
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        dump(desktop.getChildAtIndex(i))
