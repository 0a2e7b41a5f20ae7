#!/usr/bin/env python3
"""Writes the small FBX files the reader's tests use into tests/data/fbx/.

A minimal FBX 7.x writer: binary records with 32-bit (7.1 to 7.4) or 64-bit (7.5 and later)
headers, typed properties, zlib-compressed arrays; and the same records as ASCII text. Each fixture holds a case that Blender's exporter does not
write (link modes, skinning types, in-between shapes, control-point mapping, Z-up and metre
headers, layered textures, constant/linear/cubic keys, pivots and pre-rotation), and a few are
broken on purpose. Output is deterministic: run it again and the files are byte-identical.

Usage: make_fixtures.py [output-folder]
"""

import base64
import os
import struct
import sys
import zlib

TICKS = 46186158000  # per second


# ---- typed values -------------------------------------------------------------------------

class I64(int):
    """An 'L' property."""


class F32Array(list):
    """An 'f' array."""


class I64Array(list):
    """An 'l' array."""


class Char(str):
    """A 'C' property holding a letter (ASCII files write it bare: "Shading: Y")."""


class TypedArray(list):
    """An array of an explicit type code: b c y i l f d."""

    FORMATS = {"b": "B", "c": "B", "y": "h", "i": "i", "l": "q", "f": "f", "d": "d"}

    def __init__(self, code, values):
        super().__init__(values)
        self.code = code


class Scalar:
    """A scalar of an explicit type code: Y C I L F D."""

    FORMATS = {"Y": "h", "C": "B", "I": "i", "L": "q", "F": "f", "D": "d"}

    def __init__(self, code, value):
        self.code, self.value = code, value


class RawArray:
    """An array written exactly as given (for broken files)."""

    def __init__(self, code, count, encoding, payload):
        self.code, self.count, self.encoding, self.payload = code, count, encoding, payload


def N(name, *props, children=()):
    return (name, list(props), list(children))


def encode_array(code, values, fmt):
    raw = b"".join(struct.pack("<" + fmt, v) for v in values)
    if len(values) >= 8:  # compress larger arrays so both encodings are read
        data = zlib.compress(raw, 9)
        return struct.pack("<III", len(values), 1, len(data)) + data
    return struct.pack("<III", len(values), 0, len(raw)) + raw


def encode_prop(v):
    if isinstance(v, Scalar):
        return v.code.encode() + struct.pack("<" + Scalar.FORMATS[v.code], v.value)
    if isinstance(v, Char):
        return b"C" + v.encode()
    if isinstance(v, TypedArray):
        return v.code.encode() + encode_array(v.code, list(v), TypedArray.FORMATS[v.code])
    if isinstance(v, RawArray):
        return v.code.encode() + struct.pack("<III", v.count, v.encoding, len(v.payload)) + v.payload
    if isinstance(v, bool):
        return b"C" + struct.pack("<B", 1 if v else 0)
    if isinstance(v, I64):
        return b"L" + struct.pack("<q", v)
    if isinstance(v, int):
        return b"I" + struct.pack("<i", v)
    if isinstance(v, float):
        return b"D" + struct.pack("<d", v)
    if isinstance(v, str):
        b = v.encode("utf-8")
        return b"S" + struct.pack("<I", len(b)) + b
    if isinstance(v, bytes):
        return b"R" + struct.pack("<I", len(v)) + v
    if isinstance(v, F32Array):
        return b"f" + encode_array("f", v, "f")
    if isinstance(v, I64Array):
        return b"l" + encode_array("l", v, "q")
    if isinstance(v, list):
        if all(isinstance(x, int) and not isinstance(x, bool) for x in v) and v and not any(isinstance(x, float) for x in v):
            return b"i" + encode_array("i", v, "i")
        return b"d" + encode_array("d", [float(x) for x in v], "d")
    raise TypeError("cannot encode %r" % (v,))


def encode_node(node, offset, wide):
    name, props, children = node
    w = "Q" if wide else "I"
    head = 25 if wide else 13
    prop_bytes = b"".join(encode_prop(p) for p in props)
    name_b = name.encode()
    body_start = offset + head + len(name_b) + len(prop_bytes)
    body = b""
    for c in children:
        body += encode_node(c, body_start + len(body), wide)
    if children or not props:
        body += b"\0" * head
    end = body_start + len(body)
    return struct.pack("<" + w + w + w + "B", end, len(props), len(prop_bytes), len(name_b)) + name_b + prop_bytes + body


FOOTER_ID = bytes.fromhex("fabcab09d0c8d466b176fb831cf7267e")
FOOTER_MAGIC = bytes.fromhex("f85a8c6adef5d97eece90ce3758f290b")


def encode_file(nodes, version, null_record=True, footer=True):
    """Writers differ at the end: the null record closing the top level and the footer are
    both optional in what readers meet."""
    wide = version >= 7500
    out = b"Kaydara FBX Binary  \0\x1a\0" + struct.pack("<I", version)
    for n in nodes:
        out += encode_node(n, len(out), wide)
    if null_record:
        out += b"\0" * (25 if wide else 13)
    if footer:
        out += FOOTER_ID + b"\0" * 4
        out += b"\0" * ((16 - len(out) % 16) % 16)
        out += struct.pack("<I", version) + b"\0" * 120 + FOOTER_MAGIC
    return out


# ---- ASCII ----------------------------------------------------------------------------------

def ascii_string(v):
    if "\0\x01" in v:  # binary "Name\0\x01Class" is "Class::Name" in text
        name, cls = v.split("\0\x01", 1)
        v = cls + "::" + name
    return '"' + v.replace('"', "&quot;") + '"'


def ascii_number(v):
    return repr(float(v)) if isinstance(v, float) else str(int(v))


def ascii_value(v):
    if isinstance(v, Char):
        return str(v)
    if isinstance(v, Scalar):
        return ascii_number(float(v.value) if v.code in "FD" else int(v.value))
    if isinstance(v, bool):
        return "1" if v else "0"
    if isinstance(v, (int, float)):
        return ascii_number(v)
    if isinstance(v, str):
        return ascii_string(v)
    if isinstance(v, bytes):
        return '"' + base64.b64encode(v).decode() + '"'
    raise TypeError("cannot write %r as ASCII" % (v,))


def ascii_array(values, indent):
    if isinstance(values, RawArray):
        raise TypeError("raw arrays are binary only")
    floats = isinstance(values, F32Array) or (isinstance(values, TypedArray) and values.code in "fd") or \
        any(isinstance(x, float) for x in values)
    text = ",".join(ascii_number(float(x)) if floats else str(int(x)) for x in values)
    return "*%d {\n%s\ta: %s\n%s} " % (len(values), indent, text, indent)


def encode_ascii_node(node, depth):
    name, props, children = node
    indent = "\t" * depth
    line = indent + name + ": "
    if len(props) == 1 and isinstance(props[0], list):
        line += ascii_array(props[0], indent)
    elif name == "Content" and props and isinstance(props[0], bytes):
        line += "," + ascii_value(props[0])  # embedded media, as writers put it
    else:
        line += ", ".join(ascii_value(p) for p in props)
    if children or not props:
        line += " {\n" + "".join(encode_ascii_node(c, depth + 1) for c in children) + indent + "}"
    return line + "\n"


def encode_ascii(nodes, version, newline="\n", bom=False):
    v = "%d.%d.%d" % (version // 1000, version // 100 % 10, version // 10 % 10)
    out = "; FBX %s project file\n; Written by the Kelvory fixture writer\n; ----------------------------------------------------\n\n" % v
    for n in nodes:
        out += encode_ascii_node(n, 0) + "\n"
    data = out.replace("\n", newline).encode("utf-8")
    return (b"\xef\xbb\xbf" if bom else b"") + data


# ---- scene helpers --------------------------------------------------------------------------

def P(name, ptype, label, flags, *values):
    return N("P", name, ptype, label, flags, *values)


def vec(name, x, y, z, ptype="Vector3D", flags=""):
    return P(name, ptype, "", flags, float(x), float(y), float(z))


def props70(*ps):
    return N("Properties70", children=ps)


class Scene:
    def __init__(self, up=(1, 1), front=(2, 1), coord=(0, 1), unit=1.0, time_mode=11, custom_rate=-1.0):
        self.objects = []
        self.connections = []
        self.next_id = 1000
        self.takes = []
        self.settings = props70(
            P("UpAxis", "int", "Integer", "", up[0]), P("UpAxisSign", "int", "Integer", "", up[1]),
            P("FrontAxis", "int", "Integer", "", front[0]), P("FrontAxisSign", "int", "Integer", "", front[1]),
            P("CoordAxis", "int", "Integer", "", coord[0]), P("CoordAxisSign", "int", "Integer", "", coord[1]),
            P("OriginalUpAxis", "int", "Integer", "", -1),
            P("UnitScaleFactor", "double", "Number", "", float(unit)),
            P("OriginalUnitScaleFactor", "double", "Number", "", float(unit)),
            P("TimeMode", "enum", "", "", time_mode),
            P("TimeSpanStart", "KTime", "Time", "", I64(0)),
            P("TimeSpanStop", "KTime", "Time", "", I64(2 * TICKS)),
            P("CustomFrameRate", "double", "Number", "", float(custom_rate)))
        self.templates = []

    def new_id(self):
        self.next_id += 1
        return I64(self.next_id)

    def add(self, kind, name, cls, subclass, children=()):
        # Every object gets a nested scope, as readers expect one.
        children = list(children) or [N("Version", 100)]
        oid = self.new_id()
        self.objects.append(N(kind, oid, name + "\0\x01" + cls, subclass, children=children))
        return oid

    def oo(self, src, dst):
        self.connections.append(N("C", "OO", I64(src), I64(dst)))

    def op(self, src, dst, prop):
        self.connections.append(N("C", "OP", I64(src), I64(dst), prop))

    def model(self, name, subclass, parent=0, props=(), attr=True):
        oid = self.add("Model", name, "Model", subclass, [N("Version", 232), props70(*props)])
        if attr and subclass in ("LimbNode", "Null", "Root"):
            flags = "Skeleton" if subclass != "Null" else "Null"
            aid = self.add("NodeAttribute", name, "NodeAttribute", subclass, [N("TypeFlags", flags)])
            self.oo(aid, oid)
        self.oo(oid, parent)
        return oid

    def mesh(self, name, points, polygons, layers=(), layer_types=()):
        pvi = []
        for poly in polygons:
            pvi += poly[:-1] + [~poly[-1]]
        flat = [float(c) for p in points for c in p]
        layer = N("Layer", 0, children=[N("Version", 100)] + [
            N("LayerElement", children=[N("Type", t), N("TypedIndex", 0)]) for t in layer_types])
        return self.add("Geometry", name, "Geometry", "Mesh",
                        [N("Vertices", flat), N("PolygonVertexIndex", pvi), N("GeometryVersion", 124)] + list(layers) + [layer])

    def stack(self, name, start, stop):
        sid = self.add("AnimationStack", name, "AnimStack", "", [props70(
            P("LocalStart", "KTime", "Time", "", I64(start)), P("LocalStop", "KTime", "Time", "", I64(stop)),
            P("ReferenceStart", "KTime", "Time", "", I64(start)), P("ReferenceStop", "KTime", "Time", "", I64(stop)))])
        lid = self.add("AnimationLayer", "BaseLayer", "AnimLayer", "")
        self.oo(lid, sid)
        self.takes.append(N("Take", name, children=[N("FileName", name + ".tak"),
                                                    N("LocalTime", I64(start), I64(stop)),
                                                    N("ReferenceTime", I64(start), I64(stop))]))
        return sid, lid

    def curve_node(self, layer, target, prop, defaults, channels=("d|X", "d|Y", "d|Z")):
        cid = self.add("AnimationCurveNode", prop[:1], "AnimCurveNode", "", [props70(
            *[P(ch, "Number", "", "A", float(v)) for ch, v in zip(channels, defaults)])])
        self.oo(cid, layer)
        self.op(cid, target, prop)
        return cid

    def curve(self, curve_node, channel, times, values, flags=None, data=None, refcounts=None):
        n = len(times)
        flags = flags if flags is not None else [0x04]  # linear
        data = data if data is not None else [0.0, 0.0, packed_weights(1 / 3, 1 / 3), 0.0]
        refcounts = refcounts if refcounts is not None else [n]
        cid = self.add("AnimationCurve", "", "AnimCurve", "", [
            N("Default", float(values[0]) if values else 0.0), N("KeyVer", 4009),
            N("KeyTime", I64Array(times)), N("KeyValueFloat", F32Array(values)),
            N("KeyAttrFlags", list(flags)), N("KeyAttrDataFloat", F32Array(data)),
            N("KeyAttrRefCount", list(refcounts))])
        self.op(cid, curve_node, channel)
        return cid

    def encode(self, version=7400, **ending):
        return encode_file(self.records(version), version, **ending)

    def encode_ascii(self, version=7400, **layout):
        return encode_ascii(self.records(version), version, **layout)

    def records(self, version):
        header = N("FBXHeaderExtension", children=[
            N("FBXHeaderVersion", 1003), N("FBXVersion", version), N("EncryptionType", 0),
            N("Creator", "Kelvory fixture writer")])
        defs = N("Definitions", children=[N("Version", 100), N("Count", len(self.objects))] + self.templates)
        nodes = [header, N("FileId", b"kelvory-fixture!"), N("CreationTime", "1970-01-01 00:00:00:000"),
                 N("Creator", "Kelvory fixture writer"),
                 N("GlobalSettings", children=[N("Version", 1000), self.settings]),
                 N("Documents", children=[N("Count", 1)]), N("References"), defs,
                 N("Objects", children=self.objects), N("Connections", children=self.connections),
                 N("Takes", children=[N("Current", self.takes[0][1][0] if self.takes else "")] + self.takes)]
        return nodes


def packed_weights(right, next_left):
    bits = int(round(right * 9999)) | (int(round(next_left * 9999)) << 16)
    return struct.unpack("<f", struct.pack("<I", bits))[0]


def bind_matrix(tx, ty, tz):
    return [1.0, 0, 0, 0, 0, 1.0, 0, 0, 0, 0, 1.0, 0, float(tx), float(ty), float(tz), 1.0]


def cluster_transform(link, mesh=(0, 0, 0)):
    """A cluster's "Transform" as files store it: the mesh's bind matrix in the bone's space
    (inverse link matrix times mesh matrix; translations only here)."""
    return bind_matrix(*(m - l for m, l in zip(mesh, link)))


def element(kind, name, mapping, reference, *data):
    return N(kind, 0, children=[N("Version", 101), N("Name", name), N("MappingInformationType", mapping),
                                N("ReferenceInformationType", reference)] + list(data))


# ---- fixtures -----------------------------------------------------------------------------

def rig(version, ascii=False, **options):
    """A skinned strip on a two-bone skeleton under an armature null, two materials (one with a
    file texture whose image is embedded, one with a layered texture), a bind pose, and one
    animation stack with linear and constant keys."""
    s = Scene()
    s.templates = [
        N("ObjectType", "Model", children=[N("Count", 4), N("PropertyTemplate", "FbxNode", children=[props70(
            vec("Lcl Scaling", 1, 1, 1, "Lcl Scaling", "A"), P("InheritType", "enum", "", "", 1))])]),
        N("ObjectType", "Material", children=[N("Count", 2), N("PropertyTemplate", "FbxSurfacePhong", children=[props70(
            vec("SpecularColor", 0.3, 0.3, 0.3, "Color", "A"), P("DiffuseFactor", "Number", "", "A", 1.0),
            P("ShininessExponent", "Number", "", "A", 25.0))])]),
    ]
    arm = s.model("Armature", "Null", 0, [vec("Lcl Translation", 0, 0, 0.5, "Lcl Translation", "A")])
    root = s.model("Root", "LimbNode", arm)
    child = s.model("Child", "LimbNode", root, [vec("Lcl Translation", 0, 1, 0, "Lcl Translation", "A")])
    body = s.model("Body", "Mesh", 0)
    pts = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (1, 2, 0), (0, 2, 0)]
    tris = [[0, 1, 2], [0, 2, 3], [3, 2, 4], [3, 4, 5]]
    normals = []
    for i in range(12):
        normals += [0.0, 0.6, 0.8] if i % 3 == 1 else [0.0, 0.0, 1.0]
    uv_direct = [c for p in pts for c in (p[0], p[1] / 2.0)]
    uv_index = [v for t in tris for v in t]
    geo = s.mesh("BodyMesh", pts, tris, [
        element("LayerElementNormal", "", "ByPolygonVertex", "Direct", N("Normals", normals)),
        element("LayerElementUV", "UVMap", "ByPolygonVertex", "IndexToDirect", N("UV", uv_direct), N("UVIndex", uv_index)),
        element("LayerElementMaterial", "", "ByPolygon", "IndexToDirect", N("Materials", [0, 0, 1, 1])),
    ], ["LayerElementNormal", "LayerElementUV", "LayerElementMaterial"])
    s.oo(geo, body)
    red = s.add("Material", "Red", "Material", "", [N("Version", 102), N("ShadingModel", "phong"), N("MultiLayer", 0), props70(
        vec("DiffuseColor", 1, 0.5, 0, "Color", "A"), P("DiffuseFactor", "Number", "", "A", 0.5),
        vec("AmbientColor", 0.1, 0.2, 0.3, "Color", "A"), P("AmbientFactor", "Number", "", "A", 1.0),
        vec("EmissiveColor", 0.0, 0.0, 0.25, "Color", "A"))])
    blue = s.add("Material", "Blue", "Material", "", [N("Version", 102), N("ShadingModel", "phong"), N("MultiLayer", 0), props70(
        vec("DiffuseColor", 0, 0, 1, "Color", "A"))])
    s.oo(red, body)
    s.oo(blue, body)
    video = s.add("Video", "SkinVideo", "Video", "Clip", [
        N("Type", "Clip"), props70(P("Path", "KString", "XRefUrl", "", "C:/elsewhere/textures/skin.png")),
        N("UseMipMap", 0), N("Filename", "C:/elsewhere/textures/skin.png"), N("RelativeFilename", "textures/skin.png"),
        N("Content", b"\x89PNG\r\n\x1a\nnot really an image")])
    skin_tex = s.add("Texture", "SkinTex", "Texture", "", [
        N("Type", "TextureVideoClip"), N("Version", 202), N("TextureName", "SkinTex\0\x01Texture"),
        props70(P("UVSet", "KString", "", "", "UVMap")), N("Media", "SkinVideo\0\x01Video"),
        N("FileName", "C:/elsewhere/textures/skin.png"), N("RelativeFilename", "textures/skin.png")])
    s.oo(video, skin_tex)
    s.op(skin_tex, red, "DiffuseColor")
    layered = s.add("LayeredTexture", "Layers", "LayeredTexture", "", [
        N("LayeredTexture", 100), N("BlendModes", [0, 1]), N("Alphas", [1.0, 0.5])])
    for tex_name in ("base", "overlay"):
        t = s.add("Texture", tex_name, "Texture", "", [N("Type", "TextureVideoClip"), N("Version", 202),
                                                        N("FileName", tex_name + ".png"), N("RelativeFilename", tex_name + ".png")])
        s.oo(t, layered)
    s.op(layered, blue, "DiffuseColor")
    skin = s.add("Deformer", "Skin", "Deformer", "Skin", [N("Version", 101), N("Link_DeformAcuracy", 50.0)])
    s.oo(skin, geo)
    for bone, idx, w, t in ((root, [0, 1, 2, 3], [1.0, 1.0, 0.5, 0.5], (0, 0, 0.5)),
                            (child, [2, 3, 4, 5], [0.5, 0.5, 1.0, 1.0], (0, 1, 0.5))):
        k = s.add("Deformer", "", "SubDeformer", "Cluster", [
            N("Version", 100), N("UserData", "", ""), N("Indexes", idx), N("Weights", w),
            N("Transform", cluster_transform(t)), N("TransformLink", bind_matrix(*t))])
        s.oo(k, skin)
        s.oo(bone, k)
    pose = s.add("Pose", "BindPose", "Pose", "BindPose", [
        N("Type", "BindPose"), N("Version", 100), N("NbPoseNodes", 3),
        N("PoseNode", children=[N("Node", I64(body)), N("Matrix", bind_matrix(0, 0, 0))]),
        N("PoseNode", children=[N("Node", I64(root)), N("Matrix", bind_matrix(0, 0, 0.5))]),
        N("PoseNode", children=[N("Node", I64(child)), N("Matrix", bind_matrix(0, 1, 0.5))])])
    del pose
    _, layer = s.stack("Walk", 0, 2 * TICKS)
    rot = s.curve_node(layer, child, "Lcl Rotation", (0, 0, 0))
    s.curve(rot, "d|Z", [0, TICKS, 2 * TICKS], [0.0, 90.0, 90.0])
    tr = s.curve_node(layer, root, "Lcl Translation", (0, 0, 0))
    s.curve(tr, "d|X", [0, TICKS, 2 * TICKS], [0.0, 1.0, 1.0], flags=[0x02], data=[0.0, 0.0, 0.0, 0.0])
    return s.encode_ascii(version, **options) if ascii else s.encode(version, **options)


def pivots():
    """One node per transform feature, each checked against hand-worked points."""
    s = Scene()
    def m(name, parent=0, **p):
        props = []
        for key, value in p.items():
            if key in ("RotationOrder", "InheritType"):
                props.append(P(key, "enum", "", "", value))
            elif key == "RotationActive":
                props.append(P(key, "bool", "", "", value))
            else:
                prop = {"T": "Lcl Translation", "R": "Lcl Rotation", "S": "Lcl Scaling"}.get(key, key)
                props.append(vec(prop, *value, ptype=prop if prop.startswith("Lcl") else "Vector3D"))
        return s.model(name, "Null", parent, props)
    m("RotPivot", R=(0, 0, 90), RotationPivot=(1, 0, 0))
    m("ScalePivot", S=(2, 2, 2), ScalingPivot=(1, 1, 1))
    m("Offsets", T=(1, 0, 0), RotationOffset=(0, 1, 0), ScalingOffset=(0, 0, 1))
    m("PreRot", R=(90, 0, 0), PreRotation=(0, 0, 90), RotationActive=1)
    m("PostRot", PostRotation=(0, 0, 90), RotationActive=1)
    m("PreInactive", PreRotation=(0, 0, 90), RotationActive=0)
    m("OrderZYX", R=(90, 90, 0), RotationOrder=5)
    parent = m("ScaledParent", S=(2, 1, 1))
    m("ChildRrSs", parent, T=(1, 0, 0), R=(0, 0, 90), InheritType=0)
    m("ChildRSrs", parent, T=(1, 0, 0), R=(0, 0, 90), InheritType=1)
    m("ChildRrs", parent, T=(1, 0, 0), R=(0, 0, 90), InheritType=2)
    m("Geo", T=(0, 0, 1), GeometricTranslation=(0, 0, 5), GeometricScaling=(1, 2, 1))
    return s.encode()


def zup_metres():
    """Z up, front -Y, metres: a bone and a skinned point to convert."""
    s = Scene(up=(2, 1), front=(1, -1), coord=(0, 1), unit=100.0)
    box = s.model("Box", "Null", 0, [vec("Lcl Translation", 1, 2, 3, "Lcl Translation", "A")])
    bone = s.model("Bone", "LimbNode", box)
    mesh_node = s.model("Point", "Mesh", 0)
    geo = s.mesh("PointMesh", [(0, 0, 0), (1, 0, 0), (0, 0, 1)], [[0, 1, 2]])
    s.oo(geo, mesh_node)
    skin = s.add("Deformer", "Skin", "Deformer", "Skin", [N("Version", 101)])
    s.oo(skin, geo)
    k = s.add("Deformer", "", "SubDeformer", "Cluster", [N("Version", 100), N("Indexes", [0, 1, 2]), N("Weights", [1.0, 1.0, 1.0]),
                                                          N("Transform", cluster_transform((1, 2, 3))), N("TransformLink", bind_matrix(1, 2, 3))])
    s.oo(k, skin)
    s.oo(bone, k)
    s.add("Pose", "BindPose", "Pose", "BindPose", [N("Type", "BindPose"), N("NbPoseNodes", 1),
                                                   N("PoseNode", children=[N("Node", I64(bone)), N("Matrix", bind_matrix(1, 2, 3))])])
    return s.encode()


def skinning():
    """Four small meshes: additive clusters with an associate model, total-one clusters, a
    dual-quaternion skin and a blended skin with per-point blend weights."""
    s = Scene()
    top = s.model("Bones", "Null", 0)
    bone_a = s.model("BoneA", "LimbNode", top, [vec("Lcl Translation", 1, 0, 0, "Lcl Translation", "A")])
    bone_b = s.model("BoneB", "LimbNode", bone_a, [vec("Lcl Translation", 0, 1, 0, "Lcl Translation", "A")])
    assoc = s.model("Associate", "Null", 0, [vec("Lcl Translation", 0, 0, 2, "Lcl Translation", "A")])
    tri = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]

    def skinned(name, skin_children, clusters):
        node = s.model(name, "Mesh", 0)
        geo = s.mesh(name + "Mesh", tri, [[0, 1, 2]])
        s.oo(geo, node)
        skin = s.add("Deformer", name + "Skin", "Deformer", "Skin", [N("Version", 101)] + skin_children)
        s.oo(skin, geo)
        for bone, mode, idx, w, extra in clusters:
            k = s.add("Deformer", name + "Cluster", "SubDeformer", "Cluster", [
                N("Version", 100), N("Mode", mode), N("Indexes", idx), N("Weights", w),
                N("Transform", cluster_transform((1, 0, 0))), N("TransformLink", bind_matrix(1, 0, 0))] + extra)
            s.oo(k, skin)
            s.oo(bone, k)
            if extra:
                s.op(assoc, k, "AssociateModel")
        return skin

    skinned("AdditiveMesh", [], [(bone_a, "Additive", [0, 1], [0.5, 0.25], [N("TransformAssociateModel", bind_matrix(0, 0, 2))]),
                                 (bone_b, "Additive", [1, 2], [0.75, 1.0], [])])
    skinned("TotalMesh", [], [(bone_a, "Total1", [0, 1, 2], [0.5, 0.5, 0.5], [])])
    skinned("DQMesh", [N("SkinningType", "DualQuaternion")], [(bone_b, "Normalize", [0, 1, 2], [1.0, 1.0, 1.0], [])])
    skinned("BlendMesh", [N("SkinningType", "Blend"), N("Indexes", [0, 1, 2]), N("BlendWeights", [0.0, 0.5, 1.0])],
            [(bone_a, "Normalize", [0, 1, 2], [1.0, 1.0, 1.0], [])])
    return s.encode(7500)


def blend_shape():
    """A quad with normals and UVs per control point, an all-same material, and a blend shape
    channel with an in-between target at 50 and the full target at 100, its weight animated."""
    s = Scene()
    node = s.model("Face", "Mesh", 0)
    pts = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    geo = s.mesh("FaceMesh", pts, [[0, 1, 2, 3]], [
        element("LayerElementNormal", "", "ByVertice", "Direct", N("Normals", [0.0, 0, 1, 0, 0, 1, 0, 0.6, 0.8, 0, 0.6, 0.8])),
        element("LayerElementUV", "Main", "ByVertice", "IndexToDirect", N("UV", [0.0, 0, 1, 0, 1, 1, 0, 1, 0.5, 0.5]),
                N("UVIndex", [0, 1, 2, 4])),
        element("LayerElementMaterial", "", "AllSame", "IndexToDirect", N("Materials", [0])),
    ], ["LayerElementNormal", "LayerElementUV", "LayerElementMaterial"])
    s.oo(geo, node)
    mat = s.add("Material", "Skin", "Material", "", [N("ShadingModel", "lambert"), props70(vec("DiffuseColor", 0.5, 0.5, 0.5, "Color"))])
    s.oo(mat, node)
    bs = s.add("Deformer", "Smile", "Deformer", "BlendShape", [N("Version", 100)])
    s.oo(bs, geo)
    ch = s.add("Deformer", "SmileChannel", "SubDeformer", "BlendShapeChannel", [
        N("Version", 100), N("DeformPercent", 0.0), N("FullWeights", [50.0, 100.0]),
        props70(P("DeformPercent", "Number", "", "A", 25.0))])
    s.oo(ch, bs)
    for name, off in (("SmileHalf", 0.5), ("SmileFull", 1.0)):
        shp = s.add("Geometry", name, "Geometry", "Shape", [
            N("Version", 100), N("Indexes", [1, 2]), N("Vertices", [0.0, off, 0.0, 0.0, off, 0.0]),
            N("Normals", [0.0, 0.0, 0.0, 0.0, 0.0, 0.0])])
        s.oo(shp, ch)
    _, layer = s.stack("Smile", 0, TICKS)
    cn = s.curve_node(layer, ch, "DeformPercent", (25.0,), channels=("d|DeformPercent",))
    s.curve(cn, "d|DeformPercent", [0, TICKS], [0.0, 100.0])
    return s.encode()


def curves():
    """Constant, constant-next, linear, cubic and weighted cubic keys; a custom frame rate."""
    s = Scene(time_mode=14, custom_rate=12.5)
    node = s.model("Animated", "Null", 0)
    _, layer = s.stack("Keys", 0, 2 * TICKS)
    t = s.curve_node(layer, node, "Lcl Translation", (0, 0, 0))
    s.curve(t, "d|X", [0, TICKS, 2 * TICKS], [1.0, 2.0, 3.0], flags=[0x02], data=[0.0] * 4)
    s.curve(t, "d|Y", [0, TICKS, 2 * TICKS], [1.0, 2.0, 3.0], flags=[0x102], data=[0.0] * 4)
    s.curve(t, "d|Z", [0, TICKS, 2 * TICKS], [0.0, 10.0, 0.0])
    r = s.curve_node(layer, node, "Lcl Rotation", (0, 0, 0))
    # Cubic with user slopes: 20 per second leaving the first key, 0 arriving at the second.
    s.curve(r, "d|X", [0, TICKS], [0.0, 10.0], flags=[0x408], data=[20.0, 0.0, packed_weights(1 / 3, 1 / 3), 0.0])
    # Weighted cubic with zero-length handles: a straight line whatever the slopes.
    s.curve(r, "d|Y", [0, TICKS], [0.0, 10.0], flags=[0x03000408], data=[100.0, -100.0, packed_weights(0, 0), 0.0])
    # Two attribute sets shared by ref counts: the first key linear, the second and third constant.
    s.curve(r, "d|Z", [0, TICKS, 2 * TICKS], [0.0, 10.0, 20.0], flags=[0x04, 0x02],
            data=[0.0] * 8, refcounts=[1, 2])
    return s.encode()


def all_types():
    """Every property and array type readers meet: a mesh with float points and normals, double
    UVs with 32-bit indices; char, bool and 64-bit arrays and scalars of every type beside them."""
    s = Scene()
    node = s.model("Typed", "Mesh", 0, [vec("Lcl Translation", 1.5, 2, 3, "Lcl Translation", "A")])
    s.objects[-1][2].extend([N("Shading", Char("Y")), N("Culling", "CullingOff")])
    pts = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    geo = s.add("Geometry", "TypedMesh", "Geometry", "Mesh", [
        N("Vertices", TypedArray("f", [float(c) for p in pts for c in p])),
        N("PolygonVertexIndex", TypedArray("i", [0, 1, 2, ~3])),
        N("KelvoryLongs", TypedArray("l", [1 << 40, -1])),
        N("GeometryVersion", 124),
        N("KelvoryScalars", Scalar("Y", -2), Scalar("C", 1), Scalar("I", -3), Scalar("L", 1 << 40),
          Scalar("F", 0.5), Scalar("D", 0.25), "text", b"\x00raw\xff"),
        N("KelvoryChars", TypedArray("c", [ord(c) for c in "YNYN"])),
        N("KelvoryFlags", TypedArray("b", [1, 0, 1, 0, 1, 0, 1, 0, 1])),
        element("LayerElementNormal", "", "ByPolygonVertex", "Direct", N("Normals", TypedArray("f", [0.0, 0.0, 1.0] * 4))),
        element("LayerElementUV", "UVMap", "ByPolygonVertex", "IndexToDirect",
                N("UV", TypedArray("d", [0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0])), N("UVIndex", TypedArray("i", [0, 1, 2, 3]))),
        N("Layer", 0, children=[N("Version", 100)] + [
            N("LayerElement", children=[N("Type", t), N("TypedIndex", 0)]) for t in ("LayerElementNormal", "LayerElementUV")])])
    s.oo(geo, node)
    return s.encode()


def short_arrays():
    """16-bit arrays (type y), which some writers use for small index lists: here the UV indices."""
    s = Scene()
    node = s.model("Short", "Mesh", 0)
    pts = [(0, 0, 0), (1, 0, 0), (0, 1, 0)]
    geo = s.mesh("ShortMesh", pts, [[0, 1, 2]], [
        element("LayerElementUV", "UVMap", "ByPolygonVertex", "IndexToDirect", N("UV", [0.0, 0.0, 1.0, 0.0, 0.0, 1.0]),
                N("UVIndex", TypedArray("y", [2, 1, 0])))], ["LayerElementUV"])
    s.oo(geo, node)
    return s.encode()


def layers_empty():
    """Layer elements as exporters leave them: an empty normal element in layer 0 with the real
    normals in layer 1, a nameless UV set followed by an empty named one, an empty material
    element; and a second mesh whose UVs claim an index mode but have no index array."""
    s = Scene()
    node = s.model("Sheet", "Mesh", 0)
    pts = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    uv = N("LayerElementUV", 0, children=[N("Version", 101), N("MappingInformationType", "ByPolygonVertex"),
                                          N("ReferenceInformationType", "IndexToDirect"),
                                          N("UV", [0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 0.0, 1.0]), N("UVIndex", [0, 1, 2, 0, 2, 3])])
    layer_records = [N("Layer", i, children=[N("Version", 100)] + [
        N("LayerElement", children=[N("Type", t), N("TypedIndex", i)]) for t in types])
        for i, types in ((0, ("LayerElementNormal", "LayerElementUV", "LayerElementMaterial")),
                         (1, ("LayerElementNormal", "LayerElementUV")))]
    geo = s.add("Geometry", "SheetMesh", "Geometry", "Mesh", [
        N("Vertices", [float(c) for p in pts for c in p]), N("PolygonVertexIndex", [0, 1, ~2, 0, 2, ~3]),
        N("GeometryVersion", 124),
        element("LayerElementNormal", "", "ByPolygonVertex", "Direct", N("Normals", [])),
        N("LayerElementNormal", 1, children=[N("Version", 101), N("Name", ""), N("MappingInformationType", "ByPolygonVertex"),
                                             N("ReferenceInformationType", "Direct"), N("Normals", [0.0, 0.0, 1.0] * 6)]),
        uv,
        N("LayerElementUV", 1, children=[N("Version", 101), N("Name", "Empty"), N("MappingInformationType", "ByPolygonVertex"),
                                         N("ReferenceInformationType", "IndexToDirect"), N("UV", []), N("UVIndex", [])]),
        element("LayerElementMaterial", "", "AllSame", "IndexToDirect", N("Materials", [])),
    ] + layer_records)
    s.oo(geo, node)
    node = s.model("Unindexed", "Mesh", 0)
    geo = s.mesh("UnindexedMesh", pts[:3], [[0, 1, 2]], [
        element("LayerElementUV", "map", "ByPolygonVertex", "IndexToDirect", N("UV", [0.0, 0.0, 1.0, 0.0, 0.5, 1.0]))],
        ["LayerElementUV"])
    s.oo(geo, node)
    return s.encode()


def blender_weights():
    """A blend shape channel whose full weights run on past its two targets, one per shape
    vertex, as Blender writes them."""
    s = Scene()
    node = s.model("Face", "Mesh", 0)
    geo = s.mesh("FaceMesh", [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], [[0, 1, 2, 3]])
    s.oo(geo, node)
    bs = s.add("Deformer", "Key", "Deformer", "BlendShape", [N("Version", 100)])
    s.oo(bs, geo)
    ch = s.add("Deformer", "Raise", "SubDeformer", "BlendShapeChannel", [
        N("Version", 100), N("DeformPercent", 0.0), N("FullWeights", [40.0, 100.0, 100.0, 100.0])])
    s.oo(ch, bs)
    for name, off in (("RaiseHalf", 0.5), ("RaiseFull", 1.0)):
        shp = s.add("Geometry", name, "Geometry", "Shape", [
            N("Version", 100), N("Indexes", [1, 2]), N("Vertices", [0.0, off, 0.0, 0.0, off, 0.0])])
        s.oo(shp, ch)
    return s.encode()


# ---- broken on purpose --------------------------------------------------------------------

def naming(names):
    """Two groups of two meshes of different sizes, named from `names` (group, part, material
    name for each of the four parts: a tree exporters write with empty, repeated or non-ASCII
    names). Only their place in the tree tells the parts apart."""
    s = Scene()
    shapes = [
        ([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [[0, 1, 2]]),
        ([(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)], [[0, 1, 2, 3]]),
        ([(0, 0, 0), (2, 0, 0), (2, 2, 0), (0, 2, 0), (1, 3, 0)], [[0, 1, 2, 3], [3, 2, 4]]),
        ([(0, 0, 0), (1, 0, 0), (0, 0, 1), (0, 1, 0)], [[0, 1, 2], [0, 3, 1], [1, 3, 2]]),
    ]
    for g, group in enumerate(names["groups"]):
        gid = s.model(group, "Null", 0, [vec("Lcl Translation", 5 * g, 0, 0, "Lcl Translation", "A")])
        for k in range(2):
            i = 2 * g + k
            points, polygons = shapes[i]
            node = s.model(names["parts"][i], "Mesh", gid,
                           [vec("Lcl Translation", 0, 2 * k, i, "Lcl Translation", "A"),
                            vec("Lcl Scaling", 1 + i, 1, 1, "Lcl Scaling", "A")])
            geo = s.mesh(names["parts"][i], points, polygons, [
                element("LayerElementMaterial", "", "AllSame", "IndexToDirect", N("Materials", [0])),
            ], ["LayerElementMaterial"])
            s.oo(geo, node)
            mat = s.add("Material", names["materials"][i], "Material", "", [N("Version", 102), N("ShadingModel", "lambert"),
                        props70(vec("DiffuseColor", 0.2 * i, 0.5, 1 - 0.2 * i, "Color", "A"))])
            s.oo(mat, node)
    return s.encode()


def bad_cycle():
    s = Scene()
    a = s.model("A", "Null", 0, attr=False)
    b = s.model("B", "Null", a, attr=False)
    s.connections = [c for c in s.connections if not (c[1][1] == a and c[1][2] == 0)]
    s.oo(a, b)
    return s.encode()


def bad_mesh(layers=(), polys=([0, 1, 2],)):
    s = Scene()
    node = s.model("M", "Mesh", 0)
    geo = s.mesh("MMesh", [(0, 0, 0), (1, 0, 0), (0, 1, 0)], list(polys), list(layers), ["LayerElementUV"])
    s.oo(geo, node)
    return s


def bad_polygon_index():
    return bad_mesh(polys=([0, 1, 7],)).encode()


def bad_uv_index():
    uv = element("LayerElementUV", "UVMap", "ByPolygonVertex", "IndexToDirect", N("UV", [0.0, 0, 1, 0]), N("UVIndex", [0, 1, 5]))
    return bad_mesh([uv]).encode()


def bad_shape_index():
    s = bad_mesh()
    geo = [o for o in s.objects if o[0] == "Geometry"][0][1][0]
    bs = s.add("Deformer", "B", "Deformer", "BlendShape")
    ch = s.add("Deformer", "C", "SubDeformer", "BlendShapeChannel", [N("FullWeights", [100.0])])
    shp = s.add("Geometry", "S", "Geometry", "Shape", [N("Indexes", [9]), N("Vertices", [0.0, 1.0, 0.0])])
    s.oo(bs, geo)
    s.oo(ch, bs)
    s.oo(shp, ch)
    return s.encode()


def by_polygon_materials(indices):
    return element("LayerElementMaterial", "", "ByPolygon", "IndexToDirect", N("Materials", list(indices)))


def bad_material_index():
    """A triangle naming material 65,536, past any material ID an exporter writes."""
    return bad_mesh([by_polygon_materials([65536])]).encode()


def bad_material_ranges():
    """65 triangles of their own, each naming material 65,535: 4,259,840 ranges in all."""
    s = Scene()
    for i in range(65):
        node = s.model("M%d" % i, "Mesh", 0)
        geo = s.mesh("M%dMesh" % i, [(0, 0, 0), (1, 0, 0), (0, 1, 0)], [[0, 1, 2]], [by_polygon_materials([65535])],
                     ["LayerElementMaterial"])
        s.oo(geo, node)
    return s.encode()


def bad_array(raw):
    s = Scene()
    node = s.model("M", "Mesh", 0)
    geo = s.add("Geometry", "MMesh", "Geometry", "Mesh", [N("Vertices", raw), N("PolygonVertexIndex", [0, 1, -3])])
    s.oo(geo, node)
    return s.encode()


def bad_zlib_bomb():
    # Sixteen doubles claimed, a megabyte of zeros inside.
    data = zlib.compress(b"\0" * (1 << 20), 9)
    return bad_array(RawArray("d", 16, 1, data))


def bad_huge_array():
    return bad_array(RawArray("d", 0xFFFFFFFF, 1, zlib.compress(b"\0" * 64)))


def bad_count_mismatch():
    return bad_array(RawArray("d", 10, 0, b"\0" * 64))


def bad_bool_bomb():
    # A count that agrees with its data: seventy million false flags, 68 KB compressed.
    count = 70 * 1000 * 1000
    return bad_array(RawArray("b", count, 1, zlib.compress(b"\0" * count, 9)))


def bad_empty_array_payload():
    # No values, yet a compressed payload of sixteen doubles.
    return bad_array(RawArray("d", 0, 1, zlib.compress(b"\0" * 128, 9)))


def bad_curve():
    s = Scene()
    node = s.model("N", "Null", 0)
    _, layer = s.stack("S", 0, TICKS)
    cn = s.curve_node(layer, node, "Lcl Translation", (0, 0, 0))
    cid = s.add("AnimationCurve", "", "AnimCurve", "", [N("KeyTime", I64Array([0, 1, 2])), N("KeyValueFloat", F32Array([0.0, 1.0]))])
    s.op(cid, cn, "d|X")
    return s.encode()


def bad_deep():
    node = N("Leaf", 1)
    for _ in range(100):
        node = N("Nest", children=[node])
    return encode_file([N("FBXHeaderExtension", children=[N("FBXVersion", 7400)]), node], 7400)


FIXTURES = {
    "rig_7400.fbx": lambda: rig(7400),
    "rig_7500.fbx": lambda: rig(7500),
    "rig_7100_no_footer.fbx": lambda: rig(7100, footer=False),
    "rig_7700.fbx": lambda: rig(7700),
    "ascii_rig_7400.fbx": lambda: rig(7400, ascii=True),
    "ascii_rig_7100_crlf.fbx": lambda: rig(7100, ascii=True, newline="\r\n"),
    "ascii_rig_7700.fbx": lambda: rig(7700, ascii=True),
    "all_types.fbx": all_types,
    "short_arrays.fbx": short_arrays,
    "layers_empty.fbx": layers_empty,
    "blender_weights.fbx": blender_weights,
    "bad_bool_bomb.fbx": bad_bool_bomb,
    "bad_empty_array_payload.fbx": bad_empty_array_payload,
    "pivots.fbx": pivots,
    "zup_metres.fbx": zup_metres,
    "skinning.fbx": skinning,
    "blend_shape.fbx": blend_shape,
    "curves.fbx": curves,
    "names_empty.fbx": lambda: naming({"groups": ["", ""], "parts": ["", "", "", ""], "materials": ["", "", "", ""]}),
    "names_repeated.fbx": lambda: naming({"groups": ["Left", "Right"], "parts": ["Part", "Leg", "Part", "Leg"],
                                          "materials": ["Paint", "Paint", "Paint", "Paint"]}),
    "names_non_ascii.fbx": lambda: naming({"groups": ["Köpfchen", "Хвост"], "parts": ["Öhr", "ухо", "尻尾", "Zähne ✓"],
                                           "materials": ["Färbung", "цвет", "色", "Émail"]}),
    "bad_cycle.fbx": bad_cycle,
    "bad_polygon_index.fbx": bad_polygon_index,
    "bad_uv_index.fbx": bad_uv_index,
    "bad_shape_index.fbx": bad_shape_index,
    "bad_zlib_bomb.fbx": bad_zlib_bomb,
    "bad_huge_array.fbx": bad_huge_array,
    "bad_count_mismatch.fbx": bad_count_mismatch,
    "bad_curve.fbx": bad_curve,
    "bad_deep.fbx": bad_deep,
    "bad_material_index.fbx": bad_material_index,
    "bad_material_ranges.fbx": bad_material_ranges,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "fbx")
    os.makedirs(out, exist_ok=True)
    for name, make in sorted(FIXTURES.items()):
        with open(os.path.join(out, name), "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
