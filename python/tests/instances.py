"""Seeded small instances and the answers a plain search gives for them."""

import itertools

import numpy as np


def squared_distances(left, right):
    """The n x n matrix of exact squared distances, as Python ints."""
    return [[(int(a[0]) - int(b[0])) ** 2 + (int(a[1]) - int(b[1])) ** 2 for b in right] for a in left]


def brute_force(left, right):
    """The largest smallest pair over every pairing, by trying them all."""
    d = squared_distances(left, right)
    n = len(left)
    return max(min(d[i][p[i]] for i in range(n)) for p in itertools.permutations(range(n)))


def random_instance(seed, n, spread):
    """n left and n right points with coordinates in -spread .. spread."""
    rng = np.random.default_rng(seed)
    left = rng.integers(-spread, spread + 1, size=(n, 2), dtype=np.int64)
    right = rng.integers(-spread, spread + 1, size=(n, 2), dtype=np.int64)
    return left, right


def pairing_fault(left, right, pairing):
    """'' when partner is a permutation whose smallest pair is squared."""
    partner = [int(j) for j in pairing.partner]
    n = len(left)
    if sorted(partner) != list(range(n)):
        return f"partner {partner} is not a permutation of 0 .. {n - 1}"
    d = squared_distances(left, right)
    smallest = min(d[i][partner[i]] for i in range(n))
    if smallest != pairing.squared:
        return f"the smallest pair is {smallest}, not the stated {pairing.squared}"
    return ""


def certificate_fault(left, right, squared, certificate):
    """'' when the two index lists hold n + 1 points, ascending, no pair beyond squared."""
    cert_left, cert_right = ([int(k) for k in part] for part in certificate)
    n = len(left)
    if len(cert_left) + len(cert_right) != n + 1:
        return f"{len(cert_left)} + {len(cert_right)} indices, not n + 1 = {n + 1}"
    for part in (cert_left, cert_right):
        if part != sorted(set(part)) or any(k < 0 or k >= n for k in part):
            return f"indices {part} are not ascending distinct indices below {n}"
    d = squared_distances(left, right)
    for i in cert_left:
        for j in cert_right:
            if d[i][j] > squared:
                return f"left {i} and right {j} are at {d[i][j]}, beyond {squared}"
    return ""
