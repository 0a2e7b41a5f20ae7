#pragma once

#include <memory>
#include <vector>

#include "TerrainBulletShape.h"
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
// behind it, mirrored as kinematic physics chunks, drawn with a paintable canvas that repeats
// over the ground. One process-wide object, __instance. Main thread only.
class TerrainManager {
public:
	TerrainManager() = default;
	~TerrainManager();
	TerrainManager(const TerrainManager&) = delete;
	TerrainManager& operator=(const TerrainManager&) = delete;

	static TerrainManager __instance;

	// Canvas sizes: the first try and the one used when that cannot be allocated.
	static constexpr int kCanvasWidth = 2048;
	static constexpr int kCanvasHeight = 4096;
	static constexpr int kCanvasFallbackHeight = 2048;
	static constexpr float kCanvasPixelsPerUnit = 48.0f;

	void setupParams();
	void setup(std::shared_ptr<ofxBulletWorldRigid> world, float tileWidth, float tileDepth);
	void addTiles(ofVec3f pos, float amount);
	void update(float dt);
	void draw();

	ofFbo* getFbo() { return &fbo; }
	// Call with the canvas bound, after the frame's painting: it also brings what changed into
	// the texture the ground is drawn with.
	void drawMaskForPosition(ofVec3f pos);
	// The texture the ground is drawn with, up to date as draw() uses it.
	ofTexture& getGroundTexture();

	void getPointOnPlane(ofVec3f pos, ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) const;
	ofVec3f getPointOnPlane(ofVec3f pos) const;
	ofVec2f getMeshTcoordInFboSpace(ofVec2f const& tcoord) const;
	ofVec2f getFboTCoordFromWorldPos(ofVec3f pos) const;
	// The ground query that also says whether a tile took the position: false off the terrain,
	// where the outputs are what getPointOnPlane leaves there (tcoord as the caller set it).
	bool getPointOnTerrain(ofVec3f pos, ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) const;

	void breakApart();
	// Releases the physics chunks; call before the physics world goes.
	void exit();

	// The largest canvas side allocation may use; 0 = only the GL limits. A seam for the
	// fallback path, where real hardware limits cannot be chosen.
	void setCanvasSizeLimit(int maxSide) { canvasSizeLimit = maxSide; }
	// The canvas size the ground mapping uses: the size allocated, or last tried.
	int getCanvasWidth() const { return canvasWidth; }
	int getCanvasHeight() const { return canvasHeight; }

	// The height of the noise field at a corner, for a call at time t with the given amount.
	static float cornerHeight(float cx, float cz, float t, float amount);

	ofParameterGroup terrainGroup;
	ofMesh drawMesh;
	ofMesh physMesh;
	int physRowCount = 0;
	std::vector<std::shared_ptr<TerrainBulletShape>> bulletShapes;
	float frontZ = 0;
	bool bBreakApart = false;
	int tileWidth = 0;
	int tileDepth = 0;
	ofParameter<int> boundingWidth;
	ofParameter<int> boundingDepth;
	std::vector<TerrainTile> tiles;
	std::vector<TerrainTile> edgeTiles;
	ofFbo fbo;
	ofTexture maskTexture;
	std::shared_ptr<ofxBulletWorldRigid> world;
	bool bParamsSetup = false;

private:
	// Texels of the mask that are not fully opaque, with a texel of margin for filtering:
	// outside it the mask only blacks the canvas out.
	struct MaskWindow {
		int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
	};

	bool allocateCanvas(int width, int height);
	void loadMask();
	struct Rect {
		int left = 0, top = 0, right = 0, bottom = 0;
	};

	void blackOutside(int left, int top, int width, int height) const;
	void setupWindowResolve();
	void drawMaskWindow(float originX, float originY, float sx, float sy, int left, int top, int right, int bottom);
	void resolveWindows(const Rect& current);
	void addPhysicsChunk();
	void rebuildDrawMesh();

	MaskWindow maskWindow;
	// The multisampled canvas is resolved only where the mask window is now or was last frame:
	// everywhere else it is black in both the canvas and the texture.
	ofTexture canvasTexture;
	std::shared_ptr<ofGLName> resolveFbo;
	bool bWindowResolved = false;
	Rect lastWindow;
	std::vector<float> maskXY;
	std::vector<float> maskST;
	int canvasSizeLimit = 0;
	int canvasWidth = kCanvasWidth;
	int canvasHeight = kCanvasHeight;
};
