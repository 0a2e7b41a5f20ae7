"""The head: data/inGameBase.fbx.

About 200 units tall, origin at the base of the neck, Z up, face towards -Y. Sculpted from metaballs
(skull and neck, jaw, ears), cut down to a faceted low-poly surface, with eyelid shells in front of
the eye seats. Skinned to: Base (top) > Neck > Head > Jaw, EyeLidTop/Bottom_L/R, Eye_L/R.

Bone frames (the program turns the jaw, lids and neck about their parent's axes):
  Base, Neck, Head, Jaw, lids: local x -> model +Z, y -> model -X, z -> model -Y, so axis 1 (y) is
  the left-right hinge, negative jaw angles open the mouth, +upper / -lower lid angles open the eye.
  Eye_L, Eye_R: local x -> model -Y (out of the face), y -> model +X, z -> model +Z.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

common.ensure_hash_seed(os.path.abspath(__file__))

import bmesh  # noqa: E402
import bpy  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

EYE_R = Vector((-27.0, -83.0, 124.0))
EYE_L = Vector((27.0, -83.0, 124.0))
JAW_PIVOT = Vector((0.0, -26.0, 96.0))
NECK = Vector((0.0, -18.0, 50.0))  # the brain sits 60 above it, inside the cranium
HEAD = Vector((0.0, -22.0, 92.0))
APPARENT = 0.575  # surface radius of a lone element / its radius (stiffness 2, threshold 0.6)

FRAME_S = Matrix(((0, -1, 0), (0, 0, -1), (1, 0, 0)))  # columns: x->+Z, y->-X, z->-Y
FRAME_EYE = Matrix(((0, 1, 0), (-1, 0, 0), (0, 0, 1)))  # columns: x->-Y, y->+X, z->+Z


def metaball_object(name, elements, resolution=2.5):
    mb = bpy.data.metaballs.new(name)
    mb.resolution = resolution
    mb.render_resolution = resolution
    mb.threshold = 0.6
    for kind, centre, radii, neg in elements:
        e = mb.elements.new()
        e.type = 'ELLIPSOID'
        e.co = centre
        big = max(radii)
        e.radius = big / APPARENT
        e.size_x, e.size_y, e.size_z = (r / big for r in radii)
        e.stiffness = 2.0
        e.use_negative = neg
        if kind is not None:
            e.rotation = kind
    ob = bpy.data.objects.new(name, mb)
    bpy.context.scene.collection.objects.link(ob)
    dg = bpy.context.evaluated_depsgraph_get()
    me = bpy.data.meshes.new_from_object(ob.evaluated_get(dg))
    bpy.data.objects.remove(ob)
    return me


def E(c, r, neg=False, rot=None):
    return (rot, c, r, neg)


def skull_elements():
    el = [
        E((0, -20, 120), (60, 70, 64)),          # cranium
        E((0, 8, 128), (54, 54, 52)),            # back of the skull
        E((0, -62, 138), (50, 34, 32)),          # forehead
        E((0, -86, 135), (44, 12, 9)),           # brow ridge
        E((0, -64, 106), (40, 30, 22)),          # mid face, ends above the mouth
        E((-38, -68, 110), (17, 20, 14)),        # cheekbones
        E((38, -68, 110), (17, 20, 14)),
        E((0, -88, 120), (9, 10, 12)),           # nose bridge
        E((0, -94, 106), (10, 11, 10)),          # nose
        E((-9, -89, 101), (7, 8, 6)),            # nostril wings
        E((9, -89, 101), (7, 8, 6)),
        E((0, -78, 91), (28, 18, 9)),            # upper jaw
        E((0, -90, 87), (17, 8, 6)),             # upper lip
        E((0, -4, 104), (46, 40, 24)),           # behind the jaw hinges
        E((0, -14, 66), (29, 28, 42)),           # neck, upper
        E((0, -8, 30), (30, 28, 36)),            # neck, lower
        E((0, -4, 8), (36, 30, 12)),             # neck base collar
        E((-27, -86, 124), (14, 13, 13), True),  # eye sockets
        E((27, -86, 124), (14, 13, 13), True),
    ]
    return el


def jaw_elements():
    return [
        E((0, -82, 67), (20, 14, 15)),           # chin
        E((0, -58, 73), (30, 28, 13)),           # jaw floor
        E((-31, -46, 84), (10, 27, 14)),         # jaw sides
        E((31, -46, 84), (10, 27, 14)),
        E((-36, -27, 95), (8, 10, 14)),          # up to the hinges
        E((36, -27, 95), (8, 10, 14)),
        E((0, -88, 78), (17, 8, 6)),             # lower lip
    ]


def teeth(upper):
    """Small pyramids along the dental arch, behind the lips; the third from the middle is a fang."""
    verts, faces = [], []
    for k in range(-4, 5):
        x = k * 5.0
        y = -84.0 + 0.02 * x * x + (0 if upper else 2.0)
        z = 84.0 if upper else 76.0
        fang = abs(k) == 3
        length = (13.0 if fang else 8.0) * (-1 if upper else 1)
        w = 3.2 if fang else 2.7
        b = len(verts)
        verts += [(x - w, y - w * 0.6, z), (x + w, y - w * 0.6, z), (x, y + w, z), (x, y - 0.4 * w, z + length)]
        faces += [(b, b + 1, b + 3), (b + 1, b + 2, b + 3), (b + 2, b, b + 3), (b, b + 2, b + 1)]
    return verts, faces


def ear_elements():
    return [
        E((-60, -22, 118), (8, 14, 22)),
        E((60, -22, 118), (8, 14, 22)),
    ]


def decimate(me, target):
    ob = bpy.data.objects.new("tmp", me)
    bpy.context.scene.collection.objects.link(ob)
    tris = sum(len(p.vertices) - 2 for p in me.polygons)
    mod = ob.modifiers.new("dec", 'DECIMATE')
    mod.ratio = min(1.0, target / max(1, tris))
    mod.use_collapse_triangulate = True
    dg = bpy.context.evaluated_depsgraph_get()
    out = bpy.data.meshes.new_from_object(ob.evaluated_get(dg))
    bpy.data.objects.remove(ob)
    return out


def lid_shell(centre, upper, inner=10.8, outer=12.8):
    """A thick spherical cap in front of an eye: the upper lid from 18 to 80 degrees of elevation, the
    lower one from -16 to -70, each spanning 130 degrees around the front."""
    e0, e1 = (math.radians(18), math.radians(80)) if upper else (math.radians(-70), math.radians(-16))
    ne, na = 4, 8
    az = [math.radians(-65 + 130 * j / na) for j in range(na + 1)]
    el = [e0 + (e1 - e0) * i / ne for i in range(ne + 1)]
    verts = []
    for r in (outer, inner):
        for a in el:
            for b in az:
                d = Vector((math.sin(b) * math.cos(a), -math.cos(b) * math.cos(a), math.sin(a)))
                verts.append(centre + d * r)
    n = (ne + 1) * (na + 1)

    def vid(layer, i, j):
        return layer * n + i * (na + 1) + j
    faces = []
    for i in range(ne):
        for j in range(na):
            faces.append((vid(0, i, j), vid(0, i, j + 1), vid(0, i + 1, j + 1), vid(0, i + 1, j)))
            faces.append((vid(1, i, j), vid(1, i + 1, j), vid(1, i + 1, j + 1), vid(1, i, j + 1)))
    for j in range(na):  # rims along elevation edges
        for i in (0, ne):
            faces.append((vid(0, i, j), vid(1, i, j), vid(1, i, j + 1), vid(0, i, j + 1)))
    for i in range(ne):
        for j in (0, na):
            faces.append((vid(0, i, j), vid(0, i + 1, j), vid(1, i + 1, j), vid(1, i, j)))
    return verts, faces


def cut_flat_bottom(me):
    """The neck ends in a flat cap on the ground plane: the model's origin is the neck base."""
    bm = bmesh.new()
    bm.from_mesh(me)
    geom = bm.verts[:] + bm.edges[:] + bm.faces[:]
    res = bmesh.ops.bisect_plane(bm, geom=geom, plane_co=(0, 0, 0), plane_no=(0, 0, 1), clear_inner=True)
    cut = [e for e in res["geom_cut"] if isinstance(e, bmesh.types.BMEdge)]
    bmesh.ops.holes_fill(bm, edges=cut, sides=0)
    bm.to_mesh(me)
    bm.free()
    return me


def build_mesh():
    parts = []  # (mesh, role)
    skull = decimate(cut_flat_bottom(metaball_object("Skull", skull_elements())), 2200)
    jaw = decimate(metaball_object("Mandible", jaw_elements()), 600)
    ears = decimate(metaball_object("Ear", ear_elements(), 2.0), 240)
    parts += [(skull, "skull"), (jaw, "jaw"), (ears, "ears")]

    bm = bmesh.new()
    roles = []  # per vertex, in creation order (kept by bmesh)
    role_ids = {"skull": 0, "jaw": 1, "ears": 0, "lidTopR": 2, "lidBotR": 3, "lidTopL": 4, "lidBotL": 5}
    for me, role in parts:
        start = len(bm.verts)
        bm.from_mesh(me)
        roles += [role_ids[role]] * (len(bm.verts) - start)
    for upper in (True, False):
        verts, faces = teeth(upper)
        vs = [bm.verts.new(v) for v in verts]
        roles += [role_ids["skull" if upper else "jaw"]] * len(vs)
        for f in faces:
            bm.faces.new([vs[i] for i in f])
    for centre, side in ((EYE_R, "R"), (EYE_L, "L")):
        for upper in (True, False):
            verts, faces = lid_shell(centre, upper)
            vs = [bm.verts.new(v) for v in verts]
            roles += [role_ids[("lidTop" if upper else "lidBot") + side]] * len(vs)
            for f in faces:
                bm.faces.new([vs[i] for i in f])
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
    bmesh.ops.triangulate(bm, faces=bm.faces)
    me = bpy.data.meshes.new("HeadSkin")
    bm.to_mesh(me)
    bm.free()
    for p in me.polygons:
        p.use_smooth = False  # faceted: each triangle reads as a plate that can break away
    assert len(roles) == len(me.vertices)
    return me, roles


def build_armature():
    def frame(rotation, head):
        m = rotation.to_4x4()
        m.translation = head
        return m
    return common.build_armature("HeadRig", [
        ("Base", None, frame(FRAME_S, Vector((0, 0, 0))), 12.0),
        ("Neck", "Base", frame(FRAME_S, NECK), 12.0),
        ("Head", "Neck", frame(FRAME_S, HEAD), 12.0),
        ("Jaw", "Head", frame(FRAME_S, JAW_PIVOT), 12.0),
        ("EyeLidTop_R", "Head", frame(FRAME_S, EYE_R), 8.0),
        ("EyeLidBottom_R", "Head", frame(FRAME_S, EYE_R), 8.0),
        ("EyeLidTop_L", "Head", frame(FRAME_S, EYE_L), 8.0),
        ("EyeLidBottom_L", "Head", frame(FRAME_S, EYE_L), 8.0),
        ("Eye_R", "Head", frame(FRAME_EYE, EYE_R), 8.0),
        ("Eye_L", "Head", frame(FRAME_EYE, EYE_L), 8.0),
    ])


def skin(mesh_ob, arm_ob, roles):
    me = mesh_ob.data
    groups = {b.name: mesh_ob.vertex_groups.new(name=b.name) for b in arm_ob.data.bones}
    lid_names = {2: "EyeLidTop_R", 3: "EyeLidBottom_R", 4: "EyeLidTop_L", 5: "EyeLidBottom_L"}
    for v in me.vertices:
        r = roles[v.index]
        if r == 1:
            groups["Jaw"].add([v.index], 1.0, 'REPLACE')
            continue
        if r in lid_names:
            groups[lid_names[r]].add([v.index], 1.0, 'REPLACE')
            continue
        z = v.co.z
        # Neck blends from the base up into the head; the head itself is rigid.
        w_base = float(common.smoothstep(55.0, 22.0, z))
        w_head = float(common.smoothstep(62.0, 90.0, z))
        w_neck = max(0.0, 1.0 - w_base - w_head)
        for name, w in (("Base", w_base), ("Neck", w_neck), ("Head", w_head)):
            if w > 1e-4:
                groups[name].add([v.index], w, 'REPLACE')
    mod = mesh_ob.modifiers.new("Armature", 'ARMATURE')
    mod.object = arm_ob
    mesh_ob.parent = arm_ob


def main():
    scene = common.reset_scene()
    scene.name = "Head"
    me, roles = build_mesh()
    ob = bpy.data.objects.new("HeadSkin", me)
    scene.collection.objects.link(ob)
    arm = build_armature()
    skin(ob, arm, roles)
    common.to_model_space_root(arm)
    common.export_fbx(os.path.join(common.DATA, "inGameBase.fbx"), [arm, ob])


main()
