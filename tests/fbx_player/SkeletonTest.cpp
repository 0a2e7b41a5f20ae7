// Skeletons built from the committed models, bone copies against the reader's own transforms,
// and the bone map's naming rules.

#include <gtest/gtest.h>

#include <functional>

#include "PlayerTestSupport.h"
#include "ofxFBXSkeleton.h"

namespace {

// Counts n itself (isSkeleton converts to 0 or 1) plus every skeleton node anywhere below it.
// Non-skeleton nodes add nothing, but their subtrees are still walked, so the result is the bone
// count expected for a skeleton rooted at n.
int skeletonNodesBelow(const fbx::Node* n) {
	int count = n->isSkeleton();
	for (const fbx::Node* c : n->children) count += skeletonNodesBelow(c);
	return count;
}

::testing::AssertionResult sameMatrix(const ofMatrix4x4& a, const fbx::AMatrix& b, double tol) {
	// Scans row by row and stops at the first element more than tol apart, naming its row, its
	// column and both values; a(r, c) and b.at(r, c) are indexed the same way.
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			if (std::abs(a(r, c) - b.at(r, c)) > tol)
				return ::testing::AssertionFailure()
				       << "element " << r << "," << c << ": " << a(r, c) << " vs " << b.at(r, c);
	return ::testing::AssertionSuccess();
}

// Each model must yield exactly one skeleton, named after its root node, with one bone per
// skeleton node under that root in the reader's tree, and the scene's bone list must be the same
// size as the skeleton's.
TEST(Skeletons, DogAndHeadHaveOneSkeletonEachFromTheirRoot) {
	struct Case {
		const char* file;
		ofxFBXSceneSettings settings;
		const char* root;
	};
	for (const Case& c : {Case{"dog7-Texturedsm.fbx", ofxFBXSceneSettings(), "Root"},
	                      Case{"inGameBase.fbx", player::headSettings(), "Base"}}) {
		// Capture starts before loading because the root line is printed during the load; the
		// expected text ends in a space and a newline.
		player::CaptureStdout out;
		auto scene = player::load(player::modelPath(c.file), c.settings);
		const std::string text = out.text();
		EXPECT_NE(text.find(std::string("parentBonesRecursive :: ") + c.root + " is the ROOT! \n"), std::string::npos)
		        << c.file;
		ASSERT_EQ(scene->skeletons.size(), 1u) << c.file;
		const ofxFBXSkeleton& skeleton = *scene->skeletons[0];
		EXPECT_EQ(skeleton.getName(), c.root);
		const fbx::Node* root = scene->getFBXScene()->findNode(c.root);
		ASSERT_NE(root, nullptr);
		EXPECT_EQ(skeleton.getNumBones(), skeletonNodesBelow(root)) << c.file;
		EXPECT_EQ(static_cast<int>(skeleton.bones.size()), skeleton.getNumBones()) << c.file;
		EXPECT_EQ(scene->bones.size(), skeleton.bones.size()) << c.file;
	}
}

TEST(Skeletons, BoneCopiesFollowTheReadersGlobalTransforms) {
	// The hand-set clock replaces the elapsed time and stays at zero for the whole test; it is
	// declared first so it outlives the player, since its destructor restores the default source.
	player::TestClock clock;
	auto scene = player::load(player::modelPath("dog7-Texturedsm.fbx"));
	ofxFBXManager p;
	p.setup(scene.get());
	ASSERT_EQ(p.skeletons.size(), 1u);
	const fbx::Scene& file = *scene->getFBXScene();
	// Frame -1 is the pass with animations switched off, compared at fbx::Time::infinite(); the
	// others set a frame, stop playback and read the expected time back from the animation itself.
	for (int frame : {-1, 0, 5, 11}) {
		fbx::Time t = fbx::Time::infinite();
		if (frame >= 0) {
			p.getCurrentAnimation().setFrame(frame);
			p.getCurrentAnimation().bPlaying = false;
			t = p.getCurrentAnimation().getCurrentFbxTime();
		} else {
			p.disableAnimations();
		}
		p.update();
		for (auto& entry : p.skeletons[0]->bones) {
			// Each bone copy is matched to the reader's node by the name of the node it was built
			// from, not by its map key, which may carry a count suffix.
			const fbx::Node* node = file.findNode(entry.second.fbxNode->name);
			ASSERT_NE(node, nullptr);
			EXPECT_TRUE(sameMatrix(entry.second.getGlobalTransformMatrix(), node->evaluateGlobalTransform(t), 1e-4))
			        << entry.first << " at frame " << frame;
		}
		p.lateUpdate();
		for (auto& bone : scene->bones)
			EXPECT_TRUE(sameMatrix(toOf(bone->fbxTransform), bone->fbxNode->evaluateGlobalTransform(t), 1e-4))
			        << bone->getName() << " at frame " << frame;
		// Switched back on at the end of every pass, so each frame starts with animations enabled
		// whether or not the previous pass disabled them.
		p.enableAnimations();
	}
}

// A clashing name gets the number of bones already added appended, again and again, until the key
// is unused; getSourceBone returns the bone passed in, getBone its copy.
TEST(Skeletons, TakenNamesGetTheCountAppendedUntilFree) {
	ofxFBXSkeleton skeleton;
	ofxFBXBone bones[5];
	const char* names[] = {"Toe", "Toe3", "Heel", "Toe", "Toe"};
	for (int i = 0; i < 5; ++i) {
		bones[i].name = names[i];
		skeleton.addBone(names[i], &bones[i]);
	}
	// The fourth is "Toe" + 3, taken, so "Toe33"; the fifth "Toe" + 4.
	for (const char* key : {"Toe", "Toe3", "Heel", "Toe33", "Toe4"})
		EXPECT_NE(skeleton.getSourceBone(key), nullptr) << key;
	EXPECT_EQ(skeleton.getSourceBone("Toe33"), &bones[3]);
	EXPECT_EQ(skeleton.getSourceBone("Toe4"), &bones[4]);
	EXPECT_EQ(skeleton.getBone("Toe33")->getName(), "Toe") << "the copy keeps its own name";
	EXPECT_EQ(skeleton.getNumBones(), 5);

	ofxFBXBone unnamed;
	skeleton.addBone("", &unnamed);
	EXPECT_EQ(skeleton.getNumBones(), 5);
	// Capture begins just before the failed lookup so its message is the first text; rfind at
	// position 0 tests that the text starts with it.
	player::CaptureStdout out;
	EXPECT_EQ(skeleton.getBone("Nose"), nullptr);
	EXPECT_EQ(out.text().rfind("did not find the bone with name: Nose | ", 0), 0u);
	EXPECT_EQ(skeleton.getSourceBone("Nose"), nullptr);
}

// The skeleton takes each bone's position from the snapshot bone of the same name; a name missing
// from the snapshot keeps its old position and prints two lines, while a match prints nothing.
TEST(Skeletons, ACachedSnapshotWithoutABoneLeavesItAndSaysSoTwice) {
	ofxFBXBone heel, toe;
	heel.name = "Heel";
	toe.name = "Toe";
	heel.setPosition(1, 2, 3);
	ofxFBXSkeleton skeleton;
	skeleton.addBone("Heel", &heel);
	skeleton.addBone("Toe", &toe);
	auto cached = std::make_shared<ofxFBXSkeleton>();
	ofxFBXBone cachedToe = toe;
	cachedToe.setPosition(4, 5, 6);
	cached->addBone("Toe", &cachedToe);

	player::CaptureStdout out;
	skeleton.updateFromCachedSkeleton(cached);
	EXPECT_EQ(skeleton.getBone("Toe")->getPosition(), ofVec3f(4, 5, 6));
	EXPECT_EQ(skeleton.getBone("Heel")->getPosition(), ofVec3f(1, 2, 3)) << "left as it was";
	// The snapshot's own lookup line, then the skeleton's warning.
	const std::string text = out.text();
	EXPECT_EQ(text.rfind("did not find the bone with name: Heel | ", 0), 0u) << text;
	EXPECT_NE(text.find("updateFromCachedSkeleton: Heel is null !!"), std::string::npos) << text;
	EXPECT_EQ(text.find("Toe"), std::string::npos) << text;
}

TEST(Skeletons, DumpShowsTheTreeOrNoBones) {
	ofxFBXSkeleton empty;
	empty.name = "Nothing";
	EXPECT_EQ(empty.toString(), "Skeleton: Nothing - Number of bones: 0\nNO BONES\n");
	auto scene = player::load(player::modelPath("inGameBase.fbx"), player::headSettings());
	ASSERT_FALSE(scene->skeletons.empty());
	const std::string dump = scene->skeletons[0]->toString();
	EXPECT_NE(dump.find(" bone: Base parent: \n"), std::string::npos) << dump;
	EXPECT_NE(dump.find("--- bone: "), std::string::npos) << dump;
}

} // namespace

namespace {

// buildTable makes one row per animation and one column per skeleton, each cell holding one
// snapshot per frame of its animation's span. A span whose stop precedes its start gets none, and
// with no skeletons the table stays empty although two animations were given.
TEST(CachedSkeletonAnimations, OneRowPerClockOneColumnPerSkeletonAndNoFramesForEmptySpans) {
	const fbx::Time frame = fbx::Time::fromFrame(1, 24.0);
	ofxFBXAnimation run, reversed;
	run.setup(fbx::Time(0), fbx::Time::fromSeconds(0.5), frame);
	reversed.setup(fbx::Time::fromSeconds(2), fbx::Time::fromSeconds(1), frame); // stop before start
	auto skeleton = std::make_shared<ofxFBXSkeleton>();

	std::vector<std::vector<ofxFBXCachedSkeletonAnimation>> table;
	ofxFBXCachedSkeletonAnimation::buildTable({run, reversed}, {skeleton}, table);
	ASSERT_EQ(table.size(), 2u);
	ASSERT_EQ(table[0].size(), 1u);
	EXPECT_EQ(static_cast<int>(table[0][0].frames.size()), run.getTotalNumFrames());
	EXPECT_TRUE(table[1][0].frames.empty()) << "a reversed span builds no snapshots";
	table[1][0].update(3, skeleton); // warns, changes nothing

	std::vector<std::vector<ofxFBXCachedSkeletonAnimation>> none;
	ofxFBXCachedSkeletonAnimation::buildTable({run, reversed}, {}, none);
	EXPECT_TRUE(none.empty()) << "no skeletons, no rows";
}

} // namespace
