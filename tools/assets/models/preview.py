"""Turntable previews of the models in data/, rendered with Eevee into tools/assets/models/previews/.

Needs a display for Eevee, e.g.:
  tests/support/with-xvfb blender -b --factory-startup --python tools/assets/models/preview.py [-- dog head eye brain]
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import common  # noqa: E402

import bpy  # noqa: E402
import numpy as np  # noqa: E402
from mathutils import Matrix, Vector  # noqa: E402

OUT = os.path.join(common.HERE, "previews")
TILE = 256


def fresh():
    scene = common.reset_scene()
    scene.render.engine = 'BLENDER_EEVEE'
    scene.render.resolution_x = TILE
    scene.render.resolution_y = TILE
    scene.render.film_transparent = False
    scene.eevee.taa_render_samples = 16
    scene.eevee.use_gtao = True
    scene.eevee.use_bloom = True
    scene.view_settings.view_transform = 'Filmic'
    scene.view_settings.look = 'Medium High Contrast'
    world = bpy.data.worlds.new("World")
    world.use_nodes = True
    bg = world.node_tree.nodes["Background"]
    bg.inputs[0].default_value = (0.012, 0.010, 0.018, 1)
    bg.inputs[1].default_value = 1.0
    scene.world = world
    return scene


def lights(scene, centre, size):
    def add(name, kind, energy, colour, direction):
        ld = bpy.data.lights.new(name, kind)
        ld.energy = energy
        ld.color = colour
        ob = bpy.data.objects.new(name, ld)
        scene.collection.objects.link(ob)
        ob.location = centre + Vector(direction).normalized() * size * 3
        ob.rotation_euler = (Vector(direction) * -1).to_track_quat('-Z', 'Y').to_euler()
        return ob
    add("Key", 'SUN', 3.2, (1.0, 0.82, 0.62), (-1.0, -1.2, 1.4))
    add("Rim", 'SUN', 2.5, (0.45, 0.55, 1.0), (1.2, 1.4, 0.6))
    add("Fill", 'SUN', 0.5, (0.8, 0.4, 0.6), (0.5, -1.0, -0.6))


def camera(scene, centre, dist, yaw_deg, pitch_deg=12.0, lens=50):
    cd = bpy.data.cameras.new("Cam")
    cd.lens = lens
    cd.clip_start = dist * 0.01
    cd.clip_end = dist * 10
    cam = bpy.data.objects.new("Cam", cd)
    scene.collection.objects.link(cam)
    yaw = math.radians(yaw_deg)
    pitch = math.radians(pitch_deg)
    # yaw 0 looks at the model's front (the model faces -Y).
    off = Vector((math.sin(yaw) * math.cos(pitch), -math.cos(yaw) * math.cos(pitch), math.sin(pitch))) * dist
    cam.location = centre + off
    cam.rotation_euler = (-off).to_track_quat('-Z', 'Y').to_euler()
    scene.camera = cam
    return cam


def render_tile(scene, path):
    scene.render.filepath = path
    bpy.ops.render.render(write_still=True)
    from PIL import Image
    return np.asarray(Image.open(path).convert("RGB"))


def compose(tiles, cols, path):
    from PIL import Image
    rows = (len(tiles) + cols - 1) // cols
    out = np.zeros((rows * TILE, cols * TILE, 3), np.uint8)
    out[:] = (3, 3, 5)
    for i, t in enumerate(tiles):
        r, c = divmod(i, cols)
        out[r * TILE:(r + 1) * TILE, c * TILE:(c + 1) * TILE] = t[:TILE, :TILE]
    Image.fromarray(out).save(path)
    print("wrote", path)


def import_fbx(name):
    """Imports a model and shows it in its own model space (Z up, front -Y): the header says Y up,
    so the importer stands it on its back; undo that on the roots."""
    bpy.ops.import_scene.fbx(filepath=os.path.join(common.DATA, name))
    objs = list(bpy.context.selected_objects)
    for ob in objs:
        ad = ob.animation_data
        if ad and ad.action:
            # Object-level keys would put the importer's turn back on every frame.
            for fc in [fc for fc in ad.action.fcurves if not fc.data_path.startswith("pose.bones")]:
                ad.action.fcurves.remove(fc)
        if ob.parent is None:
            ob.matrix_world = Matrix.Identity(4)  # no turn, no cm-to-m scale: model units
    bpy.context.view_layer.update()
    return objs


def bounds(objs):
    pts = []
    for ob in objs:
        if ob.type == 'MESH':
            dg = bpy.context.evaluated_depsgraph_get()
            ev = ob.evaluated_get(dg)
            pts += [ev.matrix_world @ v.co for v in ev.data.vertices]
    a = np.array([tuple(p) for p in pts])
    lo, hi = a.min(0), a.max(0)
    return Vector(((lo + hi) / 2).tolist()), float(np.linalg.norm(hi - lo))


def turntable(name, objs, yaws=(30, 90, 150, 210, 270, 330), pitch=12.0, extra=None):
    scene = bpy.context.scene
    centre, size = bounds(objs)
    lights(scene, centre, size)
    tiles = []
    tmp = os.path.join(OUT, "_tile.png")
    for k, yaw in enumerate(yaws):
        if extra:
            extra(k)
        camera(scene, centre, size * 1.6, yaw, pitch)
        tiles.append(render_tile(scene, tmp))
    os.remove(tmp)
    compose(tiles, 3, os.path.join(OUT, name + ".png"))


def set_cell(objs, row, col):
    """Reads the atlas cell as the program does: v flipped inside the cell, rows from the top."""
    for ob in objs:
        if ob.type != 'MESH':
            continue
        me = ob.data
        if "orig" not in me.uv_layers:
            src = me.uv_layers.active
            keep = me.uv_layers.new(name="orig")
            for i, d in enumerate(src.data):
                keep.data[i].uv = d.uv
            me.uv_layers.active = src
        orig = me.uv_layers["orig"]
        dst = me.uv_layers[0]
        for i, d in enumerate(orig.data):
            u, v = d.uv
            dst.data[i].uv = (u * 0.25 + col * 0.25, 1.0 - ((1.0 - v) * 0.25 + row * 0.25))


def unlit(objs):
    """The dog scene draws the dogs without lights: show the texture as it is."""
    for ob in objs:
        if ob.type != 'MESH':
            continue
        for mat in ob.data.materials:
            nt = mat.node_tree
            tex = [n for n in nt.nodes if n.type == 'TEX_IMAGE'][0]
            out = [n for n in nt.nodes if n.type == 'OUTPUT_MATERIAL'][0]
            em = nt.nodes.new("ShaderNodeEmission")
            nt.links.new(tex.outputs["Color"], em.inputs["Color"])
            nt.links.new(em.outputs["Emission"], out.inputs["Surface"])


def preview_dog():
    scene = fresh()
    scene.view_settings.view_transform = 'Standard'
    scene.view_settings.look = 'None'
    objs = import_fbx("dog7-Texturedsm.fbx")
    unlit(objs)
    arm = [o for o in objs if o.type == 'ARMATURE'][0]
    act = arm.animation_data.action
    f0, f1 = act.frame_range
    cells = [(0, 0), (0, 1), (0, 2), (0, 3), (1, 0), (1, 2)]

    def pose(k):
        set_cell(objs, *cells[k])
        scene.frame_set(int(f0 + (f1 - f0) * k / 6))
    turntable("dog", objs, extra=pose)
    # The gait from the side, one tile per frame.
    fresh_frames = []
    centre, size = bounds(objs)
    tmp = os.path.join(OUT, "_tile.png")
    set_cell(objs, 1, 1)
    for f in range(int(f0), int(f1) + 1, max(1, int((f1 - f0) // 6))):
        scene.frame_set(f)
        camera(scene, centre, size * 1.5, 90, 4)
        fresh_frames.append(render_tile(scene, tmp))
    compose(fresh_frames, 4, os.path.join(OUT, "dog_gait.png"))
    # A close three-quarter view.
    scene.render.resolution_x = scene.render.resolution_y = 2 * TILE
    set_cell(objs, 0, 3)
    scene.frame_set(int(f0) + 3)
    camera(scene, centre + Vector((0, -0.25, 0.15)), size * 0.9, 35, 10)
    scene.render.filepath = os.path.join(OUT, "dog_close.png")
    bpy.ops.render.render(write_still=True)
    scene.render.resolution_x = scene.render.resolution_y = TILE
    os.remove(tmp)


def preview_head():
    scene = fresh()
    objs = import_fbx("inGameBase.fbx")
    mat = common.plain_material("Clay", (0.8, 0.8, 0.8))
    for ob in objs:
        if ob.type == 'MESH':
            ob.data.materials.clear()
            ob.data.materials.append(mat)
    arm = [o for o in objs if o.type == 'ARMATURE'][0]
    seated = []
    for bone_name in ("Eye_L", "Eye_R"):
        eyes = import_fbx("eye.fbx")
        seated += [(e, bone_name) for e in eyes]

    def seat_eyes():
        for e, bone_name in seated:
            e.location = arm.matrix_world @ arm.pose.bones[bone_name].head
    seat_eyes()
    turntable("head", objs, yaws=(0, 35, 90, 160, 220, 300), pitch=8.0)
    # Driven as in the program: jaw open, lids wide, neck nodding; then a close view.
    scene.render.resolution_x = scene.render.resolution_y = 2 * TILE
    centre, size = bounds(objs)
    for name, axis, deg in (("Jaw", 1, -35), ("EyeLidTop_R", 1, 12), ("EyeLidTop_L", 1, 12),
                            ("EyeLidBottom_R", 1, -8), ("EyeLidBottom_L", 1, -8), ("Neck", 1, -10)):
        turn_about_parent_axis(arm, name, axis, deg)
    seat_eyes()
    camera(scene, centre + Vector((0, -10, 0)), size * 1.25, 30, 8)
    scene.render.filepath = os.path.join(OUT, "head_driven.png")
    bpy.ops.render.render(write_still=True)
    scene.render.resolution_x = scene.render.resolution_y = TILE


def turn_about_parent_axis(arm, bone_name, axis_index, degrees):
    pb = arm.pose.bones[bone_name]
    parent = pb.bone.parent.matrix_local
    axis = parent.to_3x3().col[axis_index].normalized()
    pivot = pb.bone.matrix_local.translation
    rot = Matrix.Rotation(math.radians(degrees), 4, axis)
    pb.matrix = Matrix.Translation(pivot) @ rot @ Matrix.Translation(-pivot) @ pb.bone.matrix_local
    bpy.context.view_layer.update()


def preview_simple(file, name, pitch=20.0):
    fresh()
    objs = import_fbx(file)
    turntable(name, objs, pitch=pitch)


def main():
    os.makedirs(OUT, exist_ok=True)
    which = sys.argv[sys.argv.index("--") + 1:] if "--" in sys.argv else ["eye", "brain", "head", "dog"]
    if "eye" in which:
        preview_simple("eye.fbx", "eye", 5.0)
    if "brain" in which:
        preview_simple("Brain.fbx", "brain", 30.0)
    if "head" in which and os.path.exists(os.path.join(common.DATA, "inGameBase.fbx")):
        preview_head()
    if "dog" in which and os.path.exists(os.path.join(common.DATA, "dog7-Texturedsm.fbx")):
        preview_dog()


main()
