#!/usr/bin/env python3
"""Writes OME-Zarr stores with python3-zarr (several sample types, chunk shapes, compressors,
separators and levels) into FOLDER, and beside each level the samples numpy holds, as
<store>.<level>.raw (C order, native byte order). The tests read the stores and compare."""
import json
import os
import sys

import numcodecs
import numpy as np
import zarr

folder = sys.argv[1]
rng = np.random.default_rng(36)


def samples(shape, dtype):
    z, y, x = np.meshgrid(*[np.arange(n) for n in shape], indexing="ij")
    values = (x * 7 + y * 13 + z * 29) + rng.integers(0, 50, size=shape)
    if np.dtype(dtype).kind == "f":
        return (values / 10.0 - 20.0).astype(dtype)
    info = np.iinfo(dtype)
    return (values % (int(info.max) - int(info.min) + 1) + int(info.min)).astype(dtype)


def halved(a):
    # Any coarser level will do for reading: every other voxel.
    return a[::2, ::2, ::2].copy()


def write(name, shape, dtype, chunks, compressor, separator, levels, fill=0, leading=0, region=None):
    path = os.path.join(folder, name + ".zarr")
    group = zarr.open_group(zarr.DirectoryStore(path, dimension_separator=separator), mode="w")
    data = samples(shape, dtype)
    datasets = []
    for level in range(levels):
        stored = data.reshape((1,) * leading + data.shape)
        array = group.create_dataset(str(level), shape=stored.shape, chunks=(1,) * leading + chunks,
                                     dtype=dtype, compressor=compressor, fill_value=fill,
                                     dimension_separator=separator)
        expected = np.full(data.shape, fill, dtype=dtype)
        if region is None:
            array[...] = stored
            expected = data
        else:
            box = (slice(None),) * leading + region
            array[box] = stored[box]
            expected[region] = data[region]
        expected.astype(expected.dtype.newbyteorder("=")).tofile(os.path.join(folder, "%s.%d.raw" % (name, level)))
        datasets.append({"path": str(level), "coordinateTransformations": [
            {"type": "scale", "scale": [1.0] * leading + [2.0 ** level * s for s in (3.0, 2.0, 1.5)]}]})
        data = halved(data)
    axes = [{"name": n, "type": t} for n, t in (("t", "time"), ("c", "channel"))][2 - leading:] + \
           [{"name": n, "type": "space", "unit": "millimeter"} for n in "zyx"]
    group.attrs["multiscales"] = [{"version": "0.4", "name": name, "axes": axes, "datasets": datasets}]


write("uint8_zlib", (13, 11, 9), "u1", (7, 5, 3), numcodecs.Zlib(level=1), ".", 2)
write("uint16_blosc", (40, 33, 35), "<u2", (16, 16, 16),
      numcodecs.Blosc(cname="lz4", clevel=5, shuffle=numcodecs.Blosc.SHUFFLE), "/", 3)
write("int16_zstd_missing", (20, 18, 17), "<i2", (4, 9, 2), numcodecs.Zstd(level=3), ".", 1, fill=-7,
      region=(slice(0, 8), slice(0, 9), slice(2, 11)))
write("float32_raw_bigendian", (12, 10, 14), ">f4", (10, 10, 10), None, "/", 2, fill=float("nan"),
      region=(slice(0, 10), slice(None), slice(None)))
write("uint16_gzip_5d", (9, 17, 30), "<u2", (3, 17, 8), numcodecs.GZip(level=6), "/", 2, leading=2)
write("uint16_blosc_zstd_bitshuffle", (25, 26, 27), "<u2", (25, 13, 9),
      numcodecs.Blosc(cname="zstd", clevel=9, shuffle=numcodecs.Blosc.BITSHUFFLE), ".", 2)

# A plain array without multiscales: one level.
plain = zarr.open_array(os.path.join(folder, "plain_array.zarr"), mode="w", shape=(6, 7, 8), chunks=(4, 4, 4),
                        dtype="<u2", compressor=numcodecs.Zlib(level=9))
data = samples((6, 7, 8), "<u2")
plain[...] = data
data.tofile(os.path.join(folder, "plain_array.0.raw"))
