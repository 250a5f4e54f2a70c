#!/usr/bin/python3
"""Drives Nookmark from outside, as a user would, through the accessibility interface.

Adds a reference through the form (auto-filled from a page served here), finds it on the dashboard,
checks what a screen reader hears of the chosen tab, chip and sort order, searches for it, marks it favourite, sees it on the favourites tab and deletes it, checking the
database file after each step. Then starts the app on a library file it cannot read and quits from
the error window. Run by run_e2e.sh, which provides the display and the buses.
Usage: e2e_drive.py <nookmark binary> <scratch folder>
"""
import http.server
import os
import sqlite3
import subprocess
import sys
import threading
import time

import pyatspi

from dump_tree import dump, walk

PAGE_TITLE = "Lighthouse keeping for beginners"
CATEGORY = "History"
# Typed one character at a time: a non-ASCII key needs a keymap change that must reach the app first.
TAG = "Küste"
# Every wait is on a condition; the limit only bounds a failure. Others may be building meanwhile.
TIMEOUT = float(os.environ.get("E2E_TIMEOUT", "30"))
# What the app finds where its library should be in the second run.
NOT_A_DATABASE = b"Notes for Tuesday, not a database.\n" * 100


class Failure(Exception):
    pass


class PageHandler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        body = (f"<html><head><meta charset='utf-8'><title>\n  {PAGE_TITLE}\n</title></head>"
                "<body><p>Lamps, lenses and logbooks.</p></body></html>").encode()
        self.send_response(200)
        self.send_header("Content-Type", "text/html; charset=utf-8")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


class Driver:
    def __init__(self, binary, scratch, name="app", library=None):
        """Starts the app in a folder of its own; library, when given, is put where its database goes."""
        self.step_name = "start the app"
        self.folder = os.path.join(scratch, name)
        os.makedirs(self.folder)
        self.database = os.path.join(self.folder, ".nookmark", "data", "databases", "nookmark.db")
        if library is not None:
            os.makedirs(os.path.dirname(self.database))
            with open(self.database, "wb") as file:
                file.write(library)
        self.log_path = os.path.join(scratch, f"{name}.log")
        self.log = open(self.log_path, "w")
        self.process = subprocess.Popen([binary], cwd=self.folder, stdout=self.log, stderr=subprocess.STDOUT)
        self.app = None

    # ---- waiting and finding -------------------------------------------------------------------

    def step(self, name):
        self.step_name = name
        print(f"step: {name}", flush=True)

    def wait_for(self, what, probe, timeout=TIMEOUT):
        deadline = time.monotonic() + timeout
        last_error = None
        while True:
            if self.process.poll() is not None:
                raise Failure(f"the app exited with status {self.process.returncode} while waiting for {what}")
            try:
                result = probe()
            except Failure:
                raise
            except Exception as error:  # the tree changes under us while views rebuild
                result, last_error = None, error
            if result:
                return result
            if time.monotonic() > deadline:
                detail = f" (last error: {last_error})" if last_error else ""
                raise Failure(f"timed out after {timeout:.0f}s waiting for {what}{detail}")
            time.sleep(0.1)

    @staticmethod
    def has_state(node, state):
        try:
            return node.getState().contains(state)
        except Exception:
            return False

    def find_all(self, role, name, within=None):
        """Showing nodes of that role whose name equals name (or contains it, for name=...-prefix '~')."""
        found = []
        for node, _ in walk(within or self.app):
            try:
                if role is not None and node.getRoleName() != role:
                    continue
                node_name = node.name or ""
            except Exception:
                continue
            matches = name[1:] in node_name if name.startswith("~") else node_name == name
            if matches and self.has_state(node, pyatspi.STATE_SHOWING):
                found.append(node)
        return found

    def find(self, role, name, within=None, timeout=TIMEOUT):
        return self.wait_for(f"{role} '{name}' on screen",
                             lambda: (self.find_all(role, name, within) or [None])[0], timeout)

    def gone(self, role, name, within=None):
        self.wait_for(f"{role} '{name}' to leave the screen", lambda: not self.find_all(role, name, within))

    def press(self, node):
        what = f"{node.getRoleName()} '{node.name}'"
        action = node.queryAction()
        names = [action.getName(i) for i in range(action.nActions)]
        for wanted in ("Press", "press", "click", "Toggle"):
            if wanted in names:
                if not action.doAction(names.index(wanted)):
                    raise Failure(f"{what} refused its {wanted} action")
                if os.environ.get("E2E_VERBOSE"):
                    print(f"  pressed {what} at {node.path}", flush=True)
                return
        raise Failure(f"{what} has no press action (actions: {names})")

    def press_named(self, role, name, within=None):
        self.press(self.find(role, name, within))

    def press_until(self, what, node_of, effect):
        """Presses the node once and waits for its effect: a press that changes nothing is a fault."""
        self.press(node_of())
        return self.wait_for(what, effect)

    @staticmethod
    def text_of(node):
        text = node.queryText()
        return text.getText(0, text.characterCount)

    # ---- the app from outside -------------------------------------------------------------------

    def attach(self):
        def application():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                app = desktop.getChildAtIndex(i)
                if app is not None and app.get_process_id() == self.process.pid and app.childCount > 0:
                    return app
            return None

        def window_id():
            result = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                                    capture_output=True, text=True, timeout=TIMEOUT)
            ids = result.stdout.split()
            return ids[-1] if ids else None

        self.app = self.wait_for("the app on the accessibility bus", application)
        window = self.wait_for("the app's window to be mapped", window_id)
        # There is no window manager: without explicit focus, typed keys go nowhere.
        self.run(["xdotool", "windowfocus", "--sync", window])

    def run(self, command):
        try:
            subprocess.run(command, check=True, capture_output=True, timeout=TIMEOUT)
        except subprocess.CalledProcessError as error:
            raise Failure(f"{' '.join(command)} failed: {error.stderr.decode(errors='replace').strip()}")
        except subprocess.TimeoutExpired:
            raise Failure(f"{' '.join(command)} did not return within {TIMEOUT:.0f}s")

    def focus(self, field):
        if not self.has_state(field, pyatspi.STATE_FOCUSED):
            field.queryComponent().grabFocus()
        self.wait_for(f"focus in the field '{field.name}'", lambda: self.has_state(field, pyatspi.STATE_FOCUSED))

    def type_into(self, field, text):
        """Types text at the end of a focused field and waits until the field shows it."""
        self.focus(field)
        expected = self.text_of(field)
        chunks, run = [], ""
        for ch in text:
            if ch.isascii():
                run += ch
            else:
                chunks += [run, ch] if run else [ch]
                run = ""
        if run:
            chunks.append(run)
        for chunk in chunks:
            before, expected = expected, expected + chunk
            for attempt in range(3):
                self.run(["xdotool", "type", "--delay", "30" if chunk.isascii() else "150", chunk])
                try:
                    self.wait_for(f"'{expected}' in the field '{field.name}'",
                                  lambda: self.text_of(field) == expected, 5 if attempt < 2 else TIMEOUT)
                    break
                except Failure:
                    # A remapped key can arrive after the keymap was restored and is then lost; only
                    # that case (nothing typed) is retried.
                    if chunk.isascii() or self.text_of(field) != before or attempt == 2:
                        raise Failure(f"the field '{field.name}' shows '{self.text_of(field)}' "
                                      f"after typing '{chunk}', expected '{expected}'")

    def key(self, name):
        self.run(["xdotool", "key", name])

    def rows(self, sql):
        connection = sqlite3.connect(f"file:{self.database}?mode=ro", uri=True, timeout=10)
        try:
            return connection.execute(sql).fetchall()
        finally:
            connection.close()

    def await_rows(self, what, sql, expected):
        try:
            self.wait_for(what, lambda: self.rows(sql) == expected)
        except Failure as failure:
            try:
                actual = self.rows(sql)
            except Exception as error:
                actual = error
            raise Failure(f"{failure}; {sql} gave {actual!r}, expected {expected!r}")

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait(10)
        self.log.close()

    def report_failure(self, message):
        print(f"e2e: FAIL in step '{self.step_name}': {message}", flush=True)
        if self.app is not None and self.process.poll() is None:
            print("---- accessible tree of the app ----", flush=True)
            try:
                dump(self.app)
            except Exception as error:
                print(f"(could not read the tree: {error})")
        self.log.flush()
        print("---- app log ----")
        with open(self.log_path, errors="replace") as log:
            print(log.read() or "(empty)")
        print("e2e: FAILED", flush=True)


def drive(d, url):
    d.attach()
    home = lambda: d.find_all("heading", "Nookmark")

    d.step("a new database with the seed categories and no references")
    d.await_rows("the new database", "SELECT (SELECT count(*) FROM categories), (SELECT count(*) FROM refs)",
                 [(14, 0)])
    d.find("label", "No references yet\nTap + to add your first one")

    d.step("add a reference through the form, auto-filled from the page")
    form = d.press_until("the add page", lambda: d.find("push button", "Add Reference"),
                         lambda: (d.find_all("page tab", "Add Reference") or [None])[0])
    d.find("heading", "Add Reference", form)
    d.type_into(d.find("text", "URL", form), url)
    title = d.find("text", "Title", form)
    d.press_until("the title filled in from the page", lambda: d.find("push button", "Auto-fill", form),
                  lambda: d.text_of(title) == PAGE_TITLE)
    category = d.find("combo box", "Category", form)
    d.focus(category)
    d.key("space")
    d.press_until(f"'{CATEGORY}' chosen in the drop-down", lambda: d.find("list item", CATEGORY),
                  lambda: category.description == CATEGORY)
    tags = d.find("panel", "Tags", form)
    d.type_into(d.find("text", "Add tag", tags), TAG)
    d.key("Return")
    d.find("label", TAG, tags)
    d.press_until("the form to close", lambda: d.find("push button", "Save Reference", form), home)
    d.await_rows("the reference in the database", "SELECT count(*), title, url, category, is_favourite FROM refs",
                 [(1, PAGE_TITLE, url, CATEGORY, 0)])
    saved_tags = d.rows("SELECT tags FROM refs")[0][0]
    if saved_tags.split(", ")[-1] != TAG:
        raise Failure(f"the tags were saved as {saved_tags!r}; expected them to end with {TAG!r}")

    d.step("find it on the dashboard")
    card = d.find("list item", PAGE_TITLE)
    d.find("label", "1 items")
    d.find("label", "Total: 1")
    d.find("label", CATEGORY, card)

    d.step("screen readers hear which tab, chip and sort order are chosen")
    d.wait_for("the Dashboard tab checked", lambda: d.has_state(d.find("page tab", "Dashboard"), pyatspi.STATE_CHECKED))
    d.wait_for("the 'All' chip checked", lambda: d.has_state(d.find("check box", "All"), pyatspi.STATE_CHECKED))
    newest = d.press_until("the sort menu", lambda: d.find("push button", "Sort"),
                           lambda: (d.find_all("menu item", "Newest first") or [None])[0])
    d.wait_for("'Newest first' checked", lambda: d.has_state(newest, pyatspi.STATE_CHECKED))
    if d.has_state(d.find("menu item", "Oldest first"), pyatspi.STATE_CHECKED):
        raise Failure("'Oldest first' is checked too")
    d.key("Escape")
    d.gone("menu item", "Newest first")

    d.step("search for it")
    search = d.press_until("the search field", lambda: d.find("push button", "Search"),
                           lambda: (d.find_all("text", "Search") or [None])[0])
    d.type_into(search, "lighthouse")
    d.find("list item", PAGE_TITLE)
    d.find("label", "1 items")
    d.type_into(search, "zz")
    d.find("label", 'No results for "lighthousezz"')
    d.gone("list item", PAGE_TITLE)
    d.press_until("the search to end", lambda: d.find("push button", "Clear search"), home)
    d.find("list item", PAGE_TITLE)

    d.step("mark it favourite")
    d.press_until("the favourite flag in the database",
                  lambda: d.find("check box", "Add to favourites", d.find("list item", PAGE_TITLE)),
                  lambda: d.rows("SELECT is_favourite FROM refs") == [(1,)])
    star = d.find("check box", "Remove from favourites", d.find("list item", PAGE_TITLE))
    d.wait_for("the star shown as checked", lambda: d.has_state(star, pyatspi.STATE_CHECKED))
    d.find("label", "Favourites: 1")

    d.step("see it on the favourites tab")
    d.press_until("the favourites tab", lambda: d.find("page tab", "Favourites"),
                  lambda: not d.find_all("label", "1 items"))  # the dashboard is hidden
    d.find("list item", PAGE_TITLE)
    d.press_until("the dashboard tab", lambda: d.find("page tab", "Dashboard"),
                  lambda: d.find_all("label", "1 items"))

    d.step("delete it")
    card = d.find("list item", PAGE_TITLE)
    d.press_until("the card to expand", lambda: card, lambda: card.description == "Expanded")
    dialog = d.press_until("the delete dialog", lambda: d.find("push button", "Delete", card),
                           lambda: (d.find_all("dialog", "Delete Reference") or [None])[0])
    d.find("label", f'Delete "{PAGE_TITLE}"?', dialog)
    d.press_until("the reference gone from the database", lambda: d.find("push button", "Delete", dialog),
                  lambda: d.rows("SELECT count(*) FROM refs") == [(0,)])
    d.find("label", "No references yet\nTap + to add your first one")
    d.await_rows("the categories kept", "SELECT count(*) FROM categories", [(14,)])


def drive_failed_start(d):
    d.attach()
    d.step("a library file that cannot be read: the error window names it")
    d.find("heading", "Nookmark could not start")
    d.find("label", "~" + d.database)

    d.step("quit from the error window: a failure status, the file left as it was")
    d.press_named("push button", "Quit")
    try:
        status = d.process.wait(TIMEOUT)
    except subprocess.TimeoutExpired:
        raise Failure(f"the app still runs {TIMEOUT:.0f}s after Quit")
    if status == 0:
        raise Failure("the app exited with status 0 after it could not start")
    with open(d.database, "rb") as file:
        if file.read() != NOT_A_DATABASE:
            raise Failure("the unreadable library file was changed")


def run_scenario(driver, scenario, *arguments):
    try:
        scenario(driver, *arguments)
        return True
    except Failure as failure:
        driver.report_failure(str(failure))
    except Exception as error:  # an AT-SPI or D-Bus error: still report where it happened
        driver.report_failure(f"{type(error).__name__}: {error}")
    finally:
        driver.stop()
    return False


def main():
    if len(sys.argv) != 3:
        print(f"usage: {sys.argv[0]} <nookmark binary> <scratch folder>", file=sys.stderr)
        return 2
    binary, scratch = sys.argv[1], sys.argv[2]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), PageHandler)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = f"http://127.0.0.1:{server.server_address[1]}/lighthouses"

    try:
        passed = run_scenario(Driver(binary, scratch), drive, url)
    finally:
        server.shutdown()
    if passed:
        passed = run_scenario(Driver(binary, scratch, "broken", NOT_A_DATABASE), drive_failed_start)
    if not passed:
        return 1
    print("e2e: 2 passed, 0 failed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
