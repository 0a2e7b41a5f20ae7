/*
 * Wires the terrain's parts together. addTiles grows rows in the grid and passes each new tile to
 * the physics, which closes a chunk every few rows. update advances the grid with the break-apart
 * flag and drops physics chunks behind the same line, frontZ minus twice the bounding depth. draw
 * textures the grid's mesh with the canvas, and the point queries hand the grid's tiles to the
 * ground query. setupParams acts only on its first call, and setup resets the grid, the physics
 * and the canvas.
 */
#include "TerrainManager.h"

#include <cmath>
#include <limits>

#include "TerrainGroundQuery.h"
#include "ofGraphics.h"
#include "ofUtils.h"

TerrainManager TerrainManager::__instance;

namespace {

// Tiles stay while they lie less than this many bounding depths behind frontZ.
constexpr float kKeepBehindDepths = 2.0f;
// update scales this by dt * 60, so at 60 frames per second (dt = 1/60) the grid receives exactly
// 0.55 each frame.
constexpr float kBreakApartRise = 0.55f;

} // namespace

void TerrainManager::setupParams() {
	if (bParamsSetup) {
		return;
	}
	terrainGroup.setName("Terrain");
	boundingWidth.set("tm_boundingWidth", 120, 10, 300);
	terrainGroup.add(boundingWidth);
	boundingDepth.set("tm_boundingDepth", 45, 1, 200);
	bParamsSetup = true;
}

void TerrainManager::setup(std::shared_ptr<ofxBulletWorldRigid> aWorld, float aTileWidth, float aTileDepth) {
	bBreakApart = false;
	grid.reset(static_cast<int>(aTileWidth), static_cast<int>(aTileDepth));
	physics.reset(std::move(aWorld));
	canvas.setup();
}

void TerrainManager::addTiles(ofVec3f pos, float amount) {
	// The canvas size divided by its pixels per unit, passed to the grid as the u and v scales of
	// the tiles it makes.
	const float uScale = canvas.getWidth() / kCanvasPixelsPerUnit;
	const float vScale = canvas.getHeight() / kCanvasPixelsPerUnit;
	const int rows = grid.addRows(pos, amount, boundingWidth.get(), boundingDepth.get(),
	                              kKeepBehindDepths * boundingDepth.get(), ofGetElapsedTimef(), uScale, vScale,
	                              [this](const TerrainTile& tile) { physics.addTile(tile); });
	// With no new rows the physics is not told anything, so no chunk can close.
	if (rows > 0) physics.endRows(rows, grid.frontZ);
}

void TerrainManager::update(float dt) {
	const float keepBehind = kKeepBehindDepths * boundingDepth.get();
	grid.update(keepBehind, bBreakApart, kBreakApartRise * dt * 60.0f);
	// Chunks are dropped against the same line the grid uses, so a chunk goes once the frontZ it
	// was closed at falls behind it.
	physics.dropBehind(grid.frontZ - keepBehind);
}

void TerrainManager::draw() {
	if (!drawMesh.hasVertices()) {
		return;
	}
	ofSetColor(255, 255, 255, 255);
	// Without an allocated canvas the mesh is drawn untextured.
	if (!fbo.isAllocated()) {
		drawMesh.draw();
		return;
	}
	ofTexture& ground = getGroundTexture();
	// Before binding: setting a parameter leaves no texture bound.
	ground.setTextureWrap(GL_REPEAT, GL_REPEAT);
	ground.bind();
	drawMesh.draw();
	ground.unbind();
}

void TerrainManager::getPointOnPlane(ofVec3f pos, ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) const {
	// mutable so the const queries can count themselves.
	++groundQueryCount;
	TerrainGroundQuery::pointOnGround(grid.tiles, grid.tileWidth, grid.tileDepth, pos, point, normal, tcoord);
}

ofVec3f TerrainManager::getPointOnPlane(ofVec3f pos) const {
	ofVec3f point;
	ofVec3f normal;
	ofVec2f tcoord;
	getPointOnPlane(pos, point, normal, tcoord);
	return point;
}

ofVec2f TerrainManager::getFboTCoordFromWorldPos(ofVec3f pos) const {
	ofVec3f point;
	ofVec3f normal;
	// Starts at (0, 0) so that off the terrain the canvas mapping gets the origin.
	ofVec2f tcoord(0, 0);
	getPointOnPlane(pos, point, normal, tcoord);
	return getMeshTcoordInFboSpace(tcoord);
}

bool TerrainManager::getPointOnTerrain(ofVec3f pos, ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) const {
	// A tile always writes a finite coordinate; off the terrain the query leaves it untouched.
	const float unset = std::numeric_limits<float>::quiet_NaN();
	ofVec2f found(unset, unset);
	getPointOnPlane(pos, point, normal, found);
	if (std::isnan(found.x)) {
		return false;
	}
	tcoord = found;
	return true;
}

void TerrainManager::beginPaintForPosition(ofVec3f pos) {
	// Painting is skipped until the mask texture is allocated.
	if (!canvas.maskTexture.isAllocated()) return;
	canvas.beginPaint(getFboTCoordFromWorldPos(pos));
}

void TerrainManager::drawMaskForPosition(ofVec3f pos) {
	if (!canvas.maskTexture.isAllocated()) return;
	canvas.drawMask(getFboTCoordFromWorldPos(pos));
}

void TerrainManager::breakApart() {
	// Chunks go at once; the grid tiles only start breaking apart on the next update.
	physics.clearChunks();
	bBreakApart = true;
}
