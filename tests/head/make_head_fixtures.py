#!/usr/bin/env python3
"""Writes the small head models the head's tests use into tests/data/head/.

Built on the reader fixtures' writer (tests/fbx/make_fixtures.py). Both files hold the same four
triangles (two quads facing -Y, the face side of the head), small enough to count faces by hand:
- few_tris.fbx: the eight driven bones under a root bone, each with a parent, as the head needs;
- no_bones.fbx: the mesh alone, a model whose bones are all missing.
Output is deterministic.

Usage: make_head_fixtures.py [output-folder]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fbx"))
from make_fixtures import N, Scene, element, vec  # noqa: E402

BONES = [  # name, parent, local translation
    ("Neck", "Root", (0, 0, 40)),
    ("Jaw", "Neck", (0, -20, 30)),
    ("EyeLidTop_R", "Neck", (-20, -40, 90)),
    ("EyeLidBottom_R", "Neck", (-20, -40, 80)),
    ("EyeLidTop_L", "Neck", (20, -40, 90)),
    ("EyeLidBottom_L", "Neck", (20, -40, 80)),
    ("Eye_R", "Neck", (-20, -45, 85)),
    ("Eye_L", "Neck", (20, -45, 85)),
]


def four_triangles(s):
    node = s.model("Skin", "Mesh", 0)
    pts = [(-40, -50, 40), (0, -50, 40), (0, -50, 120), (-40, -50, 120),
           (0, -50, 40), (40, -50, 40), (40, -50, 120), (0, -50, 120)]
    tris = [[0, 1, 2], [0, 2, 3], [4, 5, 6], [4, 6, 7]]
    normals = element("LayerElementNormal", "", "ByVertice", "Direct", N("Normals", [0.0, -1.0, 0.0] * len(pts)))
    geo = s.mesh("SkinMesh", pts, tris, [normals], ["LayerElementNormal"])
    s.oo(geo, node)


def few_tris():
    s = Scene()
    ids = {"Root": s.model("Root", "LimbNode", 0)}
    for name, parent, (x, y, z) in BONES:
        ids[name] = s.model(name, "LimbNode", ids[parent], [vec("Lcl Translation", x, y, z, "Lcl Translation", "A")])
    four_triangles(s)
    return s.encode()


def no_bones():
    s = Scene()
    four_triangles(s)
    return s.encode()


FIXTURES = {"few_tris.fbx": few_tris, "no_bones.fbx": no_bones}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "head")
    os.makedirs(out, exist_ok=True)
    for name, make in sorted(FIXTURES.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
