#!/usr/bin/env python3
"""Writes the small FBX files the model player's tests use into tests/data/fbx_player/.

Built on the reader fixtures' writer (tests/fbx/make_fixtures.py). Each file holds one case the
committed models do not: no animation stack, a lone stack named "dummyAnimation", and blend
shapes under a skin in both mesh layouts. Output is deterministic.

Usage: make_player_fixtures.py [output-folder]
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fbx"))
from make_fixtures import N, TICKS, Scene, bind_matrix, cluster_transform, element, vec  # noqa: E402


def skinned_quad(s, per_corner_uvs):
    """A unit quad (two triangles) skinned whole to one bone at (0, 0, 1) that is moved up by 1."""
    bone = s.model("Lift", "LimbNode", 0, [vec("Lcl Translation", 0, 0, 2, "Lcl Translation", "A")])
    node = s.model("Quad", "Mesh", 0)
    pts = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    tris = [[0, 1, 2], [0, 2, 3]]
    if per_corner_uvs:
        uv = element("LayerElementUV", "UVMap", "ByPolygonVertex", "IndexToDirect",
                     N("UV", [0.0, 0, 1, 0, 1, 1, 0, 1]), N("UVIndex", [0, 1, 2, 0, 2, 3]))
    else:
        uv = element("LayerElementUV", "UVMap", "ByVertice", "Direct", N("UV", [0.0, 0, 1, 0, 1, 1, 0, 1]))
    geo = s.mesh("QuadMesh", pts, tris, [uv], ["LayerElementUV"])
    s.oo(geo, node)
    skin = s.add("Deformer", "Skin", "Deformer", "Skin", [N("Version", 101)])
    s.oo(skin, geo)
    k = s.add("Deformer", "", "SubDeformer", "Cluster", [
        N("Version", 100), N("Indexes", [0, 1, 2, 3]), N("Weights", [1.0, 1.0, 1.0, 1.0]),
        N("Transform", cluster_transform((0, 0, 1))), N("TransformLink", bind_matrix(0, 0, 1))])
    s.oo(k, skin)
    s.oo(bone, k)
    return geo


def shapes_under_skin(per_corner_uvs):
    """The quad with a channel whose in-between (full weight 50) lifts point 2 by 1 in y and whose
    full target (100) lifts it by 3; the weight runs linearly from 0 at 0 s to 150 at 1 s."""
    s = Scene()
    geo = skinned_quad(s, per_corner_uvs)
    bs = s.add("Deformer", "Pull", "Deformer", "BlendShape", [N("Version", 100)])
    s.oo(bs, geo)
    ch = s.add("Deformer", "PullChannel", "SubDeformer", "BlendShapeChannel", [
        N("Version", 100), N("DeformPercent", 0.0), N("FullWeights", [50.0, 100.0])])
    s.oo(ch, bs)
    for name, off in (("PullHalf", 1.0), ("PullFull", 3.0)):
        shp = s.add("Geometry", name, "Geometry", "Shape", [
            N("Version", 100), N("Indexes", [2]), N("Vertices", [0.0, off, 0.0]), N("Normals", [0.0, 0.0, 0.0])])
        s.oo(shp, ch)
    _, layer = s.stack("Pull", 0, TICKS)
    cn = s.curve_node(layer, ch, "DeformPercent", (0.0,), channels=("d|DeformPercent",))
    s.curve(cn, "d|DeformPercent", [0, TICKS], [0.0, 150.0])
    return s.encode()


def no_stacks():
    s = Scene()
    skinned_quad(s, False)
    return s.encode()


def dummy_stack():
    s = Scene()
    skinned_quad(s, False)
    s.stack("dummyAnimation", 0, TICKS)
    return s.encode()


FIXTURES = {
    "shapes_points.fbx": lambda: shapes_under_skin(False),
    "shapes_corners.fbx": lambda: shapes_under_skin(True),
    "no_stacks.fbx": no_stacks,
    "dummy_stack.fbx": dummy_stack,
}


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "data", "fbx_player")
    os.makedirs(out, exist_ok=True)
    for name, make in sorted(FIXTURES.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
