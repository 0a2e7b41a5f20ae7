// Players of the committed dog and head and of small fixtures: instances that keep their own
// poses, the cache, empty and placeholder scenes, long runs, and a bone turned by hand.

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "PlayerTestSupport.h"

namespace {

// One frame of a player, its clock held on a frame.
std::vector<ofVec3f> pose(ofxFBXManager& p, int frame) {
	// Holding the clock keeps update on the set frame, and lateUpdate then skins the copy from the
	// posed bones.
	p.getCurrentAnimation().bPlaying = false;
	p.getCurrentAnimation().setFrame(frame);
	p.update();
	p.lateUpdate();
	return p.getMeshes().at(0).getVertices();
}

// The dog is loaded once for the whole suite. Every test shares the raw pointer, which is freed in
// TearDownTestSuite, so a test must leave the scene itself unchanged.
class DogPlayers : public ::testing::Test {
protected:
	static void SetUpTestSuite() {
		player::CaptureStdout quiet;
		dog = player::load(player::modelPath("dog7-Texturedsm.fbx")).release();
	}
	static void TearDownTestSuite() {
		delete dog;
		dog = nullptr;
	}
	static ofxFBXScene* dog;
};
ofxFBXScene* DogPlayers::dog = nullptr;

TEST_F(DogPlayers, EachPlayerSkinsToItsOwnFrameInAnyOrder) {
	ASSERT_EQ(dog->getMeshes().size(), 1u);
	ofxFBXManager reference;
	reference.setup(dog);
	const std::vector<ofVec3f> atA = pose(reference, 3);
	const std::vector<ofVec3f> atB = pose(reference, 11);
	// Frames 3 and 11 from one player are the reference. If they were nearly alike, the later
	// checks could not tell the players apart.
	ASSERT_GT(player::maxDistance(atA, atB), 0.05f) << "the frames must differ for this to show anything";

	// The three orders check that two players over one scene keep separate poses, even when both
	// updates run before either skin.
	enum Order { AThenB, BThenA, UpdatesThenLateUpdates };
	for (Order order : {AThenB, BThenA, UpdatesThenLateUpdates}) {
		ofxFBXManager a, b;
		a.setup(dog);
		b.setup(dog);
		for (ofxFBXManager* p : {&a, &b}) p->getCurrentAnimation().bPlaying = false;
		a.getCurrentAnimation().setFrame(3);
		b.getCurrentAnimation().setFrame(11);
		switch (order) {
			case AThenB:
				a.update(), a.lateUpdate(), b.update(), b.lateUpdate();
				break;
			case BThenA:
				b.update(), b.lateUpdate(), a.update(), a.lateUpdate();
				break;
			case UpdatesThenLateUpdates:
				a.update(), b.update(), a.lateUpdate(), b.lateUpdate();
				break;
		}
		EXPECT_LT(player::maxDistance(a.getMeshes()[0].getVertices(), atA), 1e-5f) << order;
		EXPECT_LT(player::maxDistance(b.getMeshes()[0].getVertices(), atB), 1e-5f) << order;
	}
}

TEST_F(DogPlayers, CachedFramesEqualEvaluatedFrames) {
	ofxFBXSceneSettings settings;
	settings.cacheAnimations = true;
	std::unique_ptr<ofxFBXScene> cachedScene;
	{
		player::CaptureStdout quiet;
		cachedScene = player::load(player::modelPath("dog7-Texturedsm.fbx"), settings);
	}
	ASSERT_EQ(cachedScene->cachedAnimations.size(), cachedScene->animations.size());
	ofxFBXManager cached, evaluated;
	cached.setup(cachedScene.get());
	evaluated.setup(dog);
	ASSERT_FALSE(cached.cachedAnimations.empty());
	// The first cached track holds one entry per frame, and that count must equal the clock's
	// total.
	const int frames = static_cast<int>(cached.cachedAnimations[0][0].frames.size());
	EXPECT_EQ(frames, cached.getCurrentAnimation().getTotalNumFrames());
	ASSERT_GT(frames, 4);
	for (int k = 0; k < frames; ++k) {
		cached.getCurrentAnimation().setFrame(k);
		// The evaluated player is posed at the frame the cached clock reports after setFrame, so
		// both show the same frame.
		const int shown = cached.getCurrentAnimation().getFrameNum();
		EXPECT_LT(player::maxDistance(pose(cached, k), pose(evaluated, shown)), 1e-5f) << k;
	}
}

TEST_F(DogPlayers, TenThousandFramesComeBackToTheSamePose) {
	player::TestClock clock;
	ofxFBXManager p;
	p.setup(dog);
	auto step = [&] {
		// 34 ms is just over the 33.3 ms step interval at speed 1, so each update advances one
		// frame, and the clock wraps many times over the run.
		clock.advanceMillis(34);
		p.update();
		p.lateUpdate();
	};
	step();
	const fbx::Time firstTime = p.getCurrentAnimation().getCurrentFbxTime();
	const std::vector<ofVec3f> first = p.getMeshes()[0].getVertices();
	std::vector<ofVec3f> again;
	for (int i = 0; i < 10000; ++i) {
		step();
		// Each return to the first time overwrites the kept vertices, so the last return is the
		// one compared.
		if (p.getCurrentAnimation().getCurrentFbxTime() == firstTime) again = p.getMeshes()[0].getVertices();
	}
	ASSERT_FALSE(again.empty()) << "the clock never came back to its first frame";
	EXPECT_LT(player::maxDistance(first, again), 1e-5f);
}

TEST_F(DogPlayers, SecondSetupStartsClean) {
	ofxFBXManager p;
	p.setup(dog);
	// The second setup on the same scene must reset rather than append, leaving every list at the
	// scene's size.
	p.setup(dog);
	EXPECT_EQ(p.animations.size(), dog->animations.size());
	EXPECT_EQ(p.poses.size(), dog->getFBXScene()->poses().size());
	EXPECT_EQ(p.skeletons.size(), dog->skeletons.size());
	EXPECT_EQ(p.meshes.size(), dog->getMeshes().size());
	EXPECT_EQ(p.animLayer, dog->currentAnimLayer);
	ASSERT_NE(p.getBone("Foot_L"), nullptr);
	// With a second argument of 1 or -1 the lookup gives null, while the default finds the bone.
	EXPECT_EQ(p.getBone("Foot_L", 1), nullptr);
	EXPECT_EQ(p.getBone("Foot_L", -1), nullptr);
}

TEST(Players, AScenePlayersCannotUseGiveEmptyPlayers) {
	player::TestClock clock;
	ofxFBXScene never; // never loaded
	ofxFBXScene failed;
	// The failed scene gets a headless GL before its load fails on a missing file.
	failed.gl = ofxFBXGL::headless();
	{
		player::CaptureStdout quiet;
		EXPECT_FALSE(failed.load(player::fixturePath("missing.fbx")));
	}
	// An unloaded scene, a failed one and a null pointer must each leave the player empty, using
	// the shared dummyAnimation as its clock.
	for (ofxFBXScene* scene : {&never, &failed, static_cast<ofxFBXScene*>(nullptr)}) {
		ofxFBXManager p;
		p.setup(scene);
		p.update();
		p.lateUpdate();
		p.draw();
		EXPECT_TRUE(p.getMeshes().empty());
		EXPECT_EQ(p.getBone("Root"), nullptr);
		ofxFBXAnimation& clock = p.getCurrentAnimation();
		EXPECT_EQ(&clock, &dummyAnimation);
		EXPECT_EQ(clock.name, "dummy");
		// Calls on the dummy clock leave its frame counts at zero.
		clock.update();
		clock.setFrame(5);
		EXPECT_EQ(clock.getTotalNumFrames(), 0);
		EXPECT_EQ(clock.getFrameNum(), 0);
	}
}

TEST(Players, ScenesWithoutRealAnimationsShowTheUnanimatedPose) {
	// Both files must play as unanimated: enableAnimations is refused, and the bone stays where
	// the file places it.
	for (const char* file : {"no_stacks.fbx", "dummy_stack.fbx"}) {
		player::CaptureStdout quiet;
		auto scene = player::load(player::fixturePath(file));
		ofxFBXManager p;
		p.setup(scene.get());
		EXPECT_FALSE(p.isAnimated()) << file;
		p.enableAnimations();
		EXPECT_FALSE(p.bAnimationsEnabled) << file;
		EXPECT_FALSE(p.getBone("Lift")->isAnimationEnabled()) << file;
		p.update();
		p.lateUpdate();
		// The bone stands 1 above where the quad was bound to it.
		const ofMesh& base = scene->getMeshes()[0]->getOFMesh();
		for (size_t v = 0; v < base.getNumVertices(); ++v)
			EXPECT_TRUE(player::near(p.getMeshes()[0].getVertex(v), base.getVertex(v) + ofVec3f(0, 0, 1), 1e-5f))
			        << file << " v" << v;
	}
}

class HeadPlayer : public ::testing::Test {
protected:
	// The head is loaded afresh for each test. One unanimated frame is skinned and kept as rest
	// for comparison.
	void SetUp() override {
		player::CaptureStdout quiet;
		head = player::load(player::modelPath("inGameBase.fbx"), player::headSettings());
		ASSERT_FALSE(head->getMeshes().empty());
		p.setup(head.get());
		p.disableAnimations();
		p.update();
		p.lateUpdate();
		rest = vertices();
	}
	std::vector<ofVec3f> vertices() {
		std::vector<ofVec3f> all;
		// This gives all meshes' vertices in one list, in mesh order, the same order as the flags
		// built in the jaw test.
		for (const ofMesh& m : p.getMeshes()) all.insert(all.end(), m.getVertices().begin(), m.getVertices().end());
		return all;
	}
	std::unique_ptr<ofxFBXScene> head;
	ofxFBXManager p;
	std::vector<ofVec3f> rest;
};

TEST_F(HeadPlayer, TurningTheJawMovesOnlyJawWeightedVertices) {
	// Control points weighted to the jaw or a bone below it, per mesh.
	const fbx::Node* jaw = head->getFBXScene()->findNode("Jaw");
	ASSERT_NE(jaw, nullptr);
	// This walks parent links toward the root and is true when the node is the jaw or lies below
	// it.
	auto belowJaw = [&](const fbx::Node* n) {
		for (; n; n = n->parent)
			if (n == jaw) return true;
		return false;
	};
	std::vector<bool> weighted;
	for (const auto& mesh : head->getMeshes()) {
		const fbx::Mesh& m = *mesh->fbxMesh;
		std::set<int> points;
		// The loop collects control points that have positive weight on any cluster linked to the
		// jaw or to a bone below it.
		for (const fbx::Skin* s : m.skins)
			for (const fbx::Cluster* c : s->clusters)
				if (c->link && belowJaw(c->link))
					for (size_t k = 0; k < c->indices.size() && k < c->weights.size(); ++k)
						if (c->weights[k] > 0) points.insert(c->indices[k]);
		const size_t n = mesh->getOFMesh().getNumVertices();
		for (size_t v = 0; v < n; ++v) {
			// Each copy vertex maps to its control point. That is the vertex's own index when laid
			// out by control point, and otherwise corner v % 3 of triangle v / 3.
			const int cp = mesh->isAllByControlPoint()
			                       ? static_cast<int>(v)
			                       : m.polygonVertex(static_cast<int>(v / 3), static_cast<int>(v % 3));
			weighted.push_back(points.count(cp) > 0);
		}
	}
	ofxFBXBone* bone = p.getBone("Jaw");
	ASSERT_NE(bone, nullptr);
	// update poses the bones first, so the turn made after it is what lateUpdate skins.
	p.update();
	bone->rotate(25, bone->getXAxis());
	p.lateUpdate();
	const std::vector<ofVec3f> turned = vertices();
	ASSERT_EQ(turned.size(), weighted.size());
	int moved = 0;
	for (size_t v = 0; v < turned.size(); ++v) {
		if (turned[v].distance(rest[v]) > 1e-4f) {
			++moved;
			// Only moved vertices are checked, since a jaw-weighted vertex may barely move.
			EXPECT_TRUE(weighted[v]) << "vertex " << v << " moved without jaw weight";
		}
	}
	// Some vertices must move, or the check above proves nothing.
	EXPECT_GT(moved, 10);
}

TEST_F(HeadPlayer, TenThousandUnanimatedCyclesDoNotDrift) {
	// Repeated cycles with animations off must not build up error in the bones.
	for (int i = 0; i < 10000; ++i) {
		p.update();
		p.lateUpdate();
	}
	EXPECT_LT(player::maxDistance(vertices(), rest), 1e-4f);
	// A pose set by hand survives the cycles just as well.
	p.update();
	// The turn is made between update and lateUpdate, and the next cycles must keep it.
	p.getBone("Neck")->rotate(10, p.getBone("Neck")->getYAxis());
	p.lateUpdate();
	const std::vector<ofVec3f> turned = vertices();
	EXPECT_GT(player::maxDistance(turned, rest), 1e-3f);
	for (int i = 0; i < 10000; ++i) {
		p.update();
		p.lateUpdate();
	}
	EXPECT_LT(player::maxDistance(vertices(), turned), 1e-4f);
}

} // namespace

namespace {

// The reader's skinning fixture: additive clusters with an associate model, total-one, dual
// quaternion and blended skins. Players skin it from their bones (the precomputed cluster
// matrices); a scene loaded without bones has no bones or cluster objects and skins it from the
// file's transforms. Both must agree.
TEST(Players, BonesAndFileTransformsSkinAlike) {
	// This is the reader's own fixture, under the fbx data directory.
	const std::string path = std::string(KELVORY_TEST_DATA_DIR) + "/fbx/skinning.fbx";
	ofxFBXSceneSettings noBones;
	noBones.importBones = false;
	noBones.importAnimations = false;
	// The capture spans the whole test, so the counts below see both players' messages.
	player::CaptureStdout out;
	auto withBones = player::load(path);
	auto withoutBones = player::load(path, noBones);
	ASSERT_FALSE(withBones->clusters.empty());
	ASSERT_TRUE(withoutBones->clusters.empty());
	ASSERT_TRUE(withoutBones->bones.empty());
	ofxFBXManager a, b;
	a.setup(withBones.get());
	b.setup(withoutBones.get());
	for (ofxFBXManager* p : {&a, &b}) {
		p->update();
		p->lateUpdate();
	}
	ASSERT_EQ(a.getMeshes().size(), 4u);
	ASSERT_EQ(b.getMeshes().size(), 4u);
	for (size_t i = 0; i < 4; ++i) {
		const std::string name = withBones->getMeshes()[i]->getName();
		// Each mesh must skin alike whether or not bones were imported.
		EXPECT_LT(player::maxDistance(a.getMeshes()[i].getVertices(), b.getMeshes()[i].getVertices()), 1e-5f) << name;
		if (name == "DQMesh") {
			// Bound at (1, 0, 0), BoneB stands at (1, 1, 0): the whole triangle moves up by 1 in y.
			const ofMesh& base = withBones->getMeshes()[i]->getOFMesh();
			for (size_t v = 0; v < base.getNumVertices(); ++v)
				EXPECT_TRUE(player::near(a.getMeshes()[i].getVertex(v), base.getVertex(v) + ofVec3f(0, 1, 0), 1e-5f));
		}
	}
	// The dual-quaternion and blended skins say so on every update of every player.
	const std::string text = out.text();
	auto count = [&](const std::string& line) {
		size_t n = 0;
		// Searching again from at + 1 counts overlapping matches too.
		for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) ++n;
		return n;
	};
	// Two players each updated once give two lines of each kind.
	EXPECT_EQ(count("ofxFBXMesh :: computeSkinDeformation :: eDualQuaternion \n"), 2u);
	EXPECT_EQ(count("ofxFBXMesh :: computeSkinDeformation :: eBlend \n"), 2u);
}

} // namespace
