#!/usr/bin/env python3
"""The pattern's far-field radiation integral as an engineer writes it by hand with NumPy.

    S(r̂) = Σ_n J_n · exp(j·k·r̂·r_n)     for every direction r̂ and the three components of J

Reads from the folder given: sources.f64 (n rows of x, y, z, Jx re, Jx im, Jy re, Jy im, Jz re,
Jz im) and directions.f64 (m rows of k·r̂), little-endian doubles; writes sums.f64 (m rows of the
six parts of S) and prints the best of `repeats` timings of the integral, in seconds. Directions
go in blocks, so that the phase matrix stays near 64 MB.
"""
import sys
import time

import numpy as np


def radiate(sources, directions):
    positions = sources[:, 0:3]
    currents = sources[:, 3::2] + 1j * sources[:, 4::2]
    out = np.empty((directions.shape[0], 3), dtype=np.complex128)
    block = max(1, (1 << 23) // max(1, sources.shape[0]))
    for start in range(0, directions.shape[0], block):
        phase = directions[start:start + block] @ positions.T
        out[start:start + block] = np.exp(1j * phase) @ currents
    return out


def main():
    folder = sys.argv[1]
    repeats = int(sys.argv[2]) if len(sys.argv) > 2 else 3
    sources = np.fromfile(folder + "/sources.f64", dtype="<f8").reshape(-1, 9)
    directions = np.fromfile(folder + "/directions.f64", dtype="<f8").reshape(-1, 3)
    best = float("inf")
    for _ in range(repeats):
        start = time.perf_counter()
        sums = radiate(sources, directions)
        best = min(best, time.perf_counter() - start)
    parts = np.empty((sums.shape[0], 6))
    parts[:, 0::2] = sums.real
    parts[:, 1::2] = sums.imag
    parts.astype("<f8").tofile(folder + "/sums.f64")
    print(repr(best))


if __name__ == "__main__":
    main()
