// The head scene on the shipped head: what each named timeline event does, how band beats open
// the jaw, lids and neck, the decays between beats and the light's colour curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "BeatDetection.h"
#include "BinRect.h"
#include "CameraManager.h"
#include "GLTestContext.h"
#include "HeadScene.h"
#include "SongEvent.h"
#include "ofAppFrameState.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxBulletWorldRigid.h"
#include "TestSupport.h"

namespace {

using kelvory_test::kDt;
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

SongEvent named(const std::string& label, float amount = 0, const std::string& label2 = "default") {
	SongEvent e;
	e.type = SongEventType::Named;
	e.label = label;
	e.label2 = label2;
	e.amount = amount;
	return e;
}

template <typename F>
std::string quietly(F f) {
	testing::internal::CaptureStdout();
	f();
	return testing::internal::GetCapturedStdout();
}

} // namespace

class HeadSceneTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open(GLTestContext::kWidth, GLTestContext::kHeight)) GTEST_SKIP() << "no GL context";
		ofViewport(ofRectangle(0, 0, GLTestContext::kWidth, GLTestContext::kHeight));
		ofSeedRandom(19);
		ofSetDataPathRoot(std::string(KELVORY_BINARY_DIR) + "/Kelvory/Resources/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofResetInputState();
		ofAppFrameState::lastTimeMouseWasGoodToMe = -1000; // mouse idle
		ofAppFrameState::deltaTime = kDt;
		world = std::make_shared<ofxBulletWorldRigid>();
		world->setup();
		world->setGravity(ofVec3f(0, -29.8f, 0));
		CameraManager& rig = CameraManager::__instance;
		rig.defaults();
		rig.bTerrainFollow = false;
		rig.cam.setPosition(0, 0, 0);
		for (int i = 0; i < 3; ++i) {
			auto band = std::make_shared<BinRect>();
			band->index = i;
			detector.bins.push_back(band);
		}
		scene = std::make_unique<HeadScene>();
		quietly([this] {
			scene->setup(world);
			scene->setupParams();
			scene->setBeatDetection(&detector);
		});
	}
	void TearDown() override {
		quietly([this] {
			scene.reset();
			world.reset();
		});
		ofSetElapsedTimeSource({});
		ofResetInputState();
		ofSetFrameNum(0);
	}

	void frames(int n) {
		quietly([&] {
			for (int i = 0; i < n; ++i) {
				micros += static_cast<uint64_t>(kDt * 1e6);
				ofSetFrameNum(++frameNum);
				world->update(kDt, 6);
				scene->update(kDt);
			}
		});
	}
	void event(SongEvent e) {
		quietly([&] { scene->songEvent(e); });
	}
	void beat(BeatCode code, float pulse) {
		BinRect& band = *detector.bins[static_cast<size_t>(toNumber(code))];
		band.pulse = pulse;
		scene->beatEvent(code, &band);
	}
	HeadBone& bone(HeadBoneKey key) { return *scene->head.bones.at(key); }
	HeadAnimationAxis& axis(HeadBoneKey key, BoneAxis a) { return bone(key).axis(a); }
	void enableAll() {
		for (const char* group : {"jaw", "left_eye", "right_eye", "neck"}) {
			event(named(std::string("bone_enable_") + group, 1, "axis_y"));
			event(named(std::string("bone_enable_") + group, 1, "axis_z"));
		}
	}
	// Every driven axis of every bone: open percentage and enabled flag.
	std::vector<float> openings() {
		std::vector<float> v;
		for (auto& [key, b] : scene->head.bones)
			for (auto& a : b->axes) v.push_back(a.openPct);
		return v;
	}

	GLTestContext context;
	uint64_t micros = 20'000'000;
	uint64_t frameNum = 0;
	std::shared_ptr<ofxBulletWorldRigid> world;
	BeatDetection detector;
	std::unique_ptr<HeadScene> scene;
};

TEST_F(HeadSceneTest, BoneEventsEnableDisableAndRescaleByGroupAndAxis) {
	struct Case {
		const char* label;
		const char* label2;
		float amount;
		std::vector<HeadBoneKey> bones;
		BoneAxis axis;
		bool enabled;
	};
	const Case cases[] = {
	        {"bone_enable_jaw", "axis_y", 0.5f, {HeadBoneKey::Jaw}, BoneAxis::Y, true},
	        {"bone_enable_jaw", "axis_z", 0.3f, {HeadBoneKey::Jaw}, BoneAxis::Z, true},
	        {"bone_enable_left_eye", "axis_y", 1, {HeadBoneKey::LidTopL, HeadBoneKey::LidBottomL}, BoneAxis::Y, true},
	        {"bone_enable_right_eye",
	         "axis_y",
	         0.8f,
	         {HeadBoneKey::LidTopR, HeadBoneKey::LidBottomR},
	         BoneAxis::Y,
	         true},
	        {"bone_enable_neck", "axis_x", 2, {HeadBoneKey::Neck}, BoneAxis::X, true},
	        {"bone_disable_neck", "axis_y", 0.2f, {HeadBoneKey::Neck}, BoneAxis::Y, false},
	        // A bare group name disables too.
	        {"jaw", "axis_y", 0.4f, {HeadBoneKey::Jaw}, BoneAxis::Y, false},
	        {"right_eye", "axis_z", 0.5f, {HeadBoneKey::LidTopR, HeadBoneKey::LidBottomR}, BoneAxis::Z, false},
	        // Both prefixes: disable.
	        {"bone_enable_bone_disable_neck", "axis_z", 0.6f, {HeadBoneKey::Neck}, BoneAxis::Z, false},
	        // Any other axis text, the empty one included, is axis 1.
	        {"bone_enable_jaw", "", 0.7f, {HeadBoneKey::Jaw}, BoneAxis::Y, true},
	        {"bone_enable_neck", "axis_w", 0.9f, {HeadBoneKey::Neck}, BoneAxis::Y, true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.label) + " " + c.label2);
		// Start from a bone that is enabled where the case disables and the other way round.
		for (HeadBoneKey key : c.bones) {
			axis(key, c.axis).bEnabled = !c.enabled;
			bone(key).setMinMaxAngles(c.axis, 99, 99);
		}
		event(named(c.label, c.amount, c.label2));
		for (HeadBoneKey key : c.bones) {
			EXPECT_EQ(axis(key, c.axis).bEnabled, c.enabled) << static_cast<int>(key);
			EXPECT_FLOAT_EQ(axis(key, c.axis).minAngle, bone(key).getAbsOpenAngle(c.axis) * c.amount)
			        << static_cast<int>(key);
			EXPECT_FLOAT_EQ(axis(key, c.axis).maxAngle, bone(key).getAbsCloseAngle(c.axis) * c.amount)
			        << static_cast<int>(key);
		}
	}
	// The jaw's axis 1 after "bone_enable_jaw" at 0.5: open -60 and close 5 halved.
	event(named("bone_enable_jaw", 0.5f, "axis_y"));
	EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::Y).minAngle, -30);
	EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::Y).maxAngle, 2.5f);
}

TEST_F(HeadSceneTest, LabelsOfNoGroupAndAmountsThatAreNoNumberLeaveTheBonesAlone) {
	auto snapshot = [this] {
		std::vector<float> v;
		for (auto& [key, b] : scene->head.bones)
			for (auto& a : b->axes) {
				v.push_back(a.bEnabled);
				v.push_back(a.minAngle);
				v.push_back(a.maxAngle);
			}
		return v;
	};
	const std::vector<float> before = snapshot();
	for (const char* label :
	     {"bone_enable_tail", "bone_enable_", "bone_disable_left_ear", "lyric", "", "JAW", "bone_enable_jaw_"}) {
		SCOPED_TRACE(label);
		event(named(label, 0.5f, "axis_y"));
		EXPECT_EQ(snapshot(), before);
	}
	// A bone event without a number still switches the axis but keeps its angles.
	const float min = axis(HeadBoneKey::Jaw, BoneAxis::Y).minAngle;
	for (float bad : {kNaN, kInf, -kInf}) {
		std::string out = quietly([&] {
			SongEvent e = named("bone_enable_jaw", bad, "axis_y");
			scene->songEvent(e);
		});
		EXPECT_NE(out.find("HeadScene :: songEvent : bone_enable_jaw has an amount that is not a number"),
		          std::string::npos)
		        << out;
		EXPECT_TRUE(axis(HeadBoneKey::Jaw, BoneAxis::Y).bEnabled);
		EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::Y).minAngle, min);
	}
}

TEST_F(HeadSceneTest, NamedEventsReachTheHeadAndTheBrain) {
	Head& head = scene->head;
	auto popped = [&head] {
		int n = 0;
		for (auto& e : head.eyes) n += e->bPopped;
		return n;
	};
	EXPECT_FALSE(head.bLineMeshEnabled);
	event(named("head_enable_line_mesh"));
	EXPECT_TRUE(head.bLineMeshEnabled);

	// One eye, the other, then nothing; the capsules come with the first.
	const int bodies = world->world->getNumCollisionObjects();
	for (int expected : {1, 2, 2}) {
		event(named("popEye"));
		EXPECT_EQ(popped(), expected);
		frames(2);
	}
	EXPECT_NE(head.bigCapsule, nullptr);
	EXPECT_GE(world->world->getNumCollisionObjects(), bodies + 2);

	struct NodeLength {
		float amount;
		float target;
	};
	for (NodeLength c :
	     {NodeLength{15, 15}, NodeLength{kNaN, 15}, NodeLength{35, 35}, NodeLength{kInf, 35}, NodeLength{0, 0}}) {
		event(named("brain_node_length", c.amount));
		EXPECT_FLOAT_EQ(head.brain.nodeLengthTarget, c.target) << c.amount;
	}

	ASSERT_FALSE(head.brain.nodes.empty()) << "the brain has no nodes";
	EXPECT_FALSE(head.brain.nodes[0].bActive);
	event(named("brain_node_activate"));
	for (auto& n : head.brain.nodes) EXPECT_TRUE(n.bActive);

	ASSERT_FALSE(head.brain.wordParticles.empty()) << "no song word (Geo.otf missing?)";
	event(named("brain_emberlit_activate"));
	for (auto& p : head.brain.wordParticles) EXPECT_GE(p.speed, 5.f);

	EXPECT_FALSE(head.brain.replayButton.isEnabled());
	event(named("brain_buttons_activate"));
	EXPECT_TRUE(head.brain.replayButton.isEnabled());
	EXPECT_TRUE(head.brain.liveInputButton.isEnabled());
	frames(3);
}

TEST_F(HeadSceneTest, BreakApartAmountsCountTrianglesWithinTheHead) {
	Head& head = scene->head;
	const int total = head.getTotalTris();
	ASSERT_GT(total, 100);
	auto broken = [&head] {
		int n = 0;
		for (bool b : head.brokenTris) n += b;
		return n;
	};
	struct Case {
		float amount;
		int more; // triangles broken off by the event
	};
	const Case cases[] = {
	        {0, 0},
	        {-0.5f, 0},
	        {kNaN, 0},
	        {-kInf, 0},
	        {0.1f, static_cast<int>(roundf(total * 0.1f))},
	        {0.2f, static_cast<int>(roundf(total * 0.2f))},
	        // More than is left breaks what is left and no more.
	        {1e30f, total - broken() - static_cast<int>(roundf(total * 0.1f)) - static_cast<int>(roundf(total * 0.2f))},
	        {kInf, 0},
	};
	frames(2);
	for (const Case& c : cases) {
		SCOPED_TRACE(c.amount);
		const int before = broken();
		event(named("break_apart", c.amount));
		EXPECT_EQ(broken() - before, c.more);
		EXPECT_EQ(head.totalBrokenOffTris, broken());
		frames(2);
	}
	EXPECT_EQ(broken(), total);
	EXPECT_TRUE(head.eyes.empty());
	for (const ofVec3f& v : head.brokenMesh.getVertices()) ASSERT_TRUE(std::isfinite(v.x + v.y + v.z));
}

TEST_F(HeadSceneTest, BeatsMoveNothingBeforeAnEnable) {
	const std::vector<float> closed = openings();
	for (int i = 0; i < 30; ++i) {
		for (BeatCode code : {BeatCode::LowBand, BeatCode::MidBand, BeatCode::HighBand}) beat(code, 1);
		frames(1);
	}
	EXPECT_EQ(openings(), closed);
	for (float v : closed) EXPECT_EQ(v, 0);
}

TEST_F(HeadSceneTest, ABandBeatOpensJawLidsAndNeckByItsPulse) {
	enableAll();
	struct Case {
		BeatCode code;
		float pulse;
		bool nullBand;
	};
	const Case cases[] = {{BeatCode::LowBand, 0.2f, false},
	                      {BeatCode::MidBand, 0.5f, false},
	                      {BeatCode::HighBand, 1, false},
	                      {BeatCode::LowBand, 1, true},
	                      {BeatCode::MidBand, 0.1f, false}};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message()
		             << "code " << toNumber(c.code) << " pulse " << c.pulse << " null " << c.nullBand);
		// From a half-open head with the neck clock at a known place.
		for (auto& [key, b] : scene->head.bones)
			for (auto& a : b->axes) a.openPct = 0.3f;
		bone(HeadBoneKey::Neck).timeOffset = 2;
		const float a = c.nullBand ? 0 : c.pulse * kDt * 1.25f * 60;
		const float open = std::min(0.3f + a, 1.f);
		if (c.nullBand) {
			detector.bins[static_cast<size_t>(toNumber(c.code))]->pulse = c.pulse;
			scene->beatEvent(c.code, nullptr);
		} else {
			beat(c.code, c.pulse);
		}
		EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::Y).openPct, open);
		EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::Z).openPct, open);
		for (HeadBoneKey key :
		     {HeadBoneKey::LidTopR, HeadBoneKey::LidBottomR, HeadBoneKey::LidTopL, HeadBoneKey::LidBottomL})
			EXPECT_FLOAT_EQ(axis(key, BoneAxis::Y).openPct, open) << static_cast<int>(key);
		EXPECT_FLOAT_EQ(axis(HeadBoneKey::Neck, BoneAxis::Y).openPct, open);
		EXPECT_FLOAT_EQ(bone(HeadBoneKey::Neck).timeOffset, 2 + 1.5f * a);
		EXPECT_NEAR(axis(HeadBoneKey::Neck, BoneAxis::Z).openPct, std::cos((2 + 1.5f * a) * 1.75f) * 0.5f + 0.5f, 1e-6);
		// Axes never driven by beats stay where they were.
		EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::X).openPct, 0.3f);
	}
}

TEST_F(HeadSceneTest, BeatLevelRisesWithTheBandEnergyAndTheUpdateClampsIt) {
	struct Case {
		float energy; // every band's pulse, so the average
		float rise;   // per beat at 60 fps
	};
	for (Case c : {Case{0, 0.2f * 0.4f}, Case{0.5f, 0.6f * 0.4f}, Case{1, 0.4f}}) {
		SCOPED_TRACE(c.energy);
		scene->head.beatLevel = 0;
		for (auto& band : detector.bins) band->pulse = c.energy;
		scene->beatEvent(BeatCode::LowBand, detector.bins[0].get());
		EXPECT_NEAR(scene->head.beatLevel, c.rise, 1e-5);
	}
	for (int i = 0; i < 5; ++i) scene->beatEvent(BeatCode::LowBand, detector.bins[0].get());
	EXPECT_GT(scene->head.beatLevel, 1);
	frames(1);
	EXPECT_FLOAT_EQ(scene->head.beatLevel, 1);
	frames(1);
	EXPECT_NEAR(scene->head.beatLevel, 1 - 1 / 15.f, 1e-6);
	frames(30);
	EXPECT_FLOAT_EQ(scene->head.beatLevel, 0);
}

TEST_F(HeadSceneTest, BeatBreaksAndAmplitudeEventsReachOnlyTheBrain) {
	enableAll();
	for (auto& band : detector.bins) band->pulse = 1;
	const std::vector<float> before = openings();
	const float neckClock = bone(HeadBoneKey::Neck).timeOffset;
	const float spin = scene->head.brain.spinSpeed;
	scene->beatEvent(BeatCode::BeatBreak, detector.bins[0].get());
	scene->beatEvent(BeatCode::Amplitude, nullptr);
	EXPECT_EQ(openings(), before);
	EXPECT_EQ(bone(HeadBoneKey::Neck).timeOffset, neckClock);
	EXPECT_EQ(scene->head.beatLevel, 0);
	// The beat break carries the low band and turns the brain.
	EXPECT_GT(scene->head.brain.spinSpeed, spin);
}

TEST_F(HeadSceneTest, OpeningsCloseEachFrameButTheJawAndNeckSwayStays) {
	enableAll();
	struct Case {
		HeadBoneKey key;
		BoneAxis axis;
		float perFrame;
	};
	const Case cases[] = {{HeadBoneKey::Jaw, BoneAxis::Y, 0.05f},
	                      {HeadBoneKey::LidTopR, BoneAxis::Y, 0.05f},
	                      {HeadBoneKey::LidBottomR, BoneAxis::Y, 0.05f},
	                      {HeadBoneKey::LidTopL, BoneAxis::Y, 0.05f},
	                      {HeadBoneKey::LidBottomL, BoneAxis::Y, 0.05f},
	                      {HeadBoneKey::Neck, BoneAxis::Y, 0.095f},
	                      {HeadBoneKey::Jaw, BoneAxis::Z, 0},
	                      {HeadBoneKey::Neck, BoneAxis::Z, 0}};
	for (const Case& c : cases) axis(c.key, c.axis).openPct = 1;
	for (int n = 1; n <= 3; ++n) {
		frames(1);
		for (const Case& c : cases) {
			EXPECT_NEAR(axis(c.key, c.axis).openPct, std::max(0.f, 1 - n * c.perFrame), 1e-5)
			        << static_cast<int>(c.key) << "/" << static_cast<int>(c.axis) << " frame " << n;
		}
	}
	frames(30);
	EXPECT_FLOAT_EQ(axis(HeadBoneKey::Neck, BoneAxis::Y).openPct, 0);
	// Beats keep raising the jaw's sway until it sticks at 1.
	for (int i = 0; i < 10; ++i) {
		beat(BeatCode::LowBand, 0.3f);
		frames(5);
	}
	EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::Z).openPct, 1);
	EXPECT_LT(axis(HeadBoneKey::Jaw, BoneAxis::Y).openPct, 1);
}

TEST_F(HeadSceneTest, LowerLidsFollowTheirUpperLidsClock) {
	const float jaw = bone(HeadBoneKey::Jaw).timeOffset;
	frames(10);
	EXPECT_NEAR(bone(HeadBoneKey::Jaw).timeOffset, jaw + 10 * 0.01f, 1e-3);
	EXPECT_EQ(bone(HeadBoneKey::LidBottomR).timeOffset, bone(HeadBoneKey::LidTopR).timeOffset);
	EXPECT_EQ(bone(HeadBoneKey::LidBottomL).timeOffset, bone(HeadBoneKey::LidTopL).timeOffset);
}

TEST_F(HeadSceneTest, LightColoursFollowTheirMotionCurve) {
	// c = cos(sin t tan(pi t) pi / 8), mapped onto three grey ranges.
	for (float t : {0.f, 0.25f, 0.5f, 1.3f, 20.4f, 77.77f}) {
		SCOPED_TRACE(t);
		const double c = std::cos(double(std::sin(t) * std::tan(float(M_PI) * t)) * M_PI * 0.125);
		auto grey = [c](float lo, float hi) {
			return int(std::clamp(lo + (c + 1) / 2 * (hi - lo), double(lo), double(hi)));
		};
		micros = static_cast<uint64_t>(t * 1e6) - static_cast<uint64_t>(kDt * 1e6);
		frames(1);
		const HeadScene::LightGreys g = HeadScene::lightGreysAt(ofGetElapsedTimef());
		EXPECT_NEAR(g.ambient, grey(0, 60), 1);
		EXPECT_NEAR(g.diffuse, grey(30, 250), 1);
		EXPECT_NEAR(g.specular, grey(70, 210), 1);
		EXPECT_FLOAT_EQ(scene->light.getAmbientColor().r, g.ambient / 255.f);
		EXPECT_FLOAT_EQ(scene->light.getDiffuseColor().g, g.diffuse / 255.f);
		EXPECT_FLOAT_EQ(scene->light.getSpecularColor().b, g.specular / 255.f);
		EXPECT_FLOAT_EQ(scene->light.getSpecularColor().a, 1);
	}
	// At t = 0 the curve is 1: the brightest greys.
	const HeadScene::LightGreys top = HeadScene::lightGreysAt(0);
	EXPECT_EQ(top.ambient, 60);
	EXPECT_EQ(top.diffuse, 250);
	EXPECT_EQ(top.specular, 210);
}

TEST_F(HeadSceneTest, ActivationPlacesTheHeadBeforeTheCameraWhichThenFollowsIt) {
	CameraManager& rig = CameraManager::__instance;
	rig.cam.setPosition(10, 20, 30);
	rig.setTarget(ofVec3f(1, 2, 3), ofVec3f(0, 1, 0), true);
	frames(1);
	EXPECT_EQ(rig.target, ofVec3f(1, 2, 3)) << "an inactive scene leaves the camera alone";
	EXPECT_FALSE(scene->bActive);
	scene->activate();
	EXPECT_TRUE(scene->bActive);
	EXPECT_EQ(scene->head.manager.getPosition(), ofVec3f(10, -70, 290));
	frames(1);
	EXPECT_EQ(rig.target, ofVec3f(10, -70, 290));
	EXPECT_FALSE(rig.bLookAtTarget);
	EXPECT_EQ(scene->light.getPosition(), rig.cam.getPosition());
	scene->deactivate();
	EXPECT_FALSE(scene->bActive);
}
