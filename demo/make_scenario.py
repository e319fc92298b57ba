#!/usr/bin/env python3
"""Writes demo/scenario.json: the devices of the demonstration reader.

Four guards carry registering devices and walk their rounds over the last week, touching
the marks at the gate, the warehouse, the car park and the office. The times are relative
to the day the simulator starts, so the demo always shows the last seven days.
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


def main():
    rng = random.Random(12)
    devices = [{"id": i, "type": "DS1990A", "serial": s, "note": n} for i, s, n in MARKS]
    devices.append({"id": "clock-memory", "type": "DS1994", "serial": "0000001A2B3C",
                    "clock": "-95s", "erds": ERDS[:3] + ["00B001"],
                    "note": "СинхроЧасы с памятью: отстают на полторы минуты, помнят 4 ПРС"})
    devices.append({"id": "clock", "type": "DS1904", "serial": "0000002B3C4D",
                    "clock": "+40s", "note": "СинхроЧасы: спешат на 40 секунд"})
    devices.append({"id": "dsd", "type": "DS1996", "serial": "0000003C4D5E",
                    "note": "УСД с событиями четырёх ПРС за неделю",
                    "blocks": [{"erd": e, "events": rounds(rng, k)} for k, e in enumerate(ERDS)]})
    devices.append({"id": "dsd-empty", "type": "DS1996", "serial": "0000003C4D5F",
                    "note": "Очищенное УСД", "blocks": []})
    out = pathlib.Path(__file__).with_name("scenario.json")
    out.write_text(json.dumps({"epoch": "01.01.2010", "devices": devices},
                              ensure_ascii=False, indent=1) + "\n", encoding="utf-8")
    total = sum(len(b["events"]) for b in devices[-2]["blocks"])
    print(f"{out}: {len(devices)} devices, {total} events in the DSD")


if __name__ == "__main__":
    main()
