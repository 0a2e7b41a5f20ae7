#include "TerrainManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <limits>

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
	setupWindowResolve();
	std::cout << "fbo dims: " << static_cast<float>(canvasWidth) << " x " << static_cast<float>(canvasHeight)
			  << std::endl;

	loadMask();
}

void TerrainManager::setupWindowResolve() {
	resolveFbo.reset();
	canvasTexture.clear();
	bWindowResolved = false;
	lastWindow = Rect{};
	if (!fbo.isAllocated()) {
		return;
	}
	// A copy sharing the texture; taking it resolves the cleared canvas once.
	canvasTexture = fbo.getTextureReference();
	GLint previous = 0;
	glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
	glBindFramebuffer(GL_FRAMEBUFFER, fbo.getFbo());
	GLint samples = 0;
	glGetIntegerv(GL_SAMPLES, &samples);
	if (samples > 0) {
		resolveFbo = ofGLName::make(ofGLName::Framebuffer);
		glBindFramebuffer(GL_FRAMEBUFFER, resolveFbo->get());
		const ofTextureData& data = canvasTexture.getTextureData();
		glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, data.textureTarget, data.textureID, 0);
		if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
			resolveFbo.reset();
		}
	}
	glBindFramebuffer(GL_FRAMEBUFFER, previous);
}

void TerrainManager::loadMask() {
	maskTexture.clear();
	// Textures need a context; without one the mask stays empty and draws nothing.
	if (!ofGLIsContextAvailable()) {
		return;
	}
	ofPixels pixels;
	if (!ofLoadImage(pixels, "terrainMask.png")) {
		return;
	}
	maskTexture.allocate(pixels);
	maskTexture.loadData(pixels);
	maskTexture.setAnchorPercent(0.5f, 0.5f);

	const int w = pixels.getWidth();
	const int h = pixels.getHeight();
	MaskWindow window{w, h, 0, 0};
	if (pixels.getNumChannels() == 4) {
		for (int y = 0; y < h; ++y) {
			for (int x = 0; x < w; ++x) {
				if (pixels.getColor(x, y).a < 255) {
					window.x0 = std::min(window.x0, x);
					window.y0 = std::min(window.y0, y);
					window.x1 = std::max(window.x1, x + 1);
					window.y1 = std::max(window.y1, y + 1);
				}
			}
		}
	}
	if (window.x1 > window.x0) {
		window.x0 = std::max(0, window.x0 - 1);
		window.y0 = std::max(0, window.y0 - 1);
		window.x1 = std::min(w, window.x1 + 1);
		window.y1 = std::min(h, window.y1 + 1);
	} else {
		window = MaskWindow{};  // opaque all over
	}
	maskWindow = window;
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
	ofTexture& canvas = getGroundTexture();
	// Before binding: setting a parameter leaves no texture bound.
	canvas.setTextureWrap(GL_REPEAT, GL_REPEAT);
	canvas.bind();
	drawMesh.draw();
	canvas.unbind();
}

ofTexture& TerrainManager::getGroundTexture() {
	// Without the mask pass the whole canvas is resolved, as any painting may have changed it.
	return bWindowResolved ? canvasTexture : fbo.getTextureReference();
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

namespace {

struct Span {
	int from, to;  // [from, to)
};

// The parts of [0, size) inside and outside the window [from, to) repeated every size.
void splitWrapped(int from, int to, int size, std::vector<Span>& inside, std::vector<Span>& outside) {
	inside.clear();
	outside.clear();
	if (to - from >= size) {
		inside.push_back({0, size});
		return;
	}
	if (to <= from) {
		outside.push_back({0, size});
		return;
	}
	int start = ((from % size) + size) % size;
	int end = start + (to - from);
	if (end <= size) {
		inside.push_back({start, end});
		if (start > 0) outside.push_back({0, start});
		if (end < size) outside.push_back({end, size});
	} else {
		inside.push_back({start, size});
		inside.push_back({0, end - size});
		outside.push_back({end - size, start});
	}
}

}  // namespace

void TerrainManager::blackOutside(int left, int top, int width, int height) const {
	std::vector<Span> insideX, outsideX, insideY, outsideY;
	splitWrapped(left, left + width, canvasWidth, insideX, outsideX);
	splitWrapped(top, top + height, canvasHeight, insideY, outsideY);

	GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
	GLint scissorBox[4];
	GLfloat clearColor[4];
	glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColor);
	glEnable(GL_SCISSOR_TEST);
	glClearColor(0, 0, 0, 1);
	// 2D drawing into the canvas keeps rows top first, so canvas y is the GL row.
	auto clear = [](const Span& x, const Span& y) {
		glScissor(x.from, y.from, x.to - x.from, y.to - y.from);
		glClear(GL_COLOR_BUFFER_BIT);
	};
	for (const Span& x : outsideX) clear(x, Span{0, canvasHeight});
	for (const Span& x : insideX)
		for (const Span& y : outsideY) clear(x, y);
	glClearColor(clearColor[0], clearColor[1], clearColor[2], clearColor[3]);
	glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
	if (!scissorWasOn) glDisable(GL_SCISSOR_TEST);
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
	// The mask spans the whole canvas, centred on the flock, and wraps across the canvas edges
	// as the ground repeats the canvas.
	float w = W / mw * mw;
	float h = H / mh * mh;
	float sx = w / mw;
	float sy = h / mh;
	float originX = p.x - 0.5f * w;
	float originY = p.y - 0.5f * h;

	// Where the mask is opaque it only blacks the canvas out, which scissored clears do; only
	// the window around the clear centre is blended, in whole canvas pixels, and only the
	// window (now and last frame) needs resolving for the ground.
	int left = static_cast<int>(std::floor(originX + maskWindow.x0 * sx));
	int top = static_cast<int>(std::floor(originY + maskWindow.y0 * sy));
	int right = static_cast<int>(std::ceil(originX + maskWindow.x1 * sx));
	int bottom = static_cast<int>(std::ceil(originY + maskWindow.y1 * sy));
	if (maskWindow.x1 <= maskWindow.x0) {
		right = left;
		bottom = top;
	}
	blackOutside(left, top, right - left, bottom - top);
	if (right > left && bottom > top) {
		drawMaskWindow(originX, originY, sx, sy, left, top, right, bottom);
	}
	resolveWindows(Rect{left, top, right, bottom});
}

void TerrainManager::drawMaskWindow(float originX, float originY, float sx, float sy, int left, int top, int right,
	int bottom) {
	float W = static_cast<float>(canvasWidth);
	float H = static_cast<float>(canvasHeight);

	ofPoint t0 = maskTexture.getCoordFromPoint((left - originX) / sx, (top - originY) / sy);
	ofPoint t1 = maskTexture.getCoordFromPoint((right - originX) / sx, (bottom - originY) / sy);
	maskXY.clear();
	maskST.clear();
	const float offsets[9][2] = {{0, 0}, {W, 0}, {-W, 0}, {0, H}, {0, -H}, {W, H}, {W, -H}, {-W, H}, {-W, -H}};
	for (const auto& o : offsets) {
		float x0 = left + o[0];
		float y0 = top + o[1];
		float x1 = right + o[0];
		float y1 = bottom + o[1];
		if (x1 <= 0 || y1 <= 0 || x0 >= W || y0 >= H) {
			continue;
		}
		maskXY.insert(maskXY.end(), {x0, y0, x1, y0, x1, y1, x0, y0, x1, y1, x0, y1});
		maskST.insert(maskST.end(), {t0.x, t0.y, t1.x, t0.y, t1.x, t1.y, t0.x, t0.y, t1.x, t1.y, t0.x, t1.y});
	}
	ofDrawTexturedTriangles(maskTexture, maskXY, maskST);
}

void TerrainManager::resolveWindows(const Rect& current) {
	if (!resolveFbo) {
		return;
	}
	std::vector<Span> xs, ys, unusedX, unusedY;
	GLint readPrevious = 0;
	GLint drawPrevious = 0;
	glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readPrevious);
	glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawPrevious);
	GLboolean scissorWasOn = glIsEnabled(GL_SCISSOR_TEST);
	glDisable(GL_SCISSOR_TEST);  // blits obey the scissor
	glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo.getFbo());
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, resolveFbo->get());
	for (const Rect& r : {current, lastWindow}) {
		splitWrapped(r.left, r.right, canvasWidth, xs, unusedX);
		splitWrapped(r.top, r.bottom, canvasHeight, ys, unusedY);
		for (const Span& x : xs) {
			for (const Span& y : ys) {
				glBlitFramebuffer(x.from, y.from, x.to, y.to, x.from, y.from, x.to, y.to, GL_COLOR_BUFFER_BIT, GL_NEAREST);
			}
		}
	}
	glBindFramebuffer(GL_READ_FRAMEBUFFER, readPrevious);
	glBindFramebuffer(GL_DRAW_FRAMEBUFFER, drawPrevious);
	if (scissorWasOn) glEnable(GL_SCISSOR_TEST);
	lastWindow = current;
	bWindowResolved = true;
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
