#!/usr/bin/python3
# Reference values for the orbit tests from python3-sgp4 and python3-skyfield,
# as JSON on standard output. Tests only: the program never runs this.
#   orbit_reference.py verification      the near-earth sets of SGP4-VER.TLE
#   orbit_reference.py track < REQUEST   states, places and look angles
#   orbit_reference.py passes < REQUEST  rising, culmination and setting
# REQUEST is JSON: {"lines": [LINE1, LINE2], "instants": [UTC seconds since
# 1970...], "stations": [[LAT, LON, METRES]...], "from": .., "to": ..,
# "min_elevation": ..}.
import json
import math
import os
import sys

import sgp4
from sgp4.api import Satrec
from skyfield.api import EarthSatellite, load, wgs84

# UT1 taken as UTC, as the program does: TT - UTC is 69.184 s since 2017.
ts = load.timescale(delta_t=69.184)


def finite(values):
    return [x if math.isfinite(x) else None for x in values]


def split(utc):
    day, second = divmod(utc, 86400.0)
    return 2440587.5 + day, second / 86400.0


def at(utc):
    jd, fr = split(utc)
    return ts.tt_jd(jd, fr + 69.184 / 86400.0)


def verification():
    path = os.path.join(os.path.dirname(sgp4.__file__), 'SGP4-VER.TLE')
    sets = []
    line1 = None
    with open(path) as f:
        for line in f:
            line = line.rstrip('\n')
            if line.startswith('1 '):
                line1 = line
            elif line.startswith('2 ') and line1:
                fields = line[69:].split()
                start, stop, step = (float(x) for x in fields[:3])
                sat = Satrec.twoline2rv(line1[:69], line[:69])
                samples = []
                minutes = start
                while minutes <= stop + 1e-9:
                    e, r, v = sat.sgp4_tsince(minutes)
                    samples.append({'minutes': minutes, 'error': e, 'r': finite(r), 'v': finite(v)})
                    minutes += step
                sets.append({'lines': [line1[:69], line[:69]], 'deep': sat.method == 'd', 'samples': samples})
                line1 = None
    return sets


def satellite(request):
    return EarthSatellite(request['lines'][0], request['lines'][1], ts=ts)


def track(request):
    sat = satellite(request)
    stations = [wgs84.latlon(lat, lon, elevation_m=metres) for lat, lon, metres in request['stations']]
    out = []
    for utc in request['instants']:
        jd, fr = split(utc)
        e, r, v = sat.model.sgp4(jd, fr)
        t = at(utc)
        row = {'utc': utc, 'error': e, 'r': finite(r), 'v': finite(v)}
        if e == 0:
            here = sat.at(t)
            lat, lon = wgs84.latlon_of(here)
            row['place'] = [lat.degrees, lon.degrees, wgs84.height_of(here).km]
            looks = []
            for station in stations:
                alt, az, distance = (sat - station).at(t).altaz()
                looks.append([alt.degrees, az.degrees, distance.km])
            row['looks'] = looks
        out.append(row)
    return out


# find_events() gives a rise or set within about a second (it searches to
# half a second and reports the end of its last bracket); the crossing of the
# least elevation is narrowed further here, by skyfield's own altitudes.
def crossing(sat, station, degrees, t):
    def above(t):
        return (sat - station).at(t).altaz()[0].degrees > degrees

    before, after = t - 3.0 / 86400.0, t + 3.0 / 86400.0
    rising = not above(before)
    for _ in range(25):
        middle = before + (after.tt - before.tt) / 2.0
        if above(middle) == rising:
            after = middle
        else:
            before = middle
    return before


def passes(request):
    sat = satellite(request)
    lat, lon, metres = request['station']
    station = wgs84.latlon(lat, lon, elevation_m=metres)
    times, events = sat.find_events(station, at(request['from']), at(request['to']), altitude_degrees=request['min_elevation'])
    out = []
    for t, event in zip(times, events):
        if event != 1:
            t = crossing(sat, station, request['min_elevation'], t)
        utc = (t.tt - 69.184 / 86400.0 - 2440587.5) * 86400.0
        alt, az, _ = (sat - station).at(t).altaz()
        out.append({'event': int(event), 'utc': utc, 'elevation': alt.degrees, 'azimuth': az.degrees})
    return out


mode = sys.argv[1]
if mode == 'verification':
    result = verification()
else:
    result = {'track': track, 'passes': passes}[mode](json.load(sys.stdin))
json.dump(result, sys.stdout)
