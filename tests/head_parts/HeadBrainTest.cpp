// The brain: nodes from the model's vertices and normals, their placement and growth, the beat
// response and its decay, the song word's particles, the real data and missing data, and the
// buttons that queue a source change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "BinRect.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "HeadBrain.h"
#include "ofAppFrameState.h"
#include "ofGraphics.h"
#include "ofUtils.h"
#include "TestSupport.h"
#include "ExpectNear.h"

namespace {

using kelvory_test::kDt;

using kelvory_test::expectNear;

// Builds a mesh whose vertex and normal counts are set apart, so tests can make meshes where the
// two differ. Vertices lie on one diagonal line. Normals alternate, -y for even i and +y for odd
// i, which keeps any two neighbouring normals different.
ofMesh meshOf(int vertices, int normals) {
	ofMesh m;
	for (int i = 0; i < vertices; ++i) m.addVertex(ofVec3f(0.01f * i, 0.02f * i, -0.01f * i));
	for (int i = 0; i < normals; ++i) m.addNormal(ofVec3f(0, i % 2 ? 1.f : -1.f, 0));
	return m;
}

// A closed letter outline of n points on a circle.
std::vector<ofPath> glyphOf(int n) {
	ofPath path;
	ofPolyline line;
	for (int i = 0; i < n; ++i)
		line.addVertex(ofPoint(10 * std::cos(i * 2 * M_PI / n), 10 * std::sin(i * 2 * M_PI / n)));
	path.getOutline().push_back(line);
	return {path};
}

// Every test here needs a GL context and is skipped without one. Time comes only from micros, so
// ofGetElapsedTimef moves only when frame() adds to it, starting at 5 seconds.
class HeadBrainTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open(400, 300)) GTEST_SKIP() << "no GL context";
		ofSetDataPathRoot(std::string(KELVORY_BINARY_DIR) + "/Kelvory/Resources/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofAppFrameState::deltaTime = kDt;
		// -1 is the value the tests read as nothing queued. TearDown resets it too, so a click in
		// one test cannot leak into the next.
		ofAppFrameState::inputTypeQueue = -1;
		ofViewport(0, 0, 400, 300);
	}
	void TearDown() override {
		ofSetElapsedTimeSource({});
		ofAppFrameState::inputTypeQueue = -1;
	}

	// The clock moves before update, so update already sees the new time. The frame counts in
	// these tests assume 60 frames per second: for example, 59 frames stay short of a start 0.99 s
	// away and the 60th frame reaches it.
	void frame(HeadBrain& b) {
		micros += static_cast<uint64_t>(kDt * 1e6);
		b.update(kDt);
		b.lateUpdate(kDt);
	}
	void frames(HeadBrain& b, int n) {
		for (int i = 0; i < n; ++i) frame(b);
	}

	GLTestContext context;
	uint64_t micros = 5'000'000;
};

TEST_F(HeadBrainTest, OneNodePerFourthVertexWhenEveryVertexHasANormal) {
	struct Case {
		int vertices, normals;
		std::vector<int> roots;
	};
	// Nodes are made only when the counts match, one node per four vertices, and node j sits on
	// vertex 4j. With 10 vertices, 10 / 4 gives 2 nodes at vertices 0 and 4, and vertex 8 is not
	// used. Any mismatch gives no nodes, whichever side is larger, as in 10/9, 10/0 and 4/8.
	const Case cases[] = {
	        {10, 10, {0, 4}}, {12, 12, {0, 4, 8}}, {3, 3, {}}, {0, 0, {}}, {10, 9, {}}, {10, 0, {}}, {4, 8, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << c.vertices << " vertices, " << c.normals << " normals");
		HeadBrain b;
		const ofMesh m = meshOf(c.vertices, c.normals);
		testing::internal::CaptureStdout();
		b.setupNodes(m);
		const std::string out = testing::internal::GetCapturedStdout();
		// The line is printed whenever the counts are equal, even for 0/0 and 3/3 where no node
		// results.
		EXPECT_EQ(out, c.vertices == c.normals ? "HeadBrain :: setup verts == norms \n" : "") << out;
		ASSERT_EQ(b.nodes.size(), c.roots.size());
		EXPECT_EQ(b.numNodes, (int)c.roots.size());
		for (size_t j = 0; j < c.roots.size(); ++j) {
			EXPECT_EQ(b.nodes[j].localBase, m.getVertex(c.roots[j]));
			EXPECT_EQ(b.nodes[j].localDir, m.getNormal(c.roots[j]));
			EXPECT_EQ(b.nodes[j].grow, 0);
			EXPECT_FALSE(b.nodes[j].bActive);
		}
		// Each node gets one copy of the sphere's triangles in sphereCopies, so the copies are
		// empty when there are no nodes.
		EXPECT_GT(b.sphereMesh.getNumVertices(), 0u);
		EXPECT_EQ(b.sphereMesh.getNumVertices() % 3, 0u) << "a plain triangle list";
		EXPECT_EQ(b.sphereCopies.getNumVertices(), b.sphereMesh.getNumVertices() * c.roots.size());
		// Every node is still at grow 0, so this lateUpdate and draw run with no sphere or line to
		// show.
		b.lateUpdate(kDt);
		b.draw(); // nothing grown: no spheres, no lines
	}
}

TEST_F(HeadBrainTest, NodesFollowTheBrainAndGrowAfterTheirStart) {
	HeadBrain b;
	ofMesh m;
	for (int i = 0; i < 8; ++i) {
		m.addVertex(ofVec3f(0.1f * (i + 1), 0, 0));
		m.addNormal(ofVec3f(0, 0, 1));
	}
	b.setupNodes(m);
	ASSERT_EQ(b.nodes.size(), 2u);
	// Nodes 0 and 4 have local bases (0.1,0,0) and (0.5,0,0). Scale 100 makes them (10,0,0) and
	// (50,0,0), and the quarter turn maps these to (0,0,-10) and (0,0,-50) before the offset
	// (1,2,3) is added.
	b.node.setScale(100);
	b.node.setPosition(1, 2, 3);
	b.node.setOrientation(ofQuaternion(90, ofVec3f(0, 1, 0)));
	b.spin = M_PI / 2; // node 0 at the top of its sway
	b.nodeLength = 10;
	// Full growth makes the lengths show only the sway, because a node that has not grown has
	// length 0.
	for (HeadBrainParticle& p : b.nodes) p.grow = 1;
	b.lateUpdate(kDt);
	// Turned a quarter about y: x goes to -z, z goes to x.
	expectNear(b.nodes[0].worldBase, ofVec3f(1, 2, 3 - 10));
	expectNear(b.nodes[0].worldDir, ofVec3f(1, 0, 0));
	// A length is (sin(spin + phase) * 0.5 + 0.5) * nodeLength. At spin pi/2 node 0 gets the full
	// 10, and node 1's phase is 0.1 further on.
	EXPECT_NEAR(b.nodes[0].length, 10, 1e-4f);
	// The tip is worldBase + worldDir * length, which gives (1,2,-7) + (1,0,0) * 10.
	expectNear(b.nodes[0].tip.position, ofVec3f(1 + 10, 2, 3 - 10));
	EXPECT_NEAR(b.nodes[1].length, (std::sin(M_PI / 2 + 0.1) * 0.5 + 0.5) * 10, 1e-4f);
	expectNear(b.nodes[1].worldBase, ofVec3f(1, 2, 3 - 50));

	// Growth waits for each node's start, then eases towards 1 at the node's own rate.
	for (HeadBrainParticle& p : b.nodes) p.grow = 0;
	b.activate();
	const float now = ofGetElapsedTimef();
	for (const HeadBrainParticle& p : b.nodes) {
		EXPECT_TRUE(p.bActive);
		EXPECT_GE(p.startTime, now);
		EXPECT_LE(p.startTime, now + 10);
		EXPECT_GE(p.growSpeed, 0.01f);
		EXPECT_LE(p.growSpeed, 0.1f);
	}
	// Node 0 is pinned to start 0.99 s from now. On the first frame past that, grow steps from 0
	// by exactly its growSpeed of 0.1.
	b.nodes[0].startTime = now + 0.99f;
	b.nodes[0].growSpeed = 0.1f;
	frames(b, 59);
	EXPECT_EQ(b.nodes[0].grow, 0) << "not started yet";
	EXPECT_EQ(b.nodes[0].length, 0) << "an ungrown node has no length";
	frame(b);
	EXPECT_NEAR(b.nodes[0].grow, 0.1f, 1e-5f);
	// These 600 frames carry the clock 10 s further.
	frames(b, 600);
	EXPECT_NEAR(b.nodes[1].grow, 1, 1e-3f) << "every node has started within 10 seconds";
	EXPECT_LE(b.nodes[0].grow, 1);
}

TEST_F(HeadBrainTest, BandPulsesRaiseSpinLinesAndSwayPhase) {
	struct Case {
		BeatCode code;
		bool band;
		float pulse;
		float a; // 0: no change at all
	};
	// The column a is the expected strength. It has a floor of 0.2 for low pulses and a cap of 1,
	// and in between it equals 2 * pulse - 0.4 (pulse 0.5 gives 0.6, pulse 0.6 gives 0.8). Without
	// a band, as in the last two rows, nothing changes.
	const Case cases[] = {
	        {BeatCode::LowBand, true, 0.0f, 0.2f},  {BeatCode::MidBand, true, 0.3f, 0.2f},
	        {BeatCode::HighBand, true, 0.5f, 0.6f}, {BeatCode::LowBand, true, 0.7f, 1.0f},
	        {BeatCode::MidBand, true, 1.0f, 1.0f},  {BeatCode::BeatBreak, true, 0.6f, 0.8f},
	        {BeatCode::Amplitude, false, 0, 0},     {BeatCode::BeatBreak, false, 0, 0},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message() << "code " << toNumber(c.code) << " pulse " << c.pulse);
		HeadBrain b;
		b.spinSpeed = 0.05f;
		b.lineRise = 0.02f;
		b.wordTime = 1;
		BinRect band;
		band.pulse = c.pulse;
		b.beatEvent(c.code, c.band ? &band : nullptr);
		// Each beat adds 0.1a to spinSpeed and 0.2a to lineRise, then multiplies wordTime by 1 +
		// 0.2 * (the new lineRise). For pulse 1, lineRise becomes 0.22 and wordTime becomes 1.044.
		EXPECT_NEAR(b.spinSpeed, 0.05f + 0.1f * c.a, 1e-5f);
		EXPECT_NEAR(b.lineRise, 0.02f + 0.2f * c.a, 1e-5f);
		// The phase factor grows with the raised line rise.
		EXPECT_NEAR(b.wordTime, c.a > 0 ? 1 + 0.2f * (0.02f + 0.2f * c.a) : 1, 1e-5f);
	}
}

TEST_F(HeadBrainTest, WithoutBeatsLinesFadeInFifteenFramesAndTheSpinSettles) {
	HeadBrain b;
	b.lineAlpha = 1;
	b.spinSpeed = 0.5f;
	const float spin0 = b.spin;
	std::vector<float> alpha;
	for (int i = 0; i < 15; ++i) {
		b.update(kDt);
		alpha.push_back(b.lineAlpha);
	}
	// Without beats, lineAlpha falls by 1/15 on each update and stops at 0 on the fifteenth.
	EXPECT_NEAR(alpha[0], 14 / 15.f, 1e-5f);
	EXPECT_GT(alpha[13], 0.01f);
	EXPECT_NEAR(alpha[14], 0, 1e-5f);
	for (int i = 0; i < 200; ++i) b.update(kDt);
	EXPECT_EQ(b.lineAlpha, 0);
	EXPECT_EQ(b.lineRise, 0);
	// Once there are no beats, lineRise drains to 0 and spinSpeed comes down to its floor of 0.01,
	// while spin keeps advancing.
	EXPECT_NEAR(b.spinSpeed, 0.01f, 1e-7f);
	EXPECT_GT(b.spin, spin0);

	// A beat lifts the lines over the next frames, then they fade again.
	BinRect band;
	band.pulse = 1;
	// The beat's lineRise lifts lineAlpha above 0.05 on the next update. The same fade then takes
	// it back to 0.
	b.beatEvent(BeatCode::LowBand, &band);
	b.update(kDt);
	EXPECT_GT(b.lineAlpha, 0.05f);
	for (int i = 0; i < 60; ++i) b.update(kDt);
	EXPECT_EQ(b.lineAlpha, 0);

	// From rest the spin speed starts at its floor.
	HeadBrain fresh;
	// The bounds put a fresh brain's spin, after one step of 0.01, at or below -2pi + 0.01.
	fresh.update(kDt);
	EXPECT_NEAR(fresh.spinSpeed, 0.01f, 1e-7f);
	EXPECT_LE(fresh.spin, -6.2831855f + 0.01f);
	EXPECT_GE(fresh.spin, -5592.035f);
}

TEST_F(HeadBrainTest, WordParticlesWaitAtTheirLinesThenArriveOneAfterAnother) {
	HeadBrain b;
	b.setupWord(glyphOf(12));
	ASSERT_EQ(b.wordOutlines.size(), 1u);
	// A 12-point outline gives 24 particles, two per edge. Particle 2k heads for point k and
	// particle 2k+1 heads for point k+1, wrapping back to point 0 for the last edge. Both start at
	// the edge's midpoint, so each pair of line vertices in wordMesh draws that edge growing
	// outwards.
	ASSERT_EQ(b.wordParticles.size(), 24u);
	ASSERT_EQ(b.wordMesh.getNumVertices(), 24u);
	EXPECT_EQ(b.wordMesh.getMode(), OF_PRIMITIVE_LINES);
	const std::vector<ofPoint>& pts = b.wordOutlines[0].getVertices();
	for (int k = 0; k < 12; ++k) {
		const HeadBrainEmberlitParticle& from = b.wordParticles[2 * k];
		const HeadBrainEmberlitParticle& to = b.wordParticles[2 * k + 1];
		EXPECT_EQ(from.target, pts[k]);
		EXPECT_EQ(to.target, pts[(k + 1) % 12]) << "the outline is closed";
		expectNear(from.start, (pts[k] + pts[(k + 1) % 12]) / 2);
		EXPECT_EQ(from.start, to.start);
		EXPECT_EQ(from.particle.position, from.start);
		// Before activation, every start time is set far beyond any clock the tests reach.
		EXPECT_GT(from.startTime, ofGetElapsedTimef() + 500000);
	}

	// Not started: they stay at the midpoints, whatever the beats do.
	BinRect band;
	// Beats and 120 frames must leave both the particles and the mesh vertices at the midpoints.
	band.pulse = 1;
	b.beatEvent(BeatCode::LowBand, &band);
	frames(b, 120);
	for (size_t i = 0; i < b.wordParticles.size(); ++i) {
		EXPECT_EQ(b.wordParticles[i].particle.position, b.wordParticles[i].start);
		EXPECT_EQ(b.wordMesh.getVertex(i), b.wordParticles[i].start);
	}

	b.activateEmberlit();
	const float now = ofGetElapsedTimef();
	for (size_t i = 0; i < 24; ++i) {
		// Starts are staggered at 5/24 s per particle, so particle 23 starts about 4.79 s after
		// activation. Speeds fall in [5, 12].
		EXPECT_NEAR(b.wordParticles[i].startTime, now + i * 5 / 24.f, 1e-3f);
		EXPECT_GE(b.wordParticles[i].speed, 5);
		EXPECT_LE(b.wordParticles[i].speed, 12);
	}
	// Under way for the first, still waiting for the last.
	frames(b, 240);
	// 240 frames take 4 s, which is before particle 23's start.
	EXPECT_NEAR(b.wordParticles[0].progress, 0.4f, 0.01f);
	EXPECT_EQ(b.wordParticles[23].progress, 0);
	EXPECT_EQ(b.wordParticles[23].particle.position, b.wordParticles[23].start);
	// Ten seconds after the last one's start every particle sits on its vertex.
	frames(b, 15 * 60);
	// Progress and wobble both end exactly at 1, so the mesh vertices land on the targets.
	for (size_t i = 0; i < 24; ++i) {
		EXPECT_EQ(b.wordParticles[i].progress, 1);
		EXPECT_EQ(b.wordParticles[i].wobble, 1);
		expectNear(b.wordParticles[i].particle.position, b.wordParticles[i].target, 1e-4f);
		expectNear(b.wordMesh.getVertex(i), b.wordParticles[i].target, 1e-4f);
	}
}

TEST_F(HeadBrainTest, TheShippedBrainFontAndButtonsLoad) {
	HeadBrain b;
	// A full setup from the shipped resources, with no parent passed. The node count is the vertex
	// count / 4, which holds only because the shipped mesh has one normal per vertex.
	b.setup(nullptr);
	ASSERT_GT(b.mesh.getNumVertices(), 0u) << "Brain.fbx";
	EXPECT_EQ(b.numNodes, (int)b.mesh.getNumVertices() / 4);
	for (const ofVec2f& tc : b.mesh.getTexCoords()) {
		ASSERT_GE(tc.y, 0);
		ASSERT_LE(tc.y, 1);
	}
	EXPECT_TRUE(b.texture.isAllocated()) << "Brain.png";
	ASSERT_TRUE(b.font.isLoaded()) << "Geo.otf in Resources";
	EXPECT_GT(b.wordRect.width, 50);
	EXPECT_GE(b.wordOutlines.size(), 8u) << "at least one outline per letter of " << HeadBrain::word;
	EXPECT_GT(b.wordParticles.size(), 100u);
	// Particles come in pairs, two per outline edge, so the count is always even.
	EXPECT_EQ(b.wordParticles.size() % 2, 0u);
	// Both buttons start hidden: target scale 0, scale 0 and disabled, until activateButtons runs.
	for (Button3D* button : {&b.replayButton, &b.liveInputButton}) {
		EXPECT_TRUE(button->image.isAllocated());
		EXPECT_EQ(button->targetScale, 0);
		EXPECT_EQ(button->node.getScale().x, 0);
		EXPECT_FALSE(button->isEnabled());
	}
	// These frames and the draw must simply run on the loaded brain.
	frames(b, 3);
	b.draw();
}

TEST_F(HeadBrainTest, MissingDataLeavesABrainThatStillRuns) {
	const std::filesystem::path empty =
	        std::filesystem::temp_directory_path() / ("brain-empty-" + std::to_string(::getpid()));
	std::filesystem::create_directories(empty);
	ofSetDataPathRoot(empty.string() + "/");
	{
		HeadBrain b;
		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		b.setup(nullptr);
		// Passing nullptr flushes every C output stream, so printf output reaches the capture
		// before it is read.
		std::fflush(nullptr);
		const std::string out = testing::internal::GetCapturedStdout();
		const std::string err = testing::internal::GetCapturedStderr();
		// The temporary player runs on the empty scene and the mesh count is printed all the same.
		const size_t failed = out.find("HeadBrain :: scene : Error loading the scene\n");
		const size_t counted = out.find("HeadBrain :: setting up simple mesh, num meshes = 0\n");
		ASSERT_NE(failed, std::string::npos) << out;
		ASSERT_NE(counted, std::string::npos) << out;
		// The scene error must come before the mesh count, and the equal-counts line after both.
		EXPECT_LT(failed, counted);
		// The empty mesh has as many normals as vertices (none): the line, then 0 / 4 = 0 nodes.
		const size_t equal = out.find("HeadBrain :: setup verts == norms \n");
		ASSERT_NE(equal, std::string::npos) << out;
		EXPECT_LT(counted, equal);
		EXPECT_EQ(out.find("HeadBrain :: setting the mesh"), std::string::npos) << out;
		EXPECT_EQ(out.find("FbxScene is NULL"), std::string::npos) << out;
		EXPECT_EQ(err.find("HeadBrain"), std::string::npos) << err;
		EXPECT_EQ(b.mesh.getNumVertices(), 0u);
		EXPECT_EQ(b.numNodes, 0);
		EXPECT_TRUE(b.wordParticles.empty());
		EXPECT_EQ(b.wordMesh.getNumVertices(), 0u);
		EXPECT_FALSE(b.replayButton.image.isAllocated());
		// With no mesh, word or button images, every activation, a beat, 30 frames and a draw must
		// still run.
		b.activate();
		b.activateEmberlit();
		b.activateButtons();
		BinRect band;
		band.pulse = 1;
		b.beatEvent(BeatCode::MidBand, &band);
		frames(b, 30);
		b.draw();
	}
	// The inner block has already destroyed the brain, so nothing from it remains when the folder
	// is removed.
	std::filesystem::remove_all(empty);
}

TEST_F(HeadBrainTest, ButtonsTakeClicksOnlyAfterTheyAreShownAndQueueTheSource) {
	HeadBrain b;
	b.setup(nullptr);
	// The camera sits at (260,30,0) looking down -x at (60,30,0). The buttons, placed 40 units
	// either side in z, are therefore apart on screen, with replay at +z.
	b.node.setScale(100);
	ofCamera* cam = CameraManager::__instance.getCamera();
	cam->resetTransform();
	cam->setPosition(260, 30, 0);
	cam->lookAt(ofVec3f(60, 30, 0));
	cam->setNearClip(1);
	cam->setFarClip(5000);
	b.activateEmberlit();
	expectNear(b.replayButton.node.getPosition(), ofVec3f(60, 30, 40));
	expectNear(b.liveInputButton.node.getPosition(), ofVec3f(60, 30, -40));
	// The buttons' world positions are projected to pixels here, and those pixels are where the
	// mouse events are sent.
	const ofVec3f replayAt = cam->worldToScreen(ofVec3f(60, 30, 40));
	const ofVec3f liveAt = cam->worldToScreen(ofVec3f(60, 30, -40));

	// Placed but not shown: a click there does nothing.
	frames(b, 60);
	// The button is placed but has scale 0 and is disabled, so the press sets nothing and queues
	// nothing.
	ofNotifyMousePressed(replayAt.x, replayAt.y, 0);
	frame(b);
	EXPECT_FALSE(b.replayButton.bPressed);
	EXPECT_EQ(ofAppFrameState::inputTypeQueue, -1);
	ofNotifyMouseReleased(replayAt.x, replayAt.y, 0);

	b.activateButtons();
	frames(b, 120);
	// After 120 frames the button's scale has eased to 0.05. Its hit rectangle covers its own
	// pixel and not the other button's.
	EXPECT_NEAR(b.replayButton.node.getScale().x, 0.05f, 1e-3f);
	EXPECT_TRUE(b.replayButton.hitRect.inside(replayAt.x, replayAt.y));
	EXPECT_FALSE(b.replayButton.hitRect.inside(liveAt.x, liveAt.y));

	struct Case {
		const char* what;
		bool replay, live;
		int queued;
	};
	// The replay button queues 1 and the live-input button queues 0. When both are held, live
	// input wins, and with neither the queue stays -1.
	for (const Case& c : {Case{"replay", true, false, 1}, Case{"live input", false, true, 0},
	                      Case{"both: live input wins", true, true, 0}, Case{"neither", false, false, -1}}) {
		SCOPED_TRACE(c.what);
		ofAppFrameState::inputTypeQueue = -1;
		if (c.replay) ofNotifyMousePressed(replayAt.x, replayAt.y, 0);
		if (c.live) ofNotifyMousePressed(liveAt.x, liveAt.y, 0);
		// A second press lands outside the other button, so set both states as two held clicks.
		b.replayButton.bPressed = c.replay;
		b.liveInputButton.bPressed = c.live;
		frame(b);
		EXPECT_EQ(ofAppFrameState::inputTypeQueue, c.queued);
		// A release anywhere, even at (0,0), must clear both pressed flags.
		ofNotifyMouseReleased(0, 0, 0);
		EXPECT_FALSE(b.replayButton.bPressed || b.liveInputButton.bPressed);
	}
}

} // namespace
