#pragma once

#include <memory>
#include <vector>

#include "TerrainBulletShape.h"
#include "TerrainTile.h"
#include "ofMesh.h"
#include "ofxBulletWorldRigid.h"

// The terrain's physics: the triangles of the newest rows, gathered into a kinematic chunk every
// few rows, and the chunks, dropped when they fall behind. Chunk bodies live in the world, so the
// chunks always go before it.
class TerrainPhysics {
public:
	TerrainPhysics() = default;
	~TerrainPhysics();
	TerrainPhysics(const TerrainPhysics&) = delete;
	TerrainPhysics& operator=(const TerrainPhysics&) = delete;

	void reset(std::shared_ptr<ofxBulletWorldRigid> world);
	// A tile's two triangles, wound the other way round than drawn.
	void addTile(const TerrainTile& tile);
	// After `rows` new rows: makes a chunk once enough rows are gathered; frontZ is where they end.
	void endRows(int rows, float frontZ);
	// Drops the chunks made before `behind`.
	void dropBehind(float behind);
	void clearChunks() { bulletShapes.clear(); }
	// Releases the chunks and the world.
	void exit();

	ofMesh physMesh;
	int physRowCount = 0;
	std::vector<std::shared_ptr<TerrainBulletShape>> bulletShapes;
	std::shared_ptr<ofxBulletWorldRigid> world;

private:
	void addChunk(float frontZ);
};
