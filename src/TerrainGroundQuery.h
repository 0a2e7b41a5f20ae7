#pragma once

#include <vector>

#include "TerrainTile.h"
#include "ofVec2f.h"
#include "ofVec3f.h"

// Where a point of the xz plane meets the ground: the height, the face normal and the texture
// coordinate there, from the tile under it. Off the ground the point stays as given, the normal
// points up and the texture coordinate is left alone.
class TerrainGroundQuery {
public:
	static void pointOnGround(const std::vector<TerrainTile>& tiles, int tileWidth, int tileDepth, ofVec3f pos,
	                          ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord);
};
