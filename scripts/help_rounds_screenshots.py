#!/usr/bin/python3
"""Makes the pictures of the guide's page on the tab "Обходы" at 800 x 600.

Run by scripts/help-screenshots.sh after the other pictures, in the same kind of X server
(an 800 x 600 screen of its own) and accessibility bus. It goes through the demonstration as a
supervisor would: downloads the data collection device (its marks join the register), names
the marks' places, loads demo/routes.json on the tab "Обходы", makes the rounds report for the
last three days and prints the statuses it shows.

    help_rounds_screenshots.py --bin BUILD/bin --scenario demo/scenario.json \
        --routes demo/routes.json --out doc/help/img
"""
import argparse
import os
import shutil
import subprocess
import tempfile
import time

import pyatspi

import help_screenshots as h

WIDTH, HEIGHT = 800, 600


class RoundsGuide(h.Guide):
    def __init__(self, args, work):  # pylint: disable=super-init-not-called
        self.out = args.out
        program = os.path.join(work, "bin")
        os.makedirs(program)
        for f in ("kordan", "erc.txt"):
            shutil.copy2(os.path.join(args.bin, f), program)
        link = os.path.join(program, "demo-reader")
        with open(os.path.join(program, "kordan.ini"), "w", encoding="utf-8") as ini:
            ini.write("[Port]\nIndex=15\nHandle=1\n[Show]\nTab=1\n"
                      "[ReadDSD]\nAutoFindERDDSD=1\nAutoFindMarks=1\nAutoClear1996=1\n"
                      f"[Ports]\nCOM16={link}\n")
        self.sim = h.Simulator(os.path.join(args.bin, "kordan-sim"), args.scenario, link)
        sim_window = h.window_id(h.SIM_TITLE, "kordan-sim")
        h.run("xdotool", "windowminimize", "--sync", sim_window)
        # The program runs in the folder of the routes file, as scripts/start.sh starts it.
        self.program = subprocess.Popen([os.path.join(program, "kordan")],
                                        cwd=os.path.dirname(os.path.abspath(args.routes)),
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.routes = os.path.abspath(args.routes)
        self.window = h.window_id(h.MAIN_TITLE)
        h.run("xdotool", "windowsize", "--sync", self.window, str(WIDTH), str(HEIGHT))
        h.run("xdotool", "windowmove", "--sync", self.window, "0", "0")
        self.app = h.wait_for("the program on the accessibility bus",
                              lambda: h.application("Кордан 3"))

    def close_box(self):
        """Presses the default button of the message box that is open, and returns its text."""
        box = h.wait_for("a message box", lambda: next(
            (a for a in pyatspi.findAllDescendants(
                self.app, lambda a: a.getRoleName() in ("dialog", "alert") and h.showing(a))),
            None))
        texts = [a.name for a in pyatspi.findAllDescendants(
            box, lambda a: a.getRoleName() == "label" and a.name)]
        h.run("xdotool", "key", "Return")
        time.sleep(0.5)
        return "\n".join(texts)

    def make(self):
        self.sim.command("place dsd")
        h.click(h.find(self.app, "push button", "Загрузить", need_enabled=True))
        h.wait_for("the download", lambda: "Операция успешно завершена" in h.text_of(
            h.first(self.app, "text", "Журнал операций")), 60)
        self.sim.command("lift")
        self.tab("Электронные метки")
        for number, place in h.MARK_PLACES.items():
            self.edit_row("Электронные метки", number, place)

        self.tab("Обходы")
        h.click(h.find(self.app, "push button", "Загрузить...", need_enabled=True))
        dialog = h.find(self.app, "dialog", "Выберите файл маршрутов")
        time.sleep(0.5)
        h.run("xdotool", "type", "--delay", "20", self.routes)
        h.run("xdotool", "key", "Return")
        print("load box:", self.close_box())
        h.shoot(self.window, os.path.join(self.out, "rounds-routes.png"))
        h.click(h.find(self.app, "push button", "Изменить", need_enabled=True))
        route = h.find(self.app, "dialog", "Маршрут")
        h.shoot(h.window_id("Маршрут"), os.path.join(self.out, "rounds-route.png"))
        h.click(h.find(route, "push button", "Отмена"))

        # The report part is a tab of the page.
        h.click(h.find(self.app, "page tab", "Отчет по обходам"))
        time.sleep(0.5)
        h.click(h.find(self.app, "push button", "Выполнить", need_enabled=True))
        h.find(self.app, "push button", "Печатать...", need_enabled=True)
        h.shoot(self.window, os.path.join(self.out, "rounds-report.png"))
        table = h.find(self.app, "table", "Обходы").queryTable()
        for row in range(table.nRows):
            print("round:", " | ".join(table.getAccessibleAt(row, c).name
                                       for c in range(table.nColumns)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--routes", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    with tempfile.TemporaryDirectory(prefix="kordan-help-rounds-") as work:
        guide = RoundsGuide(args, work)
        try:
            guide.make()
        finally:
            guide.close()


if __name__ == "__main__":
    main()
