#!/usr/bin/env python3
"""Writes data/settings.xml, the dog scene's tuning ("Dog" and "Terrain" groups) in the panel's
settings format. The panels' built-in values in the code stay the defaults; these values are what
the scene was tuned to by watching it run (tests/dog_scene pictures, frame_time --source track).
Run from anywhere:
    python3 tools/assets/make_settings.py
"""
import os

# (element, value, why)
DOG = [
    ("Flock_Radius", 3, "dogs about two body lengths apart start to interact"),
    ("Flock_Low_Thresh", 0.2, "separation inside ~1.3 units: a dog's own width"),
    ("Flock_High_Thresh", 0.6, "alignment up to ~2.3 units, attraction beyond"),
    ("Flock_Attraction", 0.004, "a gentle pull that keeps small groups together"),
    ("Flock_Repulsion", 0.02, "twice the default: dogs overlapped in the pictures"),
    ("Flock_Align", 0.01, "enough to run in step without locking the flock"),
    ("Flock_Pull_To_Avg", 0.03, "stragglers come back within a few seconds"),
    ("Flock_Pull_To_Avg_Min_Dist", 8, "with both distances 50 the pull never acted; now it starts 8 out"),
    ("Flock_Pull_To_Avg_Max_Dist", 16, "full pull at 16; new dogs land 1.3 x 16 = 20.8 ahead, on the 45 units of terrain"),
    ("Dog_Min_Speed", 0.2, "default: a trot between beats"),
    ("Dog_Max_Speed", 1, "default: the beat-driven boost (0.1..1) scales it"),
    ("Dog_FbxAnim_Min_Speed", 0.6, "default: the run cycle slows without sliding feet"),
    ("Dog_FbxAnim_Max_Speed", 1.5, "default"),
    ("Dog_Max_Add_X_Force", 0.03, "default: mouse steering that does not throw dogs out of the cone"),
    ("Dog_Max_Add_Z_Force", 0.03, "default: the up arrow's push"),
    ("Dog_MaxTurn_Angle", 0.6, "twice the default: dogs weave visibly around each other"),
    ("Dog_Noise_Strength", 0.08, "the default 0.3 outweighed the flocking and scattered the flock"),
    ("Dog_Plane_Norm_Vel_Mult", 0.3, "default: a visible slow-down uphill"),
    ("Dog_Plane_Norm_Speed_Reduce", 0, "default (stored only)"),
]
TERRAIN = [
    ("tm_boundingWidth", 120, "default: rows wide enough to fill the view at every camera shot"),
]


def fmt(v):
    # The panel's default stream format: 6 significant digits, no trailing zeros.
    return "%.6g" % v


def group(name, entries):
    lines = ["<%s>" % name]
    for element, value, why in entries:
        lines.append("    <!-- %s -->" % why)
        lines.append("    <%s>" % element)
        lines.append("        <val_0>%s</val_0>" % fmt(value))
        lines.append("    </%s>" % element)
    lines.append("</%s>" % name)
    return lines


def main():
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = os.path.join(root, "data", "settings.xml")
    lines = group("Dog", DOG) + group("Terrain", TERRAIN)
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
