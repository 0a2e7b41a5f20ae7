#pragma once

#include <memory>
#include <vector>

#include "TerrainBulletShape.h"
#include "TerrainCanvas.h"
#include "TerrainGrid.h"
#include "TerrainPhysics.h"
#include "TerrainTile.h"
#include "ofFbo.h"
#include "ofMesh.h"
#include "ofParameter.h"
#include "ofParameterGroup.h"
#include "ofTexture.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofxBulletWorldRigid.h"

// The endless ground of the dog scene: rows of tiles grown ahead of the flock and dropped far
// behind it (TerrainGrid), mirrored as kinematic physics chunks (TerrainPhysics), drawn with a
// paintable canvas that repeats over the ground (TerrainCanvas), and asked where a point meets the
// ground (TerrainGroundQuery). One process-wide object, __instance. Main thread only.
class TerrainManager {
public:
	TerrainManager() = default;
	~TerrainManager() = default;
	TerrainManager(const TerrainManager&) = delete;
	TerrainManager& operator=(const TerrainManager&) = delete;

	static TerrainManager __instance;

	// Canvas sizes: the first try and the one used when that cannot be allocated.
	static constexpr int kCanvasWidth = TerrainCanvas::kWidth;
	static constexpr int kCanvasHeight = TerrainCanvas::kHeight;
	static constexpr int kCanvasFallbackHeight = TerrainCanvas::kFallbackHeight;
	static constexpr float kCanvasPixelsPerUnit = TerrainCanvas::kPixelsPerUnit;

	void setupParams();
	void setup(std::shared_ptr<ofxBulletWorldRigid> world, float tileWidth, float tileDepth);
	void addTiles(ofVec3f pos, float amount);
	void update(float dt);
	void draw();

	ofFbo* getFbo() { return &canvas.fbo; }
	// Call with the canvas bound, before the frame's painting, with the position the mask will
	// follow this frame.
	void beginPaintForPosition(ofVec3f pos);
	// Call with the canvas bound, after the frame's painting: it also brings what changed into
	// the texture the ground is drawn with.
	void drawMaskForPosition(ofVec3f pos);
	// The texture the ground is drawn with, up to date as draw() uses it.
	ofTexture& getGroundTexture() { return canvas.getGroundTexture(); }

	void getPointOnPlane(ofVec3f pos, ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) const;
	ofVec3f getPointOnPlane(ofVec3f pos) const;
	ofVec2f getMeshTcoordInFboSpace(ofVec2f const& tcoord) const { return canvas.toCanvas(tcoord); }
	ofVec2f getFboTCoordFromWorldPos(ofVec3f pos) const;
	// The ground query that also says whether a tile took the position: false off the terrain,
	// where the outputs are what getPointOnPlane leaves there (tcoord as the caller set it).
	bool getPointOnTerrain(ofVec3f pos, ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) const;

	void breakApart();
	// Releases the physics chunks; call before the physics world goes.
	void exit() { physics.exit(); }

	// The largest canvas side allocation may use; 0 = only the GL limits. A seam for the
	// fallback path, where real hardware limits cannot be chosen.
	void setCanvasSizeLimit(int maxSide) { canvas.setSizeLimit(maxSide); }
	// The canvas size the ground mapping uses: the size allocated, or last tried.
	int getCanvasWidth() const { return canvas.getWidth(); }
	int getCanvasHeight() const { return canvas.getHeight(); }

	// The height of the noise field at a corner, for a call at time t with the given amount.
	static float cornerHeight(float cx, float cz, float t, float amount) {
		return TerrainGrid::cornerHeight(cx, cz, t, amount);
	}

private:
	// Declared before the names below that refer into them.
	TerrainGrid grid;
	TerrainPhysics physics;
	TerrainCanvas canvas;

public:
	ofParameterGroup terrainGroup;
	ofMesh& drawMesh = grid.drawMesh;
	ofMesh& physMesh = physics.physMesh;
	int& physRowCount = physics.physRowCount;
	std::vector<std::shared_ptr<TerrainBulletShape>>& bulletShapes = physics.bulletShapes;
	float& frontZ = grid.frontZ;
	bool bBreakApart = false;
	int& tileWidth = grid.tileWidth;
	int& tileDepth = grid.tileDepth;
	ofParameter<int> boundingWidth;
	ofParameter<int> boundingDepth;
	std::vector<TerrainTile>& tiles = grid.tiles;
	std::vector<TerrainTile>& edgeTiles = grid.edgeTiles;
	ofFbo& fbo = canvas.fbo;
	ofTexture& maskTexture = canvas.maskTexture;
	std::shared_ptr<ofxBulletWorldRigid>& world = physics.world;
	bool bParamsSetup = false;
	// Ground queries answered so far; benchmarks read it per frame.
	mutable long groundQueryCount = 0;
};
