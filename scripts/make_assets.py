#!/usr/bin/env python3
"""Makes the demo app's pictures (PNG), sounds (WAV, and music.ogg) and video.

Python 3 standard library only; the pictures are drawn from shapes with soft
edges, the sounds are generated tones. music.ogg is encoded with oggenc
(Debian's vorbis-tools); without it the existing music.ogg is kept. The
video (videos/hewan.mp4, with an AAC sound track) and the tests' counting
videos (tests/fixtures/video_app/videos/count101.mp4, count101_sound.mkv
with a lossless sound that tells its own time, and range_full.mp4 in
full-range levels) are encoded with ffmpeg's
libx264 and its own AAC and FLAC encoders on one thread, bit-exact, so every
run gives the same bytes; without ffmpeg they are kept.

    scripts/make_assets.py [APP_DIR]     (default: content/demo)
    scripts/make_assets.py --web-icons DIR

The second form draws only the web page's icons into DIR (the logo at 192 and
512 pixels for the app manifest, and at 48 as the favicon), for
scripts/build-web.sh.
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import wave
import zlib

# --- PNG ---------------------------------------------------------------------


def write_png(path, w, h, rgba):
    """rgba: bytes of w*h*4, rows from the top."""
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw += rgba[y * w * 4:(y + 1) * w * 4]

    def chunk(kind, data):
        c = struct.pack(">I", len(data)) + kind + data
        return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


# --- drawing: signed distance shapes with anti-aliased edges -----------------


def clamp(v, lo, hi):
    return lo if v < lo else hi if v > hi else v


def hexcol(s, a=1.0):
    s = s.lstrip("#")
    return (int(s[0:2], 16) / 255, int(s[2:4], 16) / 255, int(s[4:6], 16) / 255, a)


class Canvas:
    """A picture of w x h pixels; shapes take coordinates in units of the width."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.s = float(w)
        self.r = [0.0] * (w * h)
        self.g = [0.0] * (w * h)
        self.b = [0.0] * (w * h)
        self.a = [0.0] * (w * h)

    def fill(self, sdf, box, color, outline=None, width=0.0):
        """sdf(x, y) in pixels, negative inside; box (x0, y0, x1, y1) in units."""
        if outline:
            ow = width * self.s
            self._paint(lambda x, y: sdf(x, y) - ow, box, outline, width)
        self._paint(sdf, box, color, 0)

    def _paint(self, sdf, box, color, grow):
        S = self.s
        x0 = max(0, int((box[0] - grow) * S) - 2)
        y0 = max(0, int((box[1] - grow) * S) - 2)
        x1 = min(self.w, int((box[2] + grow) * S) + 3)
        y1 = min(self.h, int((box[3] + grow) * S) + 3)
        if callable(color):
            col = color
        else:
            col = lambda x, y, c=color: c
        R, G, B, A = self.r, self.g, self.b, self.a
        for y in range(y0, y1):
            py = y + 0.5
            row = y * self.w
            for x in range(x0, x1):
                px = x + 0.5
                d = sdf(px, py)
                if d >= 0.5:
                    continue
                cr, cg, cb, ca = col(px / S, py / S)
                a = (0.5 - d if d > -0.5 else 1.0) * ca
                if a <= 0:
                    continue
                i = row + x
                da = A[i]
                oa = a + da * (1 - a)
                k = da * (1 - a)
                R[i] = (cr * a + R[i] * k) / oa
                G[i] = (cg * a + G[i] * k) / oa
                B[i] = (cb * a + B[i] * k) / oa
                A[i] = oa

    # shapes, in units
    def circle(self, cx, cy, r, color, outline=None, width=0.0):
        S = self.s
        X, Y, RR = cx * S, cy * S, r * S
        self.fill(lambda x, y: math.hypot(x - X, y - Y) - RR, (cx - r, cy - r, cx + r, cy + r), color, outline, width)

    def ellipse(self, cx, cy, rx, ry, color, outline=None, width=0.0, angle=0.0):
        S = self.s
        X, Y, A, B = cx * S, cy * S, rx * S, ry * S
        ca, sa = math.cos(angle), math.sin(angle)
        m = min(A, B)

        def f(x, y):
            dx, dy = x - X, y - Y
            u, v = dx * ca + dy * sa, -dx * sa + dy * ca
            return (math.hypot(u / A, v / B) - 1) * m

        r = max(rx, ry)
        self.fill(f, (cx - r, cy - r, cx + r, cy + r), color, outline, width)

    def rrect(self, x0, y0, x1, y1, rad, color, outline=None, width=0.0):
        S = self.s
        cx, cy = (x0 + x1) / 2 * S, (y0 + y1) / 2 * S
        hw, hh, R = (x1 - x0) / 2 * S, (y1 - y0) / 2 * S, rad * S

        def f(x, y):
            qx, qy = abs(x - cx) - hw + R, abs(y - cy) - hh + R
            return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - R

        self.fill(f, (x0, y0, x1, y1), color, outline, width)

    def poly(self, pts, color, outline=None, width=0.0):
        S = self.s
        P = [(x * S, y * S) for x, y in pts]
        n = len(P)

        def f(x, y):
            d = (x - P[0][0]) ** 2 + (y - P[0][1]) ** 2
            s = 1.0
            j = n - 1
            for i in range(n):
                ex, ey = P[j][0] - P[i][0], P[j][1] - P[i][1]
                wx, wy = x - P[i][0], y - P[i][1]
                ee = ex * ex + ey * ey
                t = clamp((wx * ex + wy * ey) / ee, 0.0, 1.0) if ee else 0.0
                bx, by = wx - ex * t, wy - ey * t
                d = min(d, bx * bx + by * by)
                c1, c2, c3 = y >= P[i][1], y < P[j][1], ex * wy > ey * wx
                if (c1 and c2 and c3) or (not c1 and not c2 and not c3):
                    s = -s
                j = i
            return s * math.sqrt(d)

        xs, ys = [p[0] for p in pts], [p[1] for p in pts]
        self.fill(f, (min(xs), min(ys), max(xs), max(ys)), color, outline, width)

    def line(self, x0, y0, x1, y1, w, color):
        S = self.s
        A, B, C, D, R = x0 * S, y0 * S, x1 * S, y1 * S, w / 2 * S
        ex, ey = C - A, D - B
        ee = ex * ex + ey * ey or 1.0

        def f(x, y):
            t = clamp(((x - A) * ex + (y - B) * ey) / ee, 0.0, 1.0)
            return math.hypot(x - A - ex * t, y - B - ey * t) - R

        self.fill(f, (min(x0, x1) - w, min(y0, y1) - w, max(x0, x1) + w, max(y0, y1) + w), color)

    def arc(self, cx, cy, r, w, a0, a1, color):
        """A thick arc from angle a0 to a1 (radians, y down)."""
        steps = max(2, int(abs(a1 - a0) * 12))
        for i in range(steps):
            t0 = a0 + (a1 - a0) * i / steps
            t1 = a0 + (a1 - a0) * (i + 1) / steps
            self.line(cx + r * math.cos(t0), cy + r * math.sin(t0), cx + r * math.cos(t1), cy + r * math.sin(t1), w, color)

    def star(self, cx, cy, r_out, r_in, color, outline=None, width=0.0, points=5):
        pts = []
        for i in range(points * 2):
            ang = -math.pi / 2 + i * math.pi / points
            rr = r_out if i % 2 == 0 else r_in
            pts.append((cx + rr * math.cos(ang), cy + rr * math.sin(ang)))
        self.poly(pts, color, outline, width)

    def pixels(self, x0=0, y0=0, w=None, h=None):
        w = self.w if w is None else w
        h = self.h if h is None else h
        out = bytearray(w * h * 4)
        k = 0
        for y in range(y0, y0 + h):
            for x in range(x0, x0 + w):
                i = y * self.w + x
                out[k] = int(clamp(self.r[i], 0, 1) * 255 + 0.5)
                out[k + 1] = int(clamp(self.g[i], 0, 1) * 255 + 0.5)
                out[k + 2] = int(clamp(self.b[i], 0, 1) * 255 + 0.5)
                out[k + 3] = int(clamp(self.a[i], 0, 1) * 255 + 0.5)
                k += 4
        return out


INK = hexcol("3a2a1e")  # the friendly dark outline
OW = 0.018               # outline width, in units
WHITE = (1, 1, 1, 1)
SHINE = (1, 1, 1, 0.45)


def eyes(c, cx, cy, gap, r):
    for dx in (-gap, gap):
        c.circle(cx + dx, cy, r, INK)
        c.circle(cx + dx + r * 0.35, cy - r * 0.35, r * 0.35, WHITE)


def smile(c, cx, cy, r, w=0.025):
    c.arc(cx, cy, r, w, math.pi * 0.15, math.pi * 0.85, INK)


# --- the pictures ------------------------------------------------------------


def apple(c):
    red = hexcol("e8302e")
    c.line(0.5, 0.28, 0.54, 0.12, 0.05, hexcol("7a4a22"))
    c.ellipse(0.66, 0.16, 0.14, 0.06, hexcol("4cc04a"), INK, OW, angle=-0.5)
    c.circle(0.38, 0.52, 0.26, red, INK, OW)
    c.circle(0.62, 0.52, 0.26, red, INK, OW)
    c.ellipse(0.5, 0.62, 0.36, 0.28, red)
    c.circle(0.38, 0.52, 0.26, red)
    c.circle(0.62, 0.52, 0.26, red)
    c.ellipse(0.34, 0.42, 0.07, 0.11, SHINE, angle=0.4)


def banana(c):
    a0, a1 = math.pi * 0.2, math.pi * 0.8
    c.arc(0.5, 0.15, 0.45, 0.22 + 2 * OW, a0, a1, INK)
    c.arc(0.5, 0.15, 0.45, 0.22, a0, a1, hexcol("ffd83a"))
    c.arc(0.5, 0.15, 0.4, 0.05, a0 + 0.15, a1 - 0.15, hexcol("fff0a0"))
    for a in (a0, a1):
        c.circle(0.5 + 0.45 * math.cos(a), 0.15 + 0.45 * math.sin(a), 0.05, hexcol("6b4a1e"))


def orange(c):
    c.circle(0.5, 0.55, 0.38, hexcol("ff9a1f"), INK, OW)
    c.ellipse(0.38, 0.42, 0.08, 0.12, SHINE, angle=0.5)
    c.ellipse(0.6, 0.16, 0.12, 0.05, hexcol("4cc04a"), INK, OW, angle=-0.4)
    c.circle(0.5, 0.19, 0.03, hexcol("6b8a2a"))


def grape(c):
    purple, light = hexcol("8e44c8"), (1, 1, 1, 0.35)
    c.line(0.5, 0.22, 0.53, 0.08, 0.04, hexcol("7a4a22"))
    c.ellipse(0.66, 0.14, 0.12, 0.05, hexcol("4cc04a"), INK, OW, angle=-0.3)
    rows = [(0.3, [0.32, 0.5, 0.68]), (0.46, [0.41, 0.59]), (0.46, [0.23, 0.77]), (0.62, [0.32, 0.5, 0.68]),
            (0.78, [0.41, 0.59])]
    for y, xs in rows:
        for x in xs:
            c.circle(x, y, 0.1, purple, INK, OW)
            c.circle(x - 0.03, y - 0.03, 0.03, light)


def basket(c):
    brown, dark = hexcol("c07a3a"), hexcol("8a5020")
    c.arc(0.5, 0.45, 0.3, 0.06, math.pi, 2 * math.pi, dark)
    c.poly([(0.1, 0.42), (0.9, 0.42), (0.78, 0.88), (0.22, 0.88)], brown, INK, OW)
    for y in (0.55, 0.68, 0.8):
        c.line(0.16, y, 0.84, y, 0.02, dark)
    for x in (0.35, 0.5, 0.65):
        c.line(x, 0.44, x, 0.86, 0.02, dark)
    c.rrect(0.06, 0.38, 0.94, 0.47, 0.04, hexcol("d99050"), INK, OW)


def star(c):
    c.star(0.5, 0.53, 0.46, 0.2, hexcol("ffc61a"), INK, OW)
    c.star(0.5, 0.53, 0.3, 0.13, hexcol("ffe066"))
    eyes(c, 0.5, 0.5, 0.07, 0.03)
    smile(c, 0.5, 0.55, 0.06, 0.02)


def plate(c):
    c.ellipse(0.5, 0.55, 0.46, 0.3, hexcol("7ec8f0"), INK, OW)
    c.ellipse(0.5, 0.55, 0.38, 0.23, WHITE)
    c.ellipse(0.5, 0.56, 0.28, 0.15, hexcol("eef6fb"))


def cat(c):
    fur, pink = hexcol("ff9f43"), hexcol("ff8fab")
    c.poly([(0.16, 0.42), (0.22, 0.1), (0.44, 0.3)], fur, INK, OW)
    c.poly([(0.84, 0.42), (0.78, 0.1), (0.56, 0.3)], fur, INK, OW)
    c.poly([(0.22, 0.36), (0.25, 0.2), (0.36, 0.3)], pink)
    c.poly([(0.78, 0.36), (0.75, 0.2), (0.64, 0.3)], pink)
    c.ellipse(0.5, 0.56, 0.38, 0.33, fur, INK, OW)
    c.ellipse(0.5, 0.66, 0.16, 0.12, hexcol("ffe0c0"))
    eyes(c, 0.5, 0.5, 0.13, 0.045)
    c.poly([(0.46, 0.6), (0.54, 0.6), (0.5, 0.65)], pink)
    smile(c, 0.5, 0.62, 0.05, 0.018)
    for dy in (-0.03, 0.03):
        c.line(0.08, 0.62 + dy * 2, 0.3, 0.63 + dy, 0.012, INK)
        c.line(0.92, 0.62 + dy * 2, 0.7, 0.63 + dy, 0.012, INK)


def dog(c):
    fur, ear = hexcol("d9a066"), hexcol("8a5a30")
    c.ellipse(0.5, 0.54, 0.34, 0.34, fur, INK, OW)
    c.ellipse(0.17, 0.5, 0.1, 0.22, ear, INK, OW, angle=0.25)
    c.ellipse(0.83, 0.5, 0.1, 0.22, ear, INK, OW, angle=-0.25)
    c.ellipse(0.5, 0.68, 0.18, 0.13, hexcol("f4dcc0"))
    eyes(c, 0.5, 0.48, 0.12, 0.045)
    c.ellipse(0.5, 0.62, 0.06, 0.045, INK)
    smile(c, 0.5, 0.66, 0.06, 0.018)
    c.ellipse(0.5, 0.77, 0.04, 0.05, hexcol("ff6f91"))


def fish(c):
    blue = hexcol("3aa8ff")
    c.poly([(0.72, 0.5), (0.95, 0.28), (0.95, 0.72)], hexcol("ff9f43"), INK, OW)
    c.ellipse(0.45, 0.5, 0.36, 0.24, blue, INK, OW)
    c.poly([(0.38, 0.3), (0.52, 0.14), (0.58, 0.32)], hexcol("ff9f43"), INK, OW)
    c.ellipse(0.45, 0.5, 0.36, 0.24, blue)
    c.ellipse(0.42, 0.6, 0.22, 0.08, hexcol("8fd3ff"))
    c.circle(0.26, 0.45, 0.05, WHITE, INK, OW * 0.6)
    c.circle(0.25, 0.45, 0.025, INK)
    for x in (0.45, 0.55):
        c.arc(x, 0.5, 0.08, 0.015, -0.9, 0.9, hexcol("1f7ad0"))


def bird(c):
    red, wing = hexcol("ff5a5f"), hexcol("d63a48")
    c.poly([(0.14, 0.5), (0.02, 0.36), (0.04, 0.62)], wing, INK, OW)
    c.ellipse(0.52, 0.56, 0.36, 0.3, red, INK, OW)
    c.ellipse(0.44, 0.6, 0.18, 0.11, wing, INK, OW, angle=-0.3)
    c.ellipse(0.56, 0.68, 0.2, 0.1, hexcol("ffd0c0"))
    c.poly([(0.84, 0.46), (0.98, 0.52), (0.84, 0.58)], hexcol("ffb31a"), INK, OW)
    c.circle(0.7, 0.44, 0.05, WHITE, INK, OW * 0.6)
    c.circle(0.71, 0.44, 0.025, INK)
    for x in (0.46, 0.58):
        c.line(x, 0.84, x - 0.03, 0.96, 0.02, hexcol("ffb31a"))


def rabbit(c):
    fur, pink = hexcol("f2f2f7"), hexcol("ff9fb8")
    for x, a in ((0.36, 0.12), (0.64, -0.12)):
        c.ellipse(x, 0.24, 0.09, 0.22, fur, INK, OW, angle=a)
        c.ellipse(x, 0.26, 0.04, 0.15, pink, angle=a)
    c.ellipse(0.5, 0.62, 0.32, 0.3, fur, INK, OW)
    c.ellipse(0.36, 0.7, 0.07, 0.05, pink)
    c.ellipse(0.64, 0.7, 0.07, 0.05, pink)
    eyes(c, 0.5, 0.56, 0.12, 0.045)
    c.poly([(0.46, 0.66), (0.54, 0.66), (0.5, 0.7)], pink)
    smile(c, 0.5, 0.68, 0.05, 0.018)
    c.rrect(0.45, 0.74, 0.55, 0.8, 0.01, WHITE, INK, OW * 0.6)


def arrow_right(c):
    c.circle(0.5, 0.5, 0.44, hexcol("3a86ff"), INK, OW)
    c.poly([(0.38, 0.26), (0.74, 0.5), (0.38, 0.74)], WHITE)


def arrow_left(c):
    c.circle(0.5, 0.5, 0.44, hexcol("3a86ff"), INK, OW)
    c.poly([(0.62, 0.26), (0.26, 0.5), (0.62, 0.74)], WHITE)


def tree(c):
    c.rrect(0.42, 0.55, 0.58, 0.95, 0.03, hexcol("9a6030"), INK, OW)
    green = hexcol("3cbf4a")
    for x, y, r in ((0.3, 0.45, 0.2), (0.7, 0.45, 0.2), (0.5, 0.28, 0.24), (0.5, 0.52, 0.22)):
        c.circle(x, y, r, green, INK, OW)
    for x, y, r in ((0.3, 0.45, 0.2), (0.7, 0.45, 0.2), (0.5, 0.28, 0.24), (0.5, 0.52, 0.22)):
        c.circle(x, y, r, green)
    for x, y in ((0.35, 0.35), (0.62, 0.42), (0.48, 0.55)):
        c.circle(x, y, 0.035, hexcol("e8302e"))


def sun(c):
    gold = hexcol("ffc61a")
    for i in range(12):
        a = i * math.pi / 6
        c.line(0.5 + 0.3 * math.cos(a), 0.5 + 0.3 * math.sin(a), 0.5 + 0.46 * math.cos(a), 0.5 + 0.46 * math.sin(a),
               0.06, hexcol("ff9f1a"))
    c.circle(0.5, 0.5, 0.3, gold, INK, OW)
    eyes(c, 0.5, 0.45, 0.1, 0.035)
    smile(c, 0.5, 0.5, 0.12)
    c.circle(0.33, 0.57, 0.04, hexcol("ff8fab", 0.7))
    c.circle(0.67, 0.57, 0.04, hexcol("ff8fab", 0.7))


def cloud(c):
    parts = ((0.3, 0.58, 0.17), (0.5, 0.45, 0.22), (0.7, 0.56, 0.18), (0.5, 0.64, 0.16))
    for x, y, r in parts:
        c.circle(x, y, r, hexcol("bfe3ff"), hexcol("6aa8d8"), OW)
    for x, y, r in parts:
        c.circle(x, y, r, WHITE)


def flower(c):
    c.line(0.5, 0.55, 0.5, 0.95, 0.05, hexcol("3cae44"))
    c.ellipse(0.64, 0.8, 0.12, 0.05, hexcol("4cc04a"), INK, OW, angle=-0.5)
    for i in range(6):
        a = i * math.pi / 3
        c.circle(0.5 + 0.18 * math.cos(a), 0.4 + 0.18 * math.sin(a), 0.13, hexcol("ff6fae"), INK, OW)
    for i in range(6):
        a = i * math.pi / 3
        c.circle(0.5 + 0.18 * math.cos(a), 0.4 + 0.18 * math.sin(a), 0.13, hexcol("ff6fae"))
    c.circle(0.5, 0.4, 0.12, hexcol("ffd83a"), INK, OW)
    eyes(c, 0.5, 0.38, 0.04, 0.018)


def pencil(c):
    c.poly([(0.2, 0.38), (0.2, 0.62), (0.04, 0.5)], hexcol("f2c48a"), INK, OW)
    c.poly([(0.09, 0.455), (0.09, 0.545), (0.04, 0.5)], INK)
    c.rrect(0.2, 0.38, 0.82, 0.62, 0.01, hexcol("ffc61a"), INK, OW)
    c.line(0.22, 0.46, 0.8, 0.46, 0.015, hexcol("e0a000"))
    c.line(0.22, 0.54, 0.8, 0.54, 0.015, hexcol("e0a000"))
    c.rrect(0.8, 0.38, 0.86, 0.62, 0.0, hexcol("b8b8c8"), INK, OW)
    c.rrect(0.86, 0.38, 0.96, 0.62, 0.04, hexcol("ff8fab"), INK, OW)


def ruler(c):
    c.rrect(0.04, 0.34, 0.96, 0.66, 0.04, hexcol("ffd86a"), INK, OW)
    for i in range(1, 18):
        x = 0.04 + i * 0.92 / 18
        c.line(x, 0.35, x, 0.35 + (0.14 if i % 2 == 0 else 0.08), 0.012, INK)


def book(c):
    c.rrect(0.16, 0.14, 0.86, 0.88, 0.04, hexcol("e8302e"), INK, OW)
    c.rrect(0.78, 0.18, 0.9, 0.84, 0.02, WHITE, INK, OW * 0.7)
    c.rrect(0.16, 0.14, 0.26, 0.88, 0.02, hexcol("b81f1f"))
    c.rrect(0.36, 0.3, 0.7, 0.46, 0.03, hexcol("fff3c4"))
    c.star(0.53, 0.66, 0.1, 0.045, hexcol("ffd83a"))


def scissors(c):
    grey = hexcol("c8d0dc")
    c.poly([(0.46, 0.58), (0.54, 0.5), (0.92, 0.12), (0.86, 0.1)], grey, INK, OW)
    c.poly([(0.46, 0.5), (0.54, 0.58), (0.92, 0.88), (0.86, 0.9)], grey, INK, OW)
    for y in (0.3, 0.7):
        c.circle(0.26, y, 0.16, hexcol("e8302e"), INK, OW)
        c.circle(0.26, y, 0.08, (0, 0, 0, 0))
    S = c.s
    for y in (0.3, 0.7):  # the finger holes
        X, Y, R = 0.26 * S, y * S, 0.08 * S
        c.fill(lambda x, yy, X=X, Y=Y, R=R: math.hypot(x - X, yy - Y) - R, (0.18, y - 0.08, 0.34, y + 0.08), WHITE)
    c.circle(0.5, 0.54, 0.03, INK)


def shirt(c):
    c.poly([(0.3, 0.12), (0.42, 0.12), (0.5, 0.2), (0.58, 0.12), (0.7, 0.12), (0.94, 0.32), (0.82, 0.46),
            (0.74, 0.4), (0.74, 0.9), (0.26, 0.9), (0.26, 0.4), (0.18, 0.46), (0.06, 0.32)],
           hexcol("3aa8ff"), INK, OW)
    c.star(0.5, 0.52, 0.12, 0.05, hexcol("ffd83a"))


def hat(c):
    red = hexcol("ff5a5a")
    c.ellipse(0.5, 0.7, 0.46, 0.12, red, INK, OW)
    S = c.s
    X, Y, R = 0.5 * S, 0.68 * S, 0.3 * S
    c.fill(lambda x, y: max(math.hypot(x - X, y - Y) - R, y - Y), (0.2, 0.38, 0.8, 0.7), red, INK, OW)
    c.rrect(0.21, 0.56, 0.79, 0.66, 0.01, hexcol("ffd83a"))
    c.circle(0.5, 0.36, 0.05, WHITE, INK, OW)


def shoe(c):
    c.poly([(0.08, 0.5), (0.46, 0.48), (0.58, 0.3), (0.7, 0.3), (0.74, 0.5), (0.94, 0.62), (0.94, 0.74),
            (0.08, 0.74)], hexcol("ff7a3a"), INK, OW)
    c.rrect(0.06, 0.72, 0.96, 0.82, 0.04, WHITE, INK, OW)
    for i in range(3):
        c.line(0.5 + i * 0.06, 0.42 + i * 0.02, 0.6 + i * 0.06, 0.46 + i * 0.02, 0.018, WHITE)


def button(c):
    # light, so that a sprite's colour tints it
    h = c.h / c.s
    c.rrect(0.01, 0.1 * h, 0.99, 0.98 * h, 0.3 * h, (0.72, 0.72, 0.72, 1))
    c.rrect(0.01, 0.02 * h, 0.99, 0.88 * h, 0.3 * h,
            lambda x, y: (1, 1, 1, 1) if y < 0.45 * h else (0.92, 0.92, 0.92, 1))
    c.rrect(0.06, 0.1 * h, 0.94, 0.34 * h, 0.12 * h, (1, 1, 1, 0.6))


# The demo's button faces, the colour in the picture: a sprite darkened on a
# press (tombolgelap) goes back to plain white, which shows the face as drawn.
BUTTON_COLOURS = ["ff6b6b", "118ab2", "f4a261", "9b5de5", "ef476f", "f78c6b", "ffb703", "06d6a0", "8338ec",
                  "3a86ff", "fb5607", "2a9d8f", "e76f51", "00bbf9", "e63946", "ff9f1c", "f15bb5", "2ec4b6",
                  "6a4c93", "457b9d", "3d405b"]


def tombol(c, col):
    h = c.h / c.s
    face = hexcol(col)
    c.rrect(0.005, 0.1 * h, 0.995, 0.995 * h, 0.28 * h, (face[0] * 0.72, face[1] * 0.72, face[2] * 0.72, 1))
    c.rrect(0.005, 0.005 * h, 0.995, 0.9 * h, 0.28 * h, face)
    c.rrect(0.05, 0.08 * h, 0.95, 0.3 * h, 0.1 * h, (1, 1, 1, 0.22))


def bulat(c):
    """A round white button."""
    c.circle(0.5, 0.53, 0.45, (0.7, 0.72, 0.78, 1))
    c.circle(0.5, 0.48, 0.45, WHITE, hexcol("c9ccd6"), 0.02)


def nada(c):
    """A music note, white so that an image's colour tints it."""
    c.ellipse(0.4, 0.7, 0.13, 0.1, WHITE, angle=-0.4)
    c.line(0.51, 0.68, 0.51, 0.22, 0.06, WHITE)
    c.poly([(0.48, 0.19), (0.74, 0.3), (0.74, 0.44), (0.54, 0.35)], WHITE)


def panel(c):
    h = c.h / c.s
    c.rrect(0.03, 0.04 * h, 0.99, 0.99 * h, 0.1 * h, (0, 0, 0, 0.15))
    c.rrect(0.015, 0.015 * h, 0.97, 0.96 * h, 0.1 * h, WHITE, hexcol("d8c8a8"), 0.012)


def logo(c):
    c.circle(0.5, 0.5, 0.46, hexcol("8fd8ff"), INK, OW)
    S = c.s
    X, Y, R = 0.5 * S, 0.5 * S, 0.46 * S
    sky = lambda x, y: math.hypot(x - X, y - Y) - R
    c.circle(0.68, 0.34, 0.11, hexcol("ffc61a"))
    for cx, cy, r, col in ((0.3, 1.05, 0.45, "7ed957"), (0.75, 1.1, 0.45, "3cbf4a")):
        HX, HY, HR = cx * S, cy * S, r * S
        c.fill(lambda x, y, HX=HX, HY=HY, HR=HR: max(math.hypot(x - HX, y - HY) - HR, sky(x, y)), (0.04, 0.5, 0.96, 0.96),
               hexcol(col))
    c.line(0.45, 0.72, 0.45, 0.52, 0.035, hexcol("2e8b3a"))
    c.ellipse(0.37, 0.52, 0.09, 0.045, hexcol("4cc04a"), INK, OW * 0.7, angle=0.5)
    c.ellipse(0.53, 0.48, 0.1, 0.05, hexcol("4cc04a"), INK, OW * 0.7, angle=-0.5)


def landscape(c):
    """The puzzle picture: a sunny day with hills, a house, a tree and flowers."""
    c.rrect(0, 0, 1, 1, 0, lambda x, y: (0.45 + 0.3 * y, 0.75 + 0.2 * y, 1, 1))
    c.circle(0.8, 0.2, 0.11, hexcol("ffc61a"), hexcol("ff9f1a"), 0.01)
    for x, y in ((0.22, 0.16), (0.3, 0.13), (0.38, 0.17)):
        c.circle(x, y, 0.07, WHITE)
    S = c.s
    for cx, cy, r, col in ((0.2, 1.25, 0.7, "7ed957"), (0.85, 1.3, 0.7, "3cbf4a")):
        X, Y, R = cx * S, cy * S, r * S
        c.fill(lambda x, y, X=X, Y=Y, R=R: math.hypot(x - X, y - Y) - R, (0, 0.5, 1, 1), hexcol(col))
    c.rrect(0.52, 0.48, 0.8, 0.72, 0.01, hexcol("fff3c4"), INK, 0.006)
    c.poly([(0.49, 0.49), (0.66, 0.33), (0.83, 0.49)], hexcol("e8302e"), INK, 0.006)
    c.rrect(0.62, 0.58, 0.7, 0.72, 0.01, hexcol("9a6030"))
    c.rrect(0.55, 0.53, 0.6, 0.58, 0.005, hexcol("8fd8ff"))
    c.rrect(0.72, 0.53, 0.77, 0.58, 0.005, hexcol("8fd8ff"))
    c.rrect(0.2, 0.5, 0.25, 0.72, 0.01, hexcol("9a6030"))
    for x, y, r in ((0.17, 0.45, 0.09), (0.28, 0.45, 0.09), (0.225, 0.37, 0.1)):
        c.circle(x, y, r, hexcol("2e9e3a"))
    for i, x in enumerate((0.08, 0.36, 0.44, 0.88, 0.94)):
        y = 0.85 + 0.04 * (i % 2)
        c.line(x, y, x, y + 0.08, 0.01, hexcol("2e8b3a"))
        for k in range(5):
            a = k * 2 * math.pi / 5
            c.circle(x + 0.022 * math.cos(a), y + 0.022 * math.sin(a), 0.016, hexcol(("ff6fae", "ffd83a", "ffffff")[i % 3]))
        c.circle(x, y, 0.012, hexcol("ff9f1a"))



# --- the menu's page pictures (ikon_*.png), so that a child who cannot read
# yet finds each page by its picture ------------------------------------------


def ikon_jam(c):
    """A clock: the countdown."""
    c.circle(0.5, 0.52, 0.42, hexcol("ff6b6b"), INK, OW)
    c.circle(0.5, 0.52, 0.33, WHITE)
    for i in range(12):
        a = i * math.pi / 6
        r0 = 0.27 if i % 3 else 0.24
        c.line(0.5 + r0 * math.cos(a), 0.52 + r0 * math.sin(a), 0.5 + 0.31 * math.cos(a), 0.52 + 0.31 * math.sin(a),
               0.02, INK)
    c.line(0.5, 0.52, 0.5, 0.3, 0.04, INK)
    c.line(0.5, 0.52, 0.66, 0.6, 0.04, INK)
    c.circle(0.5, 0.52, 0.035, hexcol("ff6b6b"))
    c.rrect(0.44, 0.04, 0.56, 0.11, 0.02, hexcol("ff6b6b"), INK, OW)


def ikon_bagan(c):
    """A chart of stars, some filled: the star chart."""
    c.rrect(0.08, 0.12, 0.92, 0.9, 0.08, WHITE, INK, OW)
    for i in range(6):
        x, y = 0.24 + (i % 3) * 0.26, 0.34 + (i // 3) * 0.32
        c.star(x, y, 0.11, 0.05, hexcol("ffc61a") if i < 4 else hexcol("e3e0f0"), INK, OW * 0.6)


def ikon_piala(c):
    """A cup: the last score."""
    gold = hexcol("ffc61a")
    c.arc(0.22, 0.36, 0.12, 0.05, math.pi * 0.5, math.pi * 1.5, INK)
    c.arc(0.78, 0.36, 0.12, 0.05, -math.pi * 0.5, math.pi * 0.5, INK)
    S = c.s
    X, Y, R = 0.5 * S, 0.2 * S, 0.3 * S
    c.fill(lambda x, y: max(math.hypot(x - X, y - Y) - R, Y - y), (0.2, 0.2, 0.8, 0.5), gold, INK, OW)
    c.rrect(0.2, 0.14, 0.8, 0.22, 0.02, gold, INK, OW)
    c.rrect(0.45, 0.48, 0.55, 0.72, 0.01, gold, INK, OW)
    c.rrect(0.3, 0.72, 0.7, 0.86, 0.03, hexcol("c77d1a"), INK, OW)
    c.star(0.5, 0.32, 0.09, 0.04, WHITE)


def ikon_ulang(c):
    """Two arrows round a circle: the page that starts again."""
    blue = hexcol("3a86ff")
    c.circle(0.5, 0.5, 0.44, hexcol("dcebff"), INK, OW)
    c.arc(0.5, 0.5, 0.26, 0.09, math.pi * 0.15, math.pi * 0.95, blue)
    c.arc(0.5, 0.5, 0.26, 0.09, math.pi * 1.15, math.pi * 1.95, blue)
    c.poly([(0.14, 0.5), (0.34, 0.5), (0.24, 0.66)], blue)
    c.poly([(0.66, 0.5), (0.86, 0.5), (0.76, 0.34)], blue)


def ikon_lampu(c):
    """A light bulb: the instructions."""
    c.circle(0.5, 0.4, 0.3, hexcol("ffe066"), INK, OW)
    c.rrect(0.38, 0.64, 0.62, 0.8, 0.03, hexcol("b8b8c8"), INK, OW)
    c.line(0.39, 0.7, 0.61, 0.7, 0.02, INK)
    c.rrect(0.43, 0.8, 0.57, 0.88, 0.03, INK)
    c.ellipse(0.4, 0.3, 0.07, 0.1, SHINE, angle=0.5)
    for a in (-0.5, -0.25, 0.0, 0.25, 0.5):
        ang = -math.pi / 2 + a * math.pi
        c.line(0.5 + 0.36 * math.cos(ang), 0.4 + 0.36 * math.sin(ang), 0.5 + 0.45 * math.cos(ang),
               0.4 + 0.45 * math.sin(ang), 0.03, hexcol("ff9f1c"))


def ikon_hadiah(c):
    """A gift box: the surprises."""
    red, gold = hexcol("ff4d6d"), hexcol("ffd83a")
    c.rrect(0.14, 0.42, 0.86, 0.9, 0.03, red, INK, OW)
    c.rrect(0.08, 0.3, 0.92, 0.44, 0.03, red, INK, OW)
    c.rrect(0.44, 0.3, 0.56, 0.9, 0.0, gold)
    c.ellipse(0.36, 0.22, 0.13, 0.08, gold, INK, OW, angle=0.4)
    c.ellipse(0.64, 0.22, 0.13, 0.08, gold, INK, OW, angle=-0.4)
    c.circle(0.5, 0.28, 0.05, gold, INK, OW)


def ikon_orang(c):
    """A child's head and shoulders: the profile."""
    c.circle(0.5, 0.5, 0.46, hexcol("c8f0ff"), INK, OW)
    S = c.s
    X, Y, R = 0.5 * S, 0.5 * S, 0.46 * S
    body = lambda x, y: max(math.hypot(x - X, y - 1.0 * S) - 0.3 * S, math.hypot(x - X, y - Y) - R)
    c.fill(body, (0.2, 0.7, 0.8, 0.96), hexcol("3aa8ff"))
    c.circle(0.5, 0.4, 0.17, hexcol("ffd1a8"), INK, OW)
    eyes(c, 0.5, 0.38, 0.06, 0.022)
    smile(c, 0.5, 0.43, 0.05, 0.018)


def ikon_gigi(c):
    """A gear: the settings."""
    grey = hexcol("8d99ae")
    pts = []
    for i in range(32):
        a = i * math.pi / 16
        r = 0.42 if (i // 2) % 2 == 0 else 0.32
        pts.append((0.5 + r * math.cos(a + math.pi / 32), 0.5 + r * math.sin(a + math.pi / 32)))
    c.poly(pts, grey, INK, OW)
    c.circle(0.5, 0.5, 0.13, WHITE, INK, OW)


def ikon_tangan(c):
    """A finger touching a star: the stars to touch."""
    c.star(0.66, 0.3, 0.26, 0.11, hexcol("ffc61a"), INK, OW)
    skin = hexcol("ffd1a8")
    c.rrect(0.18, 0.62, 0.58, 0.96, 0.12, skin, INK, OW)
    c.rrect(0.26, 0.3, 0.4, 0.74, 0.07, skin, INK, OW)
    c.rrect(0.4, 0.56, 0.52, 0.74, 0.06, skin, INK, OW)
    c.rrect(0.2, 0.6, 0.56, 0.9, 0.1, skin)


def ikon_daftar(c):
    """A list of lines with round marks: the word list."""
    c.rrect(0.14, 0.06, 0.86, 0.94, 0.06, WHITE, INK, OW)
    for i, col in enumerate(("ff6b6b", "06d6a0", "3a86ff", "ffb703")):
        y = 0.24 + i * 0.18
        c.circle(0.28, y, 0.05, hexcol(col))
        c.line(0.4, y, 0.74, y, 0.05, hexcol("8d99ae"))


def ikon_video(c):
    """A screen with a play mark: the video."""
    c.rrect(0.06, 0.16, 0.94, 0.78, 0.06, hexcol("2b2d42"), INK, OW)
    c.rrect(0.12, 0.22, 0.88, 0.72, 0.03, hexcol("5ec8ff"))
    c.poly([(0.42, 0.33), (0.42, 0.61), (0.64, 0.47)], WHITE)
    c.rrect(0.36, 0.8, 0.64, 0.88, 0.03, hexcol("2b2d42"))


def ikon_hati(c):
    """A heart: the thanks."""
    pink = hexcol("ff4d8d")
    c.poly([(0.1, 0.42), (0.5, 0.88), (0.9, 0.42), (0.5, 0.3)], pink, INK, OW)
    c.circle(0.31, 0.34, 0.21, pink, INK, OW)
    c.circle(0.69, 0.34, 0.21, pink, INK, OW)
    c.poly([(0.13, 0.42), (0.5, 0.84), (0.87, 0.42), (0.5, 0.34)], pink)
    c.circle(0.5, 0.44, 0.1, pink)
    c.ellipse(0.27, 0.3, 0.07, 0.05, SHINE, angle=-0.6)


def ikon_pintu(c):
    """An open door with an arrow going out: leaving the app."""
    c.rrect(0.12, 0.08, 0.62, 0.92, 0.03, hexcol("c77d4a"), INK, OW)
    c.rrect(0.18, 0.14, 0.56, 0.92, 0.02, hexcol("2b2d42"))
    c.poly([(0.18, 0.14), (0.44, 0.22), (0.44, 0.98), (0.18, 0.92)], hexcol("e8a36a"), INK, OW)
    c.circle(0.39, 0.56, 0.025, INK)
    red = hexcol("ef476f")
    c.line(0.58, 0.5, 0.82, 0.5, 0.08, red)
    c.poly([(0.78, 0.36), (0.96, 0.5), (0.78, 0.64)], red)


def ikon_rumah(c):
    """A house: back to the menu."""
    c.poly([(0.08, 0.5), (0.5, 0.12), (0.92, 0.5)], hexcol("ef476f"), INK, OW)
    c.rrect(0.2, 0.46, 0.8, 0.9, 0.02, hexcol("fff3c4"), INK, OW)
    c.rrect(0.42, 0.6, 0.58, 0.9, 0.03, hexcol("c77d4a"), INK, OW)


def bintang_pudar(c):
    """The star chart's star before it is tapped: pale, without a face."""
    c.star(0.5, 0.53, 0.46, 0.2, hexcol("e9e4f5"), hexcol("b8b0d0"), OW)


ICONS = [ikon_jam, ikon_bagan, ikon_piala, ikon_ulang, ikon_lampu, ikon_hadiah, ikon_orang, ikon_gigi, ikon_tangan,
         ikon_daftar, ikon_video, ikon_hati, ikon_pintu, ikon_rumah, bintang_pudar]

PICTURES = [apple, banana, orange, grape, basket, star, plate, cat, dog, fish, bird, rabbit, arrow_right, arrow_left, tree, sun, cloud, flower, pencil, ruler,
            book, scissors, shirt, hat, shoe]

# --- sounds ----------------------------------------------------------------------

RATE = 22050


def write_wav(path, samples, rate=RATE):
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(b"".join(struct.pack("<h", int(clamp(s, -1, 1) * 32000)) for s in samples))


def tone(freqs, secs, shape="sine", vol=0.6, attack=0.005, release=0.05):
    """A tone gliding through `freqs` (Hz) over `secs`, with a soft envelope."""
    n = int(secs * RATE)
    out, phase = [], 0.0
    for i in range(n):
        t = i / n
        seg = t * (len(freqs) - 1)
        k = min(int(seg), len(freqs) - 2) if len(freqs) > 1 else 0
        f = freqs[0] if len(freqs) == 1 else freqs[k] + (freqs[k + 1] - freqs[k]) * (seg - k)
        phase += 2 * math.pi * f / RATE
        if shape == "sine":
            v = math.sin(phase)
        elif shape == "triangle":
            v = 2 / math.pi * math.asin(math.sin(phase))
        else:  # soft square
            v = math.tanh(3 * math.sin(phase)) * 0.8
        ts = i / RATE
        env = min(1.0, ts / attack) * min(1.0, (secs - ts) / release)
        out.append(v * env * vol)
    return out


def notes(seq, shape="triangle", vol=0.5):
    out = []
    for f, d in seq:
        out += tone([f], d, shape, vol, 0.005, min(0.08, d / 2))
    return out


SOUNDS = {
    "click": lambda: tone([1400, 1100], 0.05, "sine", 0.5, 0.002, 0.03),
    "pick": lambda: tone([500, 900], 0.1, "sine", 0.55),
    "place": lambda: notes([(660, 0.07), (990, 0.12)], "sine", 0.55),
    "wrong": lambda: tone([300, 200], 0.32, "square", 0.35, 0.01, 0.1),
    "back": lambda: tone([800, 450], 0.12, "sine", 0.5),
    "yay": lambda: notes([(523, 0.1), (659, 0.1), (784, 0.1), (1047, 0.3)], "triangle", 0.55),
    "tick": lambda: tone([2000], 0.02, "sine", 0.45, 0.001, 0.015),
}


def music():
    """Eight bars of a cheerful tune at 120 beats a minute; it loops seamlessly."""
    beat = 0.25
    C4, D4, E4, F4, G4, A4, C5 = 262, 294, 330, 349, 392, 440, 523
    melody = [C4, E4, G4, E4, F4, A4, G4, E4, D4, F4, E4, C4, D4, E4, C4, None] * 2
    bass = [131, 131, 175, 175, 147, 147, 131, 131] * 2
    n = int(len(melody) * beat * 2 * RATE)
    out = [0.0] * n
    for i, f in enumerate(melody):
        if f is None:
            continue
        s = tone([f], beat * 1.8, "triangle", 0.3, 0.01, 0.2)
        start = int(i * beat * 2 * RATE)
        for k, v in enumerate(s):
            if start + k < n:
                out[start + k] += v
    for i, f in enumerate(bass):
        s = tone([f], beat * 3.8, "sine", 0.25, 0.02, 0.3)
        start = int(i * beat * 4 * RATE)
        for k, v in enumerate(s):
            if start + k < n:
                out[start + k] += v
    return out


# --- video ----------------------------------------------------------------------

# Encoder settings that give the same file on every run: one thread, no
# version strings in the container, key frames every second, B-frames on.
X264 = ["-c:v", "libx264", "-preset", "medium", "-pix_fmt", "yuv420p", "-threads", "1", "-x264-params",
        "threads=1:sliced-threads=0", "-bf", "3", "-map_metadata", "-1", "-fflags", "+bitexact",
        "-flags:v", "+bitexact", "-movflags", "+faststart"]


# The sound track's encoder: ffmpeg's own AAC, mono, on one thread, bit-exact.
AAC = ["-c:a", "aac", "-b:a", "32k", "-ac", "1", "-ar", str(RATE), "-threads", "1", "-flags:a", "+bitexact"]


def video_sound():
    """The animals video's sound: the start of the demo's tune, and a soft hop
    each time the cat lands (every pi/4 seconds), for 200 frames at 30."""
    n = int(200 / 30 * RATE)
    out = music()[:n]
    out += [0.0] * (n - len(out))
    hop = tone([300, 600], 0.09, "sine", 0.35, 0.003, 0.05)
    k = 0
    while True:
        start = int(k * math.pi / 4 * RATE)
        if start >= n:
            break
        for i, v in enumerate(hop):
            if start + i < n:
                out[start + i] += v
        k += 1
    peak = max(1.0, max(abs(v) for v in out))
    return [v / peak for v in out]


def videos(ffmpeg, images, out_dir, fixture_dir):
    """The animals video of the demo: 200 frames at 30 a second, 640x360;
    a cat runs and hops across, a dog walks back, a fish swims over the sky,
    with a sound track (AAC)."""
    os.makedirs(out_dir, exist_ok=True)
    tmp = tempfile.mkdtemp()
    wav = os.path.join(tmp, "hewan.wav")
    write_wav(wav, video_sound())
    graph = ("[0]drawbox=y=276:w=640:h=84:color=0x7ed957:t=fill,drawbox=y=276:w=640:h=6:color=0x3cbf4a:t=fill[bg];"
             "[1]scale=120:120[cat];[2]scale=120:120[dog];[3]scale=96:96[fish];[4]scale=90:90[sun];"
             "[bg][sun]overlay=x=530:y=20[s];"
             "[s][cat]overlay=x='-120+t*130':y='170-abs(sin(t*4))*70'[a];"
             "[a][dog]overlay=x='640-t*95':y=168[b];"
             "[b][fish]overlay=x='80+t*60':y='60+20*sin(t*3)'")
    cmd = [ffmpeg, "-y", "-loglevel", "error", "-f", "lavfi", "-i", "color=c=0x8fd8ff:s=640x360:r=30"]
    for name in ("cat", "dog", "fish", "sun"):
        cmd += ["-loop", "1", "-framerate", "30", "-i", os.path.join(images, name + ".png")]
    cmd += ["-i", wav, "-filter_complex", graph, "-map", "5:a", "-t", "%.6f" % (200 / 30), "-r", "30", "-g", "30",
            "-crf", "30"] + X264 + AAC
    subprocess.run(cmd + [os.path.join(out_dir, "hewan.mp4")], check=True)
    shutil.rmtree(tmp)
    # The counting video: 101 frames at 25 a second, 160x90; the grey level of
    # frame N is 16 + 2N, so each frame has a picture of its own.
    os.makedirs(fixture_dir, exist_ok=True)
    cmd = [ffmpeg, "-y", "-loglevel", "error", "-f", "lavfi", "-i",
           "color=c=black:s=160x90:r=25,format=yuv420p,geq=lum='16+2*N':cb=128:cr=128",
           "-frames:v", "101", "-g", "25", "-crf", "8"] + X264
    subprocess.run(cmd + [os.path.join(fixture_dir, "count101.mp4")], check=True)
    # The same pictures with a sound that tells its own time: at 8000 frames a
    # second, mono, lossless (FLAC in Matroska), the sample at t seconds is
    # floor(1000 t) - 16384, so a decoded sound shows where it was read from.
    cmd = [ffmpeg, "-y", "-loglevel", "error", "-f", "lavfi", "-i",
           "color=c=black:s=160x90:r=25,format=yuv420p,geq=lum='16+2*N':cb=128:cr=128",
           "-f", "lavfi", "-i", "aevalsrc='(floor(n/8)-16384)/32768':s=8000:d=4.04",
           "-t", "4.04", "-g", "25", "-crf", "8"] + X264 + [
           "-c:a", "flac", "-sample_fmt", "s16", "-threads", "1", "-flags:a", "+bitexact"]
    subprocess.run(cmd + [os.path.join(fixture_dir, "count101_sound.mkv")], check=True)
    # Full-range levels (JPEG range, marked in the file): three flat frames of
    # luma 100, chroma 128 and 180, which full range shows as rgb(173, 63, 100)
    # and video range would show as rgb(181, 56, 98).
    cmd = [ffmpeg, "-y", "-loglevel", "error", "-f", "lavfi", "-i",
           "color=c=black:s=64x36:r=25,format=yuv420p,geq=lum=100:cb=128:cr=180",
           "-frames:v", "3", "-g", "25", "-crf", "8", "-color_range", "pc"] + X264
    subprocess.run(cmd + [os.path.join(fixture_dir, "range_full.mp4")], check=True)


def web_icons(out):
    os.makedirs(out, exist_ok=True)
    for name, P in (("icon-192.png", 192), ("icon-512.png", 512), ("favicon.png", 48)):
        c = Canvas(P, P)
        logo(c)
        write_png(os.path.join(out, name), P, P, c.pixels())


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if len(sys.argv) == 3 and sys.argv[1] == "--web-icons":
        web_icons(sys.argv[2])
        return
    app = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "content", "demo")
    images, sounds = os.path.join(app, "images"), os.path.join(app, "sounds")
    os.makedirs(images, exist_ok=True)
    os.makedirs(sounds, exist_ok=True)

    P = 160
    for fn in PICTURES + ICONS:
        c = Canvas(P, P)
        fn(c)
        write_png(os.path.join(images, fn.__name__ + ".png"), P, P, c.pixels())
    c = Canvas(3 * P, 3 * P)
    landscape(c)
    for i in range(9):
        x, y = (i % 3) * P, (i // 3) * P
        write_png(os.path.join(images, "puzzle_%d.png" % i), P, P, c.pixels(x, y, P, P))
    write_png(os.path.join(images, "puzzle.png"), 3 * P, 3 * P, c.pixels())
    for col in BUTTON_COLOURS:
        c = Canvas(320, 92)
        tombol(c, col)
        write_png(os.path.join(images, "tombol_" + col + ".png"), 320, 92, c.pixels())
    for name, fn, w, h in (("button", button, 256, 96), ("panel", panel, 256, 192), ("logo", logo, 256, 256),
                           ("bulat", bulat, 128, 128), ("nada", nada, 128, 128)):
        c = Canvas(w, h)
        fn(c)
        write_png(os.path.join(images, name + ".png"), w, h, c.pixels())

    for name, fn in SOUNDS.items():
        write_wav(os.path.join(sounds, name + ".wav"), fn())
    oggenc = shutil.which("oggenc")
    if oggenc:
        with tempfile.TemporaryDirectory() as tmp:
            wav = os.path.join(tmp, "music.wav")
            write_wav(wav, music())
            subprocess.run([oggenc, "-Q", "-q", "1", "-s", "1", "-o", os.path.join(sounds, "music.ogg"), wav], check=True)
    else:
        print("make_assets: oggenc (vorbis-tools) is missing; music.ogg left as it is", file=sys.stderr)
    ffmpeg = shutil.which("ffmpeg")
    if ffmpeg:
        videos(ffmpeg, images, os.path.join(app, "videos"), os.path.join(root, "tests", "fixtures", "video_app", "videos"))
    else:
        print("make_assets: ffmpeg is missing; the videos are left as they are", file=sys.stderr)


if __name__ == "__main__":
    main()
