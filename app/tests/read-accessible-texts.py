#!/usr/bin/python3
# Reads, as a screen reader does, the texts one program exposes on the accessibility bus.
#
# Usage: read-accessible-texts.py <pid>. Each line "read" on standard input answers with the text
# of every label and text field on the screen in the program's windows, and of every table cell,
# one record a line, in the windows' order, then a line "end":
#   label<TAB>text      entry<TAB>text      cell<TAB>table<TAB>row<TAB>column<TAB>text
# Tabs, newlines and backslashes in a text are written \t, \n and \\. When the program cannot be
# found on the bus, the answer is "error<TAB>why" and "end". End of input ends the reader.
import sys
import time

try:
    import pyatspi
except ImportError as e:
    print("error\tpyatspi is not installed: %s" % e, flush=True)
    sys.exit(0)


def escape(text):
    return text.replace("\\", "\\\\").replace("\t", "\\t").replace("\n", "\\n")


def find_application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:
            continue
    return None


def text_of(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except Exception:
        return accessible.name or ""


def read(app, out):
    tables = 0
    stack = [app]
    while stack:
        node = stack.pop()
        try:
            role = node.getRole()
        except Exception:
            continue
        if role in (pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE):
            table = node.queryTable()
            for row in range(table.nRows):
                for column in range(table.nColumns):
                    cell = table.getAccessibleAt(row, column)
                    if cell is not None:
                        out.append("cell\t%d\t%d\t%d\t%s" % (tables, row, column, escape(text_of(cell))))
            tables += 1
            continue
        # A label or field off the screen (hidden, or of a page not shown) shows the user nothing.
        if role in (pyatspi.ROLE_LABEL, pyatspi.ROLE_TEXT, pyatspi.ROLE_ENTRY) and node.getState().contains(
            pyatspi.STATE_SHOWING
        ):
            kind = "label" if role == pyatspi.ROLE_LABEL else "entry"
            out.append(kind + "\t" + escape(text_of(node)))
        # Children in reverse, so that the records come in the windows' own order.
        stack.extend(node.getChildAtIndex(i) for i in reversed(range(node.childCount)))


def main():
    pid = int(sys.argv[1])
    app = None
    for line in sys.stdin:
        if line.strip() != "read":
            continue
        out = []
        # The program registers on the bus while it starts; the limit only guards a hang and
        # stays below the caller's own (40 s).
        for _ in range(300):
            app = app or find_application(pid)
            if app is not None:
                break
            time.sleep(0.1)
        if app is None:
            out.append("error\tno application with process id %d on the accessibility bus" % pid)
        else:
            try:
                read(app, out)
            except Exception as e:
                out = ["error\treading failed: %s" % e]
        out.append("end")
        print("\n".join(out), flush=True)


if __name__ == "__main__":
    main()
