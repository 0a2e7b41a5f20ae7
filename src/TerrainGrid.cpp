/*
 * Keeps the terrain's tiles and their mesh. reset forgets every tile and sets the tile size.
 * makeTile gives each corner a noise height and can copy the near-edge heights from the previous
 * edge row. update drops tiles behind the front, or lifts and drops them when the ground breaks
 * apart, and then always rebuilds the mesh, so the mesh matches the tile list after each update.
 */
#include "TerrainGrid.h"

#include <algorithm>
#include <cmath>

#include "ofMath.h"

namespace {

// Below this many tiles a breaking terrain goes all at once.
constexpr int kBreakApartMinTiles = 400;
// A breaking tile whose first corner goes above or below this height is dropped.
constexpr float kBreakApartLimit = 26.0f;

} // namespace

void TerrainGrid::reset(int aTileWidth, int aTileDepth) {
	tiles.clear();
	edgeTiles.clear();
	drawMesh.clear();
	drawMesh.setMode(OF_PRIMITIVE_TRIANGLES);
	frontZ = 0;
	tileWidth = aTileWidth;
	tileDepth = aTileDepth;
}

float TerrainGrid::cornerHeight(float cx, float cz, float t, float amount) {
	float diagonal = cx + cz;
	// Heights depend only on cx + cz, so ridges run diagonally; the noise and the cosine swell are
	// each mapped into [0, 1].
	float swell = static_cast<float>(std::cos(static_cast<double>(diagonal) / 13.0) * 0.5 + 0.5);
	return (ofSignedNoise(diagonal * 0.003f, t) * 0.5f + 0.5f) * amount * 7.0f * swell;
}

TerrainTile TerrainGrid::makeTile(float x, float z, float t, float amount, bool seamRow, float uScale,
                                  float vScale) const {
	TerrainTile tile;
	tile.corners[0].set(x, 0, z);
	tile.corners[1].set(x + tileWidth, 0, z);
	tile.corners[2].set(x + tileWidth, 0, z + tileDepth);
	tile.corners[3].set(x, 0, z + tileDepth);
	tile.pos.set(x, 0, z);
	for (int k = 0; k < 4; ++k) tile.corners[k].y = cornerHeight(tile.corners[k].x, tile.corners[k].z, t, amount);
	// The nearest row joins the previous call's farthest row, although the noise moved on.
	if (seamRow) {
		for (const TerrainTile& edge : edgeTiles) {
			// The near-edge corners 0 and 1 take the far-edge heights (3 and 2) of the edge tile
			// at the same x; with none there, the noise heights stay.
			if (edge.pos.x == x) {
				tile.corners[0].y = edge.corners[3].y;
				tile.corners[1].y = edge.corners[2].y;
				break;
			}
		}
	}
	for (int k = 0; k < 4; ++k) tile.tcoords[k].set(tile.corners[k].x / uScale, tile.corners[k].z / vScale);
	tile.makeFaces();
	return tile;
}

void TerrainGrid::update(float keepBehind, bool breakingApart, float rise) {
	const float behind = frontZ - keepBehind;
	const int n = static_cast<int>(tiles.size());
	const int m = std::max(n, kBreakApartMinTiles);
	for (int i = 0; i < n; ++i) {
		TerrainTile& tile = tiles[i];
		if (tile.pos.z < behind) tile.bRemove = true;
		if (breakingApart) {
			// With fewer than kBreakApartMinTiles tiles, m exceeds n here.
			if (m > n) tile.bRemove = true;
			// The farthest fifth of the list rises, the later in the list the faster.
			float v = ofMap(static_cast<float>(i), m / 1.25f, static_cast<float>(m), 0.00001f, 1.0f, true);
			// With 1000 tiles, v is 0.00001 up to index 800, so tile 900 rises about half of rise.
			for (ofVec3f& corner : tile.corners) corner.y += v * rise;
			if (tile.corners[0].y < -kBreakApartLimit || tile.corners[0].y > kBreakApartLimit) tile.bRemove = true;
		}
	}
	tiles.erase(std::remove_if(tiles.begin(), tiles.end(), [](const TerrainTile& t) { return t.bRemove; }),
	            tiles.end());
	rebuildDrawMesh();
}

void TerrainGrid::rebuildDrawMesh() {
	// Two triangles per tile, 0-1-2 and 0-2-3, with no indices.
	static const int kOrder[6] = {0, 1, 2, 0, 2, 3};
	std::vector<ofVec3f>& vertices = drawMesh.getVertices();
	std::vector<ofVec2f>& texCoords = drawMesh.getTexCoords();
	vertices.resize(tiles.size() * 6);
	texCoords.resize(tiles.size() * 6);
	size_t v = 0;
	for (const TerrainTile& tile : tiles) {
		for (int k : kOrder) {
			vertices[v] = tile.corners[k];
			texCoords[v] = tile.tcoords[k];
			++v;
		}
	}
	drawMesh.disableColors();
}
