"""Large arrays: read in place when they are already int64, and solved
without the GIL."""

import threading
import time
import tracemalloc

import numpy as np

import bottleneck_pairing as bp


def large_instance(n, seed):
    rng = np.random.default_rng(seed)
    return (rng.integers(-10 ** 6, 10 ** 6, size=(n, 2), dtype=np.int64),
            rng.integers(-10 ** 6, 10 ** 6, size=(n, 2), dtype=np.int64))


def peak_numpy_bytes(call):
    """The most memory Python and NumPy held at once during call (NumPy
    reports its arrays to tracemalloc; the solver's own memory is not seen)."""
    tracemalloc.start()
    try:
        call()
        return tracemalloc.get_traced_memory()[1]
    finally:
        tracemalloc.stop()


def test_contiguous_int64_input_is_not_copied():
    left, right = large_instance(10 ** 5, 1)
    one_input = left.nbytes  # 1.6 MB
    # The partner array (0.8 MB) is the only array made.
    in_place = peak_numpy_bytes(lambda: bp.solve(left, right))
    assert in_place < one_input, f"{in_place} bytes held during the solve"
    # The measurement does see a conversion: float input is copied.
    converted = peak_numpy_bytes(lambda: bp.solve(left.astype(np.float64), right))
    assert converted >= 2 * one_input


def test_other_threads_run_during_the_solve():
    left, right = large_instance(10 ** 5, 2)
    solved = {}

    def solve():
        start = time.perf_counter()
        solved["pairing"] = bp.solve(left, right)
        solved["seconds"] = time.perf_counter() - start

    worker = threading.Thread(target=solve)
    # This thread notes the longest wait between two of its steps while the
    # solve runs: with the GIL held throughout, that wait is the whole solve.
    longest = 0.0
    last = time.perf_counter()
    worker.start()
    while worker.is_alive():
        now = time.perf_counter()
        longest = max(longest, now - last)
        last = now
    worker.join()
    assert len(solved["pairing"].partner) == len(left)
    assert longest < solved["seconds"] / 2, (longest, solved["seconds"])
