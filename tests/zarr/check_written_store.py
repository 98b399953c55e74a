#!/usr/bin/env python3
"""Reads a store this project wrote with python3-zarr and checks it against the ".dat" volume it
was made from: level 0 holds the volume's samples, every coarser level the means of 2 x 2 x 2
of the one before (an axis of 2 or fewer voxels kept, the last voxel of an odd axis alone),
rounded; the metadata is NGFF 0.4. Prints what differs and exits 1, else exits 0.
    check_written_store.py STORE VOLUME.dat"""
import sys

import numpy as np
import zarr

store, dat = sys.argv[1], sys.argv[2]
raw = np.fromfile(dat, dtype="<u2")
sx, sy, sz = (int(n) for n in raw[:3])
volume = np.minimum(raw[3:3 + sx * sy * sz].reshape(sz, sy, sx), 4095)


def pairs(n):
    m = (n + 1) // 2 if n > 2 else n
    if m == n:
        return np.arange(n), np.arange(n)
    c = np.arange(m)
    return 2 * c, np.minimum(2 * c + 1, n - 1)


def halved(v):
    s = v.astype(np.uint32)
    for axis in range(3):
        a, b = pairs(s.shape[axis])
        s = np.take(s, a, axis=axis) + np.take(s, b, axis=axis)
    return ((s + 4) // 8).astype(np.uint16)


group = zarr.open_group(store, mode="r")
multiscales = group.attrs["multiscales"][0]
assert multiscales["version"] == "0.4", multiscales
assert [a["name"] for a in multiscales["axes"]] == ["z", "y", "x"], multiscales
expected = volume
failures = 0
for level, dataset in enumerate(multiscales["datasets"]):
    array = group[dataset["path"]][...]
    if array.shape != expected.shape or not np.array_equal(array, expected):
        print("level %d: %s, expected %s, %d voxels differ" % (level, array.shape, expected.shape,
              -1 if array.shape != expected.shape else int((array != expected).sum())))
        failures += 1
    expected = halved(expected)
sys.exit(1 if failures else 0)
