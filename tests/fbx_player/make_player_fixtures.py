#!/usr/bin/env python3
"""Writes the small FBX files the model player's tests use into tests/data/fbx_player/.

Built on the reader fixtures' writer (tests/fbx/make_fixtures.py). Each file holds one case the
committed models do not: no animation stack, a lone stack named "dummyAnimation", blend
shapes under a skin in both mesh layouts, and a dual-quaternion twist. Output is deterministic.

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


# A tube along x twisted by its second bone: rings of 8 points at x = 0, 0.5, 1, 1.5, 2 (radius
# 0.5); bone A from x = 0 to 1, bone B from 1 to 2 turned 90 degrees about x. The middle ring is
# shared half and half. Blender's preserve-volume skinning of the same rig is the reference.
TWIST_RINGS = (0.0, 0.5, 1.0, 1.5, 2.0)
TWIST_TURN_DEGREES = 90.0


def twist_points():
    import math
    return [(x, 0.5 * math.cos(k * math.pi / 4), 0.5 * math.sin(k * math.pi / 4)) for x in TWIST_RINGS for k in range(8)]


def twist_weights():
    """(weight of bone A, weight of bone B) per point."""
    return [(1.0, 0.0) if x < 1.0 else (0.5, 0.5) if x == 1.0 else (0.0, 1.0) for x in TWIST_RINGS for _ in range(8)]


def twist_dq():
    s = Scene()
    bone_a = s.model("BoneA", "LimbNode", 0)
    bone_b = s.model("BoneB", "LimbNode", bone_a, [vec("Lcl Translation", 1, 0, 0, "Lcl Translation", "A"),
                                                   vec("Lcl Rotation", TWIST_TURN_DEGREES, 0, 0, "Lcl Rotation", "A")])
    node = s.model("Tube", "Mesh", 0)
    points = twist_points()
    quads = []
    for r in range(len(TWIST_RINGS) - 1):
        for k in range(8):
            a, b = r * 8 + k, r * 8 + (k + 1) % 8
            quads += [[a, b, b + 8], [a, b + 8, a + 8]]
    geo = s.mesh("TubeMesh", points, quads)
    s.oo(geo, node)
    skin = s.add("Deformer", "Skin", "Deformer", "Skin", [N("Version", 101), N("SkinningType", "DualQuaternion")])
    s.oo(skin, geo)
    weights = twist_weights()
    for bone, column, at in ((bone_a, 0, (0, 0, 0)), (bone_b, 1, (1, 0, 0))):
        idx = [i for i, w in enumerate(weights) if w[column] > 0]
        k = s.add("Deformer", "", "SubDeformer", "Cluster", [
            N("Version", 100), N("Indexes", idx), N("Weights", [weights[i][column] for i in idx]),
            N("Transform", cluster_transform(at)), N("TransformLink", bind_matrix(*at))])
        s.oo(k, skin)
        s.oo(bone, k)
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
    "twist_dq.fbx": twist_dq,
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
