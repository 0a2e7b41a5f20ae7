// Sparks without a canvas: bursts, the point-mass step and its damping on slow frames, ageing and
// colours, the caps, line widths by the music's energy, and the large spheres' caps, culling and
// tracks. Runs on a seeded random source and the test clock.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BeatDetection.h"
#include "CameraManager.h"
#include "SparkEmitter.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"
#include "ofxParticle3D.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;

bool near(const ofColor& a, const ofColor& b, int tolerance = 10) {
	return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

class Sparks : public ::testing::Test {
protected:
	void SetUp() override {
		ofSeedRandom(1234);
		ofSetElapsedTimeSource([this] { return micros; });
		CameraManager::__instance.getCamera()->setPosition(0, 10, -50);
		emitter.setBeatDetection(&detector); // as the dog scene does before the first update
	}
	void TearDown() override {
		emitter.spheres.clear();
		ofSetElapsedTimeSource({});
	}
	void withWorld() {
		world = AppPhysicsWorld::create();
		emitter.setup(world);
	}
	void frame(float dt = kDt) {
		micros += static_cast<uint64_t>(dt * 1e6);
		emitter.update(dt);
	}

	uint64_t micros = 3'000'000;
	std::shared_ptr<ofxBulletWorldRigid> world;
	BeatDetection detector; // no bands: energy 0
	SparkEmitter emitter;
};

TEST_F(Sparks, AFreshEmitterHoldsItsDefaults) {
	EXPECT_EQ(emitter.maxSparks, 4000);
	EXPECT_EQ(emitter.maxSpheres, 60); // also before setup
	EXPECT_EQ(emitter.lineWidth, 3);
	EXPECT_EQ(emitter.startColor, ofColor(255, 255, 0));
	EXPECT_EQ(emitter.endColor, ofColor(240, 20, 60));
	EXPECT_EQ(emitter.sparkMesh.getMode(), OF_PRIMITIVE_LINES);
	EXPECT_EQ(SparkEmitter().beatDetection, nullptr);
}

// Without a detector an update does nothing at all: sparks stand still and nothing is culled.
TEST_F(Sparks, WithoutADetectorNothingHappensAtAll) {
	withWorld();
	emitter.addInCircle(4100, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 1);
	emitter.addLargeSparks(70, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 45);
	emitter.spheres.front()->bRemove = true;
	emitter.sparks.front().age = 2;
	emitter.setBeatDetection(nullptr);
	const ofVec3f first = emitter.sparks.front().particle.position;
	const ofVec3f velocity = emitter.sparks.back().particle.velocity;
	for (int i = 0; i < 5; ++i) frame();
	EXPECT_EQ(emitter.sparks.size(), 4100u);
	EXPECT_EQ(emitter.spheres.size(), 70u);
	EXPECT_EQ(emitter.sparks.front().particle.position, first);
	EXPECT_EQ(emitter.sparks.back().particle.velocity, velocity);
	EXPECT_EQ(emitter.sparks.front().age, 2);
	EXPECT_EQ(emitter.sparkMesh.getNumVertices(), 0u);
	EXPECT_EQ(emitter.lineWidth, 3);

	emitter.setBeatDetection(&detector);
	frame();
	EXPECT_EQ(emitter.sparks.size(), 4000u);
	EXPECT_EQ(emitter.spheres.size(), 60u);
}

TEST_F(Sparks, BurstsStartInASquareAroundTheCentreAndFlyBackAcrossIt) {
	struct Case {
		int count;
		float amount;
		size_t added;
	};
	const ofVec3f centre(4, 2, 30);
	const ofVec3f up(0, 1, 0);
	for (const Case& c : {Case{0, 1, 0}, Case{-3, 1, 0}, Case{200, 1, 200}, Case{200, 0, 200}, Case{50, 0.4f, 50}}) {
		SparkEmitter e;
		e.addInCircle(c.count, centre, up, c.amount);
		ASSERT_EQ(e.sparks.size(), c.added) << c.count;
		for (const Spark& s : e.sparks) {
			const ofVec3f& p = s.particle.position;
			EXPECT_LE(std::fabs(p.x - centre.x), 1);
			EXPECT_LE(std::fabs(p.z - centre.z), 1);
			EXPECT_EQ(p.y, centre.y);
			EXPECT_EQ(s.trailPos(), p);
			EXPECT_EQ(s.color, ofColor(255, 255, 255, 255));
			EXPECT_FALSE(s.bHitTerrain);
			EXPECT_FALSE(s.isDead());
			EXPECT_EQ(s.age, 0);
			EXPECT_GE(s.particle.mass, 0.1f);
			EXPECT_LE(s.particle.mass, 6.5f);
			EXPECT_GE(s.lifespan, 0.2f);
			EXPECT_LE(s.lifespan, 3);
			const ofVec3f& v = s.particle.velocity;
			if (c.amount == 0) {
				EXPECT_EQ(v, ofVec3f(0, 0, 0));
				continue;
			}
			// Up by amount x (0.35..1), sideways back towards the centre by up to 1.5 times that.
			EXPECT_GE(v.y, 0.35f * c.amount - 1e-5f);
			EXPECT_LE(v.y, c.amount + 1e-5f);
			const ofVec3f across(centre.x - p.x, 0, centre.z - p.z);
			EXPECT_GE(ofVec3f(v.x, 0, v.z).dot(across), 0);
			EXPECT_LE(ofVec3f(v.x, 0, v.z).length(), 1.5f * c.amount + 1e-5f);
		}
	}
}

// The forces on a spark at p at time t: noise of at most 0.6 a side, and gravity.
ofVec3f noiseForce(const ofVec3f& p, float t) {
	const float k = 0.0001f;
	return ofVec3f(ofSignedNoise(p.x * k, p.z * k, t), ofSignedNoise(p.y * k, p.x * k, t),
	               ofSignedNoise(p.x * k, p.y * k, t)) *
	       0.6f;
}
const ofVec3f kGravity(0, -0.9f, 0);
ofVec3f sparkForce(const ofVec3f& p, float t) { return noiseForce(p, t) + kGravity; }

// One step from rest: the acceleration is (force - 0) x 0.1; the velocity gains it times the
// frames over the mass, at most 21.5 times it, just short of where the step diverges.
TEST_F(Sparks, OneStepGainsTheForceByFramesOverMassUpToTheCap) {
	struct Case {
		const char* what;
		float mass;
		float dt;
		float gain; // of the force
	};
	const Case cases[] = {
	        {"60 fps, lightest", 0.1f, kDt, 1},
	        {"60 fps, heaviest", 6.5f, kDt, 0.1f / 6.5f},
	        {"60 fps, mass 1", 1, kDt, 0.1f},
	        {"10 fps, mass 1", 1, 0.1f, 0.6f},
	        {"10 fps, mass 0.3: overshoots, and settles later", 0.3f, 0.1f, 2},
	        {"10 fps, lightest: capped", 0.1f, 0.1f, 2.15f},
	        {"mass 0 takes the acceleration as it is", 0, kDt, 0.1f},
	        {"mass 0, half-second frame: capped", 0, 0.5f, 2.15f},
	};
	for (const Case& c : cases) {
		SparkEmitter e;
		e.setBeatDetection(&detector);
		e.addInCircle(1, ofVec3f(1, 5, 2), ofVec3f(0, 1, 0), 0);
		Spark& s = e.sparks.front();
		s.particle.mass = c.mass;
		s.lifespan = 100;
		const ofVec3f p = s.particle.position;
		micros += static_cast<uint64_t>(c.dt * 1e6);
		const ofVec3f force = sparkForce(p, ofGetElapsedTimef());
		e.update(c.dt);
		ASSERT_EQ(e.sparks.size(), 1u) << c.what;
		const Spark& after = e.sparks.front();
		EXPECT_TRUE(after.particle.velocity.match(force * c.gain, 1e-5f))
		        << c.what << ": " << after.particle.velocity << " vs " << force * c.gain;
		// Velocity is in units per 60 fps frame, added once per update.
		EXPECT_TRUE(after.particle.position.match(p + after.particle.velocity, 1e-5f)) << c.what;
	}
}

// 10,000 updates against the step written out with the kit's particle (the acceleration kept, the
// next damping replacing it): the same to the bit below the cap, and settled at the force at the
// cap, at the bound of 22 frames over mass where that step stops settling, and far past it.
TEST_F(Sparks, TheStepIsExactBelowTheCapAndSettlesPastTheBound) {
	struct Case {
		float framesOverMass;
		bool exact;
	};
	const Case cases[] = {{15, true}, {21, true}, {21.5f, false}, {22, false}, {40, false}, {60, false}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.framesOverMass);
		SparkEmitter e;
		e.setBeatDetection(&detector);
		e.addInCircle(1, ofVec3f(1, 5, 2), ofVec3f(0, 1, 0), 1);
		Spark& s = e.sparks.front();
		s.particle.mass = 0.1f;
		s.lifespan = 1e9f;
		const float dt = c.framesOverMass * s.particle.mass / 60;
		ofxParticle3D expected = s.particle;
		// The clock stands still, so the force the spark settles at barely moves.
		for (int i = 0; i < 10000; ++i) {
			expected.addForce(noiseForce(expected.position, ofGetElapsedTimef()));
			expected.addForce(kGravity);
			expected.addDamping(0.1f);
			expected.velocity += expected.acceleration / expected.mass * (60 * dt);
			expected.position += expected.velocity;

			e.update(dt);
			ASSERT_EQ(e.sparks.size(), 1u);
			const ofVec3f& v = e.sparks.front().particle.velocity;
			ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << i;
			if (c.exact) {
				ASSERT_EQ(v, expected.velocity) << i;
				ASSERT_EQ(e.sparks.front().particle.position, expected.position) << i;
			}
		}
		const ofxParticle3D& particle = e.sparks.front().particle;
		EXPECT_LT(particle.velocity.distance(sparkForce(particle.position, ofGetElapsedTimef())), 0.01f)
		        << particle.velocity;
	}
}

TEST_F(Sparks, LightSparksStayBoundedOnSlowFrames) {
	SparkEmitter e;
	e.setBeatDetection(&detector);
	e.addInCircle(20, ofVec3f(0, 50, 0), ofVec3f(0, 1, 0), 1);
	for (Spark& s : e.sparks) {
		s.particle.mass = 0.1f;
		s.lifespan = 1000;
	}
	for (int i = 0; i < 60; ++i) {
		micros += 100'000;
		e.update(0.1f); // the slowest frame the application gives
	}
	ASSERT_EQ(e.sparks.size(), 20u);
	for (const Spark& s : e.sparks) {
		// Terminal speed is the force itself: gravity 0.9 and noise up to 0.6 per axis.
		EXPECT_LT(s.particle.velocity.length(), 2.0f) << s.particle.velocity;
	}
}

TEST_F(Sparks, SparksDieAtTheEndOfTheirLifeAndTheNewest4000Stay) {
	// Lifespans in seconds and updates at 60 fps.
	for (float life : {0.2f, 1.0f, 2.5f}) {
		SparkEmitter e;
		e.setBeatDetection(&detector);
		e.addInCircle(1, ofVec3f(0, 100, 0), ofVec3f(0, 1, 0), 0);
		e.sparks.front().lifespan = life;
		const int frames = static_cast<int>(std::lround(life * 60));
		for (int i = 0; i < frames - 2; ++i) e.update(kDt);
		EXPECT_EQ(e.sparks.size(), 1u) << life;
		for (int i = 0; i < 4; ++i) e.update(kDt);
		EXPECT_TRUE(e.sparks.empty()) << life;
	}

	SparkEmitter e;
	e.setBeatDetection(&detector);
	e.addInCircle(4100, ofVec3f(0, 100, 0), ofVec3f(0, 1, 0), 0);
	for (size_t i = 0; i < e.sparks.size(); ++i) e.sparks[i].lifespan = 100 + static_cast<float>(i);
	e.update(kDt);
	ASSERT_EQ(e.sparks.size(), 4000u);
	EXPECT_EQ(e.sparks.front().lifespan, 200); // the 101st added
	EXPECT_EQ(e.sparks.back().lifespan, 4199);
	// The line mesh holds each spark's head and tail.
	ASSERT_EQ(e.sparkMesh.getNumVertices(), 8000u);
	ASSERT_EQ(e.sparkMesh.getColors().size(), 8000u);
	EXPECT_EQ(e.sparkMesh.getVertices()[2], e.sparks[1].particle.position);
	EXPECT_EQ(e.sparkMesh.getVertices()[3], e.sparks[1].trailPos());
	EXPECT_EQ(e.sparkMesh.getColors()[3], ofFloatColor(e.sparks[1].color));
}

TEST_F(Sparks, YoungSparksTakeTheSecondColourAndFadeToTheFirst) {
	const ofColor fadeTo(0, 0, 255);
	const ofColor young(255, 0, 0);
	emitter.setColors(fadeTo, young);
	EXPECT_EQ(emitter.startColor, young);
	EXPECT_EQ(emitter.endColor, fadeTo);
	emitter.addInCircle(1, ofVec3f(0, 100, 0), ofVec3f(0, 1, 0), 0);
	emitter.sparks.front().lifespan = 3;

	// Held at the young colour through half its life, each update lerping a tenth from there.
	for (int i = 0; i < 80; ++i) {
		frame();
		ASSERT_EQ(emitter.sparks.front().color, young.getLerped(fadeTo, 0.1f)) << i;
	}
	for (int i = 0; i < 90; ++i) frame();
	ASSERT_EQ(emitter.sparks.size(), 1u);
	EXPECT_TRUE(near(emitter.sparks.front().color, fadeTo)) << emitter.sparks.front().color;
}

TEST_F(Sparks, LinesWidenWithTheAverageBandEnergy) {
	struct Case {
		const char* what;
		std::vector<float> pulses; // empty: a detector without bands
		bool detector;
		float width;
	};
	const Case cases[] = {
	        {"no detector: left as it was", {}, false, 3}, {"no bands", {}, true, 2},
	        {"quiet", {0.1f, 0.2f, 0.3f}, true, 2},        {"energy 0.3", {0.3f, 0.3f, 0.3f}, true, 2},
	        {"energy 0.5", {0.9f, 0.6f, 0}, true, 3},      {"energy 0.7", {0.7f, 0.7f, 0.7f}, true, 4},
	        {"all bands beating", {1, 1, 1}, true, 4},
	};
	for (const Case& c : cases) {
		BeatDetection detector;
		for (float pulse : c.pulses) {
			auto bin = std::make_shared<BinRect>();
			bin->pulse = pulse;
			detector.bins.push_back(bin);
		}
		SparkEmitter e;
		e.setBeatDetection(c.detector ? &detector : nullptr);
		e.update(kDt);
		EXPECT_NEAR(e.lineWidth, c.width, 1e-5f) << c.what;
	}
}

TEST_F(Sparks, SpheresAreSizedByMassAndTheNewest60Stay) {
	withWorld();
	emitter.addLargeSparks(0, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 45);
	EXPECT_TRUE(emitter.spheres.empty());
	emitter.addLargeSparks(250, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 45);
	ASSERT_EQ(emitter.spheres.size(), 250u);
	EXPECT_EQ(world->world->getNumCollisionObjects(), 250);
	for (const auto& ball : emitter.spheres) {
		const ofxBulletSphere& body = *ball->sphere;
		EXPECT_GE(body.mass, 0.05f);
		EXPECT_LE(body.mass, 0.1f);
		EXPECT_NEAR(body.getRadius(), ofMap(body.mass, 0.05f, 0.1f, 0.1f, 0.3f, true), 1e-5f);
		// Raised by its radius above its start, which lies within 1 of the centre.
		const ofVec3f q = body.getPosition();
		EXPECT_NEAR(q.y, 5 + body.getRadius(), 1e-5f);
		EXPECT_EQ(ball->lastPos, ofVec3f(q.x, 5, q.z));
		EXPECT_EQ(ball->prevPos, ball->lastPos);
		EXPECT_GE(ball->lifespan, 1);
		EXPECT_LE(ball->lifespan, 3);
		EXPECT_GE(ball->colorLerpSpeed, 0.1f);
		EXPECT_LE(ball->colorLerpSpeed, 0.2f);
	}
	const SparkSphere* oldestKept = emitter.spheres[190].get();
	frame();
	ASSERT_EQ(emitter.spheres.size(), 60u);
	EXPECT_EQ(emitter.spheres.front().get(), oldestKept);
	EXPECT_EQ(world->world->getNumCollisionObjects(), 60);
}

TEST_F(Sparks, SpheresMoreThan5BehindTheCameraGo) {
	withWorld();
	// Spheres start within 1 of z 0.
	struct Case {
		float cameraZ;
		size_t kept;
	};
	for (const Case& c : {Case{-20, 10}, Case{3.9f, 10}, Case{6.5f, 0}, Case{40, 0}}) {
		emitter.spheres.clear();
		emitter.addLargeSparks(10, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 45);
		CameraManager::__instance.getCamera()->setPosition(0, 10, c.cameraZ);
		frame();
		EXPECT_EQ(emitter.spheres.size(), c.kept) << c.cameraZ;
	}
}

void teleport(ofxBulletSphere& body, const ofVec3f& p) {
	btTransform t;
	t.setIdentity();
	t.setOrigin(btVector3(p.x, p.y, p.z));
	body.getRigidBody()->setWorldTransform(t);
	body.getRigidBody()->getMotionState()->setWorldTransform(t);
}

TEST_F(Sparks, ASphereRecordsATrackOnlyOnceItMovedMoreThanATenthOfAUnit) {
	withWorld();
	emitter.addLargeSparks(1, ofVec3f(0, 5, 0), ofVec3f(0, 1, 0), 0);
	SparkSphere& ball = *emitter.spheres.front();
	const ofVec3f start = ball.lastPos;
	struct Step {
		ofVec3f offset; // from the start
		bool moved;
		ofVec3f lastPos; // from the start
	};
	// Squared distances from the last recorded point: 0.04, 0.0841, then 0.0961.
	const Step steps[] = {
	        {ofVec3f(0, 0.2f, 0), false, ofVec3f(0, 0, 0)},
	        {ofVec3f(0.29f, 0, 0), false, ofVec3f(0, 0, 0)},
	        {ofVec3f(0.31f, 0, 0), true, ofVec3f(0.31f, 0, 0)},
	        {ofVec3f(0.31f, 0, 0.25f), true, ofVec3f(0.31f, 0, 0)}, // still unpainted
	};
	for (const Step& s : steps) {
		teleport(*ball.sphere, start + s.offset);
		frame();
		EXPECT_EQ(ball.bMoved, s.moved) << s.offset;
		EXPECT_TRUE(ball.lastPos.match(start + s.lastPos, 1e-5f)) << s.offset;
	}
	EXPECT_EQ(ball.prevPos, start);
}

} // namespace
