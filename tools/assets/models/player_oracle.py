"""Blender's own skinning of the models, as references for the model player's tests.

Dumps Blender's evaluated vertex positions (mesh-local, control-point order) into
tests/data/fbx_player/oracle/:
  dog_run.txt     the dog at frames 0, 4, 8 and 12 of its run cycle (every third point)
  head_turned.txt the head with Jaw turned 25 degrees about model x, then Neck 15 about model z
  twist_dq.txt    the twist fixture's rig rebuilt here with preserve-volume (dual-quaternion)
                  skinning, bone B turned 90 degrees about x
The models are imported with Blender's FBX importer; the twist is built from the same numbers as
tests/fbx_player/make_player_fixtures.py writes into twist_dq.fbx. CI only reads the files.

Run from the repository root: blender -b --factory-startup --python tools/assets/models/player_oracle.py
"""
import math
import os
import sys

import bpy
from mathutils import Matrix, Vector

HERE = os.path.dirname(os.path.abspath(__file__))
REPO = os.path.normpath(os.path.join(HERE, "..", "..", ".."))
OUT = os.path.join(REPO, "tests", "data", "fbx_player", "oracle")
sys.path.insert(0, os.path.join(REPO, "tests", "fbx_player"))
import make_player_fixtures as fixtures  # noqa: E402

DOG_FRAMES = (0, 4, 8, 12)
DOG_STRIDE = 3
JAW_TURN = (25.0, (1.0, 0.0, 0.0))
NECK_TURN = (15.0, (0.0, 0.0, 1.0))


def reset():
    bpy.ops.wm.read_factory_settings(use_empty=True)
    bpy.context.scene.render.fps = 24
    bpy.context.scene.render.fps_base = 1.0


def import_model(name):
    reset()
    # No offset: file time t is frame t * 24.
    bpy.ops.import_scene.fbx(filepath=os.path.join(REPO, "data", name), anim_offset=0.0,
                             automatic_bone_orientation=False, ignore_leaf_bones=False)


def meshes():
    return sorted((o for o in bpy.context.scene.objects if o.type == 'MESH'), key=lambda o: o.name)


def armature():
    return next(o for o in bpy.context.scene.objects if o.type == 'ARMATURE')


def evaluated(obj):
    """The deformed vertices in the mesh object's own space: the file's mesh space."""
    depsgraph = bpy.context.evaluated_depsgraph_get()
    ev = obj.evaluated_get(depsgraph)
    me = ev.to_mesh()
    points = [tuple(v.co) for v in me.vertices]
    ev.to_mesh_clear()
    return points


def write(name, blocks):
    """blocks: (label, [(index, (x, y, z))]) in order."""
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "w") as f:
        f.write("# Blender %s evaluated vertices, mesh-local; written by tools/assets/models/player_oracle.py\n"
                % bpy.app.version_string)
        for label, rows in blocks:
            f.write("%s %d\n" % (label, len(rows)))
            for i, p in rows:
                f.write("%d %.6f %.6f %.6f\n" % (i, p[0], p[1], p[2]))
    print("wrote", name)


def dog():
    import_model("dog7-Texturedsm.fbx")
    scene = bpy.context.scene
    action = armature().animation_data.action
    start = int(round(action.frame_range[0]))
    (body,) = meshes()
    blocks = []
    for k in DOG_FRAMES:
        scene.frame_set(start + k)
        points = evaluated(body)
        blocks.append(("frame %d" % k, [(i, points[i]) for i in range(0, len(points), DOG_STRIDE)]))
    write("dog_run.txt", blocks)


def turn_bone(arm, mesh, bone, degrees, axis_model):
    """Turns a posed bone about an axis of the model's space through the bone's origin."""
    pb = arm.pose.bones[bone]
    world = arm.matrix_world @ pb.matrix
    axis = (mesh.matrix_world.to_3x3() @ Vector(axis_model)).normalized()
    origin = world.to_translation()
    turn = Matrix.Translation(origin) @ Matrix.Rotation(math.radians(degrees), 4, axis) @ Matrix.Translation(-origin)
    pb.matrix = arm.matrix_world.inverted() @ turn @ world
    bpy.context.view_layer.update()


def head():
    import_model("inGameBase.fbx")
    arm = armature()
    bodies = meshes()
    for ob in bpy.context.scene.objects:
        if ob.animation_data:
            ob.animation_data.action = None
    bpy.context.view_layer.update()
    turn_bone(arm, bodies[0], "Jaw", *JAW_TURN)
    turn_bone(arm, bodies[0], "Neck", *NECK_TURN)
    blocks = []
    for ob in bodies:
        points = evaluated(ob)
        blocks.append(("mesh %s" % ob.data.name, list(enumerate(points))))
    write("head_turned.txt", blocks)


def twist():
    reset()
    arm_data = bpy.data.armatures.new("Rig")
    arm = bpy.data.objects.new("Rig", arm_data)
    bpy.context.scene.collection.objects.link(arm)
    bpy.context.view_layer.objects.active = arm
    bpy.ops.object.mode_set(mode='EDIT')
    a = arm_data.edit_bones.new("BoneA")
    a.head, a.tail = (0, 0, 0), (1, 0, 0)
    b = arm_data.edit_bones.new("BoneB")
    b.head, b.tail = (1, 0, 0), (2, 0, 0)
    b.parent = a
    b.use_connect = True
    bpy.ops.object.mode_set(mode='OBJECT')

    points = fixtures.twist_points()
    me = bpy.data.meshes.new("Tube")
    me.from_pydata(points, [], [])
    tube = bpy.data.objects.new("Tube", me)
    bpy.context.scene.collection.objects.link(tube)
    groups = {name: tube.vertex_groups.new(name=name) for name in ("BoneA", "BoneB")}
    for i, (wa, wb) in enumerate(fixtures.twist_weights()):
        if wa > 0:
            groups["BoneA"].add([i], wa, 'REPLACE')
        if wb > 0:
            groups["BoneB"].add([i], wb, 'REPLACE')
    mod = tube.modifiers.new("Armature", 'ARMATURE')
    mod.object = arm
    mod.use_deform_preserve_volume = True
    # A bone's own y axis runs along it: this turns B about x.
    pb = arm.pose.bones["BoneB"]
    pb.rotation_mode = 'XYZ'
    pb.rotation_euler = (0.0, math.radians(fixtures.TWIST_TURN_DEGREES), 0.0)
    bpy.context.view_layer.update()
    write("twist_dq.txt", [("mesh Tube", list(enumerate(evaluated(tube))))])


dog()
head()
twist()
