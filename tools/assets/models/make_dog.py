"""The running dog: data/dog7-Texturedsm.fbx and its atlas data/dog7-Textured-multi.png.

A low-poly stylised dog about 1.36 units tall, origin on the ground between its feet, Z up, facing
-Y, lofted from rings along its body, legs, neck, tail and ears. One armature of 25 bones; the hind
paws are "Foot_L" and "Foot_R", whose origins sit at the paw joint, 0.045 above the ground while the
paw is planted. One baked run cycle (a transverse gallop) of CYCLE frames at 24 fps, last frame equal
to the first.

The atlas is 4 x 4 cells; the model's UVs cover one cell. Rows 0 and 1 hold eight coat variants
whose paws wear the feet colour the program gives that cell; rows 2 and 3 repeat them.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

common.ensure_hash_seed(os.path.abspath(__file__))

import bpy  # noqa: E402
import numpy as np  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

CYCLE = 16          # frames per stride
FOOT_Z = 0.045      # paw joint height while planted
CELL = 512          # atlas cell size in pixels
ATLAS = 4 * CELL

FEET_COLOURS = [
    [(234, 234, 234), (253, 110, 216), (240, 233, 46), (240, 20, 60)],
    [(234, 234, 234), (253, 110, 216), (240, 20, 60), (240, 20, 60)],
]
# Coat variants: (base fur, back saddle, accent glow) per cell in rows 0 and 1.
COATS = [
    [((0.13, 0.13, 0.16), (0.05, 0.05, 0.07), (0.55, 0.85, 1.00)),
     ((0.20, 0.09, 0.19), (0.08, 0.03, 0.08), (1.00, 0.45, 0.85)),
     ((0.24, 0.14, 0.07), (0.09, 0.05, 0.03), (1.00, 0.78, 0.25)),
     ((0.22, 0.07, 0.07), (0.08, 0.02, 0.03), (1.00, 0.38, 0.12))],
    [((0.12, 0.16, 0.23), (0.04, 0.06, 0.10), (0.70, 0.88, 1.00)),
     ((0.11, 0.09, 0.24), (0.04, 0.03, 0.10), (1.00, 0.40, 0.92)),
     ((0.09, 0.08, 0.09), (0.03, 0.02, 0.03), (1.00, 0.22, 0.28)),
     ((0.28, 0.12, 0.05), (0.10, 0.04, 0.02), (1.00, 0.50, 0.12))],
]

X = Vector((1, 0, 0))


# ---------------------------------------------------------------------------------------------
# Skeleton (rest pose). Every bone lies in a plane x = const with its local X along model +X, so
# rotations about local X are sagittal (pitch) for the whole body.

def V(x, y, z):
    return Vector((x, y, z))


def side_bones(s, sign):
    x = 0.12 * sign
    return [
        ("UpperArm_" + s, "Chest", V(x, -0.34, 0.66), V(x, -0.27, 0.40)),
        ("Forearm_" + s, "UpperArm_" + s, V(x, -0.27, 0.40), V(x, -0.34, 0.13)),
        ("FrontPaw_" + s, "Forearm_" + s, V(x, -0.34, 0.13), V(x, -0.44, 0.02)),
        ("Thigh_" + s, "Pelvis", V(x, 0.36, 0.70), V(x, 0.24, 0.45)),
        ("Shin_" + s, "Thigh_" + s, V(x, 0.24, 0.45), V(x, 0.44, 0.19)),
        ("Hock_" + s, "Shin_" + s, V(x, 0.44, 0.19), V(x, 0.42, FOOT_Z)),
        ("Foot_" + s, "Hock_" + s, V(x, 0.42, FOOT_Z), V(x, 0.33, 0.02)),
        ("Ear_" + s, "Head", V(0.06 * sign, -0.58, 1.15), V(0.085 * sign, -0.55, 1.35)),
    ]


BONES = [
    ("Root", None, V(0, 0, 0), V(0, 0, 0.2)),
    ("Body", "Root", V(0, 0.05, 0.78), V(0, -0.15, 0.79)),
    ("Pelvis", "Body", V(0, 0.05, 0.78), V(0, 0.40, 0.74)),
    ("Chest", "Body", V(0, 0.05, 0.78), V(0, -0.30, 0.80)),
    ("Neck", "Chest", V(0, -0.32, 0.84), V(0, -0.52, 1.05)),
    ("Head", "Neck", V(0, -0.52, 1.05), V(0, -0.88, 1.03)),
    ("Tail1", "Pelvis", V(0, 0.48, 0.78), V(0, 0.62, 0.84)),
    ("Tail2", "Tail1", V(0, 0.62, 0.84), V(0, 0.75, 0.87)),
    ("Tail3", "Tail2", V(0, 0.75, 0.87), V(0, 0.88, 0.88)),
] + side_bones("L", 1) + side_bones("R", -1)


def bone_frame(head, tail):
    """Bone matrix (armature space) with local Y along the bone and local X = model +X."""
    y = (tail - head).normalized()
    x = X - y * X.dot(y)
    x.normalize()
    z = x.cross(y)
    m = Matrix((x, y, z)).transposed().to_4x4()
    m.translation = head
    return m


def build_armature():
    return common.build_armature("DogRig", [(name, parent, bone_frame(head, tail), (tail - head).length)
                                            for name, parent, head, tail in BONES])


# ---------------------------------------------------------------------------------------------
# Mesh: lofts of rings. A control ring: (centre, half width, half height, {bone: weight}).

class Loft:
    def __init__(self, name, island, segments, rings, up=None, cap_start=None, cap_end=None, keel=0.0,
                 subdiv=1, seam_down=True):
        self.name = name
        self.island = island  # (u0, v0, u1, v1) in the cell
        self.segments = segments
        self.rings = self._subdivide(rings, subdiv)
        self.up = up
        self.cap_start = cap_start
        self.cap_end = cap_end
        self.keel = keel
        self.seam_down = seam_down

    @staticmethod
    def _subdivide(rings, n):
        if n <= 1:
            return rings
        out = []
        for a, b in zip(rings[:-1], rings[1:]):
            for k in range(n):
                t = k / n
                w = {}
                for name in set(a[3]) | set(b[3]):
                    w[name] = a[3].get(name, 0) * (1 - t) + b[3].get(name, 0) * t
                out.append((a[0].lerp(b[0], t), a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t, w))
        out.append(rings[-1])
        return out


def build_loft(loft, verts, faces, uvs, weights, parts):
    rings = loft.rings
    n = loft.segments
    centres = [r[0] for r in rings]
    base = len(verts)
    u0, v0, u1, v1 = loft.island
    # Arc length for v.
    acc = [0.0]
    for a, b in zip(centres[:-1], centres[1:]):
        acc.append(acc[-1] + (b - a).length)
    total = acc[-1] + (0.5 * (rings[0][2]) if loft.cap_start else 0) + (0.5 * rings[-1][2] if loft.cap_end else 0)
    off = 0.5 * rings[0][2] if loft.cap_start else 0
    vcoord = [v1 - (v1 - v0) * (off + a) / total for a in acc]
    for i, (c, w, h, wt) in enumerate(rings):
        if i == 0:
            t = centres[1] - centres[0]
        elif i == len(rings) - 1:
            t = centres[-1] - centres[-2]
        else:
            t = centres[i + 1] - centres[i - 1]
        t.normalize()
        side = X - t * X.dot(t)
        side.normalize()
        up = t.cross(side)
        if up.z < 0 and abs(t.z) < 0.7:
            up = -up
        if abs(t.z) >= 0.7 and up.y > 0:  # legs: "up" of the ring faces forward
            up = -up
        for j in range(n):
            th = 2 * math.pi * j / n
            s, co = math.sin(th), math.cos(th)
            ww = w * (1 - loft.keel * max(0.0, -co))
            p = c + side * (ww * s) + up * (h * co)
            verts.append(p)
            weights.append(wt)
            parts.append(loft.name)
    # Sides: seam at the bottom (theta = pi) so it hides under the body.
    for i in range(len(rings) - 1):
        for j in range(n):
            a = base + i * n + j
            b = base + i * n + (j + 1) % n
            c = base + (i + 1) * n + (j + 1) % n
            d = base + (i + 1) * n + j
            faces.append((a, b, c, d))
            ua = u0 + (u1 - u0) * (((j / n) + 0.5) % 1.0)
            ub = u0 + (u1 - u0) * ((((j + 1) / n) + 0.5) % 1.0 or 1.0)
            if ub < ua:
                ub = u1
            uvs.append(((ua, vcoord[i]), (ub, vcoord[i]), (ub, vcoord[i + 1]), (ua, vcoord[i + 1])))
    for cap, ring_index, vend in ((loft.cap_start, 0, v1), (loft.cap_end, len(rings) - 1, v0)):
        if cap is None:
            continue
        tip = len(verts)
        verts.append(cap)
        weights.append(rings[ring_index][3])
        parts.append(loft.name)
        for j in range(n):
            a = base + ring_index * n + j
            b = base + ring_index * n + (j + 1) % n
            ua = u0 + (u1 - u0) * (((j / n) + 0.5) % 1.0)
            ub = u0 + (u1 - u0) * ((((j + 1) / n) + 0.5) % 1.0 or 1.0)
            if ub < ua:
                ub = u1
            faces.append((a, b, tip))
            uvs.append(((ua, vcoord[ring_index]), (ub, vcoord[ring_index]), ((ua + ub) / 2, vend)))


def R(c, w, h, **wt):
    return (Vector(c), w, h, wt)


def leg_lofts(s, sign, col):
    x = 0.12 * sign
    ex = 0.01 * sign  # legs sit a touch wider at the top
    front = Loft("front" + s, (col[0], 0.03, col[0] + 0.11, 0.49), 8, [
        R((x - ex, -0.34, 0.74), 0.06, 0.075, Chest=1.0),
        R((x, -0.335, 0.64), 0.065, 0.08, Chest=0.4, **{"UpperArm_" + s: 0.6}),
        R((x, -0.31, 0.52), 0.05, 0.06, **{"UpperArm_" + s: 1.0}),
        R((x, -0.275, 0.40), 0.04, 0.045, **{"UpperArm_" + s: 0.5, "Forearm_" + s: 0.5}),
        R((x, -0.30, 0.28), 0.032, 0.035, **{"Forearm_" + s: 1.0}),
        R((x, -0.335, 0.15), 0.027, 0.03, **{"Forearm_" + s: 0.6, "FrontPaw_" + s: 0.4}),
        R((x, -0.37, 0.075), 0.03, 0.034, **{"FrontPaw_" + s: 1.0}),
        R((x, -0.415, 0.035), 0.036, 0.034, **{"FrontPaw_" + s: 1.0}),
    ], cap_end=Vector((x, -0.47, 0.022)), subdiv=1)
    hind = Loft("hind" + s, (col[1], 0.03, col[1] + 0.11, 0.49), 8, [
        R((x - ex, 0.36, 0.80), 0.07, 0.09, Pelvis=1.0),
        R((x, 0.36, 0.68), 0.085, 0.10, Pelvis=0.4, **{"Thigh_" + s: 0.6}),
        R((x, 0.30, 0.56), 0.07, 0.08, **{"Thigh_" + s: 1.0}),
        R((x, 0.245, 0.45), 0.045, 0.05, **{"Thigh_" + s: 0.5, "Shin_" + s: 0.5}),
        R((x, 0.33, 0.33), 0.035, 0.04, **{"Shin_" + s: 1.0}),
        R((x, 0.435, 0.20), 0.025, 0.035, **{"Shin_" + s: 0.5, "Hock_" + s: 0.5}),
        R((x, 0.43, 0.11), 0.024, 0.028, **{"Hock_" + s: 1.0}),
        R((x, 0.42, 0.05), 0.034, 0.036, **{"Hock_" + s: 0.2, "Foot_" + s: 0.8}),
        R((x, 0.37, 0.034), 0.038, 0.032, **{"Foot_" + s: 1.0}),
    ], cap_end=Vector((x, 0.31, 0.022)), subdiv=1)
    return [front, hind]


def dog_lofts():
    lofts = []
    # Body, neck and head are one loft, so the neck grows out of the chest without a seam.
    lofts.append(Loft("body", (0.02, 0.52, 0.98, 0.98), 12, [
        R((0, 0.50, 0.76), 0.08, 0.09, Pelvis=1.0),
        R((0, 0.40, 0.76), 0.13, 0.14, Pelvis=1.0),
        R((0, 0.26, 0.78), 0.14, 0.15, Pelvis=0.8, Body=0.2),
        R((0, 0.10, 0.80), 0.12, 0.12, Pelvis=0.4, Body=0.6),
        R((0, -0.06, 0.78), 0.135, 0.16, Body=0.5, Chest=0.5),
        R((0, -0.22, 0.745), 0.15, 0.215, Chest=1.0),
        R((0, -0.355, 0.77), 0.13, 0.18, Chest=1.0),
        R((0, -0.43, 0.87), 0.10, 0.125, Chest=0.6, Neck=0.4),
        R((0, -0.48, 0.97), 0.082, 0.098, Chest=0.1, Neck=0.9),
        R((0, -0.53, 1.06), 0.09, 0.095, Neck=0.4, Head=0.6),
        R((0, -0.585, 1.115), 0.105, 0.095, Head=1.0),
        R((0, -0.65, 1.125), 0.11, 0.088, Head=1.0),
        R((0, -0.72, 1.105), 0.075, 0.072, Head=1.0),
        R((0, -0.80, 1.07), 0.058, 0.058, Head=1.0),
        R((0, -0.87, 1.045), 0.045, 0.048, Head=1.0),
    ], cap_start=Vector((0, 0.56, 0.77)), cap_end=Vector((0, -0.92, 1.035)), keel=0.33, subdiv=2))
    lofts.append(Loft("tail", (0.52, 0.03, 0.70, 0.49), 6, [
        R((0, 0.46, 0.78), 0.035, 0.04, Pelvis=1.0),
        R((0, 0.58, 0.83), 0.04, 0.045, Tail1=1.0),
        R((0, 0.70, 0.87), 0.045, 0.05, Tail1=0.3, Tail2=0.7),
        R((0, 0.80, 0.885), 0.035, 0.04, Tail2=0.4, Tail3=0.6),
        R((0, 0.88, 0.89), 0.02, 0.022, Tail3=1.0),
    ], cap_end=Vector((0, 0.94, 0.89)), subdiv=2))
    lofts += leg_lofts("L", 1, (0.02, 0.27))
    lofts += leg_lofts("R", -1, (0.145, 0.395))
    return lofts


def ear(s, sign, island):
    """A pointed, slightly cupped ear: a 4-sided base ring and a tip."""
    x0 = 0.06 * sign
    base = [V(x0 - 0.035 * sign, -0.60, 1.13), V(x0 + 0.03 * sign, -0.60, 1.14),
            V(x0 + 0.03 * sign, -0.54, 1.15), V(x0 - 0.03 * sign, -0.53, 1.14)]
    mid = [p.lerp(V(0.085 * sign, -0.555, 1.35), 0.5) + V(0.012 * sign, 0, 0) for p in base]
    mid[0] += V(0, -0.012, 0)
    tip = V(0.09 * sign, -0.55, 1.36)
    return base, mid, tip, {"Ear_" + s: 1.0}, island


def build_mesh():
    verts, faces, uvs, weights, parts = [], [], [], [], []
    for loft in dog_lofts():
        build_loft(loft, verts, faces, uvs, weights, parts)
    for s, sign, island in (("L", 1, (0.72, 0.30, 0.84, 0.49)), ("R", -1, (0.86, 0.30, 0.98, 0.49))):
        base, mid, tip, wt, (u0, v0, u1, v1) = ear(s, sign, island)
        i0 = len(verts)
        for p in base + mid + [tip]:
            verts.append(p)
            weights.append(wt)
            parts.append("ear")
        for j in range(4):
            a, b = i0 + j, i0 + (j + 1) % 4
            c, d = i0 + 4 + (j + 1) % 4, i0 + 4 + j
            faces.append((a, b, c, d))
            ua, ub = u0 + (u1 - u0) * j / 4, u0 + (u1 - u0) * (j + 1) / 4
            uvs.append(((ua, v0), (ub, v0), (ub, (v0 + v1) / 2), (ua, (v0 + v1) / 2)))
            faces.append((d, c, i0 + 8))
            uvs.append(((ua, (v0 + v1) / 2), (ub, (v0 + v1) / 2), ((ua + ub) / 2, v1)))
    ob = common.mesh_object("Dog", verts, faces, uvs, smooth=True)
    return ob, weights, parts


def skin(ob, arm_ob, weights):
    groups = {b.name: ob.vertex_groups.new(name=b.name) for b in arm_ob.data.bones}
    for i, wt in enumerate(weights):
        items = sorted(((w, n) for n, w in wt.items() if w > 1e-4), reverse=True)[:4]
        tot = sum(w for w, _ in items)
        for w, n in items:
            groups[n].add([i], w / tot, 'REPLACE')
    mod = ob.modifiers.new("Armature", 'ARMATURE')
    mod.object = arm_ob
    ob.parent = arm_ob


# ---------------------------------------------------------------------------------------------
# Run cycle: legs by inverse kinematics on planted and swinging paws, the body by a few curves.

GAIT = {  # touch-down phase of each paw, stance fraction
    "Hind_L": 0.00, "Hind_R": 0.10, "Front_L": 0.46, "Front_R": 0.56,
}
DUTY = 0.36


def paw_track(t, phase, rest_y, stride, lift):
    """Paw joint position (y, z) and swing progress (None in stance) at cycle time t."""
    p = (t - phase) % 1.0
    if p < DUTY:
        s = p / DUTY
        return rest_y - stride / 2 + stride * s, FOOT_Z, None, s
    s = (p - DUTY) / (1 - DUTY)
    ease = s - math.sin(2 * math.pi * s) / (2 * math.pi)
    y = rest_y + stride / 2 - stride * ease
    z = FOOT_Z + lift * math.sin(math.pi * s) ** 0.7 * (1.0 + 0.3 * math.sin(math.pi * s))
    return y, z, s, None


def two_bone(a, target, l1, l2, bend_towards):
    """Middle joint of a two-bone chain in the sagittal plane; the knee bends towards bend_towards (y sign)."""
    d = target - a
    dist = d.length
    dist = min(max(dist, abs(l1 - l2) + 1e-4), l1 + l2 - 1e-4)
    d.normalize()
    end = a + d * dist
    cos_a = (l1 * l1 + dist * dist - l2 * l2) / (2 * l1 * dist)
    ang = math.acos(max(-1.0, min(1.0, cos_a)))
    best = None
    for sgn in (1, -1):
        m = Matrix.Rotation(sgn * ang, 3, X)
        mid = a + (m @ d) * l1
        if best is None or (mid.y - a.y) * bend_towards > (best.y - a.y) * bend_towards:
            best = mid
    return best, end


def frame_from_points(head, tail):
    return bone_frame(head, tail)


def pose_globals(t, rest):
    """Armature-space matrices of every bone at cycle time t in [0, 1)."""
    ph = 2 * math.pi * t
    G = {}

    def child_of(name, parent, local_rot):
        rel = rest[parent].inverted() @ rest[name]
        G[name] = G[parent] @ rel @ local_rot

    def rx(a):
        return Matrix.Rotation(a, 4, 'X')

    G["Root"] = rest["Root"].copy()
    bob = 0.028 * math.cos(ph - 2 * math.pi * 0.93)
    body_pitch = 0.05 * math.sin(ph + 0.6)
    G["Body"] = Matrix.Translation((0, 0, bob)) @ rest["Body"] @ rx(body_pitch)
    G["Body"] = G["Root"] @ rest["Root"].inverted() @ G["Body"]
    flex = math.sin(ph - 0.4)  # +1 gathered (back arched), -1 stretched
    child_of("Pelvis", "Body", rx(-0.10 * flex))
    child_of("Chest", "Body", rx(0.07 * flex))
    child_of("Neck", "Chest", rx(-0.10 * math.sin(ph + 0.3) - 0.05))
    child_of("Head", "Neck", rx(0.08 * math.sin(ph + 1.2)))
    for s in ("L", "R"):
        lag = 0.0 if s == "L" else 0.35
        child_of("Ear_" + s, "Head", rx(-0.35 - 0.18 * math.sin(ph - 1.0 + lag)))
    child_of("Tail1", "Pelvis", rx(0.10 * math.sin(ph + 2.0) - 0.05) @ Matrix.Rotation(0.12 * math.sin(ph), 4, 'Z'))
    child_of("Tail2", "Tail1", rx(0.14 * math.sin(ph + 1.4)) @ Matrix.Rotation(0.12 * math.sin(ph - 0.6), 4, 'Z'))
    child_of("Tail3", "Tail2", rx(0.18 * math.sin(ph + 0.8)) @ Matrix.Rotation(0.14 * math.sin(ph - 1.2), 4, 'Z'))

    for s in ("L", "R"):
        # Hind leg: paw joint on its track, hock tilt from the phase, knee forward.
        y, z, swing, stance = paw_track(t, GAIT["Hind_" + s], 0.42, 0.42, 0.24)
        x = rest["Foot_" + s].translation.x
        paw = V(x, y, z)
        if stance is not None:
            beta = 0.30 + 0.45 * stance
        else:
            beta = 0.75 - 0.45 * swing + 0.5 * math.sin(math.pi * swing)
        hock = paw + V(0, math.sin(beta), math.cos(beta)) * LENGTHS["Hock_" + s]
        hip = (G["Pelvis"] @ rest["Pelvis"].inverted() @ rest["Thigh_" + s]).translation
        knee, hock = two_bone(hip, hock, LENGTHS["Thigh_" + s], LENGTHS["Shin_" + s], -1)
        paw = hock + (paw - hock).normalized() * LENGTHS["Hock_" + s]
        G["Thigh_" + s] = frame_from_points(hip, knee)
        G["Shin_" + s] = frame_from_points(knee, hock)
        G["Hock_" + s] = frame_from_points(hock, paw)
        toe_pitch = 0.0 if stance is not None else 0.9 * math.sin(math.pi * swing)
        toe_dir = V(0, -math.cos(toe_pitch) * 0.96, -math.sin(toe_pitch) * 0.96 - 0.27).normalized()
        if stance is not None:
            toe_dir = (rest_tail("Foot_" + s) - rest["Foot_" + s].translation).normalized()
        G["Foot_" + s] = frame_from_points(paw, paw + toe_dir * LENGTHS["Foot_" + s])

        # Front leg: toe on its track, wrist above it, elbow back.
        y, z, swing, stance = paw_track(t, GAIT["Front_" + s], -0.44, 0.46, 0.26)
        toe = V(x, y, z - FOOT_Z + 0.02)
        if stance is not None:
            gamma = 0.74 + 0.25 * stance  # the wrist rolls forward before lift-off
        else:
            gamma = 0.99 - 0.25 * swing + 1.7 * math.sin(math.pi * swing) ** 1.5
        wrist = toe + V(0, math.sin(gamma), math.cos(gamma)) * LENGTHS["FrontPaw_" + s]
        shoulder = (G["Chest"] @ rest["Chest"].inverted() @ rest["UpperArm_" + s]).translation
        elbow, wrist = two_bone(shoulder, wrist, LENGTHS["UpperArm_" + s], LENGTHS["Forearm_" + s], 1)
        toe = wrist + (toe - wrist).normalized() * LENGTHS["FrontPaw_" + s]
        G["UpperArm_" + s] = frame_from_points(shoulder, elbow)
        G["Forearm_" + s] = frame_from_points(elbow, wrist)
        G["FrontPaw_" + s] = frame_from_points(wrist, toe)
    return G


LENGTHS = {name: (tail - head).length for name, _, head, tail in BONES}
TAILS = {name: tail for name, _, head, tail in BONES}


def rest_tail(name):
    return TAILS[name]


def animate(arm_ob):
    scene = bpy.context.scene
    rest = {b.name: b.matrix_local.copy() for b in arm_ob.data.bones}
    parents = {b.name: (b.parent.name if b.parent else None) for b in arm_ob.data.bones}
    arm_ob.animation_data_create()
    act = bpy.data.actions.new("Run")
    arm_ob.animation_data.action = act
    for pb in arm_ob.pose.bones:
        pb.rotation_mode = 'QUATERNION'

    def key_all(frame, G):
        for pb in arm_ob.pose.bones:
            n = pb.name
            p = parents[n]
            if G is None:
                basis = Matrix.Identity(4)
            elif p is None:
                basis = rest[n].inverted() @ G[n]
            else:
                basis = (rest[p].inverted() @ rest[n]).inverted() @ (G[p].inverted() @ G[n])
            loc, rot, sca = basis.decompose()
            pb.location = loc
            pb.rotation_quaternion = rot
            pb.scale = (1, 1, 1)
            pb.keyframe_insert("location", frame=frame)
            pb.keyframe_insert("rotation_quaternion", frame=frame)
            pb.keyframe_insert("scale", frame=frame)

    for f in range(CYCLE + 1):
        key_all(f, pose_globals((f % CYCLE) / CYCLE, rest))
    # A rest key well after the cycle: the export runs from there, so bone nodes carry the rest pose.
    key_all(CYCLE + 8, None)
    for fc in act.fcurves:
        for k in fc.keyframe_points:
            k.interpolation = 'LINEAR'
    scene.frame_start = 0
    scene.frame_end = CYCLE
    scene.frame_set(CYCLE + 8)


# ---------------------------------------------------------------------------------------------
# Atlas painting.

def paint_cell(ob, parts_per_vertex, row, col, attr_img, mask):
    base, saddle, accent = (np.array(c, np.float32) for c in COATS[row][col])
    base = base * 1.5
    saddle = saddle * 1.6
    feet = np.array(FEET_COLOURS[row][col], np.float32) / 255.0
    p = attr_img[..., 0:3]
    n = attr_img[..., 3:6]
    part = attr_img[..., 6]
    noise = common.Noise3(100 + row * 4 + col, 64)
    streak = common.Noise3(7, 64)
    x, y, z = p[..., 0], p[..., 1], p[..., 2]
    # Painterly strokes: noise stretched along the body, finer on the legs.
    # Painterly strokes: noise stretched along the body, and along the legs on the legs.
    along_body = np.stack([x * 34, y * 6, z * 18], -1)
    along_legs = np.stack([x * 34, y * 18, z * 5], -1)
    strokes = np.where((part >= 3)[..., None], streak.fbm(along_legs, 4)[..., None], streak.fbm(along_body, 4)[..., None])[..., 0]
    dabs = common.smoothstep(-0.08, 0.12, strokes)
    blot = noise.fbm(p * 6.0 + 3.0, 3)
    # Coat: saddle over the back, lighter chest and belly.
    topness = common.smoothstep(-0.2, 0.9, n[..., 2]) * common.smoothstep(0.55, 0.85, z)
    coat = base[None, None] * (1 - topness[..., None]) + saddle[None, None] * topness[..., None]
    belly = common.smoothstep(0.1, -0.8, n[..., 2]) * common.smoothstep(0.45, 0.75, z)
    coat = coat * (1 + 0.7 * belly[..., None])
    # Two tones laid in dabs: a lighter one and a darker one pulled towards the accent.
    light_tone = coat * 1.3
    dark_tone = coat * 0.7 + accent[None, None] * 0.035
    coat = dark_tone * (1 - dabs[..., None]) + light_tone * dabs[..., None]
    coat = coat * (0.85 + 0.3 * blot[..., None])
    # Light from the glowing ground and the prints catches the underside.
    coat = coat + accent[None, None] * (0.10 * belly + 0.08 * (part >= 3))[..., None]
    # Glowing accent: a seam of light along the spine that breaks into flecks, and a blaze on the face.
    head = (part == 0) & (y < -0.5) & (z > 0.96)
    spine = np.exp(-(x / 0.025) ** 2) * common.smoothstep(0.2, 0.8, n[..., 2]) * (((part == 0) & ~head) | (part == 2))
    spine = spine * common.smoothstep(-0.55, -0.38, y)  # fades out up the neck
    flick = common.smoothstep(-0.1, 0.35, noise.fbm(np.stack([x * 10, y * 14, z * 10], -1), 3))
    glow = spine * (0.4 + 0.6 * flick)
    blaze = np.exp(-(x / 0.02) ** 2) * head * common.smoothstep(-0.62, -0.78, y) * common.smoothstep(0.0, 0.6, n[..., 2])
    glow = np.maximum(glow, blaze * 0.9)
    flecks = common.smoothstep(0.48, 0.58, noise.fbm(p * 22.0, 2)) * common.smoothstep(0.2, 0.9, n[..., 2]) * 0.8
    glow = np.maximum(glow, flecks * (part <= 2))
    # Tail tip lit.
    glow = np.maximum(glow, (part == 2) * common.smoothstep(0.78, 0.9, y))
    # The program draws the dogs unlit, so the coat carries its own light: a key from above and in
    # front, sky on the top, darker underneath and between the legs, and a soft sheen.
    key = np.array([0.35, -0.45, 0.82], np.float32)
    key /= np.linalg.norm(key)
    ndl = np.clip((n * key).sum(-1), 0, 1)
    occl = 1 - 0.45 * common.smoothstep(0.0, -0.7, n[..., 2]) * common.smoothstep(0.85, 0.45, z)
    light = (0.45 + 0.85 * ndl + 0.35 * np.clip(n[..., 2], 0, 1)) * occl
    half = key + np.array([0, -1.0, 0.3], np.float32)
    half /= np.linalg.norm(half)
    sheen = np.clip((n * half).sum(-1), 0, 1) ** 10 * 0.35
    coat = coat * light[..., None] + (0.6 * base + 0.4 * accent)[None, None] * sheen[..., None]
    col_rgb = coat * (1 - glow[..., None]) + accent[None, None] * glow[..., None]
    # Eyes: small bright points with a dark rim.
    for sx in (-1, 1):
        d = np.sqrt(((x - sx * 0.062) / 0.03) ** 2 + ((y + 0.695) / 0.02) ** 2 + ((z - 1.13) / 0.018) ** 2)
        eye = (1 - common.smoothstep(0.8, 1.0, d)) * head
        rim = (1 - common.smoothstep(1.0, 1.6, d)) * head
        col_rgb = col_rgb * (1 - 0.8 * rim[..., None])
        col_rgb = col_rgb * (1 - eye[..., None]) + (accent * 0.7 + 0.3)[None, None] * eye[..., None]
    # Nose.
    nose = common.smoothstep(-0.86, -0.9, y) * head
    col_rgb = col_rgb * (1 - 0.85 * nose[..., None])
    # Paws: socks in the cell's feet colour, brightest at the sole, feathered upwards.
    leg = part >= 3
    sock = leg * (1 - common.smoothstep(0.10, 0.17, z))
    sock_col = feet[None, None] * (0.85 + 0.15 * (strokes[..., None] * 0.5 + 0.5))
    sock_col = sock_col + (1 - common.smoothstep(0.0, 0.05, z))[..., None] * 0.12
    col_rgb = col_rgb * (1 - sock[..., None]) + sock_col * sock[..., None]
    # Toe lines.
    toes = leg * (1 - common.smoothstep(0.02, 0.05, z)) * common.smoothstep(0.75, 0.95, np.abs(np.cos((x - np.sign(x) * 0.12) * 75)))
    col_rgb = col_rgb * (1 - 0.3 * toes[..., None])
    return common.dilate(np.clip(col_rgb, 0, 1), mask, 12)


PART_IDS = {"body": 0, "tail": 2, "ear": 1}


def paint_atlas(ob, parts):
    uv, pos, nor = common.mesh_corner_data(ob)
    me = ob.data
    tri_parts = np.zeros((len(me.loop_triangles), 3, 1), np.float32)
    for k, t in enumerate(me.loop_triangles):
        name = parts[t.vertices[0]]
        tri_parts[k, :, 0] = PART_IDS.get(name, 3)
    attr = np.concatenate([pos, nor, tri_parts], -1)
    img, mask = common.rasterise(uv, attr, CELL)
    atlas = np.zeros((ATLAS, ATLAS, 3), np.float32)
    for row in range(2):
        for col in range(4):
            cell = paint_cell(ob, parts, row, col, img, mask)
            for r in (row, row + 2):  # rows 2 and 3 repeat the used rows
                atlas[r * CELL:(r + 1) * CELL, col * CELL:(col + 1) * CELL] = cell
    return atlas


def main():
    scene = common.reset_scene()
    scene.name = "Run"
    ob, weights, parts = build_mesh()
    arm = build_armature()
    skin(ob, arm, weights)
    png = os.path.join(common.DATA, "dog7-Textured-multi.png")
    common.save_png(png, paint_atlas(ob, parts))
    ob.data.materials.append(common.textured_material("DogCoat", png))
    animate(arm)
    common.to_model_space_root(arm)
    common.export_fbx(os.path.join(common.DATA, "dog7-Texturedsm.fbx"), [arm, ob], animated=True)


main()
