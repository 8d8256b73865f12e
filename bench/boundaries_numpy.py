#!/usr/bin/python3
"""The boundary file of a study, computed in float64 with numpy on one core.

A reference for the whole-run benchmark: what an engineer would write in numpy to get the
manoeuvring-area boundaries of a compass-heading UTM study (north orientation 0) without the
tool. It reads the area configuration (viewer_Rirar10.cfg in the current folder), the ship
contour and the trials, and writes the boundary rows (one row of six grid points per
reported station of every axis, two decimals) to OUT.

The computation follows the tool's, in float64 throughout where the tool computes in
extended precision (and rounds the stored extents and the running sums to single precision
where the tool does): the contour densified to points at most 2 m apart, every dense point
placed at every record by rotating its ship-frame position by the heading, projected onto
each axis (the station is the one its foot falls into, the lateral offset its signed
distance from the axis, positive on the side of larger northing), the largest and smallest
offset per station and passage, and per station the outermost extents, the means and the
means widened by two standard deviations across the passages.

For speed: every step is vectorised over records, contour points and axes (the positions
along and across every axis of a block of records are one matrix product of the records'
rotations with the contour), records whose reference point lies farther than the hull's
reach beyond either end of an axis are dropped for that axis, and records go through in
blocks that stay in the cache, each block taking records from the whole passage.
The largest and smallest offset per station are gathered by one of three routes (--method):
  assign  repeated scatter by assignment: the points that beat their station's value so far
          are scattered into it (one of them lands), then those that still beat it, until
          none does; the default, the fastest here;
  sort    the points ordered by station (numpy's radix sort of 16-bit keys), then a maximum
          and a minimum per run of equal stations (reduceat); some 9 times slower;
  at      the unbuffered scatter maximum and minimum, np.maximum.at and np.minimum.at; some
          18 times slower (numpy 1.24).

usage: boundaries_numpy.py [--method assign|sort|at] [--block RECORDS] SHIP OUT TRIAL...
       boundaries_numpy.py --compare OURS THEIRS   (two boundary files, value by value)
"""

import argparse
import math
import os
import sys

# One core: no thread pools in the libraries under numpy (read when numpy is loaded).
for _name in ("OMP_NUM_THREADS", "OPENBLAS_NUM_THREADS", "MKL_NUM_THREADS"):
    os.environ.setdefault(_name, "1")

import numpy as np  # noqa: E402


def fail(message):
    sys.exit("boundaries_numpy.py: " + message)


def read_lines(path):
    try:
        with open(path, "rb") as f:
            return f.read().decode("latin-1").splitlines()
    except OSError as e:
        fail(f"{path}: {e.strerror}")


def read_axes(path):
    """Start x, start y, stop x, stop y and discretization of every axis (metres)."""
    lines = read_lines(path)
    try:
        count = int(lines[8].split()[0])
        axes = []
        for i in range(count):
            x1, x2, y1, y2, d = (float(v) for v in lines[10 + i].split()[:5])
            axes.append((x1, y1, x2, y2, d))
    except (IndexError, ValueError):
        fail(f"{path}: the axis count (line 9) or an axis line (from line 11) is unreadable")
    return axes


def read_ship(path):
    """The hull contour, x ahead and y to port (metres): the pairs from line 3 on, up to the
    first line that does not begin with two numbers."""
    points = []
    for line in read_lines(path)[2:]:
        words = line.split()
        try:
            points.append((float(words[0]), float(words[1])))
        except (IndexError, ValueError):
            break
    if len(points) < 2:
        fail(f"{path}: fewer than two contour points")
    return points


def read_trial(path):
    """Heading (degrees), easting and northing (metres) of every record of a trial with the
    columns time, heading, easting, northing; leading title lines are passed over."""
    lines = read_lines(path)
    first = 0
    while first < len(lines):
        try:
            [float(v) for v in lines[first].split()[:4]]
            if len(lines[first].split()) >= 4:
                break
        except ValueError:
            pass
        first += 1
    try:
        values = np.array(" ".join(lines[first:]).split(), dtype=np.float64)
        records = values.reshape(-1, 4)
    except ValueError:
        fail(f"{path}: records of four numbers expected from line {first + 1} on")
    return records[:, 1], records[:, 2], records[:, 3]


def densify(hull):
    """The hull outline with points inserted every 2 m along each edge, closed onto its first
    point, as the tool makes it (each coordinate moved on its own towards the edge's end)."""
    dense = []
    for (px, py), (qx, qy) in zip(hull[:-1], hull[1:]):
        dense.append((px, py))
        length = math.hypot(qx - px, qy - py)
        step = 2.0
        while length > step:
            ax, ay = dense[-1]
            x = ax if qx == ax else ax + math.copysign(2.0, qx - ax) / math.sqrt(
                ((qy - ay) / (qx - ax)) ** 2 + 1)
            y = ay if qy == ay else ay + math.copysign(2.0, qy - ay) / math.sqrt(
                ((qx - ax) / (qy - ay)) ** 2 + 1)
            dense.append((x, y))
            step += 2.0
    dense.append(dense[0])
    # The tool places each point from its polar pair (signed radius, angle within +-90
    # degrees); the ship-frame position is taken back from it.
    x = np.array([p[0] for p in dense])
    y = np.array([p[1] for p in dense])
    radius = np.where(x >= 0, 1.0, -1.0) * np.hypot(x, y)
    with np.errstate(divide="ignore", invalid="ignore"):
        angle = np.where(y == 0, 0.0, np.where(x == 0, np.copysign(np.pi / 2, y), np.arctan(y / x)))
    return radius * np.cos(angle), radius * np.sin(angle)


class Axis:
    def __init__(self, x1, y1, x2, y2, d):
        self.x1, self.y1, self.x2, self.y2, self.d = x1, y1, x2, y2, d
        length = math.hypot(x2 - x1, y2 - y1)
        self.length = length
        self.stations = int(float(np.float32(length)) / d)  # reported stations
        self.ux, self.uy = (x2 - x1) / length, (y2 - y1) / length
        # The unit normal towards the side of larger northing (east of a northward axis).
        self.nx, self.ny = (-self.uy, self.ux) if self.ux > 0 else (self.uy, -self.ux)
        theta = math.degrees(math.atan2(y2 - y1, x2 - x1))
        azimuth = 90 - theta
        if azimuth < 0:
            azimuth += 360
        self.bearing = math.radians(azimuth)


def gather_assign(k, v, mx, mn):
    """Per station the largest and smallest value: scatter by assignment, then again only the
    values that beat their station's, until none does."""
    for table, beats in ((mx, np.greater), (mn, np.less)):
        kk, vv = k, v
        while True:
            # Every index lies within the table: "clip" only spares the bounds check.
            keep = beats(vv, table.take(kk, mode="clip"))
            if not keep.any():
                break
            kk, vv = kk[keep], vv[keep]
            table.put(kk, vv, mode="clip")


def gather_sort(k, v, mx, mn):
    """Per station the largest and smallest value: the values ordered by station (a radix
    sort of the 16-bit station keys), reduced over each run of one station."""
    # 16-bit keys (numpy's radix sort) while they tell every slot of the table apart.
    keys = k.astype(np.uint16) if len(mx) <= 1 << 16 else k
    order = np.argsort(keys, kind="stable")
    ks = k[order]
    vs = v[order]
    starts = np.flatnonzero(np.concatenate(([True], ks[1:] != ks[:-1])))
    stations = ks[starts]
    mx[stations] = np.maximum(mx[stations], np.maximum.reduceat(vs, starts))
    mn[stations] = np.minimum(mn[stations], np.minimum.reduceat(vs, starts))


def gather_at(k, v, mx, mn):
    np.maximum.at(mx, k, v)
    np.minimum.at(mn, k, v)


GATHER = {"assign": gather_assign, "sort": gather_sort, "at": gather_at}


def passage_extents(axes, heading, east, north, contour, reach, block, gather):
    """Per axis, the largest and smallest lateral offset per reported station over one
    passage, rounded to single precision; (0, 0) for a station the passage did not reach."""
    h = np.radians(heading)
    sin_h, cos_h = np.sin(h), np.cos(h)
    # A ship-frame point (x, y) lies at east + x sin H - y cos H, north + x cos H + y sin H,
    # so its position along an axis and across it are linear in (x, y, 1): one matrix
    # product per block of records gives both for every contour point and every axis.
    # Along the axis it is counted in stations from `pad` stations before the start,
    # shifted by half a station, so that rounding to the nearest integer (a half to the
    # even one) gives the station its foot falls into; the axes' tables lie one after the
    # other in one table, each with room for every point that its records can place.
    pad = math.ceil(2 * reach / min(a.d for a in axes)) + 2
    size = max(a.stations for a in axes) + 2 * pad + 4
    station_rows, offset_rows = [], []
    for i, axis in enumerate(axes):
        # The record's reference point along and across the axis; records farther than
        # the hull's reach beyond either end cannot place a point into a station.
        along = (east - axis.x1) * axis.ux + (north - axis.y1) * axis.uy
        across = (east - axis.x1) * axis.nx + (north - axis.y1) * axis.ny
        near = (along >= -reach) & (along <= axis.length + reach)
        sn, cs, d = sin_h[near], cos_h[near], axis.d
        station_rows.append(np.column_stack(((sn * axis.ux + cs * axis.uy) / d,
                                             (sn * axis.uy - cs * axis.ux) / d,
                                             along[near] / d + (0.5 + pad + i * size))))
        offset_rows.append(np.column_stack((sn * axis.nx + cs * axis.ny,
                                            sn * axis.ny - cs * axis.nx, across[near])))
    mx = np.full(len(axes) * size, -np.inf)
    mn = np.full(len(axes) * size, np.inf)
    # Each block takes every blocks-th record, so that the first already spans the whole
    # passage and sets every station's extents nearly to their final values: the later
    # blocks then leave most of their points at the first comparison.
    rows = sum(len(r) for r in station_rows)
    blocks = max(1, -(-rows // block))
    for b in range(blocks):
        coefficients = np.concatenate([r[b::blocks] for r in station_rows] +
                                      [r[b::blocks] for r in offset_rows])
        placed = np.einsum("ij,jk->ik", coefficients, contour)
        n = len(placed) // 2
        s = placed[:n]
        np.rint(s, out=s)
        gather(s.astype(np.intp).ravel(), placed[n:].ravel(), mx, mn)
    extents = []
    for i, axis in enumerate(axes):
        first = i * size + pad + 1
        x = mx[first:first + axis.stations].astype(np.float32)
        y = mn[first:first + axis.stations].astype(np.float32)
        x[np.isinf(x)] = 0
        y[np.isinf(y)] = 0
        extents.append((x, y))
    return extents


def boundary_rows(axis, extents):
    """The six boundary points of every reported station, in the tool's column order."""
    n = np.zeros(axis.stations, dtype=np.int64)
    max_of_max = np.full(axis.stations, np.float32(-1e8))
    min_of_min = np.full(axis.stations, np.float32(1e8))
    sx = np.zeros(axis.stations, np.float32)
    sy = np.zeros(axis.stations, np.float32)
    sxx = np.zeros(axis.stations, np.float32)
    syy = np.zeros(axis.stations, np.float32)
    # Passage after passage: the running sums are single precision, each partial sum
    # rounded, so they are not summed pairwise.
    for x, y in extents:
        counted = x != 0
        n += counted
        max_of_max = np.where(counted & (x >= max_of_max), x, max_of_max)
        min_of_min = np.where(counted & (y <= min_of_min), y, min_of_min)
        sx = np.where(counted, sx + x, sx)
        sy = np.where(counted, sy + y, sy)
        # The square is exact in double precision; only the sum is rounded to single.
        sxx = np.where(counted, (sxx + np.square(x, dtype=np.float64)).astype(np.float32), sxx)
        syy = np.where(counted, (syy + np.square(y, dtype=np.float64)).astype(np.float32), syy)
    nf = np.maximum(n, 1).astype(np.float64)
    n32 = n.astype(np.float32)

    def deviation(s, ss):
        r = np.maximum(n32 * ss - s * s, np.float32(0)).astype(np.float64)
        with np.errstate(divide="ignore", invalid="ignore"):
            return np.where(n > 1, np.sqrt(r / (nf * (nf - 1))), 0.0)

    mean_max = sx / nf
    mean_min = sy / nf
    upper = mean_max + 2 * deviation(sx, sxx)
    lower = mean_min - 2 * deviation(sy, syy)
    none = n == 0
    values = [np.where(none, 0.0, v.astype(np.float64))
              for v in (min_of_min, max_of_max, mean_min, mean_max, lower, upper)]
    if not 0 <= axis.bearing < math.pi:
        values = [values[i ^ 1] for i in range(6)]
    # StationPoint: the station k*d along the axis from its start, then v across it.
    b = axis.bearing - 4.712388980384689858
    c, s = math.cos(b), math.sin(b)
    kd = np.arange(1, axis.stations + 1) * axis.d
    columns = []
    for v in values:
        if axis.x1 >= axis.x2:
            columns += [axis.x1 - (c * kd - s * v), axis.y1 + (s * kd + c * v)]
        else:
            columns += [axis.x1 - (c * kd + s * v), axis.y1 + (s * kd - c * v)]
    return np.column_stack(columns)


def write_boundaries(path, rows):
    """Two decimals, a tie away from zero (Python's formatting rounds the exact binary value
    to even: the only exact ties, odd multiples of 1/8, are moved off the tie first)."""
    rows = rows + 0.0  # no negative zero
    eighths = rows * 8
    tie = (eighths == np.floor(eighths)) & (np.fmod(eighths, 2) != 0)
    rows = np.where(tie, np.nextafter(rows, np.copysign(np.inf, rows)), rows)
    line = " ".join(["%.2f"] * 12)
    text = ["xmax ymax xmax ymax xave yave xave yave x95% y95% x95% y95%"]
    text += [line % tuple(r) for r in rows.tolist()]
    with open(path, "w", newline="") as f:
        f.write("\r\n".join(text) + "\r\n")


def compare(ours, theirs):
    """Tells how far two boundary files differ, in units of their last digit (0.01 m)."""
    def read(path):
        lines = read_lines(path)
        try:
            return np.array([[float(v) for v in line.split()] for line in lines[1:]])
        except ValueError:
            fail(f"{path}: a row that is not twelve numbers")
    a, b = read(ours), read(theirs)
    if a.shape != b.shape:
        fail(f"{ours} holds {a.shape[0]} rows, {theirs} {b.shape[0]}")
    cents = np.abs(np.rint(a * 100) - np.rint(b * 100)).astype(np.int64)
    differ = np.count_nonzero(cents)
    with open(ours, "rb") as f, open(theirs, "rb") as g:
        same = f.read() == g.read()
    print(f"{a.size} values, {differ} differ"
          f"{', by at most %d in the last digit (0.01 m)' % cents.max() if differ else ''}"
          f"{'; the files are byte for byte the same' if same else ''}")
    for r, c in np.argwhere(cents)[:5]:
        print(f"  row {r + 2}, column {c + 1}: {a[r, c]:.2f} against {b[r, c]:.2f}")


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--compare":
        compare(sys.argv[2], sys.argv[3])
        return
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--method", choices=sorted(GATHER), default="assign")
    parser.add_argument("--block", type=int, default=256,
                        help="records per block, of all axes together")
    parser.add_argument("ship")
    parser.add_argument("out")
    parser.add_argument("trials", nargs="+")
    args = parser.parse_args()
    if args.block < 1:
        parser.error("--block takes a positive number of records")

    axes = [Axis(*a) for a in read_axes("viewer_Rirar10.cfg")]
    hx, hy = densify(read_ship(args.ship))
    contour = np.vstack((hx, hy, np.ones_like(hx)))
    reach = float(np.max(np.hypot(hx, hy))) + 1.0
    trials = [read_trial(t) for t in args.trials]
    gather = GATHER[args.method]
    axes = [a for a in axes if a.stations > 0]
    rows = []
    if axes:
        extents = [passage_extents(axes, *t, contour, reach, args.block, gather) for t in trials]
        rows = [boundary_rows(axis, [e[i] for e in extents]) for i, axis in enumerate(axes)]
    write_boundaries(args.out, np.concatenate(rows) if rows else np.zeros((0, 12)))


if __name__ == "__main__":
    main()
