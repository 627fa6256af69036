"""A table is made with the interpreter's lock released, and Ctrl-C stops it."""

import os
import signal
import threading
import time

import pytest

import ombrelta

# Some 200 000 rows: a second or so of work on a few cores.
LARGE = dict(To=(30, 60, 0.075), F=(1, 2, 0.002), Ds=0.2, Te=15)


def test_another_thread_runs_while_a_grid_is_made():
    entered, done = threading.Event(), threading.Event()
    table = []

    def make():
        entered.set()
        table.append(ombrelta.grid(**LARGE))
        done.set()

    worker = threading.Thread(target=make)
    worker.start()
    entered.wait()
    # This thread counts while the grid is made: with the lock held through the grid it would
    # stand still until the grid is done.
    ticks = 0
    started = time.monotonic()
    while not done.is_set():
        ticks += 1
        time.sleep(0)
    took = time.monotonic() - started
    worker.join()
    assert len(table[0]) == 401 * 501
    assert ticks > 1000 * took and ticks > 50, (ticks, took)


@pytest.mark.skipif(threading.current_thread() is not threading.main_thread(), reason="signals go to the main thread")
def test_ctrl_c_stops_a_grid():
    # A grid of five million points, far longer than the second given to it.
    timer = threading.Timer(0.3, os.kill, (os.getpid(), signal.SIGINT))
    timer.start()
    started = time.monotonic()
    try:
        with pytest.raises(KeyboardInterrupt):
            ombrelta.grid(To=(30, 60, 0.006), F=(1, 2, 0.001), Ds=0.2, Te=15)
    finally:
        timer.cancel()
    assert time.monotonic() - started < 3
