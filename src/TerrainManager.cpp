#include "TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofUtils.h"

#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif

TerrainManager TerrainManager::__instance;

namespace {

// Tiles stay while they lie less than this many bounding depths behind frontZ.
constexpr float kKeepBehindDepths = 2.0f;
// Below this many tiles a breaking terrain goes all at once.
constexpr int kBreakApartMinTiles = 400;
constexpr float kBreakApartRise = 0.55f;
constexpr float kBreakApartLimit = 26.0f;
constexpr int kRowsPerChunk = 5;

bool hasGLExtension(const char* name) {
	const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
	return extensions && std::strstr(extensions, name);
}

}  // namespace

TerrainManager::~TerrainManager() {
	// The chunks' bodies live in the world: they go first.
	bulletShapes.clear();
	world.reset();
}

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

bool TerrainManager::allocateCanvas(int width, int height) {
	canvasWidth = width;
	canvasHeight = height;
	if (!ofGLIsContextAvailable()) {
		return false;
	}
	GLint maxTexture = 0;
	GLint maxRenderbuffer = 0;
	glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
	glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbuffer);
	int maxSide = std::min(maxTexture, maxRenderbuffer);
	if (canvasSizeLimit > 0) {
		maxSide = std::min(maxSide, canvasSizeLimit);
	}
	if (width > maxSide || height > maxSide) {
		return false;
	}
	ofFbo::Settings settings;
	settings.width = width;
	settings.height = height;
	settings.internalformat = GL_RGB;
	settings.numSamples = 2;
	settings.useDepth = false;
	settings.useStencil = false;
	// Repeat wrapping needs a normal 2D texture.
	settings.textureTarget = GL_TEXTURE_2D;
	fbo.allocate(settings);
	return fbo.isAllocated();
}

void TerrainManager::setup(std::shared_ptr<ofxBulletWorldRigid> aWorld, float aTileWidth, float aTileDepth) {
	physRowCount = 0;
	bBreakApart = false;
	frontZ = 0;

	drawMesh.clear();
	physMesh.clear();
	bulletShapes.clear();
	tiles.clear();
	edgeTiles.clear();

	world = std::move(aWorld);
	physMesh.setMode(OF_PRIMITIVE_TRIANGLES);
	drawMesh.setMode(OF_PRIMITIVE_TRIANGLES);
	tileWidth = static_cast<int>(aTileWidth);
	tileDepth = static_cast<int>(aTileDepth);

	bool allocated = allocateCanvas(kCanvasWidth, kCanvasHeight);
	std::fprintf(stderr, "TerrainManager :: fbo first try is allocated %i\n", allocated ? 1 : 0);
	if (!allocated) {
		allocated = allocateCanvas(kCanvasWidth, kCanvasFallbackHeight);
		std::fprintf(stderr, "TerrainManager :: fbo second try is allocated %i\n", allocated ? 1 : 0);
	}

	if (fbo.isAllocated()) {
		fbo.begin(true);
		ofClear(0, 0, 0, 1);
		fbo.end();

		ofTexture& canvas = fbo.getTextureReference();
		canvas.bind();
		if (hasGLExtension("GL_EXT_texture_filter_anisotropic")) {
			glTexParameterf(canvas.getTextureData().textureTarget, GL_TEXTURE_MAX_ANISOTROPY_EXT, 4.0f);
		}
		canvas.unbind();
	}
	std::cout << "fbo dims: " << static_cast<float>(canvasWidth) << " x " << static_cast<float>(canvasHeight)
			  << std::endl;

	// Textures need a context; without one the mask stays empty and draws nothing.
	if (ofGLIsContextAvailable()) {
		ofLoadImage(maskTexture, "terrainMask.png");
		maskTexture.setAnchorPercent(0.5f, 0.5f);
	}
}

float TerrainManager::cornerHeight(float cx, float cz, float t, float amount) {
	float diagonal = cx + cz;
	float swell = static_cast<float>(std::cos(static_cast<double>(diagonal) / 13.0) * 0.5 + 0.5);
	return (ofSignedNoise(diagonal * 0.003f, t) * 0.5f + 0.5f) * amount * 7.0f * swell;
}

void TerrainManager::addTiles(ofVec3f pos, float amount) {
	if (tileWidth <= 0 || tileDepth <= 0) {
		return;  // not set up
	}
	float needed = boundingDepth.get() + pos.z - frontZ;
	if (needed < tileDepth) {
		return;
	}
	int rows = static_cast<int>(std::floor(needed / tileDepth));
	int columns = static_cast<int>(std::floor(static_cast<float>(boundingWidth.get()) / tileWidth));
	float t = ofGetElapsedTimef();

	// Columns start on a multiple of the tile width, so each row is centred on the flock's x.
	float x0 = std::floor(pos.x - 0.5f * boundingWidth.get());
	float xs = x0 - static_cast<float>(static_cast<long>(x0) % tileWidth);

	float uScale = canvasWidth / kCanvasPixelsPerUnit;
	float vScale = canvasHeight / kCanvasPixelsPerUnit;

	std::vector<TerrainTile> newEdge;
	newEdge.reserve(columns);
	tiles.reserve(tiles.size() + static_cast<size_t>(rows) * columns);
	std::vector<ofVec3f>& phys = physMesh.getVertices();
	phys.reserve(phys.size() + static_cast<size_t>(rows) * columns * 6);

	for (int i = 0; i < rows; ++i) {
		float z = frontZ + (rows - i) * tileDepth;
		bool seamRow = (i == rows - 1);
		for (int j = 0; j < columns; ++j) {
			float x = xs + j * tileWidth;
			TerrainTile tile;
			tile.corners[0].set(x, 0, z);
			tile.corners[1].set(x + tileWidth, 0, z);
			tile.corners[2].set(x + tileWidth, 0, z + tileDepth);
			tile.corners[3].set(x, 0, z + tileDepth);
			tile.pos.set(x, 0, z);

			for (int k = 0; k < 4; ++k) {
				tile.corners[k].y = cornerHeight(tile.corners[k].x, tile.corners[k].z, t, amount);
			}
			// The nearest row joins the previous call's farthest row, although the noise moved on.
			if (seamRow) {
				for (const TerrainTile& edge : edgeTiles) {
					if (edge.pos.x == x) {
						tile.corners[0].y = edge.corners[3].y;
						tile.corners[1].y = edge.corners[2].y;
						break;
					}
				}
			}
			for (int k = 0; k < 4; ++k) {
				tile.tcoords[k].set(tile.corners[k].x / uScale, tile.corners[k].z / vScale);
			}
			tile.makeFaces();
			tiles.push_back(tile);

			// Reverse winding of the drawn triangles.
			phys.push_back(tile.corners[2]);
			phys.push_back(tile.corners[1]);
			phys.push_back(tile.corners[0]);
			phys.push_back(tile.corners[3]);
			phys.push_back(tile.corners[2]);
			phys.push_back(tile.corners[0]);

			if (i == 0) {
				newEdge.push_back(tile);
			}
		}
	}

	frontZ += static_cast<float>(tileDepth) * rows;
	edgeTiles = std::move(newEdge);
	physRowCount += rows;

	if (physRowCount >= kRowsPerChunk) {
		if (physMesh.getNumVertices() > 6) {
			addPhysicsChunk();
		}
		physMesh.clear();
		physMesh.setMode(OF_PRIMITIVE_TRIANGLES);
		physRowCount = 0;
	}
}

void TerrainManager::addPhysicsChunk() {
	if (!world || !world->world) {
		return;  // no world to put it in (after exit, or never set up)
	}
	physMesh.setupIndicesAuto();
	auto record = std::make_shared<TerrainBulletShape>();
	record->shape = std::make_shared<ofxBulletTriMeshShape>();
	record->shape->create(world->world, physMesh, ofVec3f(0, 0, 0), 0, ofVec3f(0, 0, 0), ofVec3f(0, 0, 0));
	record->shape->add();
	record->shape->enableKinematic();
	record->z = frontZ;
	bulletShapes.push_back(record);
}

void TerrainManager::update(float dt) {
	float behind = frontZ - kKeepBehindDepths * boundingDepth.get();
	int n = static_cast<int>(tiles.size());
	int m = std::max(n, kBreakApartMinTiles);
	float rise = kBreakApartRise * dt * 60.0f;
	for (int i = 0; i < n; ++i) {
		TerrainTile& tile = tiles[i];
		if (tile.pos.z < behind) {
			tile.bRemove = true;
		}
		if (bBreakApart) {
			if (m > n) {
				tile.bRemove = true;
			}
			// The farthest fifth of the list rises, the later in the list the faster.
			float v = ofMap(static_cast<float>(i), m / 1.25f, static_cast<float>(m), 0.00001f, 1.0f, true);
			for (ofVec3f& corner : tile.corners) {
				corner.y += v * rise;
			}
			if (tile.corners[0].y < -kBreakApartLimit || tile.corners[0].y > kBreakApartLimit) {
				tile.bRemove = true;
			}
		}
	}
	tiles.erase(std::remove_if(tiles.begin(), tiles.end(), [](const TerrainTile& t) { return t.bRemove; }),
		tiles.end());

	for (auto& chunk : bulletShapes) {
		chunk->bRemove = chunk->z < behind;
	}
	bulletShapes.erase(std::remove_if(bulletShapes.begin(), bulletShapes.end(),
						   [](const std::shared_ptr<TerrainBulletShape>& c) { return c->bRemove; }),
		bulletShapes.end());

	rebuildDrawMesh();
}

void TerrainManager::rebuildDrawMesh() {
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

void TerrainManager::draw() {
	if (!drawMesh.hasVertices()) {
		return;
	}
	ofSetColor(255, 255, 255, 255);
	if (!fbo.isAllocated()) {
		drawMesh.draw();
		return;
	}
	ofTexture& canvas = fbo.getTextureReference();
	// Before binding: setting a parameter leaves no texture bound.
	canvas.setTextureWrap(GL_REPEAT, GL_REPEAT);
	canvas.bind();
	drawMesh.draw();
	canvas.unbind();
}

void TerrainManager::getPointOnPlane(ofVec3f pos, ofVec3f& point, ofVec3f& normal, ofVec2f& tcoord) const {
	point = pos;
	normal.set(0, 1, 0);
	const float qx = pos.x;
	const float qz = pos.z;
	for (const TerrainTile& tile : tiles) {
		if (qx < tile.pos.x || qx >= tile.pos.x + tileWidth || qz < tile.pos.z || qz >= tile.pos.z + tileDepth) {
			continue;
		}
		static const int kFaceCorners[2][3] = {{0, 1, 2}, {0, 2, 3}};
		for (int f = 0; f < 2; ++f) {
			const ofVec3f& A = tile.corners[kFaceCorners[f][0]];
			const ofVec3f& B = tile.corners[kFaceCorners[f][1]];
			const ofVec3f& C = tile.corners[kFaceCorners[f][2]];
			float area = ((B.z - C.z) * (A.x - C.x) - (A.z - C.z) * (B.x - C.x)) * 0.5f;
			if (area == 0) {
				continue;
			}
			float wA = ((B.x - qx) * (C.z - qz) - (B.z - qz) * (C.x - qx)) * 0.5f / area;
			if (wA < 0) continue;
			float wB = ((C.x - qx) * (A.z - qz) - (C.z - qz) * (A.x - qx)) * 0.5f / area;
			if (wB < 0) continue;
			float wC = ((A.x - qx) * (B.z - qz) - (A.z - qz) * (B.x - qx)) * 0.5f / area;
			if (wC < 0) continue;

			point = A * wA + B * wB + C * wC;
			const ofVec2f& tA = tile.tcoords[kFaceCorners[f][0]];
			const ofVec2f& tB = tile.tcoords[kFaceCorners[f][1]];
			const ofVec2f& tC = tile.tcoords[kFaceCorners[f][2]];
			tcoord = tA * wA + tB * wB + tC * wC;
			normal = -tile.faces[f].getFaceNormal();
			return;
		}
	}
}

ofVec3f TerrainManager::getPointOnPlane(ofVec3f pos) const {
	ofVec3f point;
	ofVec3f normal;
	ofVec2f tcoord;
	getPointOnPlane(pos, point, normal, tcoord);
	return point;
}

ofVec2f TerrainManager::getMeshTcoordInFboSpace(ofVec2f const& tcoord) const {
	return ofVec2f(ofWrap(tcoord.x, 0, 1) * canvasWidth, ofWrap(tcoord.y, 0, 1) * canvasHeight);
}

ofVec2f TerrainManager::getFboTCoordFromWorldPos(ofVec3f pos) const {
	ofVec3f point;
	ofVec3f normal;
	ofVec2f tcoord(0, 0);
	getPointOnPlane(pos, point, normal, tcoord);
	return getMeshTcoordInFboSpace(tcoord);
}

void TerrainManager::drawMaskForPosition(ofVec3f pos) {
	if (!maskTexture.isAllocated()) {
		return;
	}
	ofSetColor(0, 0, 0, 255);
	ofVec2f p = getFboTCoordFromWorldPos(pos);
	float W = static_cast<float>(canvasWidth);
	float H = static_cast<float>(canvasHeight);
	float mw = maskTexture.getWidth();
	float mh = maskTexture.getHeight();
	float w = W / mw * mw;
	float h = H / mh * mh;
	// Nine copies so the mask wraps across the canvas edges as the ground repeats it.
	const float offsets[9][2] = {{0, 0}, {W, 0}, {-W, 0}, {0, H}, {0, -H}, {W, H}, {W, -H}, {-W, H}, {-W, -H}};
	for (const auto& o : offsets) {
		maskTexture.draw(p.x + o[0], p.y + o[1], w, h);
	}
}

void TerrainManager::breakApart() {
	bulletShapes.clear();
	bBreakApart = true;
}

void TerrainManager::exit() {
	bulletShapes.clear();
	// Holding the world past here would keep it alive until static destruction, when the
	// event registry it unsubscribes from may already be gone.
	world.reset();
}
