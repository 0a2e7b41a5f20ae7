#!/usr/bin/python3
"""Makes the terrain mask, the two background images and the two button images into data/.

Deterministic: no randomness, fixed sizes, so a rerun gives the same pictures.
Usage: /usr/bin/python3 make_images.py [output folder]  (default: the repository's data/)
"""
import os
import sys

import numpy as np
from PIL import Image


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0.0, 1.0)
    return t * t * (3.0 - 2.0 * t)


def centred_grid(w, h):
    """Pixel centres in -1..1 on both axes."""
    xs = (np.arange(w) + 0.5) / w * 2.0 - 1.0
    ys = (np.arange(h) + 0.5) / h * 2.0 - 1.0
    return np.meshgrid(xs, ys)


def to_png(rgba, path):
    img = Image.fromarray(np.clip(np.rint(rgba * 255.0), 0, 255).astype(np.uint8), "RGBA")
    img.save(path, optimize=False)


def terrain_mask(w=256, h=512):
    # Clear in a central ellipse, opaque towards the rim: paint survives only near the flock.
    x, y = centred_grid(w, h)
    r = np.sqrt(x * x + y * y)
    a = smoothstep(0.3, 0.45, r)
    rgba = np.zeros((h, w, 4))
    rgba[..., 3] = a
    return rgba


def glow(size=1024):
    # A soft warm glow: warm white core falling to amber, alpha a wide gaussian with a long tail.
    x, y = centred_grid(size, size)
    r = np.sqrt(x * x + y * y)
    core = np.exp(-(r / 0.26) ** 2) * 0.62
    tail = np.exp(-(r / 0.58) ** 2) * 0.38
    a = np.clip(core + tail, 0.0, 1.0) * (1.0 - smoothstep(0.85, 1.0, r))
    warm_core = np.array([1.0, 0.94, 0.82])
    warm_edge = np.array([1.0, 0.62, 0.32])
    mix = smoothstep(0.0, 0.7, r)[..., None]
    rgb = warm_core * (1.0 - mix) + warm_edge * mix
    rgba = np.zeros((size, size, 4))
    rgba[..., :3] = rgb
    rgba[..., 3] = a
    return rgba


def circle(size=512):
    # A clean white disc (tinted when drawn) with an antialiased rim and a faint halo.
    x, y = centred_grid(size, size)
    r = np.sqrt(x * x + y * y)
    radius = 0.72
    pixel = 2.0 / size
    disc = 1.0 - smoothstep(radius - pixel, radius + pixel, r)
    halo = np.exp(-((r - radius) / 0.09) ** 2) * 0.35 * (r > radius)
    rgba = np.ones((size, size, 4))
    rgba[..., 3] = np.clip(disc + halo, 0.0, 1.0)
    return rgba


def coverage(dist, pixel):
    """Antialiased inside-ness of a signed distance (negative inside), one pixel wide."""
    return 1.0 - smoothstep(-pixel, pixel, dist)


def segment_distance(x, y, ax, ay, bx, by):
    px, py = x - ax, y - ay
    dx, dy = bx - ax, by - ay
    h = np.clip((px * dx + py * dy) / (dx * dx + dy * dy), 0.0, 1.0)
    return np.sqrt((px - dx * h) ** 2 + (py - dy * h) ** 2)


def button_base(size):
    """A dark translucent disc with a light rim: the button's face, tinted when drawn."""
    x, y = centred_grid(size, size)
    r = np.sqrt(x * x + y * y)
    pixel = 2.0 / size
    face = coverage(r - 0.86, pixel)
    rim = coverage(np.abs(r - 0.86) - 0.035, pixel)
    halo = np.exp(-((r - 0.86) / 0.06) ** 2) * 0.3 * (r > 0.86)
    return x, y, r, pixel, face, np.clip(rim + halo, 0.0, 1.0)


def compose(face, art):
    """Light artwork over a dark face: the colour goes from 0.12 to 1 with the artwork."""
    rgba = np.zeros(face.shape + (4,))
    grey = 0.12 + 0.88 * art
    rgba[..., :3] = grey[..., None]
    rgba[..., 3] = np.clip(face * 0.55 + art, 0.0, 1.0)
    return rgba


def replay_button(size=512):
    # A circular arrow: an open ring whose upper end carries a head turning clockwise into the gap.
    x, y, r, pixel, face, rim = button_base(size)
    ang = np.arctan2(-y, x)  # counter-clockwise on screen, 0 to the right
    ring = coverage(np.abs(r - 0.42) - 0.07, pixel)
    gap_from, gap_to = -0.15, 1.25
    gap = smoothstep(gap_from - 0.02, gap_from + 0.02, ang) * (1.0 - smoothstep(gap_to - 0.02, gap_to + 0.02, ang))
    arc = ring * (1.0 - gap)
    # Pixel coordinates (y down) of the ring end, its clockwise tangent and its outward normal.
    hx, hy = 0.42 * np.cos(gap_to), -0.42 * np.sin(gap_to)
    tx, ty = np.sin(gap_to), np.cos(gap_to)
    nx, ny = np.cos(gap_to), -np.sin(gap_to)
    tip = (hx + tx * 0.24, hy + ty * 0.24)
    b1 = (hx + nx * 0.18, hy + ny * 0.18)
    b2 = (hx - nx * 0.18, hy - ny * 0.18)
    head = triangle(x, y, tip, b1, b2, pixel)
    art = np.clip(np.maximum.reduce([arc, head, rim]), 0.0, 1.0)
    return compose(face, art)


def triangle(x, y, a, b, c, pixel):
    """Antialiased filled triangle: the distance inside is the smallest distance to an edge."""
    def edge(p, q, px, py):
        ex, ey = q[0] - p[0], q[1] - p[1]
        return ((px - p[0]) * ey - (py - p[1]) * ex) / np.hypot(ex, ey)
    side = np.sign(edge(a, b, c[0], c[1]))
    inside = np.minimum.reduce([side * edge(a, b, x, y), side * edge(b, c, x, y), side * edge(c, a, x, y)])
    return coverage(-inside, pixel)


def live_input_button(size=512):
    # A microphone: a rounded capsule in a cradle on a stem and foot.
    x, y, r, pixel, face, rim = button_base(size)
    body = segment_distance(x, y, 0.0, -0.30, 0.0, 0.02) - 0.15
    capsule = coverage(body, pixel)
    cradle_r = np.sqrt(x * x + (y + 0.02) ** 2)
    cradle = coverage(np.abs(cradle_r - 0.27) - 0.045, pixel) * (y > -0.02)
    stem = coverage(segment_distance(x, y, 0.0, 0.25, 0.0, 0.42) - 0.045, pixel)
    foot = coverage(segment_distance(x, y, -0.17, 0.44, 0.17, 0.44) - 0.045, pixel)
    grille = coverage(np.abs(segment_distance(x, y, -0.07, -0.18, 0.07, -0.18)) - 0.02, pixel)
    grille = np.maximum(grille, coverage(segment_distance(x, y, -0.07, -0.08, 0.07, -0.08) - 0.02, pixel))
    art = np.maximum.reduce([capsule * (1.0 - 0.7 * grille), cradle, stem, foot, rim])
    return compose(face, np.clip(art, 0.0, 1.0))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "..", "data")
    os.makedirs(out, exist_ok=True)
    to_png(terrain_mask(), os.path.join(out, "terrainMask.png"))
    to_png(glow(), os.path.join(out, "bgGlow.png"))
    to_png(circle(), os.path.join(out, "bgCircle.png"))
    os.makedirs(os.path.join(out, "buttons"), exist_ok=True)
    to_png(replay_button(), os.path.join(out, "buttons", "replay.png"))
    to_png(live_input_button(), os.path.join(out, "buttons", "liveInput.png"))


if __name__ == "__main__":
    main()
