"""Shared helpers for the model scripts: a clean scene, deterministic FBX export in the
program's model space, and a small numpy texture painter (3D attributes rasterised into UV space).

Blender 3.4, run as: blender -b --factory-startup --python tools/assets/models/<script>.py
"""
import math
import os
import subprocess
import sys

import bpy
import numpy as np

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
DATA = os.path.join(REPO, "data")


def ensure_hash_seed(script):
    """The FBX exporter derives object ids from str hashes; pin the seed so files are identical run to run."""
    if os.environ.get("PYTHONHASHSEED") == "0":
        return
    env = dict(os.environ, PYTHONHASHSEED="0")
    cmd = [bpy.app.binary_path, "-b", "--factory-startup", "--python-exit-code", "1", "--python", script]
    if "--" in sys.argv:
        cmd += sys.argv[sys.argv.index("--"):]
    rc = subprocess.call(cmd, env=env)
    # os._exit: leave without Blender running the rest of this script a second time.
    sys.stdout.flush()
    os._exit(rc)


def reset_scene():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    scene = bpy.context.scene
    scene.unit_settings.system = 'METRIC'
    scene.unit_settings.scale_length = 1.0
    scene.render.fps = 24
    scene.render.fps_base = 1.0
    return scene


def mesh_object(name, verts, faces, uvs=None, smooth=False, fix_normals=True):
    """Creates a mesh object from numpy/list data. uvs: per face, a list of (u, v) per corner."""
    me = bpy.data.meshes.new(name)
    me.from_pydata([tuple(map(float, v)) for v in verts], [], [tuple(int(i) for i in f) for f in faces])
    me.validate(clean_customdata=False)
    if fix_normals:
        import bmesh
        bm = bmesh.new()
        bm.from_mesh(me)
        bmesh.ops.recalc_face_normals(bm, faces=bm.faces)
        bm.to_mesh(me)
        bm.free()
    if uvs is not None:
        layer = me.uv_layers.new(name="UVMap")
        # Faces may have been turned around above: match corners by vertex, not by order.
        for poly, f, fuv in zip(me.polygons, faces, uvs):
            by_vertex = {int(vi): uv for vi, uv in zip(f, fuv)}
            for li in poly.loop_indices:
                uv = by_vertex[me.loops[li].vertex_index]
                layer.data[li].uv = (float(uv[0]), float(uv[1]))
    for p in me.polygons:
        p.use_smooth = smooth
    me.update()
    ob = bpy.data.objects.new(name, me)
    bpy.context.scene.collection.objects.link(ob)
    return ob


def build_armature(name, bones):
    """bones: (name, parent name or None, armature-space matrix with local Y along the bone, length),
    parents before children. Returns the armature object."""
    arm = bpy.data.armatures.new(name)
    ob = bpy.data.objects.new(name, arm)
    bpy.context.scene.collection.objects.link(ob)
    bpy.context.view_layer.objects.active = ob
    bpy.ops.object.mode_set(mode='EDIT')
    for bone_name, parent, matrix, length in bones:
        b = arm.edit_bones.new(bone_name)
        b.head = (0, 0, 0)
        b.tail = (0, length, 0)
        b.matrix = matrix  # keeps the length, sets head, direction and roll
        if parent:
            b.parent = arm.edit_bones[parent]
    bpy.ops.object.mode_set(mode='OBJECT')
    return ob


def to_model_space_root(ob):
    """Root objects carry an unapplied +90 degrees about X: the exporter's -90 cancels it, so the file
    holds identity root transforms and Z-up, -Y-front coordinates."""
    ob.rotation_mode = 'XYZ'
    ob.rotation_euler = (math.radians(90.0), 0.0, 0.0)


def textured_material(name, png_path):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    nt = mat.node_tree
    bsdf = nt.nodes.get("Principled BSDF")
    img = bpy.data.images.load(png_path)
    tex = nt.nodes.new("ShaderNodeTexImage")
    tex.image = img
    nt.links.new(tex.outputs["Color"], bsdf.inputs["Base Color"])
    bsdf.inputs["Roughness"].default_value = 0.6
    bsdf.inputs["Specular"].default_value = 0.3
    return mat


def plain_material(name, rgb):
    mat = bpy.data.materials.new(name)
    mat.use_nodes = True
    bsdf = mat.node_tree.nodes.get("Principled BSDF")
    bsdf.inputs["Base Color"].default_value = (rgb[0], rgb[1], rgb[2], 1.0)
    return mat


def _patch_exporter_for_determinism():
    from io_scene_fbx import export_fbx_bin
    import datetime as _dt

    class _FixedClock:
        @staticmethod
        def now():
            return _dt.datetime(2014, 1, 1, 0, 0, 0)

    class _FixedDatetimeModule:
        datetime = _FixedClock

    export_fbx_bin.datetime = _FixedDatetimeModule

    def _gen_vid_path(img, scene_data):
        # Only the bare file name: the texture sits next to the model.
        name = os.path.basename(bpy.path.abspath(img.filepath))
        return name, name

    export_fbx_bin._gen_vid_path = _gen_vid_path

    # The +90/-90 pair about X and float32 bone matrices leave noise (~1e-7) in the transforms; snap
    # entries that are that close to whole numbers, so roots are exactly identity and square
    # bone frames stay exactly square.
    from io_scene_fbx import fbx_utils
    wrapper = fbx_utils.ObjectWrapper
    if not getattr(wrapper, "_kelvory_snapped", False):
        original = wrapper.fbx_object_matrix

        def fbx_object_matrix(self, scene_data, rest=False, local_space=False, global_space=False):
            m = original(self, scene_data, rest=rest, local_space=local_space, global_space=global_space)
            if True:
                m = m.copy()
                for r in range(4):
                    for c in range(4):
                        x = m[r][c]
                        if abs(x - round(x)) < 1e-6:
                            m[r][c] = float(round(x))
            return m

        wrapper.fbx_object_matrix = fbx_object_matrix
        wrapper._kelvory_snapped = True


def loop_normals(me):
    """Per-corner normals computed in a fixed order (Blender sums vertex normals on several threads,
    which changes their last bits from run to run): smooth faces take the angle-weighted vertex
    normal, flat faces their own."""
    co = np.array([tuple(v.co) for v in me.vertices], np.float64)
    vnor = np.zeros_like(co)
    fnor = []
    for poly in me.polygons:
        idx = list(poly.vertices)
        pts = co[idx]
        n = np.zeros(3)
        for k in range(len(idx)):  # Newell's method
            a, b = pts[k], pts[(k + 1) % len(idx)]
            n += np.array([(a[1] - b[1]) * (a[2] + b[2]), (a[2] - b[2]) * (a[0] + b[0]), (a[0] - b[0]) * (a[1] + b[1])])
        ln = np.linalg.norm(n)
        n = n / ln if ln > 0 else np.array([0.0, 0.0, 1.0])
        fnor.append(n)
        for k in range(len(idx)):
            e1 = pts[(k + 1) % len(idx)] - pts[k]
            e2 = pts[k - 1] - pts[k]
            d = np.linalg.norm(e1) * np.linalg.norm(e2)
            ang = math.acos(max(-1.0, min(1.0, float(np.dot(e1, e2) / d)))) if d > 0 else 0.0
            vnor[idx[k]] += n * ang
    ln = np.linalg.norm(vnor, axis=1)
    ln[ln == 0] = 1
    vnor /= ln[:, None]
    out = np.zeros((len(me.loops), 3))
    for poly, n in zip(me.polygons, fnor):
        for li in poly.loop_indices:
            out[li] = vnor[me.loops[li].vertex_index] if poly.use_smooth else n
    return out.ravel().tolist()


_NORMAL_OVERRIDES = {}


def _patch_normals():
    from io_scene_fbx import export_fbx_bin
    if getattr(export_fbx_bin, "_kelvory_normals", False):
        return
    original = export_fbx_bin.nors_transformed_gen

    def nors_transformed_gen(raw_nors, m=None):
        raw_nors = _NORMAL_OVERRIDES.get(len(raw_nors), raw_nors)
        return original(raw_nors, m)

    export_fbx_bin.nors_transformed_gen = nors_transformed_gen
    export_fbx_bin._kelvory_normals = True


def export_fbx(path, objects, animated=False):
    _patch_exporter_for_determinism()
    _patch_normals()
    _NORMAL_OVERRIDES.clear()
    import bmesh
    for ob in objects:
        if ob.type == 'MESH':
            # Triangulate here, so the normals below are those of the triangles written.
            bm = bmesh.new()
            bm.from_mesh(ob.data)
            bmesh.ops.triangulate(bm, faces=bm.faces, quad_method='BEAUTY', ngon_method='BEAUTY')
            bm.to_mesh(ob.data)
            bm.free()
            n = loop_normals(ob.data)
            assert len(n) not in _NORMAL_OVERRIDES, "two meshes with as many corners"
            _NORMAL_OVERRIDES[len(n)] = n
    bpy.ops.object.select_all(action='DESELECT')
    for ob in objects:
        ob.select_set(True)
    bpy.context.view_layer.objects.active = objects[0]
    bpy.ops.export_scene.fbx(
        filepath=path,
        use_selection=True,
        object_types={'ARMATURE', 'MESH'},
        global_scale=0.01,
        apply_unit_scale=True,
        apply_scale_options='FBX_SCALE_NONE',
        axis_forward='-Z',
        axis_up='Y',
        bake_space_transform=False,
        use_mesh_modifiers=False,  # evaluated meshes get threaded normals that vary in the last bits
        mesh_smooth_type='OFF',
        use_triangles=True,
        use_tspace=False,
        use_custom_props=False,
        add_leaf_bones=False,
        primary_bone_axis='Y',
        secondary_bone_axis='X',
        use_armature_deform_only=False,
        armature_nodetype='NULL',
        bake_anim=animated,
        bake_anim_use_all_bones=True,
        bake_anim_use_nla_strips=False,
        bake_anim_use_all_actions=False,
        bake_anim_force_startend_keying=True,
        bake_anim_step=1.0,
        bake_anim_simplify_factor=0.0,
        path_mode='STRIP',
        embed_textures=False,
        batch_mode='OFF',
    )
    print("wrote", path)


# ---------------------------------------------------------------------------------------------
# Texture painting: attributes given per triangle corner are interpolated over each triangle's
# UV footprint; a colour function then paints every covered texel; islands are grown outwards so
# mipmaps and bilinear reads never pick up the background.

def rasterise(tri_uv, tri_attr, size, pad=1.5):
    """tri_uv: (F,3,2) in 0..1 (v up); tri_attr: (F,3,K). Returns (attr image (H,W,K), mask (H,W)).
    Row 0 of the image is the top (v = 1)."""
    H = W = size
    K = tri_attr.shape[2]
    img = np.zeros((H, W, K), np.float32)
    mask = np.zeros((H, W), bool)
    px = tri_uv[..., 0] * W - 0.5
    py = (1.0 - tri_uv[..., 1]) * H - 0.5
    for f in range(tri_uv.shape[0]):
        x = px[f]
        y = py[f]
        x0 = max(int(math.floor(x.min() - pad)), 0)
        x1 = min(int(math.ceil(x.max() + pad)), W - 1)
        y0 = max(int(math.floor(y.min() - pad)), 0)
        y1 = min(int(math.ceil(y.max() + pad)), H - 1)
        if x1 < x0 or y1 < y0:
            continue
        gx, gy = np.meshgrid(np.arange(x0, x1 + 1, dtype=np.float32), np.arange(y0, y1 + 1, dtype=np.float32))
        d = (y[1] - y[2]) * (x[0] - x[2]) + (x[2] - x[1]) * (y[0] - y[2])
        if abs(d) < 1e-12:
            continue
        l0 = ((y[1] - y[2]) * (gx - x[2]) + (x[2] - x[1]) * (gy - y[2])) / d
        l1 = ((y[2] - y[0]) * (gx - x[2]) + (x[0] - x[2]) * (gy - y[2])) / d
        l2 = 1.0 - l0 - l1
        # Slightly generous coverage so shared edges leave no cracks.
        eps = 0.6 / max(1.0, math.sqrt(abs(d)))
        inside = (l0 >= -eps) & (l1 >= -eps) & (l2 >= -eps)
        if not inside.any():
            continue
        l0c = np.clip(l0, 0, 1)
        l1c = np.clip(l1, 0, 1)
        l2c = np.clip(l2, 0, 1)
        s = l0c + l1c + l2c
        s[s == 0] = 1
        vals = (l0c[..., None] * tri_attr[f, 0] + l1c[..., None] * tri_attr[f, 1] + l2c[..., None] * tri_attr[f, 2]) / s[..., None]
        sub_img = img[y0:y1 + 1, x0:x1 + 1]
        sub_mask = mask[y0:y1 + 1, x0:x1 + 1]
        sel = inside & ~sub_mask
        sub_img[sel] = vals[sel]
        sub_mask[sel] = True
    return img, mask


def dilate(rgb, mask, steps=8):
    """Grows painted texels into the empty ones around them."""
    rgb = rgb.copy()
    mask = mask.copy()
    for _ in range(steps):
        acc = np.zeros_like(rgb)
        cnt = np.zeros(mask.shape, np.float32)
        for dy, dx in ((-1, 0), (1, 0), (0, -1), (0, 1), (-1, -1), (1, 1), (-1, 1), (1, -1)):
            m = np.roll(np.roll(mask, dy, 0), dx, 1)
            c = np.roll(np.roll(rgb, dy, 0), dx, 1)
            acc += c * m[..., None]
            cnt += m
        grow = (~mask) & (cnt > 0)
        rgb[grow] = acc[grow] / cnt[grow][:, None]
        mask = mask | grow
    if (~mask).any():
        # Far background: the mean colour keeps mip levels calm.
        rgb[~mask] = rgb[mask].mean(axis=0) if mask.any() else 0
    return rgb


class Noise3:
    """Smooth value noise on a periodic random lattice (fixed seed)."""

    def __init__(self, seed, n=64):
        self.n = n
        self.grid = np.random.default_rng(seed).random((n, n, n), dtype=np.float32) * 2 - 1

    def __call__(self, p):
        n = self.n
        p = np.asarray(p, np.float32)
        i = np.floor(p).astype(np.int64)
        f = p - i
        f = f * f * (3 - 2 * f)
        i0 = i % n
        i1 = (i + 1) % n
        g = self.grid
        out = 0
        for cx in (0, 1):
            wx = f[..., 0] if cx else 1 - f[..., 0]
            ix = i1[..., 0] if cx else i0[..., 0]
            for cy in (0, 1):
                wy = f[..., 1] if cy else 1 - f[..., 1]
                iy = i1[..., 1] if cy else i0[..., 1]
                for cz in (0, 1):
                    wz = f[..., 2] if cz else 1 - f[..., 2]
                    iz = i1[..., 2] if cz else i0[..., 2]
                    out = out + g[ix, iy, iz] * wx * wy * wz
        return out

    def fbm(self, p, octaves=4, lac=2.0, gain=0.5):
        p = np.asarray(p, np.float32)
        amp = 1.0
        tot = 0.0
        norm = 0.0
        for o in range(octaves):
            tot = tot + amp * self(p * (lac ** o) + o * 17.31)
            norm += amp
            amp *= gain
        return tot / norm


def smoothstep(e0, e1, x):
    t = np.clip((x - e0) / (e1 - e0), 0, 1)
    return t * t * (3 - 2 * t)


def save_png(path, rgb):
    from PIL import Image
    arr = np.clip(rgb * 255.0 + 0.5, 0, 255).astype(np.uint8)
    Image.fromarray(arr, "RGB").save(path, optimize=True)
    print("wrote", path)


def mesh_corner_data(ob, uv_name=None):
    """Per triangle corner: uv (F,3,2), object-space position (F,3,3), vertex normal (F,3,3)."""
    me = ob.data
    me.calc_loop_triangles()
    uvl = me.uv_layers[uv_name] if uv_name else me.uv_layers.active
    tris = me.loop_triangles
    F = len(tris)
    uv = np.zeros((F, 3, 2), np.float32)
    pos = np.zeros((F, 3, 3), np.float32)
    nor = np.zeros((F, 3, 3), np.float32)
    for k, t in enumerate(tris):
        for c in range(3):
            li = t.loops[c]
            vi = t.vertices[c]
            uv[k, c] = uvl.data[li].uv
            pos[k, c] = me.vertices[vi].co
            nor[k, c] = me.vertices[vi].normal
    return uv, pos, nor
