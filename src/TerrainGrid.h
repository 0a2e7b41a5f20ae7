#pragma once

#include <algorithm>
#include <cmath>
#include <vector>

#include "TerrainTile.h"
#include "ofMesh.h"
#include "ofVec3f.h"

// The terrain's tiles: rows grown ahead of the flock, the seam with the previous rows, their
// removal behind it or when the ground breaks apart, and the mesh they are drawn with.
class TerrainGrid {
public:
	// Far beyond the panel's ranges; a bound for values that never passed through one.
	static constexpr int kMaxTilesAcross = 1024;
	static constexpr int kMaxTilesAhead = 1024;

	// Forgets every tile; tiles are w x d units from now on.
	void reset(int tileWidth, int tileDepth);

	// Grows rows from frontZ until boundingDepth ahead of pos, boundingWidth wide, at noise time t
	// and height amount. Texture coordinates repeat every uScale x vScale units. Each new tile goes
	// to onTile as well. Rows that the next update drops at once (more than keepBehind behind the
	// new front) are skipped, not made. Returns the number of rows made.
	template <typename OnTile>
	int addRows(ofVec3f pos, float amount, int boundingWidth, int boundingDepth, float keepBehind, float t,
	            float uScale, float vScale, OnTile&& onTile);

	// Drops tiles that lie more than keepBehind units behind frontZ; a breaking ground (rise per
	// update) lifts its farthest tiles away and drops them.
	void update(float keepBehind, bool breakingApart, float rise);
	void rebuildDrawMesh();

	// The height of the noise field at a corner, for a call at time t with the given amount.
	static float cornerHeight(float cx, float cz, float t, float amount);

	std::vector<TerrainTile> tiles;
	// The farthest row made last: the next call's nearest row joins it.
	std::vector<TerrainTile> edgeTiles;
	ofMesh drawMesh;
	float frontZ = 0;
	int tileWidth = 0;
	int tileDepth = 0;

private:
	TerrainTile makeTile(float x, float z, float t, float amount, bool seamRow, float uScale, float vScale) const;
};

template <typename OnTile>
int TerrainGrid::addRows(ofVec3f pos, float amount, int boundingWidth, int boundingDepth, float keepBehind, float t,
                         float uScale, float vScale, OnTile&& onTile) {
	if (tileWidth <= 0 || tileDepth <= 0) return 0; // not set up
	// The bounds come from a settings file: what no screen could show is not reserved either.
	boundingWidth = std::clamp(boundingWidth, 0, kMaxTilesAcross * tileWidth);
	boundingDepth = std::clamp(boundingDepth, 0, kMaxTilesAhead * tileDepth);
	const float needed = boundingDepth + pos.z - frontZ;
	if (!(needed >= tileDepth) || !std::isfinite(pos.x)) return 0; // also a flock gone to infinity
	// A width below one tile makes rows without tiles: the front still follows the flock, so the
	// width coming back paves no ground the flock crossed meanwhile.
	const int columns = static_cast<int>(std::floor(static_cast<float>(boundingWidth) / tileWidth));
	// The rows the front moves, and the farthest of them that are made: a flock that leapt (a
	// speed from a settings file) would otherwise pave, every frame, ground that the next update
	// drops at once, more than keepBehind behind the new front.
	const float ahead = std::floor(needed / tileDepth);
	const float keptRows = std::floor(std::max(0.0f, keepBehind) / tileDepth) + 1;
	const int made = static_cast<int>(std::min({ahead, keptRows, static_cast<float>(kMaxTilesAhead)}));

	// Columns start on a multiple of the tile width, so each row is centred on the flock's x.
	const float x0 = std::floor(pos.x - 0.5f * boundingWidth);
	const float xs = x0 - std::fmod(x0, static_cast<float>(tileWidth));

	std::vector<TerrainTile> newEdge;
	newEdge.reserve(columns);
	tiles.reserve(tiles.size() + static_cast<size_t>(made) * columns);
	for (int i = 0; i < made; ++i) {
		const float z = frontZ + (ahead - i) * tileDepth;
		for (int j = 0; j < columns; ++j) {
			const TerrainTile tile = makeTile(xs + j * tileWidth, z, t, amount, i == ahead - 1, uScale, vScale);
			tiles.push_back(tile);
			onTile(tile);
			if (i == 0) newEdge.push_back(tile);
		}
	}
	frontZ += static_cast<float>(tileDepth) * ahead;
	edgeTiles = std::move(newEdge);
	return made;
}
