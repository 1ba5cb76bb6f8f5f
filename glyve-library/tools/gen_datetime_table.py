#!/usr/bin/env python3
"""Writes the week table of the datetime tests from Python's `datetime`.

One row per date: year month day isoweekday yday isoyear isoweek %U %W, for
every day of the first and last weeks of a spread of years across 1..9999
plus a seeded random sample. (%U and %W computed from the definition: C's
strftime cannot take years before 1000 on every platform.)
"""
import datetime
import random

def row(d):
    iso = d.isocalendar()
    yday = d.timetuple().tm_yday
    wday_sun = d.isoweekday() % 7          # 0 = Sunday
    wday_mon = d.isoweekday() - 1          # 0 = Monday
    u = (yday - 1 + 7 - wday_sun) // 7
    w = (yday - 1 + 7 - wday_mon) // 7
    if 1900 <= d.year:
        assert u == int(d.strftime("%U")) and w == int(d.strftime("%W"))
    return f"{d.year} {d.month} {d.day} {d.isoweekday()} {yday} {iso[0]} {iso[1]} {u} {w}"

dates = set()
for year in list(range(1, 30)) + list(range(1580, 1610)) + list(range(1895, 1905)) + list(range(1995, 2035)) + [9998, 9999]:
    for day in list(range(1, 8)):
        dates.add(datetime.date(year, 1, day))
        dates.add(datetime.date(year, 12, 24 + day))
rng = random.Random(137)
for _ in range(300):
    dates.add(datetime.date.fromordinal(rng.randint(1, datetime.date(9999, 12, 31).toordinal())))
for d in sorted(dates):
    print(row(d))
