#!/usr/bin/python3
"""Makes the terrain mask and the two background images into data/.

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


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "..", "data")
    os.makedirs(out, exist_ok=True)
    to_png(terrain_mask(), os.path.join(out, "terrainMask.png"))
    to_png(glow(), os.path.join(out, "bgGlow.png"))
    to_png(circle(), os.path.join(out, "bgCircle.png"))


if __name__ == "__main__":
    main()
