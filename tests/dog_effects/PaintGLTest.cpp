// The effects' painting into the terrain's canvas on a real GL context: grounded sparks paint
// once where they lie, sphere tracks only once a sphere moved, the scorch disc's size at the
// beam's canvas pixel; nothing off the terrain and nothing without a canvas. And a beam draws
// its band at its foot, on the terrain or off it.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "AppPhysicsWorld.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "LightningManager.h"
#include "BeatDetection.h"
#include "SparkEmitter.h"
#include "TerrainManager.h"
#include "ofGLRenderer.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletBox.h"
#include "ofxBulletWorldRigid.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;

// Brightest channel sum in a square around a pixel, wrapped over the canvas.
int brightestAround(const ofPixels& pix, float cx, float cy, int radius) {
	int best = 0;
	const int w = static_cast<int>(pix.getWidth());
	const int h = static_cast<int>(pix.getHeight());
	for (int dy = -radius; dy <= radius; ++dy)
		for (int dx = -radius; dx <= radius; ++dx) {
			// Adding w before the second modulo keeps negative offsets on the canvas: with w 400,
			// a pixel 3 left of x 0 gives (-3 % 400 + 400) % 400 = 397, so a square near an edge
			// wraps to the far side.
			int x = ((static_cast<int>(cx) + dx) % w + w) % w;
			int y = ((static_cast<int>(cy) + dy) % h + h) % h;
			ofColor c = pix.getColor(x, y);
			// The sum runs from 0 to 765, so the tests' thresholds of 400 and 200 need more than
			// one full channel lit.
			best = std::max(best, c.r + c.g + c.b);
		}
	return best;
}

// Counts channel bytes above zero, not pixels: one white RGB pixel counts three, and an alpha of
// 255 counts once per pixel, which the window test below relies on.
int litPixels(const ofPixels& pix) {
	int lit = 0;
	const unsigned char* p = pix.getPixels();
	const size_t n = static_cast<size_t>(pix.getWidth()) * pix.getHeight() * pix.getNumChannels();
	for (size_t i = 0; i < n; ++i) lit += p[i] > 0;
	return lit;
}

class PaintGL : public ::testing::Test {
protected:
	void SetUp() override {
		// Every test here draws, so without a context the test is skipped before any world or
		// terrain is made.
		if (!context.open(400, 300)) GTEST_SKIP() << "no GL context";
		ofSeedRandom(99);
		ofSetDataPathRoot(std::string(KELVORY_SOURCE_DIR) + "/data/");
		// The elapsed time reads micros, so the clock moves only through frame(); a manager
		// updated without frame() sees a frozen clock.
		ofSetElapsedTimeSource([this] { return micros; });
		world = AppPhysicsWorld::create();
		terrain.setupParams();
		terrain.setup(world, 2, 2);
		// Flat ground at height 0 from x -60 to 60, z about -70 to 66, with its physics.
		terrain.addTiles(ofVec3f(0, 0, 20), 0);
		terrain.update(kDt);
		CameraManager::__instance.getCamera()->setPosition(0, 10, -100);
		emitter.setup(world);
		emitter.setBeatDetection(&detector); // as the dog scene does before the first update
	}
	void TearDown() override {
		emitter.spheres.clear();
		boxes.clear();
		terrain.exit();
		ofSetElapsedTimeSource({});
	}
	// Clears the canvas, paints with fn and returns the canvas.
	template <class F>
	ofPixels paint(F fn) {
		ofFbo* fbo = terrain.getFbo();
		// Clearing to opaque black leaves the colour channels at zero, so any painted colour
		// stands out in the readback.
		fbo->begin(true);
		ofClear(0, 0, 0, 255);
		fn();
		fbo->end();
		ofPixels pix;
		fbo->readToPixels(pix);
		return pix;
	}
	void boxAbove(const ofVec3f& p) {
		auto box = std::make_shared<ofxBulletBox>();
		// Mass 0 makes the box static, so it stays put, centred 3 above the point, through every
		// frame of the case.
		box->create(world->world, p + ofVec3f(0, 3, 0), 0, 2, 1, 2);
		box->add();
		boxes.push_back(box);
	}
	void frame() {
		// 16,667 µs is one 60 fps frame, so the clock and the kDt given to update stay in step.
		micros += 16'667;
		emitter.update(kDt);
	}

	GLTestContext context;
	uint64_t micros = 5'000'000;
	std::shared_ptr<ofxBulletWorldRigid> world;
	TerrainManager& terrain = TerrainManager::__instance;
	BeatDetection detector; // no bands: energy 0
	SparkEmitter emitter;
	std::vector<std::shared_ptr<ofxBulletBox>> boxes;
};

TEST_F(PaintGL, AGroundedSparkPaintsItsStreakOnceAndGoes) {
	struct Case {
		const char* what;
		ofVec3f at;
		bool box;
		bool grounded;
		bool painted;
	};
	// Grounding and painting are separate: a spark under a box off the terrain is grounded but has
	// no canvas pixel to paint, and one in the open is never grounded and paints nothing.
	const Case cases[] = {
	        {"under a box on the terrain", ofVec3f(3, 0.5f, 30), true, true, true},
	        {"under the ground", ofVec3f(-7, -1, 12), false, true, true},
	        {"under a box off the terrain", ofVec3f(300, 0.5f, 30), true, true, false},
	        {"in the open", ofVec3f(3, 0.5f, 30), false, false, false},
	};
	for (const Case& c : cases) {
		emitter.sparks.clear();
		boxes.clear();
		if (c.box) boxAbove(c.at);
		emitter.setColors(ofColor(255, 255, 0), ofColor(255, 255, 0));
		emitter.addInCircle(1, c.at, ofVec3f(0, 1, 0), 0);
		Spark& s = emitter.sparks.front();
		// Head and trail both start at the case's point, so the streak after one frame runs from
		// there along the velocity.
		s.particle.position = s.trailPos() = c.at;
		s.particle.velocity.set(0.2f, 0, 0); // a streak of about 10 canvas pixels
		// A mass near the top of the burst's range keeps the forces from bending the streak much,
		// and a 3 s life means only grounding can end the spark within these two frames.
		s.particle.mass = 6;
		s.lifespan = 3;

		frame();
		ASSERT_EQ(emitter.sparks.size(), 1u) << c.what;
		EXPECT_EQ(emitter.sparks.front().bHitTerrain, c.grounded) << c.what;
		// The head is read after the step; the check looks 4 pixels behind it, inside the streak
		// of about 10 pixels.
		const ofVec2f head = terrain.getFboTCoordFromWorldPos(emitter.sparks.front().particle.position);
		ofPixels pix =
		        paint([&] { emitter.drawIntoTerrain(terrain.getFbo()->getWidth(), terrain.getFbo()->getHeight()); });
		if (c.painted) {
			EXPECT_GT(brightestAround(pix, head.x - 4, head.y, 2), 400) << c.what;
		} else {
			EXPECT_EQ(litPixels(pix), 0) << c.what;
		}

		frame();
		// A grounded spark is gone after its one paint, while an ungrounded one lives on without
		// painting.
		EXPECT_EQ(emitter.sparks.size(), c.grounded ? 0u : 1u) << c.what;
		// The sizes passed in do not place the paint: the scorch test also passes 0, 0 and still
		// expects a disc.
		pix = paint([&] { emitter.drawIntoTerrain(0, 0); });
		EXPECT_EQ(litPixels(pix), 0) << c.what << ": painted twice";
		GLTestContext::saveIfFailed(pix, "dog_effects_spark_paint");
	}
}

void teleport(ofxBulletSphere& body, const ofVec3f& p) {
	btTransform t;
	t.setIdentity();
	t.setOrigin(btVector3(p.x, p.y, p.z));
	// Both the body and its motion state get the new transform, so the sphere reads as moved
	// without a physics step.
	body.getRigidBody()->setWorldTransform(t);
	body.getRigidBody()->getMotionState()->setWorldTransform(t);
}

TEST_F(PaintGL, ASphereTrackIsPaintedOnlyOnceItMovedAndOnlyOnTheTerrain) {
	struct Case {
		const char* what;
		ofVec3f from;
		ofVec3f by;
		bool painted;
	};
	// A move of 0.25 lies under the threshold the emitter tests put between 0.29 and 0.31. The
	// last case starts near x 59 and ends about 2 further, across the x 60 edge of the ground, and
	// is not painted.
	const Case cases[] = {
	        {"moved 0.25", ofVec3f(2, 0.3f, 25), ofVec3f(0.25f, 0, 0), false},
	        {"moved 2", ofVec3f(2, 0.3f, 25), ofVec3f(2, 0, 0), true},
	        {"moved 2 off the terrain", ofVec3f(200, 0.3f, 25), ofVec3f(2, 0, 0), false},
	        {"moved 2 onto the terrain from off it", ofVec3f(59, 0.3f, 25), ofVec3f(2, 0, 0), false},
	};
	emitter.setLargeColors(ofColor(255, 0, 0), ofColor(255, 0, 0));
	for (const Case& c : cases) {
		emitter.spheres.clear();
		emitter.addLargeSparks(1, c.from, ofVec3f(0, 1, 0), 0);
		SparkSphere& ball = *emitter.spheres.front();
		// The jump comes before the frame, so the single update sees the whole move as one step
		// from lastPos.
		teleport(*ball.sphere, ball.lastPos + c.by);
		frame();
		// After the frame lastPos has moved to the new spot, so stepping back half the move gives
		// the track's midpoint.
		const ofVec3f mid = ball.lastPos - c.by * 0.5f;
		const ofVec2f p = terrain.getFboTCoordFromWorldPos(mid);
		ofPixels pix = paint([&] { emitter.drawIntoTerrain(0, 0); });
		if (c.painted) {
			EXPECT_GT(brightestAround(pix, p.x, p.y, 1), 200) << c.what;
		} else {
			EXPECT_EQ(litPixels(pix), 0) << c.what;
		}
		// Painted or not, the track is done.
		EXPECT_FALSE(ball.bMoved) << c.what;
		pix = paint([&] { emitter.drawIntoTerrain(0, 0); });
		EXPECT_EQ(litPixels(pix), 0) << c.what << ": painted twice";
	}
}

TEST_F(PaintGL, TheScorchDiscGrowsWithTheBeamAtItsCanvasPixel) {
	struct Case {
		const char* what;
		int updates;
		float inside; // canvas pixels from the centre
		float outside;
	};
	// Radius = half-width x 90: 0.433 x 0.6 x 90 = 23.4 after one update, 54 at full strength.
	const Case cases[] = {{"first frame", 1, 21, 26}, {"full strength", 3, 51, 57}};
	const ofVec3f foot(4.3f, 0, 31.7f);
	for (const Case& c : cases) {
		LightningManager beams;
		beams.add(foot, ofColor(0, 200, 255));
		// A rise time of 10 s keeps each strike on the rising path, so 3 updates reach full
		// strength (0.433, 0.767, then 1).
		beams.strikes.front()->riseTime = 10;
		for (int i = 0; i < c.updates; ++i) frame(), beams.update(kDt);
		const ofVec2f centre = terrain.getFboTCoordFromWorldPos(foot);
		ofPixels pix = paint([&] { beams.drawIntoTerrain(0, 0); });
		// The disc is filled with the beam's own colour right at the foot's canvas pixel.
		EXPECT_EQ(pix.getColor(static_cast<int>(centre.x), static_cast<int>(centre.y)), ofColor(0, 200, 255)) << c.what;
		// Eight directions 45° apart check that the disc is round: 21 and 26 bracket the first
		// frame's radius of 23.4, and 51 and 57 bracket 54.
		for (float angle = 0; angle < 360; angle += 45) {
			ofVec2f dir(1, 0);
			dir.rotate(angle);
			ofVec2f in = centre + dir * c.inside;
			ofVec2f out = centre + dir * c.outside;
			EXPECT_EQ(pix.getColor(static_cast<int>(in.x), static_cast<int>(in.y)), ofColor(0, 200, 255))
			        << c.what << " at " << angle;
			EXPECT_EQ(pix.getColor(static_cast<int>(out.x), static_cast<int>(out.y)), ofColor(0, 0, 0))
			        << c.what << " at " << angle;
		}
		GLTestContext::saveIfFailed(pix, "dog_effects_scorch");
	}

	LightningManager offTerrain;
	// At x 400 the foot is off the terrain, so even a full-strength beam leaves the canvas black.
	offTerrain.add(ofVec3f(400, 0, 30), ofColor(0, 200, 255));
	for (int i = 0; i < 3; ++i) offTerrain.update(kDt);
	EXPECT_EQ(litPixels(paint([&] { offTerrain.drawIntoTerrain(0, 0); })), 0);
}

TEST_F(PaintGL, WithoutACanvasNothingIsPaintedIntoTheWindow) {
	// Points whose canvas pixels lie inside the window.
	LightningManager beams;
	beams.add(ofVec3f(4, 0, 3), ofColor(255, 255, 255));
	for (int i = 0; i < 3; ++i) beams.update(kDt);
	emitter.addLargeSparks(1, ofVec3f(2, 0.3f, 4), ofVec3f(0, 1, 0), 0);
	// A 3-unit jump is far above the track threshold, so the sphere has a track to paint.
	teleport(*emitter.spheres.front()->sphere, emitter.spheres.front()->lastPos + ofVec3f(3, 0, 0));
	// Starting at y -1 puts the spark under the flat ground at 0, so the frame grounds it, as the
	// assert below requires.
	emitter.addInCircle(1, ofVec3f(4, -1, 4), ofVec3f(0, 1, 0), 0);
	emitter.sparks.front().particle.velocity.set(0.5f, 0, 0);
	frame();
	ASSERT_TRUE(emitter.sparks.front().bHitTerrain);

	terrain.fbo = ofFbo(); // as when both allocations failed
	ofBackground(0);
	// The frame is opened around the paint calls so that any stray drawing would land in the
	// window read back below.
	ofGLBeginFrame();
	ofFbo* canvas = terrain.getFbo();
	canvas->begin(true); // binds nothing
	beams.drawIntoTerrain(0, 0);
	emitter.drawIntoTerrain(0, 0);
	canvas->end();
	ofGLEndFrame();
	EXPECT_EQ(litPixels(GLTestContext::readWindow()), 300 * 400) // only the alpha channel
	        << "something was painted into the window";
}

TEST_F(PaintGL, ABeamDrawsItsBandAtItsFootOnOrOffTheTerrain) {
	for (const ofVec3f& foot : {ofVec3f(0, 0, 20), ofVec3f(500, 0, 20)}) {
		LightningManager beams;
		beams.add(foot, ofColor(0, 255, 0));
		for (int i = 0; i < 3; ++i) beams.update(kDt);
		ofCamera& cam = *CameraManager::__instance.getCamera();
		// The camera sits 30 back from the foot, level with a point 10 up it, so the beam's middle
		// lands mid-screen.
		cam.setPosition(foot + ofVec3f(0, 10, -30));
		cam.lookAt(foot + ofVec3f(0, 10, 0));

		ofBackground(0);
		ofGLBeginFrame();
		cam.begin();
		ofEnableDepthTest();
		beams.draw();
		ofDisableDepthTest();
		cam.end();
		ofGLEndFrame();
		ofPixels pix = GLTestContext::readWindow();
		const ofVec3f mid = cam.worldToScreen(foot + ofVec3f(0, 10, 0));
		const ofColor c = pix.getColor(static_cast<int>(mid.x), static_cast<int>(mid.y));
		// The middle may show the band's colour or the white core, depending on the flicker. A
		// point 3 units to the side must stay black, so the band is narrower than that.
		EXPECT_TRUE(near(c, ofColor(0, 255, 0)) || near(c, ofColor(255, 255, 255))) << foot << ": " << c;
		const ofVec3f aside = cam.worldToScreen(foot + ofVec3f(3, 10, 0));
		EXPECT_TRUE(near(pix.getColor(static_cast<int>(aside.x), static_cast<int>(aside.y)), ofColor(0, 0, 0))) << foot;
		GLTestContext::saveIfFailed(pix, "dog_effects_beam");
	}
}

} // namespace
