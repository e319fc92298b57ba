#!/usr/bin/env python3
"""Writes demo/scenario.json: the devices of the demonstration reader.

Four guards carry registering devices and walk their rounds over the last week, touching
the marks at the gate, the warehouse, the car park and the office. The times are relative
to the day the simulator starts, so the demo always shows the last seven days.
A fifth guard walks the night route; demo/routes.json holds the two routes of the rounds
control (a day route of the first guard, a night route of the night guard), whose report
over the week shows every status: done, out of order, incomplete, missed, and the round
under way at any time of the day.
Run it again after changing the rounds; the output is deterministic.
"""
import json
import pathlib
import random

MARKS = [
    ("mark-gate", "00000000A1B2", "Проходная"),
    ("mark-store", "00000000A1B3", "Склад"),
    ("mark-park", "00000000A1B4", "Автостоянка"),
    ("mark-office", "00000000A1B5", "Офис"),
    ("mark-new", "00000000A1C0", "Новая метка, ещё не в реестре"),
]
ERDS = ["00A1F3", "00A1F4", "00A1F5", "00A1F6"]
NIGHT_ERD = "00A1F7"
GATE, STORE, PARK, OFFICE = (mark_serial[-8:] for _, mark_serial, _ in MARKS[:4])

# The routes as the store keeps them (the column names of the table routes).
ROUTES = [
    {"name": "Дневной обход", "marks": [GATE, STORE, PARK, OFFICE], "ordered": False,
     "weekdays": 127, "shift_start": "08:00", "shift_end": "20:00", "interval_min": 180,
     "erds": [ERDS[0]]},
    {"name": "Ночной обход", "marks": [GATE, STORE, PARK, OFFICE], "ordered": True,
     "weekdays": 127, "shift_start": "20:00", "shift_end": "08:00", "interval_min": 120,
     "erds": [NIGHT_ERD]},
]


def mark_number(serial):
    return serial[-8:]


def rounds(rng, erd_index):
    events = []
    for day in range(-6, 1):
        start_hour = 8 + erd_index  # each guard has a shift of his own
        for r in range(4):
            hour = start_hour + 3 * r
            if day == 0 and hour >= 12:
                break  # today's rounds are not over yet
            minute = rng.randrange(0, 20)
            route = MARKS[:4] if r % 2 == 0 else list(reversed(MARKS[:4]))
            for step, (_, serial, _) in enumerate(route):
                m = minute + 7 * step + rng.randrange(0, 3)
                events.append({"time": f"{day}d {hour:02d}:{m:02d}:{rng.randrange(60):02d}",
                               "type": 6, "mark": mark_number(serial)})
        events.append({"time": f"{day}d {start_hour - 1:02d}:55:00", "type": 1})
    return events


def night_rounds():
    """The night guard's touches: six nights of six rounds from 20:00, each round walked
    in route order ten minutes apart, except where a night shows an exception."""
    order = [GATE, STORE, PARK, OFFICE]
    # The last three days ("Последние 3 дня") show each exception whatever the time of day
    # (the night before last is over by then); the week a few more.
    exceptions = {
        (-5, 4): "missed",
        (-4, 1): "skip-store",   # incomplete
        (-2, 0): "late-office",  # office at 21:59, still in the 20:00 round
        (-2, 1): "skip-store",
        (-2, 2): "swap",         # store before gate: out of order
        (-2, 4): "missed",
        (-1, 3): "skip-park",    # incomplete
        (-1, 5): "missed",
    }
    events = []
    for night in range(-6, 0):
        events.append({"time": f"{night}d 19:55:00", "type": 1})
        for r in range(6):
            what = exceptions.get((night, r))
            if what == "missed":
                continue
            hour = 20 + 2 * r
            day, hour = (night, hour) if hour < 24 else (night + 1, hour - 24)
            marks = list(order)
            if what == "swap":
                marks[0], marks[1] = marks[1], marks[0]
            if what == "skip-store":
                marks.remove(STORE)
            if what == "skip-park":
                marks.remove(PARK)
            for step, mark in enumerate(marks):
                minute = 5 + 10 * step
                if what == "late-office" and mark == OFFICE:
                    minute = 119
                events.append({"time": f"{day}d {hour + minute // 60:02d}:{minute % 60:02d}:00",
                               "type": 6, "mark": mark})
    return events


def main():
    rng = random.Random(12)
    devices = [{"id": i, "type": "DS1990A", "serial": s, "note": n} for i, s, n in MARKS]
    devices.append({"id": "clock-memory", "type": "DS1994", "serial": "0000001A2B3C",
                    "clock": "-95s", "erds": ERDS[:3] + ["00B001"],
                    "note": "СинхроЧасы с памятью: отстают на полторы минуты, помнят 4 ПРС"})
    devices.append({"id": "clock", "type": "DS1904", "serial": "0000002B3C4D",
                    "clock": "+40s", "note": "СинхроЧасы: спешат на 40 секунд"})
    blocks = [{"erd": e, "events": rounds(rng, k)} for k, e in enumerate(ERDS)]
    blocks.append({"erd": NIGHT_ERD, "events": night_rounds()})
    devices.append({"id": "dsd", "type": "DS1996", "serial": "0000003C4D5E",
                    "note": "УСД с событиями пяти ПРС за неделю", "blocks": blocks})
    devices.append({"id": "dsd-empty", "type": "DS1996", "serial": "0000003C4D5F",
                    "note": "Очищенное УСД", "blocks": []})
    out = pathlib.Path(__file__).with_name("scenario.json")
    out.write_text(json.dumps({"epoch": "01.01.2010", "devices": devices},
                              ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    total = sum(len(b["events"]) for b in devices[-2]["blocks"])
    print(f"{out}: {len(devices)} devices, {total} events in the DSD")
    routes = pathlib.Path(__file__).with_name("routes.json")
    routes.write_text(json.dumps({"routes": ROUTES}, ensure_ascii=False, indent=1) + "\n",
                      encoding="utf-8")
    print(f"{routes}: {len(ROUTES)} routes")


if __name__ == "__main__":
    main()
