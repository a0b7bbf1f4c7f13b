"""Prints, from the desktop's accessibility bus (AT-SPI), what a screen
reader finds in the application of the given name: the application, then
each control it can stop at, as "ROLE: NAME", in the tree's order.
    read_accessible_tree.py APPLICATION [SECONDS]"""
import sys
import time

import pyatspi

# The roles of what a user works with; the frames, fillers and scroll bars
# around them are left out.
CONTROL_ROLES = {"text", "push button", "entry", "label", "check box", "combo box"}


def find_application(name, seconds):
    desktop = pyatspi.Registry.getDesktop(0)
    for _ in range(int(seconds * 10)):
        for application in desktop:
            if application is not None and application.name == name:
                return application
        time.sleep(0.1)
    return None


def controls(node):
    for child in node:
        if child is None:
            continue
        role = child.getRoleName()
        if role in CONTROL_ROLES:
            yield f"{role}: {child.name}"
        yield from controls(child)


def main():
    name = sys.argv[1]
    application = find_application(name, float(sys.argv[2]) if len(sys.argv) > 2 else 10)
    if application is None:
        print(f"no application named {name} on the accessibility bus", file=sys.stderr)
        return 1
    print(f"{application.getRoleName()}: {application.name}")
    for line in controls(application):
        print(line)
    return 0


sys.exit(main())
