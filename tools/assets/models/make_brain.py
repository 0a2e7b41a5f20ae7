"""The brain: data/Brain.fbx and data/Brain.png.

About one unit across, centred. A few hundred triangles: the program grows one network node from
every fourth vertex along its normal. Built with Z up and the front towards -Y, then stored turned a
quarter about X (Y up, front towards +Z): the head seats it on the neck turned the other way, so in
its seat it stands upright with its front to the face.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

common.ensure_hash_seed(os.path.abspath(__file__))

import bmesh  # noqa: E402
import bpy  # noqa: E402
import numpy as np  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

TEX = 1024


def hemisphere(side, noise):
    """One cerebral hemisphere: an egg flattened on its inner face, with a temporal lobe below."""
    bm = bmesh.new()
    bmesh.ops.create_icosphere(bm, subdivisions=3, radius=1.0)
    for v in bm.verts:
        x, y, z = v.co.normalized()
        inner = x * side < 0
        rx = 0.095 if inner else 0.29
        ry = 0.47 * (1.0 + 0.06 * y)
        rz = 0.34 * (1.0 - 0.12 * max(0.0, -z)) * (1.0 - 0.10 * max(0.0, -y) * max(0.0, z))
        p = Vector((x * rx, y * ry, z * rz))
        # Temporal lobe: swells the lower outer front.
        t = math.exp(-(((y + 0.15) / 0.45) ** 2 + ((z + 0.55) / 0.35) ** 2)) * max(0.0, x * side)
        p += Vector((side * 0.05 * t, 0.0, -0.04 * t))
        # Gyri: a little relief along the normal.
        g = float(noise(np.array([p.x * 12 + side * 3.0, p.y * 12, p.z * 12])))
        p += Vector((x, y, z)) * (0.018 * g)
        v.co = p + Vector((side * 0.105, 0.0, 0.05))
    return bm


def brain_mesh():
    noise = common.Noise3(21, 32)
    me = bpy.data.meshes.new("Brain")
    bm = bmesh.new()
    for side in (-1, 1):
        h = hemisphere(side, noise)
        bmesh.ops.dissolve_limit(h, angle_limit=math.radians(4.0), verts=h.verts, edges=h.edges)
        bmesh.ops.triangulate(h, faces=h.faces)
        tmp = bpy.data.meshes.new("tmp")
        h.to_mesh(tmp)
        h.free()
        bm.from_mesh(tmp)
        bpy.data.meshes.remove(tmp)
    # Cerebellum tucked under the back.
    bm2 = bmesh.new()
    bmesh.ops.create_icosphere(bm2, subdivisions=2, radius=1.0)
    for v in bm2.verts:
        x, y, z = v.co
        v.co = Vector((x * 0.25, y * 0.15 + 0.33, z * 0.12 - 0.22))
    me2 = bpy.data.meshes.new("tmp")
    bm2.to_mesh(me2)
    bm.from_mesh(me2)
    bpy.data.meshes.remove(me2)
    # Brain stem.
    bmesh.ops.create_cone(bm, cap_ends=True, segments=6, radius1=0.045, radius2=0.065, depth=0.22,
                          matrix=Matrix.Translation((0.0, 0.16, -0.30)))
    bmesh.ops.triangulate(bm, faces=bm.faces)
    bm.to_mesh(me)
    bm.free()
    for p in me.polygons:
        p.use_smooth = True
    ob = bpy.data.objects.new("Brain", me)
    bpy.context.scene.collection.objects.link(ob)
    return ob


def uv_unwrap(ob):
    bpy.context.view_layer.objects.active = ob
    ob.select_set(True)
    bpy.ops.object.mode_set(mode='EDIT')
    bpy.ops.mesh.select_all(action='SELECT')
    bpy.ops.uv.smart_project(angle_limit=math.radians(70), island_margin=0.03, area_weight=0.0,
                             correct_aspect=True, scale_to_bounds=True)
    bpy.ops.object.mode_set(mode='OBJECT')


def paint_brain(ob, size):
    uv, pos, nor = common.mesh_corner_data(ob)
    attr = np.concatenate([pos, nor], -1)
    img, mask = common.rasterise(uv, attr, size)
    p = img[..., :3]
    n = img[..., 3:]
    noise = common.Noise3(22, 64)
    # Gyri: worm-like ridges from the zero set of a 3D noise.
    g = noise.fbm(p * 14.0, 3)
    ridge = np.abs(g)
    sulcus = 1 - common.smoothstep(0.0, 0.075, ridge)     # thin grooves
    gyrus = common.smoothstep(0.05, 0.35, ridge)          # rounded tops
    base = np.array([0.30, 0.07, 0.20]) * (1 - gyrus[..., None]) + np.array([0.62, 0.20, 0.38]) * gyrus[..., None]
    paint = noise.fbm(p * 4.0 + 7.0, 4)[..., None]
    base = base * (0.85 + 0.3 * paint)
    # Ember light pooling in the grooves, stronger on top where the network grows.
    glow_col = np.array([1.0, 0.55, 0.16])
    top = common.smoothstep(-0.3, 0.8, n[..., 2])[..., None]
    col = base * (1 - sulcus[..., None] * 0.8) + glow_col * sulcus[..., None] * (0.55 + 0.45 * top)
    # Cool rim towards the underside.
    under = common.smoothstep(0.0, -0.8, n[..., 2])[..., None]
    col = col * (1 - 0.5 * under) + np.array([0.10, 0.08, 0.30]) * 0.5 * under
    col = common.dilate(np.clip(col, 0, 1), mask, 10)
    return col


def main():
    scene = common.reset_scene()
    scene.name = "Brain"
    ob = brain_mesh()
    uv_unwrap(ob)
    png = os.path.join(common.DATA, "Brain.png")
    common.save_png(png, paint_brain(ob, TEX))
    ob.data.materials.append(common.textured_material("BrainMaterial", png))
    # Painted upright (the glow pools on top), then turned for the seat.
    ob.data.transform(Matrix.Rotation(-math.pi / 2, 4, "X"))
    common.to_model_space_root(ob)
    common.export_fbx(os.path.join(common.DATA, "Brain.fbx"), [ob])


main()
