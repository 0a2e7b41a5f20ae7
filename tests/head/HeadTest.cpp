// The whole head on the committed model and on small fixtures: loading, resting places,
// break-apart, eyes and lasers, missing bones and teardown.
#include <cmath>
#include <limits>

#include "ExpectNear.h"
#include "HeadFixture.h"
#include "ofxFBXBone.h"

namespace {

using kelvory_test::finite;

int countBroken(const Head& head) {
	int n = 0;
	for (bool b : head.brokenTris) n += b;
	return n;
}

} // namespace

using HeadTest = HeadFixture;

TEST_F(HeadTest, LoadLinesSayWhatLoaded) {
	struct Case {
		std::string root;
		const char* headLine;
		const char* eyeLine;
		bool hasTris;
	};
	const Case cases[] = {
	        {std::string(KELVORY_SOURCE_DIR) + "/data/", "Head :: scene : loaded the scene OK",
	         "Head :: eye scene : loaded the scene OK", true},
	        {std::string(KELVORY_BINARY_DIR) + "/head-test-data/empty/", "Head :: scene : Error loading the scene",
	         "Head :: eye scene : Error loading the scene", false},
	};
	std::filesystem::create_directories(cases[1].root);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.root);
		useData(c.root);
		std::string out = makeHead();
		EXPECT_NE(out.find(std::string(c.headLine) + "\n"), std::string::npos) << out;
		EXPECT_NE(out.find(std::string(c.eyeLine) + "\n"), std::string::npos);
		EXPECT_EQ(head->getTotalTris() > 0, c.hasTris);
		EXPECT_EQ(head->eyes.size(), 2u); // made from the eye scene, loaded or not
		frames(3);
		EXPECT_EQ(head->intactMesh.getNumVertices() > 0, c.hasTris);
		// Without a mesh the break still prints, drops the eyes and starts the particle step.
		const int total = head->getTotalTris();
		std::string lines = quietly([this] { head->breakApart(5); });
		const int broken = c.hasTris ? 5 : 0;
		EXPECT_EQ(head->totalBrokenOffTris, broken);
		EXPECT_EQ(head->breakParticles.size(), static_cast<size_t>(broken));
		EXPECT_EQ(lines, "totalBrokenOffTris: 0 / " + std::to_string(total) + "\nNOW totalBrokenOffTris: " +
		                         std::to_string(broken) + " / " + std::to_string(total) + "\n");
		EXPECT_TRUE(head->eyes.empty());
		EXPECT_TRUE(head->bBroken);
		quietly([this] { head.reset(); });
	}
}

TEST_F(HeadTest, BrainRestsAboveTheNeckAndEyesSitOnTheirBones) {
	makeHead();
	frames(5);
	ofxFBXBone* neck = head->bones[HeadBoneKey::Neck]->bone;
	ASSERT_NE(neck, nullptr);
	ofVec3f neckWorld = toWorld(neck->getGlobalPosition());
	ofVec3f brain = head->brain.node.getGlobalPosition();
	// 60 along the brain's own y axis from the neck: up and out of the skull.
	EXPECT_NEAR(brain.distance(neckWorld), 60, 1e-2);
	EXPECT_NEAR((brain - neckWorld).getNormalized().dot(head->brain.node.getYAxis()), 1, 1e-4);
	EXPECT_GT(brain.y - neckWorld.y, 50);
	EXPECT_NEAR(head->brain.node.getScale().x, 100, 1e-4);

	const std::pair<int, HeadBoneKey> seats[] = {{0, HeadBoneKey::EyeL}, {1, HeadBoneKey::EyeR}};
	for (auto [eyeIndex, key] : seats) {
		SCOPED_TRACE(eyeIndex);
		HeadEye& eye = *head->eyes[eyeIndex];
		EXPECT_EQ(eye.headBone, head->bones[key]);
		ASSERT_NE(eye.headBone->bone, nullptr);
		ofVec3f seat = toWorld(eye.headBone->bone->getGlobalPosition());
		EXPECT_NEAR(eye.basePos.distance(seat), 0, 1e-3);
		EXPECT_NEAR(eye.manager.getPosition().distance(seat), 0, 1e-3);
		ofQuaternion q = eye.manager.getGlobalOrientation();
		EXPECT_NEAR(q.length(), 1, 1e-3);
	}
	// In the model's own frame (up +y): both eyes ahead of the neck, and the left eye on the head's
	// left, which is up x forward in a right-handed frame.
	const ofVec3f left = head->eyes[0]->headBone->bone->getGlobalPosition();
	const ofVec3f right = head->eyes[1]->headBone->bone->getGlobalPosition();
	const ofVec3f neckAt = neck->getGlobalPosition();
	ofVec3f forward = (left + right) / 2 - neckAt;
	forward.y = 0;
	ASSERT_GT(forward.length(), 1e-3f);
	const ofVec3f headLeft = ofVec3f(0, 1, 0).getCrossed(forward).getNormalized();
	EXPECT_GT((left - right).dot(headLeft), 1) << "left " << left << ", right " << right << ", neck " << neckAt;
}

// Breaks in face order, skipping faces already broken, and never more than there are.
TEST_F(HeadTest, BreakApartTakesIntactFacesInOrder) {
	makeHead();
	frames(2);
	int total = head->getTotalTris();
	ASSERT_GT(total, 100);
	struct Step {
		int n;
		int brokenAfter;
	};
	const Step steps[] = {{10, 10}, {5, 15}, {0, 15}, {-3, 15}, {total * 2, total}, {7, total}};
	for (const Step& s : steps) {
		SCOPED_TRACE(s.n);
		quietly([&] { head->breakApart(s.n); });
		EXPECT_EQ(head->totalBrokenOffTris, s.brokenAfter);
		EXPECT_EQ(countBroken(*head), s.brokenAfter);
		if (s.brokenAfter < total) {
			// A consecutive run from the first face.
			EXPECT_TRUE(head->brokenTris[s.brokenAfter - 1]);
			EXPECT_FALSE(head->brokenTris[s.brokenAfter]);
		}
		frame();
		EXPECT_EQ(static_cast<int>(head->intactMesh.getNumVertices()), 3 * (total - s.brokenAfter));
		EXPECT_EQ(head->brokenMesh.getNumVertices(), 3 * head->breakParticles.size());
		for (const HeadBreakParticle& bp : head->breakParticles) EXPECT_TRUE(bp.bLaunched);
	}
	EXPECT_TRUE(head->eyes.empty());
}

TEST_F(HeadTest, BreakCountIsClampedAndNaNBreaksNothing) {
	makeHead();
	int total = head->getTotalTris();
	struct Case {
		float amount;
		int count;
	};
	const Case cases[] = {{0.5f, static_cast<int>(roundf(total * 0.5f))},
	                      {1, total},
	                      {0, 0},
	                      {-0.3f, 0},
	                      {2.5f, total},
	                      {1e30f, total},
	                      {std::numeric_limits<float>::infinity(), total},
	                      {-std::numeric_limits<float>::infinity(), 0},
	                      {std::numeric_limits<float>::quiet_NaN(), 0}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.amount);
		EXPECT_EQ(head->getBreakCount(c.amount), c.count);
	}
}

TEST_F(HeadTest, FlyingTrianglesAgeFadeAndLeave) {
	makeHead();
	frames(2);
	quietly([this] { head->breakApart(40); });
	ASSERT_EQ(head->breakParticles.size(), 40u);
	for (const HeadBreakParticle& bp : head->breakParticles) {
		EXPECT_GE(bp.lifespan, 1);
		EXPECT_LE(bp.lifespan, 4);
		EXPECT_GE(bp.particle.mass, 0.1f);
		EXPECT_LE(bp.particle.mass, 1);
	}
	frames(1);
	// Fresh triangles are white.
	for (const ofFloatColor& c : head->brokenMesh.getColors()) EXPECT_GT(c.r, 0.95f);
	frames(60);
	for (const HeadBreakParticle& bp : head->breakParticles) EXPECT_NEAR(bp.life, 1 - 61 / 60.0f / bp.lifespan, 0.02f);
	// All of them rise out of sight within half a minute and are removed.
	for (int i = 0; i < 1800 && !head->breakParticles.empty(); ++i) frames(1);
	EXPECT_TRUE(head->breakParticles.empty());
	EXPECT_EQ(head->brokenMesh.getNumVertices(), 0u);
}

TEST_F(HeadTest, PoppingEyesOneAtATimeAndCapsulesOnce) {
	makeHead();
	frames(3);
	struct Step {
		int popped;
		int bodies;
		int constraints;
	};
	const Step steps[] = {{1, 6 + 2, 6}, {2, 12 + 2, 12}, {2, 12 + 2, 12}};
	std::shared_ptr<ofxBulletCapsule> big;
	for (const Step& s : steps) {
		quietly([this] { head->popOutEye(); });
		frames(2);
		int popped = head->eyes[0]->bPopped + head->eyes[1]->bPopped;
		EXPECT_EQ(popped, s.popped);
		EXPECT_EQ(bodies(), s.bodies);
		EXPECT_EQ(constraints(), s.constraints);
		ASSERT_TRUE(head->bigCapsule && head->smallCapsule);
		if (!big) big = head->bigCapsule;
		EXPECT_EQ(head->bigCapsule, big);
	}
	// The capsules follow the neck and stay finite.
	btTransform t;
	head->bigCapsule->getRigidBody()->getMotionState()->getWorldTransform(t);
	EXPECT_TRUE(std::isfinite(t.getOrigin().x()) && std::isfinite(t.getRotation().w()));

	// An eye out leaves its lids wide: open × 1.1 .. × 0.9 for the upper lid.
	HeadBone& topR = *head->bones[HeadBoneKey::LidTopR];
	EXPECT_NEAR(topR.axis(BoneAxis::Y).minAngle, 12 * 1.1f, 1e-4);
	EXPECT_NEAR(topR.axis(BoneAxis::Y).maxAngle, 12 * 0.9f, 1e-4);
	HeadBone& bottomL = *head->bones[HeadBoneKey::LidBottomL];
	EXPECT_NEAR(bottomL.axis(BoneAxis::Y).minAngle, -8 * 1.5f, 1e-4);
	EXPECT_NEAR(bottomL.axis(BoneAxis::Y).maxAngle, -8 * 1.25f, 1e-4);
}

TEST_F(HeadTest, PoppingAfterABreakPopsNothing) {
	makeHead();
	frames(2);
	quietly([this] { head->breakApart(3); });
	quietly([this] { head->popOutEye(); });
	EXPECT_TRUE(head->eyes.empty());
	// The capsules are still made, once.
	EXPECT_TRUE(head->bigCapsule && head->smallCapsule);
	EXPECT_EQ(bodies(), 2);
	frames(2);
}

// When the eyes fire: idle mouse on every third frame at a strong beat, or a held button on every
// tenth frame; seated eyes never fire, nor anything after a break.
TEST_F(HeadTest, LasersFireByTheRules) {
	struct Case {
		bool interacting;
		bool pressed;
		float beat;
		uint64_t frame;
		bool fires;
	};
	const Case cases[] = {
	        {false, false, 1.0f, 30, true},  {false, false, 0.9f, 33, true}, {false, false, 1.0f, 31, false},
	        {false, false, 0.8f, 30, false}, {true, false, 1.0f, 30, false}, {true, true, 0.0f, 40, true},
	        {false, true, 0.0f, 45, false},  {false, true, 0.0f, 50, true},
	};
	makeHead();
	frames(2);
	quietly([this] { head->popOutEye(); });
	frames(2);
	HeadEye& popped = head->eyes[0]->bPopped ? *head->eyes[0] : *head->eyes[1];
	HeadEye& seated = head->eyes[0]->bPopped ? *head->eyes[1] : *head->eyes[0];
	for (const Case& c : cases) {
		SCOPED_TRACE(c.frame);
		micros += 1'000'000;
		ofAppFrameState::lastTimeMouseWasGoodToMe = c.interacting ? ofGetElapsedTimef() : -1000;
		ofSetMousePressedState(0, c.pressed);
		head->beatLevel = c.beat;
		popped.lastLaserTime = -1000;
		ofSetFrameNum(c.frame);
		quietly([this] { head->update(1 / 60.0f); });
		EXPECT_EQ(popped.lastLaserTime == ofGetElapsedTimef(), c.fires);
		EXPECT_EQ(seated.lastLaserTime, -1000.0f);
	}
	ofSetMousePressedState(0, false);
}

TEST_F(HeadTest, AModelLackingBonesRunsWithoutThem) {
	useData(fixtureData("no_bones.fbx"));
	std::string out = makeHead();
	// Every bone stays null, and the head says nothing of its own about it.
	for (auto& entry : head->bones) EXPECT_EQ(entry.second->bone, nullptr) << entry.second->name;
	EXPECT_EQ(out.find("Head :: setup"), std::string::npos) << out;
	EXPECT_EQ(head->getTotalTris(), 4);
	for (auto& entry : head->bones) entry.second->axis(BoneAxis::Y).bEnabled = true;
	frames(3);
	quietly([this] { head->popOutEye(); });
	quietly([this] { head->popOutEye(); });
	frames(30);
	// Nothing placed the brain; the eyes dangle and stay finite.
	EXPECT_EQ(head->brain.node.getPosition(), ofVec3f(0, 0, 0));
	for (auto& eye : head->eyes)
		for (auto& s : eye->spheres) EXPECT_TRUE(finite(s->getPosition()));
	EXPECT_EQ(head->intactMesh.getNumVertices(), 12u);
	quietly([this] { head->breakApart(2); });
	frames(2);
	EXPECT_EQ(head->intactMesh.getNumVertices(), 6u);
}

TEST_F(HeadTest, FewTrianglesBreakByHand) {
	useData(fixtureData("few_tris.fbx"));
	std::string out = makeHead();
	EXPECT_EQ(out.find("did not find the bone"), std::string::npos) << out;
	ASSERT_EQ(head->getTotalTris(), 4);
	frames(2);
	// The fixture's faces point to -Y in the model; in the world they face the camera's side.
	const std::vector<ofVec3f>& normals = head->intactMesh.getNormals();
	ASSERT_EQ(normals.size(), 12u);
	const std::vector<ofVec3f>& verts = head->intactMesh.getVertices();
	ofVec3f faceNormal = (verts[1] - verts[0]).getCrossed(verts[2] - verts[0]).getNormalized();
	ofVec3f turned = head->manager.getOrientationQuat() * ofVec3f(0, -1, 0);
	EXPECT_GT(std::abs(faceNormal.dot(turned)), 0.99f);

	struct Step {
		int n;
		int particles;
		int intactVerts;
	};
	const Step steps[] = {{1, 1, 9}, {2, 3, 3}, {5, 4, 0}, {1, 4, 0}};
	for (const Step& s : steps) {
		SCOPED_TRACE(s.n);
		quietly([&] { head->breakApart(s.n); });
		frames(1);
		EXPECT_EQ(static_cast<int>(head->breakParticles.size()), s.particles);
		EXPECT_EQ(static_cast<int>(head->intactMesh.getNumVertices()), s.intactVerts);
	}
}

// The intact mesh's normals turn into world space with its vertices.
TEST_F(HeadTest, IntactNormalsAreInWorldSpace) {
	useData(fixtureData("few_tris.fbx"));
	makeHead();
	frames(2);
	const std::vector<ofVec3f>& normals = head->intactMesh.getNormals();
	ASSERT_FALSE(normals.empty());
	ofVec3f worldFacing = head->manager.getOrientationQuat() * ofVec3f(0, -1, 0);
	for (const ofVec3f& n : normals) {
		EXPECT_NEAR(n.length(), 1, 1e-3);
		EXPECT_NEAR(std::abs(n.dot(worldFacing)), 1, 1e-3);
	}
}

TEST_F(HeadTest, DestroyingABrokenHeadReturnsTheWorldsCounts) {
	int before = bodies();
	int beforeConstraints = constraints();
	makeHead();
	frames(2);
	quietly([this] {
		head->popOutEye();
		head->popOutEye();
	});
	frames(10);
	EXPECT_EQ(bodies(), before + 14);
	quietly([this] { head->breakApart(50); });
	// The eyes went with the break; the capsules stay with the head.
	EXPECT_EQ(bodies(), before + 2);
	EXPECT_EQ(constraints(), beforeConstraints);
	frames(5);
	quietly([this] { head.reset(); });
	EXPECT_EQ(bodies(), before);
	EXPECT_EQ(constraints(), beforeConstraints);
}

// A replay rebuilds the head; under the leak checker twenty rebuilds must leave nothing behind.
TEST_F(HeadTest, TwentyRebuildsLeaveNothing) {
	for (int i = 0; i < 20; ++i) {
		SCOPED_TRACE(i);
		makeHead();
		frames(2);
		quietly([this] { head->popOutEye(); });
		frames(2);
		if (i % 2) quietly([this] { head->breakApart(30); });
		frames(2);
		quietly([this] { head.reset(); });
		EXPECT_EQ(bodies(), 0);
		EXPECT_EQ(constraints(), 0);
	}
}

TEST_F(HeadTest, ThirtySecondsOfLaseringStaysFinite) {
	makeHead();
	frames(2);
	quietly([this] {
		head->popOutEye();
		head->popOutEye();
	});
	ofSetMousePressedState(0, true);
	ofAppFrameState::lastTimeMouseWasGoodToMe = -1000;
	head->beatLevel = 1;
	frames(30 * 60);
	ofSetMousePressedState(0, false);
	for (auto& eye : head->eyes) {
		EXPECT_TRUE(finite(eye->laserDir));
		EXPECT_NEAR(eye->laserDir.length(), 1, 1e-3);
		for (auto& s : eye->spheres) {
			EXPECT_TRUE(finite(s->getPosition()));
			// Still hanging near the socket, not flung away by the recoil.
			EXPECT_LT(s->getPosition().distance(eye->basePos), 200);
		}
		for (const ofVec3f& v : eye->tubeMesh.getVertices()) ASSERT_TRUE(finite(v));
	}
}

// Without "eye.fbx" both eyes are still made, each with its own player of the empty eye scene:
// they pop out on their chains, fire and draw nothing of their own, and the head runs on.
TEST_F(HeadTest, WithoutTheEyeModelTwoEmptyEyesPopChainAndFire) {
	namespace fs = std::filesystem;
	const fs::path noEyes = fs::path(fixtureData("few_tris.fbx"));
	fs::remove(noEyes / "eye.fbx");
	useData(noEyes.string());
	testing::internal::CaptureStderr();
	const std::string out = makeHead();
	const std::string log = testing::internal::GetCapturedStderr();
	EXPECT_NE(out.find("Head :: scene : loaded the scene OK\n"), std::string::npos) << out;
	EXPECT_NE(out.find("Head :: eye scene : Error loading the scene\n"), std::string::npos) << out;
	// Only the line of its own: no second report of the failed load, and no player warning.
	EXPECT_EQ(out.find("Head :: setup"), std::string::npos) << out;
	EXPECT_EQ(log.find("Head"), std::string::npos) << log;
	EXPECT_EQ((out + log).find("FbxScene is NULL"), std::string::npos);
	ASSERT_EQ(head->eyes.size(), 2u);
	EXPECT_NE(head->eyes[0]->manager.getFbxScene(), nullptr);
	EXPECT_EQ(head->eyes[0]->manager.getFbxScene(), head->eyes[1]->manager.getFbxScene());
	EXPECT_TRUE(head->eyes[0]->manager.getMeshes().empty());
	EXPECT_EQ(head->eyes[0]->headBone, head->bones[HeadBoneKey::EyeL]);
	EXPECT_EQ(head->eyes[1]->headBone, head->bones[HeadBoneKey::EyeR]);
	EXPECT_EQ(head->getTotalTris(), 4);
	frames(3);

	quietly([this] {
		head->popOutEye();
		head->popOutEye();
	});
	EXPECT_TRUE(head->eyes[0]->bPopped && head->eyes[1]->bPopped);
	EXPECT_EQ(bodies(), 12 + 2); // two chains of six and the capsules
	EXPECT_EQ(constraints(), 12);
	const float beforeLasers = ofGetElapsedTimef();
	ofSetMousePressedState(0, true);
	frames(60);
	ofSetMousePressedState(0, false);
	for (auto& eye : head->eyes) {
		EXPECT_GT(eye->lastLaserTime, beforeLasers);
		EXPECT_FALSE(eye->tubeMesh.getVertices().empty());
		for (auto& s : eye->spheres) EXPECT_TRUE(finite(s->getPosition()));
	}
	head->draw();
	head->drawNoLighting();
	quietly([this] { head->breakApart(2); });
	EXPECT_TRUE(head->eyes.empty());
	frames(3);
}
