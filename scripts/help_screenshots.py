#!/usr/bin/python3
"""Makes the screenshots of the user guide with the program itself.

Run by scripts/help-screenshots.sh inside an X server of its own (Xvfb) and a D-Bus session
with the accessibility bus, so that the controls can be found by what a person reads on them.
The reader simulator plays the demonstration scenario; the mouse and the keyboard are driven
through xdotool, the windows captured with ImageMagick's import and turned into small palette
PNGs with pngquant.

    help_screenshots.py --bin BUILD/bin --scenario demo/scenario.json --out doc/help/img
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time

import pyatspi

# The main window's size in the pictures; small enough for a page, large enough to read.
WIDTH, HEIGHT = 1280, 720
MAIN_TITLE = "Кордан 3"
SIM_TITLE = "Симулятор считывателя"
EDIT_TITLE = "Редактирование данных"
PORT_TITLE = "Задание порта"

# Places of the demonstration's marks and holders of its ERDs, as a supervisor enters them.
MARK_PLACES = {
    "0000A1B2": "Проходная, главный вход",
    "0000A1B3": "Склад № 2, ворота",
    "0000A1B4": "Автостоянка, шлагбаум",
    "0000A1B5": "Офис, 2-й этаж",
}
ERD_HOLDERS = {
    "00A1F3": "Иванов И. И., 1-й пост",
    "00A1F4": "Петров П. П., 2-й пост",
    "00A1F5": "Сидоров С. С., 3-й пост",
    "00A1F6": "Козлов К. К., 4-й пост",
    "00B001": "Резервный прибор",
}


def fail(why):
    sys.exit("help_screenshots: " + why)


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def wait_for(what, check, timeout=20.0):
    deadline = time.monotonic() + timeout
    while True:
        try:
            result = check()
        except Exception:  # the accessibility tree changes while it is read
            result = None
        if result:
            return result
        if time.monotonic() > deadline:
            fail("timed out waiting for " + what)
        time.sleep(0.2)


class Simulator:
    """kordan-sim with its window; devices are put on the reader through its standard input."""

    def __init__(self, exe, scenario, link):
        self.proc = subprocess.Popen([exe, "--scenario", scenario, "--link", link],
                                     stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if not line.startswith("ready "):
            fail("the simulator did not start: " + line)

    def command(self, text):
        self.proc.stdin.write(text + "\n")
        self.proc.stdin.flush()
        reply = self.proc.stdout.readline().strip()
        if reply != "ok":
            fail(f"simulator: {text}: {reply}")

    def quit(self):
        if self.proc.poll() is None:
            self.command("quit")
            self.proc.wait(timeout=10)


def states(acc):
    return acc.getState()


def showing(acc):
    return states(acc).contains(pyatspi.STATE_SHOWING)


def enabled(acc):
    return states(acc).contains(pyatspi.STATE_ENABLED)


def application(name):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.name == name:
            return app
    return None


def first(root, role, name, need_enabled=False):
    """The control of that role and name that a person sees now, or None."""
    hits = pyatspi.findAllDescendants(
        root, lambda a: a.getRoleName() == role and a.name == name and showing(a))
    hits = [a for a in hits if enabled(a)] if need_enabled else hits
    return hits[0] if hits else None


def find(root, role, name, need_enabled=False, timeout=20.0):
    """The control of that role and name, waited for."""
    return wait_for(f"{role} '{name}'", lambda: first(root, role, name, need_enabled), timeout)


def centre(acc):
    box = acc.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x + box.width // 2, box.y + box.height // 2


def click(acc, double=False):
    x, y = centre(acc)
    run("xdotool", "mousemove", "--sync", str(x), str(y))
    run("xdotool", "click", *(["--repeat", "2", "--delay", "80"] if double else []), "1")
    time.sleep(0.3)


def text_of(acc):
    t = acc.queryText()
    return t.getText(0, t.characterCount)


def window_id(title, program="kordan"):
    """The X window of that title (xdotool's own search knows no Cyrillic)."""

    def look():
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--classname", program],
                               capture_output=True, text=True).stdout.split()
        names = {w: run("xdotool", "getwindowname", w).strip() for w in found}
        # Qt puts the program's name after the title of a dialog.
        return next((w for w, name in names.items()
                     if name == title or name.startswith(title + " — ")), None)

    return wait_for("window " + title, look)


def shoot(window, path, crop=None):
    """Captures the window into a palette PNG of at most 256 colours."""
    raw = path + ".raw.png"
    time.sleep(0.4)  # the last paint after the event that was waited for
    run("import", "-window", window, *(["-crop", crop, "+repage"] if crop else []), raw)
    run("pngquant", "--force", "--strip", "--speed", "1", "--output", path, "256", "--", raw)
    os.remove(raw)
    print("wrote", path)


class Guide:
    def __init__(self, args, work):
        self.out = args.out
        self.work = work
        program = os.path.join(work, "bin")
        os.makedirs(program)
        for f in ("kordan", "erc.txt"):
            shutil.copy2(os.path.join(args.bin, f), program)
        link = os.path.join(program, "demo-reader")
        with open(os.path.join(program, "kordan.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Port]\nIndex=15\nHandle=1\n[Show]\nTab=1\n[Synchro]\nAutoFindERD=1\n"
                      "[ReadDSD]\nAutoFindERDDSD=1\nAutoFindMarks=1\nAutoClear1996=1\n"
                      f"[Ports]\nCOM16={link}\n")
        self.sim = Simulator(os.path.join(args.bin, "kordan-sim"), args.scenario, link)
        self.sim_window = window_id(SIM_TITLE, "kordan-sim")
        run("xdotool", "windowmove", "--sync", self.sim_window, str(WIDTH + 40), "0")
        run("xdotool", "windowsize", "--sync", self.sim_window, "760", "330")
        self.program = subprocess.Popen([os.path.join(program, "kordan")],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = window_id(MAIN_TITLE)
        run("xdotool", "windowsize", "--sync", self.window, str(WIDTH), str(HEIGHT))
        self.app = wait_for("the program on the accessibility bus", lambda: application("Кордан 3"))

    def path(self, name):
        return os.path.join(self.out, name)

    def tab(self, caption):
        click(find(self.app, "page tab", caption))
        wait_for("tab " + caption, lambda: first(self.app, "page tab list", caption))

    def place(self, device):
        self.sim.command("place " + device)

    def log_ends(self, needle):
        return lambda: needle in text_of(first(self.app, "text", "Журнал операций"))

    def edit_row(self, table_name, number, text, picture=None):
        """Double-clicks the row of number and enters text as its description."""
        table = find(self.app, "table", table_name)
        cells = table.queryTable()
        for row in range(cells.nRows):
            if cells.getAccessibleAt(row, 1).name == number:
                click(cells.getAccessibleAt(row, 2), double=True)
                break
        else:
            fail(f"{number} is not in {table_name}")
        dialog = find(self.app, "dialog", EDIT_TITLE)
        field = [a for a in pyatspi.findAllDescendants(
            dialog, lambda a: a.getRoleName() == "text" and enabled(a))][0]
        click(field)
        run("xdotool", "key", "ctrl+a")
        run("xdotool", "type", "--delay", "40", text)
        try:
            wait_for("the typed text", lambda: text_of(field) == text, 5.0)
        except SystemExit:
            print("typed text reads " + repr(text_of(field)), file=sys.stderr)
            raise
        if picture:
            shoot(window_id(EDIT_TITLE), self.path(picture))
        click(find(dialog, "push button", "Сохранить", need_enabled=True))
        wait_for("the saved text", lambda: cells.getAccessibleAt(row, 2).name == text)

    def make(self):
        # The window as it starts, a data collection device on the reader.
        self.place("dsd")
        load = find(self.app, "push button", "Загрузить", need_enabled=True)
        shoot(self.window, self.path("window.png"))
        shoot(self.sim_window, self.path("simulator.png"))

        click(load)
        wait_for("the download", self.log_ends("Операция успешно завершена"), 60)
        shoot(self.window, self.path("dsd.png"))

        # The registers, with places and holders entered by hand.
        self.sim.command("lift")
        self.tab("Электронные метки")
        first = True
        for number, place in MARK_PLACES.items():
            self.edit_row("Электронные метки", number, place, "edit.png" if first else None)
            first = False
        self.place("mark-new")
        find(self.app, "push button", "Добавить", need_enabled=True)
        shoot(self.window, self.path("marks.png"))
        self.sim.command("lift")

        # A SynchroClock with memory, synchronised.
        self.tab("СинхроЧасы")
        self.place("clock-memory")
        sync = find(self.app, "push button", "Синхронизировать", need_enabled=True)
        click(sync)
        wait_for("the synchronisation", self.log_ends("Операция успешно завершена"), 60)
        time.sleep(2)  # a poll tick or two: the clock faces show the new time
        shoot(self.window, self.path("clock.png"))
        self.sim.command("lift")

        # The new ERD of the SynchroClock came in too.
        self.tab("ПРС")
        for number, holder in ERD_HOLDERS.items():
            self.edit_row("ПРС", number, holder)
        shoot(self.window, self.path("erd.png"))

        # The week that was loaded, as a day-by-hour table.
        self.tab("События")
        click(find(self.app, "push button", "Выполнить", need_enabled=True))
        find(self.app, "push button", "Печатать...", need_enabled=True)
        shoot(self.window, self.path("events.png"))

        self.tab("Администрирование БД")
        shoot(self.window, self.path("admin.png"))

        # The port dialog, left without a change.
        click(find(self.app, "push button", "Задать порт..."))
        dialog = find(self.app, "dialog", PORT_TITLE)
        shoot(window_id(PORT_TITLE), self.path("port.png"))
        click(find(dialog, "push button", "Отмена"))

        # The reader gone: the status line in red.
        before = self.status()
        self.sim.quit()
        wait_for("the red status line", lambda: self.status() != before, 10)
        print("status line:", self.status())
        shoot(self.window, self.path("status.png"), crop=f"{WIDTH}x80+0+{HEIGHT - 80}")

    def status(self):
        """The text beside "Состояние:" in the bottom panel."""
        panel = find(self.app, "label", "Состояние:").parent
        for i in range(panel.childCount - 1):
            if panel.getChildAtIndex(i).name == "Состояние:":
                return panel.getChildAtIndex(i + 1).name
        fail("no status line")

    def close(self):
        self.sim.quit()
        if self.program.poll() is None:
            self.program.terminate()
            self.program.wait(timeout=10)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True, help="the build's bin folder")
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--out", required=True, help="where the pictures go")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="kordan-help-") as work:
        guide = Guide(args, work)
        try:
            guide.make()
        finally:
            guide.close()


if __name__ == "__main__":
    main()
