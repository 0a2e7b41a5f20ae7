"""Checks the models in data/ against what the program needs of them, by reading the raw FBX
records (Blender's own FBX parser) and by re-importing each file into Blender.

  blender -b --factory-startup --python tools/assets/models/check_models.py

Prints one line per check and exits non-zero when any fails.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

import bpy  # noqa: E402
import numpy as np  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402
from io_scene_fbx import parse_fbx  # noqa: E402

FAILS = []
KTIME_SECOND = 46186158000
FEET_COLOURS = [
    [(234, 234, 234), (253, 110, 216), (240, 233, 46), (240, 20, 60)],
    [(234, 234, 234), (253, 110, 216), (240, 20, 60), (240, 20, 60)],
]


def check(ok, what):
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        FAILS.append(what)


# --- raw records -------------------------------------------------------------------------------

def children(elem, name):
    return [e for e in elem.elems if e.id == name.encode()]


def child(elem, name):
    found = children(elem, name)
    return found[0] if found else None


def props70(elem):
    out = {}
    p70 = child(elem, "Properties70")
    if p70 is None:
        return out
    for p in p70.elems:
        key = p.props[0].decode()
        out[key] = p.props[4:]
    return out


class Raw:
    def __init__(self, path):
        self.root, self.version = parse_fbx.parse(path)
        top = {e.id.decode(): e for e in self.root.elems}
        self.settings = props70(top["GlobalSettings"])
        objects = top["Objects"]
        self.models = {e.props[0]: e for e in children(objects, "Model")}
        self.geometries = children(objects, "Geometry")
        self.stacks = children(objects, "AnimationStack")
        self.textures = children(objects, "Texture")
        self.curves = children(objects, "AnimationCurve")
        self.poses = children(objects, "Pose")
        self.animated = {}  # model id -> set of animated properties
        self.parent_of = {}
        for c in children(top["Connections"], "C"):
            if c.props[0] == b"OP" and c.props[2] in self.models:
                self.animated.setdefault(c.props[2], set()).add(c.props[3].decode())
            # Bones are also children of their skin clusters: only node-to-node links count here.
            if c.props[0] == b"OO" and (c.props[2] in self.models or c.props[2] == 0):
                self.parent_of[c.props[1]] = c.props[2]

    def name(self, uid):
        return self.models[uid].props[1].split(b"\x00")[0].decode()

    def local_matrix(self, uid):
        p = props70(self.models[uid])
        t = p.get("Lcl Translation", [0.0, 0.0, 0.0])
        r = [math.radians(a) for a in p.get("Lcl Rotation", [0.0, 0.0, 0.0])]
        s = p.get("Lcl Scaling", [1.0, 1.0, 1.0])
        rot = (Matrix.Rotation(r[2], 4, 'Z') @ Matrix.Rotation(r[1], 4, 'Y') @ Matrix.Rotation(r[0], 4, 'X'))
        return Matrix.Translation(t) @ rot @ Matrix.Diagonal((s[0], s[1], s[2], 1.0))

    def global_matrix(self, uid):
        m = self.local_matrix(uid)
        parent = self.parent_of.get(uid, 0)
        return self.global_matrix(parent) @ m if parent in self.models else m

    def bind_pose(self):
        out = {}
        for pose in self.poses:
            for pn in children(pose, "PoseNode"):
                vals = child(pn, "Matrix").props[0]
                out[child(pn, "Node").props[0]] = Matrix([vals[0:4], vals[4:8], vals[8:12], vals[12:16]]).transposed()
        return out

    def limb_nodes(self):
        return [uid for uid, m in self.models.items() if m.props[2] == b"LimbNode"]

    def root_models(self):
        return [m for uid, m in self.models.items() if self.parent_of.get(uid, 0) not in self.models]


def check_header_and_roots(raw, label):
    s = raw.settings
    check(s.get("UpAxis") == [1] and s.get("UpAxisSign") == [1], label + ": header says Y up")
    check(s.get("FrontAxis") == [2] and s.get("FrontAxisSign") == [1], label + ": header says front +Z")
    check(s.get("CoordAxis") == [0] and s.get("CoordAxisSign") == [1], label + ": header is right-handed")
    check(s.get("UnitScaleFactor") == [1.0], label + ": UnitScaleFactor 1.0")
    for m in raw.root_models():
        p = props70(m)
        ident = all(p.get(k, d) == d for k, d in (("Lcl Translation", [0.0, 0.0, 0.0]),
                                                  ("Lcl Rotation", [0.0, 0.0, 0.0]),
                                                  ("Lcl Scaling", [1.0, 1.0, 1.0])))
        check(ident, label + ": root node %s has an identity transform" % m.props[1].split(b"\x00")[0].decode())
    for g in raw.geometries:
        check(child(g, "LayerElementNormal") is not None, label + ": mesh has normals")
        pv = child(g, "PolygonVertexIndex").props[0]
        check(len(pv) % 3 == 0 and all(pv[i] < 0 for i in range(2, len(pv), 3)), label + ": mesh is triangulated")


def check_rest_pose(raw, label):
    """Bone nodes must hold the rest pose: their transforms agree with the bind pose."""
    bind = raw.bind_pose()
    worst = 0.0
    for uid in raw.limb_nodes():
        if uid in bind:
            d = raw.global_matrix(uid) - bind[uid]
            worst = max(worst, max(abs(x) for row in d for x in row))
    check(bind and worst < 1e-3, label + ": bone nodes are in the rest pose (worst %.2g)" % worst)


def texture_names(raw):
    return [child(t, "RelativeFilename").props[0].decode() for t in raw.textures]


# --- imported scenes ---------------------------------------------------------------------------

def load(name):
    common.reset_scene()
    bpy.ops.import_scene.fbx(filepath=os.path.join(common.DATA, name))
    objs = list(bpy.context.scene.objects)
    # The importer turns the Y-up header into Z up; undo it so world space is the model space.
    for ob in objs:
        if ob.parent is None:
            ob.matrix_world = Matrix.Identity(4)
    bpy.context.view_layer.update()
    meshes = [o for o in objs if o.type == 'MESH']
    arms = [o for o in objs if o.type == 'ARMATURE']
    return meshes, arms


def evaluated_verts(ob):
    dg = bpy.context.evaluated_depsgraph_get()
    ev = ob.evaluated_get(dg)
    me = ev.to_mesh()
    a = np.array([tuple(ob.matrix_world @ v.co) for v in me.vertices])
    ev.to_mesh_clear()
    return a


def tri_count(ob):
    return sum(len(p.vertices) - 2 for p in ob.data.polygons)


def check_weights(ob, label):
    worst_sum = 0.0
    most = 0
    unweighted = 0
    for v in ob.data.vertices:
        ws = [g.weight for g in v.groups if g.weight > 0]
        if not ws:
            unweighted += 1
            continue
        worst_sum = max(worst_sum, abs(sum(ws) - 1.0))
        most = max(most, len(ws))
    check(unweighted == 0, label + ": every vertex is skinned (%d are not)" % unweighted)
    check(worst_sum < 1e-3, label + ": weights sum to 1 (worst off by %.2g)" % worst_sum)
    check(most <= 4, label + ": at most 4 influences (%d)" % most)


def uv_array(ob):
    uvl = ob.data.uv_layers.active
    return np.array([tuple(d.uv) for d in uvl.data]) if uvl else np.zeros((0, 2))


def load_png(path):
    from PIL import Image
    return np.asarray(Image.open(path).convert("RGB")).astype(np.float32) / 255.0


def sample(img, u, v):
    h, w = img.shape[:2]
    x = min(w - 1, max(0, int(u * w)))
    y = min(h - 1, max(0, int((1.0 - v) * h)))
    return img[y, x]


def set_parent_frame_rotation(arm, bone_name, axis_index, degrees):
    """Poses a bone the way the program does: its local orientation becomes rest x R, R a rotation
    about one of the parent's own axes."""
    pb = arm.pose.bones[bone_name]
    parent_rest = pb.bone.parent.matrix_local
    axis = parent_rest.to_3x3().col[axis_index].normalized()
    rot = Matrix.Rotation(math.radians(degrees), 4, axis)
    pivot = pb.bone.matrix_local.translation
    target = Matrix.Translation(pivot) @ rot @ Matrix.Translation(-pivot) @ pb.bone.matrix_local
    pb.matrix = target
    bpy.context.view_layer.update()


# --- the four models ---------------------------------------------------------------------------

def check_eye():
    label = "eye.fbx"
    raw = Raw(os.path.join(common.DATA, "eye.fbx"))
    check_header_and_roots(raw, label)
    names = texture_names(raw)
    check(names == ["eye.png"], label + ": texture is eye.png (%s)" % names)
    check(os.path.exists(os.path.join(common.DATA, "eye.png")), label + ": eye.png sits next to it")
    meshes, arms = load("eye.fbx")
    check(len(meshes) == 1 and not arms, label + ": one mesh, no bones")
    ob = meshes[0]
    check(len(ob.vertex_groups) == 0, label + ": not skinned")
    v = evaluated_verts(ob)
    r = np.linalg.norm(v, axis=1)
    check(np.allclose((v.min(0) + v.max(0)) / 2, 0, atol=0.2), label + ": centred on the origin")
    check(9.5 < r.max() < 10.5 and r.min() > 9.0, label + ": radius about 10 (%.2f..%.2f)" % (r.min(), r.max()))
    img = load_png(os.path.join(common.DATA, "eye.png"))
    me = ob.data
    uvl = me.uv_layers.active.data
    front = min(range(len(me.vertices)), key=lambda i: me.vertices[i].co.y)
    back = max(range(len(me.vertices)), key=lambda i: me.vertices[i].co.y)
    uv_of = {}
    for loop in me.loops:
        uv_of.setdefault(loop.vertex_index, tuple(uvl[loop.index].uv))
    pupil = sample(img, *uv_of[front]).mean()
    sclera = sample(img, *uv_of[back]).mean()
    check(pupil < 0.1 and sclera > 0.2, label + ": dark pupil towards -Y (%.2f), sclera behind (%.2f)" % (pupil, sclera))


def check_brain():
    label = "Brain.fbx"
    raw = Raw(os.path.join(common.DATA, "Brain.fbx"))
    check_header_and_roots(raw, label)
    check(texture_names(raw) == ["Brain.png"], label + ": texture is Brain.png")
    meshes, _ = load("Brain.fbx")
    check(len(meshes) >= 1, label + ": has a mesh")
    ob = meshes[0]
    v = evaluated_verts(ob)
    ext = v.max(0) - v.min(0)
    check(np.allclose((v.min(0) + v.max(0)) / 2, 0, atol=0.06), label + ": centred (%s)" % ((v.min(0) + v.max(0)) / 2))
    check(0.8 < ext.max() < 1.25, label + ": about one unit across (%s)" % ext)
    t = tri_count(ob)
    check(200 <= t <= 900, label + ": a few hundred triangles (%d)" % t)
    uv = uv_array(ob)
    check(len(uv) > 0 and uv.min() >= 0 and uv.max() <= 1, label + ": UVs in 0..1")


def check_head():
    label = "inGameBase.fbx"
    raw = Raw(os.path.join(common.DATA, "inGameBase.fbx"))
    check_header_and_roots(raw, label)
    check(len(raw.stacks) == 0, label + ": no animation")
    check_rest_pose(raw, label)
    meshes, arms = load("inGameBase.fbx")
    check(len(arms) == 1 and len(meshes) == 1, label + ": one skeleton, one mesh")
    arm, ob = arms[0], meshes[0]
    bones = arm.data.bones
    needed = ["Jaw", "EyeLidTop_R", "EyeLidBottom_R", "EyeLidTop_L", "EyeLidBottom_L", "Eye_R", "Eye_L", "Neck"]
    for n in needed:
        check(n in bones and bones[n].parent is not None, label + ": bone %s exists with a parent" % n)
    t = tri_count(ob)
    check(2000 <= t <= 6000, label + ": a few thousand triangles (%d)" % t)
    check_weights(ob, label)
    check(all(n in ob.vertex_groups for n in ("Jaw", "EyeLidTop_R", "EyeLidBottom_L", "Neck")),
          label + ": skinned to jaw, lids and neck")
    v = evaluated_verts(ob)
    lo, hi = v.min(0), v.max(0)
    check(-5 < lo[2] < 8 and 185 < hi[2] < 215, label + ": about 200 tall from the neck base (z %.1f..%.1f)" % (lo[2], hi[2]))
    check(abs(lo[0] + hi[0]) < 4, label + ": symmetric in x")
    nose = v[np.argmin(v[:, 1])]
    check(-112 < nose[1] < -92 and 95 < nose[2] < 125 and abs(nose[0]) < 6, label + ": nose near (0,-100,110) (%s)" % nose)
    d = np.linalg.norm(v - np.array([0, -24, 100]), axis=1)
    check(np.median(d[v[:, 2] > 110]) < 85, label + ": cranium around (0,-24,100)")
    # The program seats the brain (about 95 across) 60 along the neck's local y axis turned by -90
    # about z, i.e. along the neck's local x: it has to sit inside the skull.
    neck = bones["Neck"].matrix_local
    seat = neck.translation + neck.to_3x3().col[0] * 60.0
    jaw_group = ob.vertex_groups["Jaw"].index
    skull = np.array([not any(g.group == jaw_group for g in vv.groups) for vv in ob.data.vertices])
    gap = np.linalg.norm(v[skull] - np.array(seat), axis=1).min()
    check(gap > 38 and 95 < seat.z < 130, label + ": brain seat %s lies inside the skull (skin %.0f away)" % (tuple(round(x) for x in seat), gap))
    for eye in ("Eye_R", "Eye_L"):
        x_axis = bones[eye].matrix_local.to_3x3().col[0]
        check((x_axis - Vector((0, -1, 0))).length < 1e-4, label + ": %s local +X is model -Y" % eye)
    check(bones["Eye_R"].head_local.x < 0 < bones["Eye_L"].head_local.x, label + ": right eye on -X, left on +X")
    for n in ("Jaw", "EyeLidTop_R", "EyeLidBottom_R", "EyeLidTop_L", "EyeLidBottom_L", "Neck"):
        y_axis = bones[n].parent.matrix_local.to_3x3().col[1]
        check(abs(abs(y_axis.x) - 1) < 1e-4, label + ": %s turns about a left-right hinge" % n)

    # Driven like the program does: negative jaw angles open the mouth, +upper/-lower lids open.
    def moved(bone, axis, deg, group):
        idx = [vv.index for vv in ob.data.vertices if any(g.group == ob.vertex_groups[group].index and g.weight > 0.99 for g in vv.groups)]
        before = evaluated_verts(ob)[idx]
        set_parent_frame_rotation(arm, bone, axis, deg)
        after = evaluated_verts(ob)[idx]
        arm.pose.bones[bone].matrix_basis = Matrix.Identity(4)
        bpy.context.view_layer.update()
        return before, after
    b, a = moved("Jaw", 1, -30, "Jaw")
    chin = np.argmin(b[:, 1] + b[:, 2])
    check(a[chin, 2] < b[chin, 2] - 15, label + ": jaw at -30 drops the chin (%.1f -> %.1f)" % (b[chin, 2], a[chin, 2]))
    for lid, deg, sign in (("EyeLidTop_R", 12, 1), ("EyeLidTop_L", 12, 1), ("EyeLidBottom_R", -8, -1), ("EyeLidBottom_L", -8, -1)):
        b, a = moved(lid, 1, deg, lid)
        dz = (a[:, 2] - b[:, 2]).mean()
        check(dz * sign > 0.5, label + ": %s at %+d moves away from the eye centre (%.2f)" % (lid, deg, dz))
    b, a = moved("Neck", 1, 15, "Head")
    check(np.abs(a - b).max() > 10, label + ": neck nod moves the head")


def check_dog():
    label = "dog7-Texturedsm.fbx"
    path = os.path.join(common.DATA, "dog7-Texturedsm.fbx")
    raw = Raw(path)
    check_header_and_roots(raw, label)
    names = [s.props[1].split(b"\x00")[0].decode() for s in raw.stacks]
    check(len(names) == 1 and names[0] != "dummyAnimation", label + ": exactly one animation stack (%s)" % names)
    step = KTIME_SECOND // 24
    times = set()
    for c in raw.curves:
        times.update(child(c, "KeyTime").props[0])
    check(len(times) > 2 and all(t % step == 0 for t in times), label + ": keys on the 24 fps grid")
    unkeyed = [raw.name(uid) for uid in raw.limb_nodes()
               if not {"Lcl Translation", "Lcl Rotation", "Lcl Scaling"} <= raw.animated.get(uid, set())]
    check(not unkeyed, label + ": every bone keyed (missing %s)" % unkeyed)
    check_rest_pose(raw, label)
    frames = sorted(t // step for t in times)
    check(frames == list(range(frames[0], frames[-1] + 1)), label + ": a key on every frame")
    meshes, arms = load("dog7-Texturedsm.fbx")
    check(len(arms) == 1, label + ": one skeleton")
    arm = arms[0]
    bones = arm.data.bones
    check("Foot_L" in bones and "Foot_R" in bones, label + ": bones Foot_L and Foot_R")
    check(len(bones) <= 30, label + ": at most 30 bones (%d)" % len(bones))
    check(sum(1 for b in bones if b.parent is None) == 1, label + ": one top bone")
    tris = sum(tri_count(m) for m in meshes)
    check(tris <= 2000, label + ": at most 2000 triangles (%d)" % tris)
    for m in meshes:
        check_weights(m, label)
    v = np.concatenate([evaluated_verts(m) for m in meshes])
    lo, hi = v.min(0), v.max(0)
    check(1.2 <= hi[2] - lo[2] <= 1.5, label + ": 1.2 to 1.5 tall (%.3f)" % (hi[2] - lo[2]))
    check(abs(lo[2]) < 0.03 and abs(lo[0] + hi[0]) < 0.05 and lo[1] < 0 < hi[1],
          label + ": origin on the ground between the feet (%s..%s)" % (lo, hi))
    top = v[v[:, 2] > lo[2] + 0.8 * (hi[2] - lo[2])]
    check(top[:, 1].mean() < -0.2, label + ": head towards -Y")
    uv = np.concatenate([uv_array(m) for m in meshes])
    check(uv.min() >= 0.01 and uv.max() <= 0.99, label + ": UVs inside one padded cell (%.3f..%.3f)" % (uv.min(), uv.max()))
    check(texture_names(raw) in ([], ["dog7-Textured-multi.png"]), label + ": texture name %s" % texture_names(raw))

    # Run cycle: seamless, feet planted low and swinging high.
    act = arm.animation_data.action
    f0, f1 = (int(round(x)) for x in act.frame_range)
    scene = bpy.context.scene

    def pose_at(f):
        scene.frame_set(f)
        return {pb.name: pb.matrix.copy() for pb in arm.pose.bones}
    first, last = pose_at(f0), pose_at(f1)
    worst = max(max(abs(a - b) for ra, rb in zip(first[n], last[n]) for a, b in zip(ra, rb)) for n in first)
    check(worst < 1e-4, label + ": first frame equals the last (worst %.2g)" % worst)
    check(f1 - f0 >= 8, label + ": cycle of %d frames" % (f1 - f0))
    for foot in ("Foot_L", "Foot_R"):
        zs = []
        for f in range(f0, f1 + 1):
            scene.frame_set(f)
            zs.append(arm.pose.bones[foot].head.z)
        zs = np.array(zs)
        down = (zs < 0.07).sum()
        check(down >= 2 and zs.min() > -0.02, label + ": %s planted below 0.07 on %d frames" % (foot, down))
        check(zs.max() > 0.15, label + ": %s swings up to %.3f" % (foot, zs.max()))
        check(((zs > 0.07) & (zs < 0.1)).sum() <= 2, label + ": %s is clearly up or down" % foot)

    # Atlas: 4x4 equal cells; in rows 0 and 1 the paws carry the cell's feet colour.
    img_path = os.path.join(common.DATA, "dog7-Textured-multi.png")
    img = load_png(img_path)
    h, w = img.shape[:2]
    check(h == w and (w & (w - 1)) == 0 and w >= 1024, label + ": atlas square, power of two (%dx%d)" % (w, h))
    paw_uv = []
    for m in meshes:
        groups = {g.index: g.name for g in m.vertex_groups}
        paw = set(vv.index for vv in m.data.vertices
                  if any(groups[g.group] in PAW_BONES and g.weight > 0.9 for g in vv.groups)
                  and (m.matrix_world @ vv.co).z < 0.05)
        uvl = m.data.uv_layers.active.data
        paw_uv += [tuple(uvl[l.index].uv) for l in m.data.loops if l.vertex_index in paw]
    check(len(paw_uv) > 10, label + ": paw soles found (%d)" % len(paw_uv))
    for row in range(2):
        for col in range(4):
            cs = []
            for u, vv in paw_uv:
                # The program flips v inside the cell and counts rows from the top.
                x = int((u * 0.25 + col * 0.25) * w)
                y = int(((1.0 - vv) * 0.25 + row * 0.25) * h)
                cs.append(img[min(y, h - 1), min(x, w - 1)])
            mean = np.median(np.array(cs), axis=0) * 255
            want = np.array(FEET_COLOURS[row][col], np.float32)
            check(np.abs(mean - want).max() < 40, label + ": cell (%d,%d) paws %s near %s" % (row, col, mean.round(), want))


PAW_BONES = {"Foot_L", "Foot_R", "FrontPaw_L", "FrontPaw_R"}


def main():
    for name, fn in (("eye", check_eye), ("brain", check_brain), ("head", check_head), ("dog", check_dog)):
        try:
            fn()
        except Exception as e:  # a broken file must show up as a failure, not stop the others
            import traceback
            traceback.print_exc()
            check(False, "%s: %s" % (name, e))
    print("checks failed: %d" % len(FAILS) if FAILS else "all checks passed")
    sys.stdout.flush()
    os._exit(1 if FAILS else 0)


main()
