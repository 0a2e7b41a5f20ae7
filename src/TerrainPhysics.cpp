#include "TerrainPhysics.h"

#include <algorithm>

namespace {

constexpr int kRowsPerChunk = 5;

} // namespace

TerrainPhysics::~TerrainPhysics() { exit(); }

void TerrainPhysics::reset(std::shared_ptr<ofxBulletWorldRigid> aWorld) {
	physRowCount = 0;
	physMesh.clear();
	bulletShapes.clear();
	world = std::move(aWorld);
	physMesh.setMode(OF_PRIMITIVE_TRIANGLES);
}

void TerrainPhysics::addTile(const TerrainTile& tile) {
	std::vector<ofVec3f>& phys = physMesh.getVertices();
	phys.push_back(tile.corners[2]);
	phys.push_back(tile.corners[1]);
	phys.push_back(tile.corners[0]);
	phys.push_back(tile.corners[3]);
	phys.push_back(tile.corners[2]);
	phys.push_back(tile.corners[0]);
}

void TerrainPhysics::endRows(int rows, float frontZ) {
	physRowCount += rows;
	if (physRowCount < kRowsPerChunk) return;
	if (physMesh.getNumVertices() > 6) addChunk(frontZ);
	physMesh.clear();
	physMesh.setMode(OF_PRIMITIVE_TRIANGLES);
	physRowCount = 0;
}

void TerrainPhysics::addChunk(float frontZ) {
	if (!world || !world->world) return; // no world to put it in (after exit, or never set up)
	physMesh.setupIndicesAuto();
	auto record = std::make_shared<TerrainBulletShape>();
	record->shape = std::make_shared<ofxBulletTriMeshShape>();
	record->shape->create(world->world, physMesh, ofVec3f(0, 0, 0), 0, ofVec3f(0, 0, 0), ofVec3f(0, 0, 0));
	record->shape->add();
	if (!record->shape->bAdded) return; // a full world: these rows stay without a body
	record->shape->enableKinematic();
	record->z = frontZ;
	bulletShapes.push_back(record);
}

void TerrainPhysics::dropBehind(float behind) {
	for (auto& chunk : bulletShapes) chunk->bRemove = chunk->z < behind;
	bulletShapes.erase(std::remove_if(bulletShapes.begin(), bulletShapes.end(),
	                                  [](const std::shared_ptr<TerrainBulletShape>& c) { return c->bRemove; }),
	                   bulletShapes.end());
}

void TerrainPhysics::exit() {
	bulletShapes.clear();
	// Holding the world past here would keep it alive until static destruction, when the
	// event registry it unsubscribes from may already be gone.
	world.reset();
}
