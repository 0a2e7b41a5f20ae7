"""The pop-out eye: data/eye.fbx and data/eye.png.

A sphere of radius 10 around the origin, pupil towards -Y. Its UVs are polar around the pupil axis
(v = 1 at the pupil, falling towards the back), so the texture's rows are rings: pupil, iris,
sclera; its columns run around the iris.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

common.ensure_hash_seed(os.path.abspath(__file__))

import numpy as np  # noqa: E402

RADIUS = 10.0
SEGMENTS = 32
RINGS = 18
TEX = 512


def eye_geometry():
    """Rings from the pupil pole (-Y) to the back pole (+Y); the front rings are denser."""
    # Polar angles from the pupil axis: dense around the iris edge, coarse at the back.
    angles = [0.0]
    for i in range(1, RINGS):
        t = i / RINGS
        angles.append(math.pi * (0.55 * t + 0.45 * t * t))
    angles.append(math.pi)
    verts = [(0.0, -RADIUS, 0.0)]
    for a in angles[1:-1]:
        for j in range(SEGMENTS):
            phi = 2 * math.pi * j / SEGMENTS
            r = RADIUS * math.sin(a)
            verts.append((r * math.cos(phi), -RADIUS * math.cos(a), r * math.sin(phi)))
    verts.append((0.0, RADIUS, 0.0))
    back = len(verts) - 1
    faces = []
    uvs = []

    def vid(ring, j):
        return 1 + (ring - 1) * SEGMENTS + (j % SEGMENTS)

    def uv(ring, j):
        # Columns follow the angle around the axis, rows the polar angle (pupil at the top).
        return (j / SEGMENTS, 1.0 - angles[ring] / math.pi * 0.96 - 0.02)

    nr = len(angles) - 1
    for j in range(SEGMENTS):
        # Faces wind outwards (counter-clockwise seen from outside).
        faces.append((0, vid(1, j + 1), vid(1, j)))
        uvs.append((((j + 0.5) / SEGMENTS, 0.98), uv(1, j + 1), uv(1, j)))
    for ring in range(1, nr - 1):
        for j in range(SEGMENTS):
            a, b = vid(ring, j), vid(ring, j + 1)
            c, d = vid(ring + 1, j + 1), vid(ring + 1, j)
            faces.append((a, b, c, d))
            uvs.append((uv(ring, j), uv(ring, j + 1), uv(ring + 1, j + 1), uv(ring + 1, j)))
    for j in range(SEGMENTS):
        faces.append((vid(nr - 1, j), vid(nr - 1, j + 1), back))
        uvs.append((uv(nr - 1, j), uv(nr - 1, j + 1), ((j + 0.5) / SEGMENTS, 0.02)))
    return verts, faces, uvs


def paint_eye(size):
    """Texture rows are polar angle (top = pupil), columns the angle around the axis."""
    rng = np.random.default_rng(11)
    noise = common.Noise3(12, 64)
    ys, xs = np.mgrid[0:size, 0:size].astype(np.float32)
    u = (xs + 0.5) / size
    v = 1.0 - (ys + 0.5) / size
    theta = (1.0 - 0.02 - v) / 0.96 * 180.0  # degrees from the pupil axis
    phi = u * 2 * math.pi
    # Periodic coordinates around the axis so the seam is invisible.
    cyl = np.stack([np.cos(phi) * 4, np.sin(phi) * 4, theta / 12.0], -1)

    pupil_r, iris_r = 14.0, 36.0
    striae = noise.fbm(np.stack([np.cos(phi) * 18, np.sin(phi) * 18, theta / 40.0], -1), 3)
    fine = noise.fbm(cyl * 3.0, 4)

    # Sclera: warm ivory, darker and redder towards the back, with thin veins.
    sclera = np.stack([0.86, 0.80, 0.72], 0)[None, None] * (0.92 + 0.08 * fine[..., None])
    back_shade = common.smoothstep(60, 170, theta)[..., None]
    sclera = sclera * (1 - 0.55 * back_shade) + np.array([0.35, 0.06, 0.05]) * back_shade * 0.55
    vein_field = np.abs(noise.fbm(np.stack([np.cos(phi) * 6, np.sin(phi) * 6, theta / 18.0], -1) * 1.7 + 3.1, 4))
    vein_mask = common.smoothstep(0.05, 0.35, noise.fbm(np.stack([np.cos(phi) * 2, np.sin(phi) * 2, theta / 60.0], -1) + 9.0, 2))
    veins = (1 - common.smoothstep(0.0, 0.03, vein_field)) * common.smoothstep(iris_r + 4, 110, theta) * vein_mask
    sclera = sclera * (1 - 0.75 * veins[..., None]) + np.array([0.62, 0.05, 0.08]) * 0.75 * veins[..., None]

    # Iris: ember gold at the pupil, deep orange-red at the rim, radial striations and a dark limbal ring.
    t = np.clip((theta - pupil_r) / (iris_r - pupil_r), 0, 1)[..., None]
    inner = np.array([1.0, 0.80, 0.32])
    outer = np.array([0.78, 0.18, 0.04])
    iris = inner * (1 - t) + outer * t
    iris = iris * (0.72 + 0.45 * (striae[..., None] * 0.5 + 0.5))
    iris = iris + np.array([0.35, 0.22, 0.05]) * (1 - common.smoothstep(0.0, 0.35, t))  # glow ring by the pupil
    limbal = common.smoothstep(iris_r - 6, iris_r, theta)[..., None]
    iris = iris * (1 - 0.55 * limbal)

    col = np.where((theta < iris_r)[..., None], iris, sclera)
    # Soft edge between iris and sclera.
    edge = common.smoothstep(iris_r - 0.5, iris_r + 3.0, theta)[..., None]
    col = iris * (1 - edge) + sclera * edge
    # Pupil with a faint inner glint.
    pupil = common.smoothstep(pupil_r + 1.0, pupil_r - 1.0, theta)[..., None]
    col = col * (1 - pupil) + np.array([0.02, 0.01, 0.015]) * pupil
    # Small painted highlight off-axis.
    hl = np.exp(-(((theta - 20) / 5.0) ** 2 + ((np.angle(np.exp(1j * (phi - 2.2)))) / 0.25) ** 2))
    col = col + 0.6 * hl[..., None]
    col = col * (1 + 0.04 * rng.standard_normal(col.shape[:2])[..., None])
    return np.clip(col, 0, 1)


def main():
    scene = common.reset_scene()
    scene.name = "Eye"
    png = os.path.join(common.DATA, "eye.png")
    common.save_png(png, paint_eye(TEX))
    verts, faces, uvs = eye_geometry()
    ob = common.mesh_object("Eye", verts, faces, uvs, smooth=True)
    ob.data.materials.append(common.textured_material("EyeMaterial", png))
    common.to_model_space_root(ob)
    common.export_fbx(os.path.join(common.DATA, "eye.fbx"), [ob])


main()
