#pragma once

#include "ofMeshFace.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

// One square of ground, copied by value in and out of the terrain's lists. Corners go
// c0 (x, z), c1 (x + w, z), c2 (x + w, z + d), c3 (x, z + d).
class TerrainTile {
public:
	ofVec3f corners[4];
	ofVec2f tcoords[4];
	ofVec3f pos;
	bool bRemove = false;
	// (c0, c1, c2) and (c0, c2, c3) as made; they keep the heights of the tile's creation.
	ofMeshFace faces[2];

	// Sets both faces from the current corners and caches their normals.
	void makeFaces();
};
