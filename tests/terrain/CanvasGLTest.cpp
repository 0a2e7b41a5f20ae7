// The terrain's canvas on a real GL context: allocation and its fallback, a dot painted at a
// world point shows there on the drawn ground, the mask keeps paint only around the flock.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>

#include "GLTestContext.h"
#include "TerrainManager.h"
#include "ofCamera.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"

namespace {

bool isRed(const ofColor& c) { return c.r > 150 && c.g < 80 && c.b < 80; }

class CanvasGL : public ::testing::TestWithParam<int> {
protected:
	void SetUp() override {
		if (!context.open(400, 300)) GTEST_SKIP() << "no GL context";
		ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
		ofSetElapsedTimeSource([] { return uint64_t(7'000'000); });
		world = std::make_shared<ofxBulletWorldRigid>();
		world->setup();
		terrain = std::make_unique<TerrainManager>();
		terrain->setupParams();
		terrain->setCanvasSizeLimit(GetParam());
		::testing::internal::CaptureStderr();
		terrain->setup(world, 2, 2);
		setupLog = ::testing::internal::GetCapturedStderr();
	}
	void TearDown() override {
		if (terrain) terrain->exit();
		terrain.reset();
		ofSetElapsedTimeSource({});
	}
	bool fallback() const { return GetParam() == 2048; }

	GLTestContext context;
	std::shared_ptr<ofxBulletWorldRigid> world;
	std::unique_ptr<TerrainManager> terrain;
	std::string setupLog;
};

TEST_P(CanvasGL, AllocatesTheLargeCanvasOrFallsBack) {
	ofFbo* fbo = terrain->getFbo();
	ASSERT_TRUE(fbo->isAllocated());
	EXPECT_EQ(fbo->getWidth(), 2048);
	EXPECT_EQ(fbo->getHeight(), fallback() ? 2048 : 4096);
	EXPECT_EQ(terrain->getCanvasHeight(), fallback() ? 2048 : 4096);
	if (fallback()) {
		EXPECT_NE(setupLog.find("TerrainManager :: fbo first try is allocated 0\n"), std::string::npos) << setupLog;
		EXPECT_NE(setupLog.find("TerrainManager :: fbo second try is allocated 1\n"), std::string::npos) << setupLog;
	} else {
		EXPECT_NE(setupLog.find("TerrainManager :: fbo first try is allocated 1\n"), std::string::npos) << setupLog;
		EXPECT_EQ(setupLog.find("second try"), std::string::npos) << setupLog;
	}
	EXPECT_TRUE(terrain->maskTexture.isAllocated());
	// Cleared to black at setup.
	ofPixels pix;
	fbo->readToPixels(pix);
	EXPECT_EQ(pix.getColor(1000, 1000), ofColor(0, 0, 0));
}

TEST_P(CanvasGL, ADotPaintedAtAWorldPointShowsThereOnTheGround) {
	terrain->addTiles(ofVec3f(0, 0, 20), 1);
	terrain->update(1 / 60.0f);
	// A point where a flipped or transposed canvas would put the dot elsewhere.
	const ofVec3f p(4.3f, 0, 31.7f);
	const ofVec3f ground = terrain->getPointOnPlane(p);
	const ofVec2f pixel = terrain->getFboTCoordFromWorldPos(p);

	ofFbo* fbo = terrain->getFbo();
	fbo->begin(true);
	ofSetColor(255, 0, 0);
	ofCircle(pixel.x, pixel.y, 20);
	fbo->end();

	ofBackground(0);
	ofGLBeginFrame();
	ofCamera cam;
	cam.setNearClip(0.1f);
	cam.setFarClip(1000);
	cam.setPosition(ground + ofVec3f(-3, 9, -8));
	cam.lookAt(ground);
	cam.begin();
	ofEnableDepthTest();
	terrain->draw();
	ofDisableDepthTest();
	cam.end();
	ofGLEndFrame();

	ofVec3f screen = cam.worldToScreen(ground);
	ofPixels pix = GLTestContext::readWindow();
	ASSERT_GT(screen.x, 20);
	ASSERT_LT(screen.x, 380);
	EXPECT_TRUE(isRed(pix.getColor(static_cast<int>(screen.x), static_cast<int>(screen.y))))
	        << "at " << screen << ": " << pix.getColor(static_cast<int>(screen.x), static_cast<int>(screen.y));
	// The dot is small: a unit away the ground is unpainted.
	ofVec3f beside = cam.worldToScreen(terrain->getPointOnPlane(p + ofVec3f(1.5f, 0, 0)));
	EXPECT_FALSE(isRed(pix.getColor(static_cast<int>(beside.x), static_cast<int>(beside.y)))) << beside;
	GLTestContext::saveIfFailed(pix, fallback() ? "terrain_canvas_dot_fallback" : "terrain_canvas_dot");
}

TEST_P(CanvasGL, TheMaskKeepsPaintAroundTheFlockAcrossTheCanvasEdge) {
	terrain->addTiles(ofVec3f(0, 0, 20), 0);
	ofFbo* fbo = terrain->getFbo();
	const float W = fbo->getWidth();
	const float H = fbo->getHeight();
	// Near x 0, so the clear centre wraps over the canvas's left edge.
	const ofVec3f flock(0.2f, 0, 30);
	const ofVec2f c = terrain->getFboTCoordFromWorldPos(flock);

	fbo->begin(true);
	ofSetColor(255);
	ofRect(0, 0, W, H);
	terrain->drawMaskForPosition(flock);
	fbo->end();
	ofPixels pix;
	fbo->readToPixels(pix);

	struct Probe {
		const char* what;
		float x, y;
		bool kept;
	};
	const Probe probes[] = {
	        {"under the flock", c.x, c.y, true},
	        {"wrapped left of the edge", W - 40, c.y, true},
	        {"a little ahead", c.x, c.y + 0.15f * H, true},
	        {"a quarter canvas aside", c.x + 0.25f * W, c.y, false},
	        {"far ahead", c.x, c.y + 0.35f * H, false},
	        {"the opposite corner", c.x + W / 2, c.y + H / 2, false},
	};
	for (const Probe& p : probes) {
		int x = static_cast<int>(ofWrap(p.x, 0, W));
		int y = static_cast<int>(ofWrap(p.y, 0, H));
		ofColor got = pix.getColor(x, y);
		if (p.kept) {
			EXPECT_GT(got.r, 240) << p.what;
		} else {
			EXPECT_LT(got.r, 10) << p.what;
		}
	}
	GLTestContext::saveIfFailed(pix, fallback() ? "terrain_mask_fallback" : "terrain_mask");
}

// The mask drawn the plain way: nine canvas-sized copies of the image, black with its alpha.
void drawMaskPlainly(ofTexture& mask, ofVec2f p, float W, float H) {
	ofSetColor(0, 0, 0, 255);
	const float offsets[9][2] = {{0, 0}, {W, 0}, {-W, 0}, {0, H}, {0, -H}, {W, H}, {W, -H}, {-W, H}, {-W, -H}};
	for (const auto& o : offsets) mask.draw(p.x + o[0], p.y + o[1], W, H);
}

TEST_P(CanvasGL, TheMaskGivesThePictureOfNineCanvasSizedCopies) {
	terrain->addTiles(ofVec3f(0, 0, 20), 0);
	ofFbo* fbo = terrain->getFbo();
	const float W = fbo->getWidth();
	const float H = fbo->getHeight();
	auto paint = [&](const std::function<void()>& mask) {
		fbo->begin(true);
		ofSetColor(255);
		ofRect(0, 0, W, H);
		mask();
		fbo->end();
		ofPixels pix;
		fbo->readToPixels(pix);
		return pix;
	};
	// Centred, and near corners so that the window wraps in x, in z and in both.
	const ofVec3f flocks[] = {{21.3f, 0, 42.6f}, {0.2f, 0, 30}, {-3.1f, 0, 40}, {40.9f, 0, 60.2f}, {0.5f, 0, 3.3f}};
	for (const ofVec3f& flock : flocks) {
		ofPixels fast = paint([&] { terrain->drawMaskForPosition(flock); });
		ofPixels plain =
		        paint([&] { drawMaskPlainly(terrain->maskTexture, terrain->getFboTCoordFromWorldPos(flock), W, H); });
		// Every pixel, exactly: a texel of filtering margin too few where the mask is skipped as clear is
		// off by a level or two, in thin lines along those edges.
		ASSERT_EQ(fast.size(), plain.size());
		const size_t channels = fast.getNumChannels();
		int differing = 0;
		int kept = 0;
		for (size_t i = 0; i < fast.size(); i += channels) {
			if (fast[i] != plain[i]) ++differing;
			if (fast[i] > 0) ++kept;
		}
		EXPECT_EQ(differing, 0) << "flock at " << flock;
		EXPECT_GT(kept, 1000) << "flock at " << flock;
		if (differing > 0) {
			GLTestContext::saveIfFailed(fast, "terrain_mask_fast");
			GLTestContext::saveIfFailed(plain, "terrain_mask_plain");
		}
	}
}

TEST_P(CanvasGL, TheGroundTextureMatchesTheCanvasAsTheFlockMoves) {
	terrain->addTiles(ofVec3f(0, 0, 20), 0);
	ofFbo* fbo = terrain->getFbo();
	const float W = fbo->getWidth();
	const float H = fbo->getHeight();
	// The flock walks over the canvas's wrap in x; paint lands inside and far outside the window.
	for (int frame = 0; frame < 6; ++frame) {
		ofVec3f flock(-2.0f + frame * 1.5f, 0, 30 + frame * 4.0f);
		ofVec2f c = terrain->getFboTCoordFromWorldPos(flock);
		fbo->begin(true);
		ofSetColor(255, 200, 50);
		ofCircle(c.x, c.y, 90);
		ofCircle(ofWrap(c.x + W / 2, 0, W), c.y, 90);
		ofRect(0, ofWrap(c.y + H / 3, 0, H), W, 40);
		terrain->drawMaskForPosition(flock);
		fbo->end();

		ofPixels ground;
		terrain->getGroundTexture().readToPixels(ground);
		ofPixels canvas;
		fbo->readToPixels(canvas); // resolves the whole canvas
		ASSERT_EQ(ground.getWidth(), canvas.getWidth());
		int differing = 0;
		for (int y = 0; y < canvas.getHeight(); y += 2) {
			for (int x = 0; x < canvas.getWidth(); x += 2) {
				if (std::abs(ground.getColor(x, y).g - canvas.getColor(x, y).g) > 2) ++differing;
			}
		}
		EXPECT_EQ(differing, 0) << "frame " << frame;
		if (differing > 0) {
			GLTestContext::saveIfFailed(ground, "terrain_ground_texture");
			GLTestContext::saveIfFailed(canvas, "terrain_canvas_resolved");
			break;
		}
	}
}

// With painting begun each frame, the canvas outside the mask window is left as it is; the ground
// must still show what a canvas masked plainly every frame shows, as the window moves, wraps and
// jumps, with paint landing inside and far outside it.
TEST_P(CanvasGL, PaintBegunEachFrameGivesTheGroundOfAPlainlyMaskedCanvas) {
	terrain->addTiles(ofVec3f(0, 0, 20), 0);
	ofFbo* fbo = terrain->getFbo();
	const float W = fbo->getWidth();
	const float H = fbo->getHeight();
	ofFbo::Settings settings;
	settings.width = static_cast<int>(W);
	settings.height = static_cast<int>(H);
	settings.internalformat = GL_RGB;
	settings.numSamples = 2;
	settings.textureTarget = GL_TEXTURE_2D;
	ofFbo plain;
	plain.allocate(settings);
	ASSERT_TRUE(plain.isAllocated());
	plain.begin(true);
	ofClear(0, 0, 0, 1);
	plain.end();

	auto strokes = [&](ofVec2f c, int frame) {
		ofSetColor(255, 200, 50);
		ofCircle(c.x, c.y, 90);
		ofCircle(ofWrap(c.x + W / 2, 0, W), ofWrap(c.y + H / 2, 0, H), 90);
		ofRect(0, ofWrap(c.y + H / 3 + frame * 37, 0, H), W, 40);
	};
	// Steps across the wrap in x, one across it in z, then a jump and back.
	const ofVec3f flocks[] = {{-2.0f, 0, 30}, {-0.5f, 0, 34}, {1.0f, 0, 38},     {2.5f, 0, 42},
	                          {4.0f, 0, 46},  {4.5f, 0, 90},  {21.3f, 0, 42.6f}, {4.0f, 0, 46}};
	int frame = 0;
	for (const ofVec3f& flock : flocks) {
		const ofVec2f c = terrain->getFboTCoordFromWorldPos(flock);
		fbo->begin(true);
		terrain->beginPaintForPosition(flock);
		strokes(c, frame);
		terrain->drawMaskForPosition(flock);
		fbo->end();

		plain.begin(true);
		strokes(c, frame);
		drawMaskPlainly(terrain->maskTexture, c, W, H);
		plain.end();

		ofPixels ground;
		terrain->getGroundTexture().readToPixels(ground);
		ofPixels expected;
		plain.readToPixels(expected);
		ASSERT_EQ(ground.getWidth(), expected.getWidth());
		int differing = 0;
		int lit = 0;
		for (int y = 0; y < expected.getHeight(); y += 2) {
			for (int x = 0; x < expected.getWidth(); x += 2) {
				const int g = ground.getColor(x, y).g;
				if (std::abs(g - expected.getColor(x, y).g) > 6) ++differing;
				if (g > 0) ++lit;
			}
		}
		EXPECT_EQ(differing, 0) << "frame " << frame;
		EXPECT_GT(lit, 1000) << "frame " << frame;
		if (differing > 0) {
			GLTestContext::saveIfFailed(ground, "terrain_ground_begun");
			GLTestContext::saveIfFailed(expected, "terrain_ground_plain");
			break;
		}
		++frame;
	}
}

INSTANTIATE_TEST_SUITE_P(Sizes, CanvasGL, ::testing::Values(0, 2048), [](const auto& info) {
	return info.param == 0 ? std::string("Large") : std::string("Fallback");
});

} // namespace
