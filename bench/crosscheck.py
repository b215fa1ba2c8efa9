#!/usr/bin/env python3
"""Independent check of the engine's arithmetic against dorv-batch.

A second implementation of the neocognitron written straight from the formulas, one cell at a
time, in Python. Every single-precision operation is a double operation rounded to float32:
for +, -, *, / and sqrt of float32 operands this gives the correctly rounded float32 result,
because double has more than 2 * 24 + 2 bits. It replays what dorv-batch does and compares:

  train      the weights it learns (start-up draws, fresh draws, learning), printed as "%f"
  cells      every cell of the forward pass, bit for bit, for every input pattern
  recognize  the identifications (with the decision's search over r) and the Last figures

usage: crosscheck.py DORV_BATCH NDF TRAIN.PTT INPUT.PTT SEED [EPOCHS]
"""
import math
import os
import struct
import subprocess
import sys
import tempfile
from fractions import Fraction


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def f32_of_decimal(text):
    """The correctly rounded float32 of a decimal text (as strtof reads it)."""
    exact = Fraction(text)
    near = f32(float(exact))
    candidates = [near, math.nextafter(near, math.inf), math.nextafter(near, -math.inf)]
    candidates = [f32(c) for c in candidates]
    best = min(candidates, key=lambda c: (abs(Fraction(c) - exact), struct.pack("<f", c)[0] & 1))
    return best


# ------------------------------------------------------------------ files
def read_ptt(path):
    data = open(path, "rb").read()
    width, height = data[3], data[4]
    count = data[5] | data[6] << 8
    size = width * height // 8 + 1
    patterns = []
    for p in range(count):
        bits = data[7 + p * size: 7 + (p + 1) * size]
        cells = [[1.0 if bits[(y * width + x) // 8] & (0x80 >> ((y * width + x) % 8)) else 0.0
                  for x in range(width)] for y in range(height)]
        patterns.append(cells)
    return width, patterns


class Definition:
    pass


def read_ndf(path):
    words = open(path).read().split()
    d = Definition()
    d.n = int(words[0])
    pos = 1
    d.planes, d.sides, d.masks = [], [], []
    for _ in range(2 * d.n + 1):
        d.planes.append(int(words[pos]))
        d.sides.append(int(words[pos + 1]))
        d.masks.append(int(words[pos + 2]))
        pos += 3
    d.alpha = f32_of_decimal(words[pos])
    d.decision = int(words[pos + 1])
    pos += 2
    d.r = [None] + [f32_of_decimal(w) for w in words[pos:pos + d.n]]
    d.q = [None] + [f32_of_decimal(w) for w in words[pos + d.n:pos + 2 * d.n]]
    d.columns = [2] * (2 * d.n + 1)
    return d


def read_net(path):
    """The definition and the weights of a net file: b[m][k], a[m][k][kappa][i]."""
    words = open(path).read().split()
    d = Definition()
    d.n = int(words[0])
    pos = 1
    d.planes, d.sides, d.masks, d.columns = [], [], [], []
    for _ in range(2 * d.n + 1):
        d.planes.append(int(words[pos]))
        d.sides.append(int(words[pos + 1]))
        d.masks.append(int(words[pos + 2]))
        d.columns.append(int(words[pos + 3]))
        pos += 4
    d.alpha = f32_of_decimal(words[pos])
    d.decision = int(words[pos + 1])
    pos += 2
    d.r = [None] + [f32_of_decimal(w) for w in words[pos:pos + d.n]]
    d.q = [None] + [f32_of_decimal(w) for w in words[pos + d.n:pos + 2 * d.n]]
    pos += 2 * d.n
    a, b = {}, {}
    for m in range(1, d.n + 1):
        a[m], b[m] = [], []
        for k in range(d.planes[2 * m]):
            b[m].append(f32_of_decimal(words[pos]))
            pos += 1
            masks = []
            for _ in range(input_planes(d, m)):
                masks.append([f32_of_decimal(w) for w in words[pos:pos + d.masks[2 * m - 1] ** 2]])
                pos += d.masks[2 * m - 1] ** 2
            a[m].append(masks)
    return d, a, b


# ------------------------------------------------------------------ the net
def input_planes(d, m):
    return 1 if m == 1 else d.planes[2 * m - 2]


def extent(start, mask, source):
    return mask if start + mask <= source else source - start


class Net:
    def __init__(self, d):
        self.d = d
        self.u0 = None
        self.us = {}
        self.uc = {}

    def source(self, m):
        """The planes of the C-layer before module m (the input layer for m = 1)."""
        return [self.u0] if m == 1 else self.uc[m - 1]


def s_layer(net, a, b, m):
    d = net.d
    src = net.source(m)
    kp, sp, mask, side = input_planes(d, m), d.sides[2 * m - 2], d.masks[2 * m - 1], d.sides[2 * m - 1]
    g = f32(1.0 / (mask * mask * kp))
    r = d.r[m]
    planes = []
    for k in range(d.planes[2 * m - 1]):
        plane = []
        for y in range(side):
            for x in range(side):
                rows, cols = extent(y, mask, sp), extent(x, mask, sp)
                e = w = 0.0
                for kappa in range(kp):
                    for dy in range(max(rows, 0)):
                        for dx in range(max(cols, 0)):
                            u = src[kappa][(y + dy) * sp + x + dx]
                            e = f32(e + f32(a[m][k][kappa][dy * mask + dx] * u))
                            w = f32(w + f32(f32(g * u) * u))
                v = f32(math.sqrt(w))
                h = f32((1.0 + e) / (1.0 + r / (1.0 + r) * b[m][k] * v) - 1.0)
                plane.append(f32(r * h) if h > 0 else 0.0)
        planes.append(plane)
    net.us[m] = planes


def c_layer(net, m):
    d = net.d
    ks, kc, ss, mask, side = d.planes[2 * m - 1], d.planes[2 * m], d.sides[2 * m - 1], d.masks[2 * m], d.sides[2 * m]
    dd = f32(1.0 / (mask * mask * kc))
    dp = f32(1.0 / (mask * mask * ks))
    us = net.us[m]
    planes = []
    for k in range(kc):
        plane = []
        for y in range(side):
            for x in range(side):
                rows, cols = max(extent(y, mask, ss), 0), max(extent(x, mask, ss), 0)
                e = 0.0
                for dy in range(rows):
                    for dx in range(cols):
                        e = f32(e + f32(dd * us[k][(y + dy) * ss + x + dx]))
                v = 0.0
                for kk in range(ks):
                    for dy in range(rows):
                        for dx in range(cols):
                            v = f32(v + f32(dp * us[kk][(y + dy) * ss + x + dx]))
                v = f32(v / ks)
                t = f32((1.0 + e) / (1.0 + v) - 1.0)
                plane.append(f32(t / f32(net.d.alpha + t)) if t > 0 else 0.0)
        planes.append(plane)
    net.uc[m] = planes


def present(net, pattern):
    net.u0 = [c for row in pattern for c in row]


def compute_module(net, a, b, m):
    s_layer(net, a, b, m)
    c_layer(net, m)


# ------------------------------------------------------------------ learning
class Generator:
    def __init__(self, seed):
        self.state = seed

    def unit(self):
        self.state = (self.state * 22695477 + 1) % 2 ** 32
        return f32(((self.state >> 16) & 0x7FFF) / 32768.0)


def random_weights(d, gen, a, b, m):
    a[m], b[m] = [], []
    for _ in range(d.planes[2 * m]):
        b[m].append(0.0)
        a[m].append([[gen.unit() for _ in range(d.masks[2 * m - 1] ** 2)] for _ in range(input_planes(d, m))])


def category_map(planes, patterns):
    each, extra = divmod(planes, patterns)
    result = []
    for p in range(patterns):
        result += [p] * (each + 1 if p < extra else each)
    return result + [-1] * (planes - len(result))


def learn(net, a, b, m, t, patterns):
    d = net.d
    ks, side, column = d.planes[2 * m - 1], d.sides[2 * m - 1], d.columns[2 * m - 1]
    cmap = category_map(ks, patterns)
    seeds = [(0.0, 0, 0)] * ks
    for y in range(side - column + 1):
        for x in range(side - column + 1):
            best, winner = 0.0, None
            for k in range(ks):
                if cmap[k] != t:
                    continue
                for dy in range(column):
                    for dx in range(column):
                        value = net.us[m][k][(y + dy) * side + x + dx]
                        if value > best:
                            best, winner = value, (k, y + dy, x + dx)
            if winner and best > seeds[winner[0]][0]:
                seeds[winner[0]] = (best, winner[1], winner[2])
    src = net.source(m)
    kp, sp, mask = input_planes(d, m), d.sides[2 * m - 2], d.masks[2 * m - 1]
    g = f32(1.0 / (mask * mask * kp))
    q = d.q[m]
    for k in range(ks):
        value, sy, sx = seeds[k]
        if value <= 0:
            continue
        rows, cols = extent(sy, mask, sp), extent(sx, mask, sp)
        w = 0.0
        for kappa in range(kp):
            for dy in range(rows):
                for dx in range(cols):
                    u = src[kappa][(sy + dy) * sp + sx + dx]
                    i = dy * mask + dx
                    a[m][k][kappa][i] = f32(a[m][k][kappa][i] + f32(f32(q * g) * u))
        for kappa in range(kp):
            for dy in range(rows):
                for dx in range(cols):
                    u = src[kappa][(sy + dy) * sp + sx + dx]
                    w = f32(w + f32(f32(g * u) * u))
        b[m][k] = f32(b[m][k] + f32(q * f32(math.sqrt(w))))


def train(d, seed, epochs, patterns):
    gen = Generator(seed)
    a, b = {}, {}
    for m in range(1, d.n + 1):  # start-up initialises the loaded definition
        random_weights(d, gen, a, b, m)
    for m in range(1, d.n + 1):  # TRAIN with NET draws fresh weights
        random_weights(d, gen, a, b, m)
    net = Net(d)
    for m in range(1, d.n + 1):
        for _ in range(epochs):
            for t, pattern in enumerate(patterns):
                present(net, pattern)
                for i in range(1, m + 1):
                    compute_module(net, a, b, i)
                learn(net, a, b, m, t, len(patterns))
    return a, b


# ------------------------------------------------------------------ decision
def active(net, m):
    outputs = [p for p, plane in enumerate(net.uc[m]) if plane[0] > 0]
    return len(outputs), (outputs[-1] if outputs else 0)


def decide(net, a, b, m):
    d = net.d
    r0 = d.r[m]
    upper = lower = r0
    n, j = active(net, m)
    if n > 1:
        for _ in range(d.decision):
            if n <= 1:
                break
            upper = f32(upper * 2)
            d.r[m] = upper
            compute_module(net, a, b, m)
            n, j = active(net, m)
    else:
        lower = 0.0
    if n == 0:
        for _ in range(d.decision):
            if n == 1:
                break
            d.r[m] = f32(f32(upper + lower) / 2)
            compute_module(net, a, b, m)
            n, j = active(net, m)
            if n == 0:
                upper = d.r[m]
            else:
                lower = d.r[m]
    d.r[m] = r0
    return -1 if n == 0 else (j if n == 1 else -2)


# ------------------------------------------------------------------ the comparisons
def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def main():
    batch, ndf, train_ptt, input_ptt, seed = sys.argv[1:6]
    epochs = int(sys.argv[6]) if len(sys.argv) > 6 else 2
    _, train_patterns = read_ptt(train_ptt)
    _, input_patterns = read_ptt(input_ptt)
    failures = 0
    with tempfile.TemporaryDirectory() as work:
        net_path = os.path.join(work, "CHECK.NET")
        run(batch, "train", "--ndf", ndf, "--train", train_ptt, "--out", net_path,
            "--seed", seed, "--epochs", str(epochs))
        # 1. The learned weights, as the net file prints them.
        d = read_ndf(ndf)
        a, b = train(d, int(seed), epochs, train_patterns)
        printed = []
        for m in range(1, d.n + 1):
            for k in range(d.planes[2 * m]):
                printed.append("%f" % b[m][k])
                for mask in a[m][k]:
                    printed += ["%f" % w for w in mask]
        lines = open(net_path).read().split()
        header = 1 + 4 * (2 * d.n + 1) + 2 + 2 * d.n
        written = lines[header:]
        differing = [i for i, (x, y) in enumerate(zip(printed, written)) if x != y]
        if len(printed) != len(written) or differing:
            failures += 1
            print("weights differ: %d of %d, first at %s" % (len(differing), len(printed), differing[:1]))
        else:
            print("weights: %d values agree" % len(printed))
        # 2. Every cell of every input pattern, bit for bit, from the saved net.
        d, a, b = read_net(net_path)
        cells_checked = 0
        for p, pattern in enumerate(input_patterns):
            net = Net(d)
            present(net, pattern)
            mine = []
            for m in range(1, d.n + 1):
                compute_module(net, a, b, m)
                mine += [c for plane in net.us[m] for c in plane] + [c for plane in net.uc[m] for c in plane]
            theirs = [float.fromhex(line) for line in run(batch, "cells", "--net", net_path, "--train", train_ptt,
                                                          "--input", input_ptt, "--pattern", str(p)).split()]
            bad = [i for i, (x, y) in enumerate(zip(mine, theirs)) if struct.pack("<f", x) != struct.pack("<f", y)]
            if len(mine) != len(theirs) or bad:
                failures += 1
                i = bad[0] if bad else min(len(mine), len(theirs))
                print("pattern %d: cells differ, first at %d: %s vs %s" % (p, i, mine[i].hex() if i < len(mine) else "-",
                                                                          theirs[i].hex() if i < len(theirs) else "-"))
            cells_checked += len(mine)
        print("cells: %d values compared over %d patterns" % (cells_checked, len(input_patterns)))
        # 3. The identifications and the Last figures.
        answers = []
        for pattern in input_patterns:
            net = Net(d)
            present(net, pattern)
            for m in range(1, d.n + 1):
                compute_module(net, a, b, m)
            answers.append(decide(net, a, b, d.n))
        output = run(batch, "recognize", "--net", net_path, "--train", train_ptt, "--input", input_ptt,
                     "--seed", seed).splitlines()
        theirs = [int(line.split()[1]) for line in output[:-1]]
        n, per = len(answers), len(input_patterns) // len(train_patterns)
        if n % len(train_patterns) == 0 and n > 0:
            correct = sum(1 for i, e in enumerate(answers) if e == i // per)
            wrong = sum(1 for i, e in enumerate(answers) if e != i // per and e >= 0)
            last = "Last + %.4f - %.4f" % (f32(f32(correct * 100.0) / n), f32(f32(wrong * 100.0) / n))
        else:
            last = "Last + %.4f - %.4f" % (0, 0)
        if theirs != answers or output[-1] != last:
            failures += 1
            print("recognition differs:\n  mine   %s %s\n  theirs %s %s" % (answers, last, theirs, output[-1]))
        else:
            print("recognition: %s, %s" % (answers, last))
    print("FAILED" if failures else "all agree")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
