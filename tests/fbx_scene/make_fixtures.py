#!/usr/bin/env python3
"""Writes the model-runtime fixtures into tests/data/fbx_scene/: small binary FBX files and the
images they name. Uses the FBX writer of tests/fbx/make_fixtures.py. Deterministic.

Usage: make_fixtures.py [output-folder]
"""

import os
import struct
import sys
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "fbx"))
from make_fixtures import I64, TICKS, N, P, Scene, element, props70, vec  # noqa: E402


# ---- images ---------------------------------------------------------------------------------

def png(width, height, pixel):
    """An RGB PNG; pixel(x, y) gives (r, g, b) with y = 0 the top row."""
    raw = b""
    for y in range(height):
        raw += b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    head = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", head) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def solid(rgb):
    return png(4, 4, lambda x, y: rgb)


# Four cells, counted from the image's top-left: red, green / blue, white.
ATLAS_CELLS = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]


def atlas():
    return png(8, 8, lambda x, y: ATLAS_CELLS[(y // 4) * 2 + x // 4])


# ---- scenes ---------------------------------------------------------------------------------

# Five triangles over six points; polygon p uses MATERIALS[p] (-1: no material, drawn with the first).
POINTS = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0), (2, 0, 0), (2, 1, 0)]
TRIANGLES = [[0, 1, 2], [0, 2, 3], [1, 4, 5], [1, 5, 2], [3, 2, 5]]
MATERIALS = [1, 0, 2, 1, -1]


def material(s, name, *props, shading="phong"):
    return s.add("Material", name, "Material", "", [N("Version", 102), N("ShadingModel", shading), N("MultiLayer", 0),
                                                    props70(*props)])


def texture(s, name, file_name, relative):
    return s.add("Texture", name, "Texture", "", [N("Type", "TextureVideoClip"), N("Version", 202),
                                                   N("FileName", file_name), N("RelativeFilename", relative)])


def mesh_node(s, name, layers, layer_types, points=POINTS, triangles=TRIANGLES, parent=0):
    node = s.model(name, "Mesh", parent)
    geo = s.mesh(name + "Mesh", points, triangles, layers, layer_types)
    s.oo(geo, node)
    return node


def corner_uvs(triangles=TRIANGLES, points=POINTS):
    return element("LayerElementUV", "UVMap", "ByPolygonVertex", "Direct",
                   N("UV", [float(c) for t in triangles for i in t for c in (points[i][0] / 2.0, points[i][1])]))


def point_normals(points=POINTS):
    return element("LayerElementNormal", "", "ByVertice", "Direct", N("Normals", [0.0, 0.0, 1.0] * len(points)))


def by_polygon(indices):
    return element("LayerElementMaterial", "", "ByPolygon", "IndexToDirect", N("Materials", list(indices)))


def three_materials(s, node):
    for i in range(3):
        s.oo(material(s, "M%d" % i, vec("DiffuseColor", i / 2.0, 0, 0, "Color", "A")), node)


def layouts():
    """Several materials by polygon in both layouts, and the material arrays that give one range."""
    s = Scene()
    three_materials(s, mesh_node(s, "PerCorner", [corner_uvs(), by_polygon(MATERIALS)],
                                 ["LayerElementUV", "LayerElementMaterial"]))
    three_materials(s, mesh_node(s, "PerPoint", [point_normals(), by_polygon(MATERIALS)],
                                 ["LayerElementNormal", "LayerElementMaterial"]))
    three_materials(s, mesh_node(s, "LongIndex", [corner_uvs(), by_polygon(MATERIALS + [2])],
                                 ["LayerElementUV", "LayerElementMaterial"]))
    three_materials(s, mesh_node(s, "AllSame", [corner_uvs(), element(
        "LayerElementMaterial", "", "AllSame", "IndexToDirect", N("Materials", [1]))],
        ["LayerElementUV", "LayerElementMaterial"]))
    mesh_node(s, "NoMaterial", [corner_uvs()], ["LayerElementUV"])
    # UVs without a set name, and a corner whose UV index is -1 (no coordinate).
    nameless = corner_uvs()
    nameless[2][1] = N("Name", "")
    mesh_node(s, "NamelessUV", [nameless], ["LayerElementUV"])
    mesh_node(s, "UnmappedCorner", [element("LayerElementUV", "UVMap", "ByPolygonVertex", "IndexToDirect",
                                            N("UV", [0.25, 0.75]), N("UVIndex", [0, -1, 0] + [0] * 12))],
              ["LayerElementUV"])
    # A quad: triangulated at load.
    mesh_node(s, "Quad", [point_normals(POINTS[:4])], ["LayerElementNormal"], POINTS[:4], [[0, 1, 2, 3]])
    return s.encode()


def materials():
    """Colours and factors, which texture a material takes, and one material on two nodes."""
    s = Scene()
    tri = ([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [[0, 1, 2]])

    def node(name, *mats):
        n = mesh_node(s, name, [], [], *tri)
        for m in mats:
            s.oo(m, n)
        return n

    node("Factors", material(s, "Factors", vec("DiffuseColor", 1, 0.5, 0, "Color", "A"),
                             P("DiffuseFactor", "Number", "", "A", 0.5),
                             vec("AmbientColor", 0.2, 0.4, 0.6, "Color", "A"), P("AmbientFactor", "Number", "", "A", 1.0),
                             vec("SpecularColor", 1, 1, 1, "Color", "A"), P("SpecularFactor", "Number", "", "A", 0.25),
                             vec("EmissiveColor", 0, 0, 0.5, "Color", "A"), P("EmissiveFactor", "Number", "", "A", 2.0),
                             P("ShininessExponent", "Number", "", "A", 12.5)))
    both = material(s, "EmissiveAndDiffuse", vec("DiffuseColor", 1, 1, 1, "Color", "A"))
    s.op(texture(s, "DiffuseMap", "cell_b.png", "cell_b.png"), both, "DiffuseColor")
    s.op(texture(s, "EmissiveMap", "cell_a.png", "cell_a.png"), both, "EmissiveColor")
    node("EmissiveAndDiffuse", both)

    with_file = material(s, "LayeredWithFile")
    layered = s.add("LayeredTexture", "Layers", "LayeredTexture", "", [N("LayeredTexture", 100), N("BlendModes", [0])])
    s.oo(texture(s, "LayerBase", "cell_c.png", "cell_c.png"), layered)
    s.op(layered, with_file, "DiffuseColor")
    node("LayeredWithFile", with_file)

    without_file = material(s, "LayeredWithoutFile")
    empty = s.add("LayeredTexture", "NoLayers", "LayeredTexture", "", [N("LayeredTexture", 100)])
    s.op(empty, without_file, "DiffuseColor")
    node("LayeredWithoutFile", without_file)

    shared = material(s, "Shared", vec("DiffuseColor", 0, 1, 0, "Color", "A"))
    node("SharedA", shared)
    node("SharedB", shared)
    node("Lambert", material(s, "Lambert", vec("DiffuseColor", 0.5, 0.5, 0.5, "Color", "A"), shading="lambert"))
    return s.encode()


# (texture name, stored file name, stored relative name)
TEXTURE_PATHS = [
    ("ForeignAbsolute", "/home/artist/projects/dog/cell_a.png", "../../projects/dog/cell_a.png"),
    ("WindowsPath", "C:\\Users\\artist\\Desktop\\cell_b.png", "..\\..\\Desktop\\cell_b.png"),
    ("BareName", "cell_c.png", ""),
    ("RelativeOnly", "/home/artist/maps/cell_e.png", "maps/cell_e.png"),
    ("UpperCase", "CELL_D.PNG", "CELL_D.PNG"),
    ("Corrupt", "corrupt.png", "corrupt.png"),
    ("Missing", "/nowhere/missing.png", "missing.png"),
]


def textures():
    s = Scene()
    tri = ([(0, 0, 0), (1, 0, 0), (0, 1, 0)], [[0, 1, 2]])
    for name, file_name, relative in TEXTURE_PATHS:
        m = material(s, name)
        s.op(texture(s, name, file_name, relative), m, "DiffuseColor")
        s.oo(m, mesh_node(s, name, [], [], *tri))
    return s.encode()


def atlas_quad():
    """A unit quad with corner UVs over the whole atlas, its material showing the atlas."""
    s = Scene()
    quad = [(0, 0, 0), (1, 0, 0), (1, 1, 0), (0, 1, 0)]
    tris = [[0, 1, 2], [0, 2, 3]]
    uvs = element("LayerElementUV", "UVMap", "ByPolygonVertex", "Direct",
                  N("UV", [float(c) for t in tris for i in t for c in quad[i][:2]]))
    node = mesh_node(s, "Card", [uvs], ["LayerElementUV"], quad, tris)
    m = material(s, "Atlas", vec("DiffuseColor", 1, 1, 1, "Color", "A"), vec("AmbientColor", 1, 1, 1, "Color", "A"))
    s.op(texture(s, "AtlasMap", "atlas.png", "atlas.png"), m, "DiffuseColor")
    s.oo(m, node)
    return s.encode()


def past_materials():
    """Two squares of one mesh: the left one uses material 0, a red texture; the right one uses
    material 3 of a node that has one material."""
    s = Scene()
    tris = [[0, 1, 2], [0, 2, 3], [1, 4, 5], [1, 5, 2]]
    node = mesh_node(s, "PastMaterials", [corner_uvs(tris), by_polygon([0, 0, 3, 3])],
                     ["LayerElementUV", "LayerElementMaterial"], POINTS, tris)
    m = material(s, "Red", vec("DiffuseColor", 1, 1, 1, "Color", "A"), vec("AmbientColor", 1, 1, 1, "Color", "A"))
    s.op(texture(s, "RedMap", "cell_a.png", "cell_a.png"), m, "DiffuseColor")
    s.oo(m, node)
    return s.encode()


def empty_range():
    """A square whose two triangles use material 1, so material 0, a red texture, has an empty
    range; material 1 is white without a texture."""
    s = Scene()
    quad = POINTS[:4]
    tris = [[0, 1, 2], [0, 2, 3]]
    node = mesh_node(s, "EmptyRange", [corner_uvs(tris, quad), by_polygon([1, 1])],
                     ["LayerElementUV", "LayerElementMaterial"], quad, tris)
    red = material(s, "Red", vec("DiffuseColor", 1, 1, 1, "Color", "A"), vec("AmbientColor", 1, 1, 1, "Color", "A"))
    s.op(texture(s, "RedMap", "cell_a.png", "cell_a.png"), red, "DiffuseColor")
    s.oo(red, node)
    s.oo(material(s, "Plain", vec("DiffuseColor", 1, 1, 1, "Color", "A"), vec("AmbientColor", 1, 1, 1, "Color", "A")),
         node)
    return s.encode()


def old_version(ascii):
    """A triangle written as FBX 6.1, a version the reader does not read."""
    s = Scene()
    mesh_node(s, "Old", [], [], POINTS[:3], [[0, 1, 2]])
    return s.encode_ascii(6100) if ascii else s.encode(6100)


def report():
    """Two animation stacks and a mesh with normals per control point: what the load prints."""
    s = Scene()
    mesh_node(s, "Body", [point_normals(POINTS[:3])], ["LayerElementNormal"], POINTS[:3], [[0, 1, 2]])
    s.stack("Run", 0, TICKS)
    s.stack("Idle", 0, 2 * TICKS)
    return s.encode()


FILES = {
    "layouts.fbx": layouts,
    "materials.fbx": materials,
    "textures.fbx": textures,
    "atlas_quad.fbx": atlas_quad,
    "report.fbx": report,
    "past_materials.fbx": past_materials,
    "empty_range.fbx": empty_range,
    "old_version.fbx": lambda: old_version(False),
    "old_version_ascii.fbx": lambda: old_version(True),
    "atlas.png": atlas,
    "cell_a.png": lambda: solid((255, 0, 0)),
    "cell_b.png": lambda: solid((0, 255, 0)),
    "cell_c.png": lambda: solid((0, 0, 255)),
    "CELL_D.PNG": lambda: solid((255, 255, 0)),
    "maps/cell_e.png": lambda: solid((0, 255, 255)),
    "corrupt.png": lambda: b"\x89PNG\r\n\x1a\n" + b"\0" * 40,
}


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data",
                                                             "fbx_scene")
    for name, make in sorted(FILES.items()):
        path = os.path.join(out, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(make())


if __name__ == "__main__":
    main()
