// The head scene on the shipped head: what each named timeline event does, how band beats open
// the jaw, lids and neck, the decays between beats and the light's colour curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>

#include "Quietly.h"
#include "AppPhysicsWorld.h"
#include "BeatDetection.h"
#include "BinRect.h"
#include "HeadSceneStage.h"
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
// NaN and the infinities are used as amounts that are not numbers.
const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

// A named song event. label2 defaults to "default", and bone events read it as the axis text.
SongEvent named(const std::string& label, float amount = 0, const std::string& label2 = "default") {
	SongEvent e;
	e.type = SongEventType::Named;
	e.label = label;
	e.label2 = label2;
	e.amount = amount;
	return e;
}

using kelvory_test::quietly;

} // namespace

// The stage holds the physics world and the beat detector, and the scene is set up on both inside
// quietly. TearDown destroys the scene before the stage, because the scene holds a pointer to the
// stage's detector.
class HeadSceneTest : public ::testing::Test {
protected:
	void SetUp() override {
		if (!context.open(GLTestContext::kWidth, GLTestContext::kHeight)) GTEST_SKIP() << "no GL context";
		ofViewport(ofRectangle(0, 0, GLTestContext::kWidth, GLTestContext::kHeight));
		ofSeedRandom(19);
		ofSetDataPathRoot(std::string(KELVORY_BINARY_DIR) + "/Kelvory/Resources/");
		ofSetElapsedTimeSource([this] { return micros; });
		ofResetInputState();
		// Setting the last mouse activity to -1000 puts it far in the past, so the mouse counts as
		// idle.
		ofAppFrameState::lastTimeMouseWasGoodToMe = -1000; // mouse idle
		ofAppFrameState::deltaTime = kDt;
		stage.emplace();
		scene = std::make_unique<HeadScene>();
		quietly([this] {
			scene->setup(stage->world);
			scene->setupParams();
			scene->setBeatDetection(&stage->detector);
		});
	}
	void TearDown() override {
		quietly([this] {
			scene.reset();
			stage.reset();
		});
		ofSetElapsedTimeSource({});
		ofResetInputState();
		ofSetFrameNum(0);
	}

	// Each frame moves the clock and the frame number, steps the physics world, then updates the
	// scene. Everything runs inside quietly.
	void frames(int n) {
		quietly([&] {
			for (int i = 0; i < n; ++i) {
				micros += static_cast<uint64_t>(kDt * 1e6);
				ofSetFrameNum(++frameNum);
				stage->world->update(kDt, 6);
				scene->update(kDt);
			}
		});
	}
	void event(SongEvent e) {
		quietly([&] { scene->songEvent(e); });
	}
	// The detector's own bin for this code is used, so the scene receives the same BinRect it
	// would get from the detector.
	void beat(BeatCode code, float pulse) {
		BinRect& band = *stage->detector.bins[static_cast<size_t>(toNumber(code))];
		band.pulse = pulse;
		scene->beatEvent(code, &band);
	}
	HeadBone& bone(HeadBoneKey key) { return *scene->head.bones.at(key); }
	HeadAnimationAxis& axis(HeadBoneKey key, BoneAxis a) { return bone(key).axis(a); }
	// Sends enable at amount 1 for axes y and z of all four groups.
	void enableAll() {
		for (const char* group : {"jaw", "left_eye", "right_eye", "neck"}) {
			event(named(std::string("bone_enable_") + group, 1, "axis_y"));
			event(named(std::string("bone_enable_") + group, 1, "axis_z"));
		}
	}
	// Every driven axis of every bone: open percentage and enabled flag.
	std::vector<float> openings() {
		// The bones map's iteration order is kept, so two calls can be compared element by
		// element.
		std::vector<float> v;
		for (auto& [key, b] : scene->head.bones)
			for (auto& a : b->axes) v.push_back(a.openPct);
		return v;
	}

	GLTestContext context;
	uint64_t micros = 20'000'000;
	uint64_t frameNum = 0;
	std::optional<HeadSceneStage> stage;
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
	// Labels are bone_enable_ or bone_disable_ plus a group. left_eye and right_eye each reach
	// both lids on their side. Either way, the event rescales the axis: minAngle becomes the
	// bone's absolute open angle times the amount, and maxAngle its absolute close angle times the
	// amount.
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
			// The flag is set opposite to the expected result, and both angles are set to 99, so
			// both the switch and the rescale can be seen.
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
	// The jaw's y axis has open -60 and close 5, which halve to -30 and 2.5.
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
	// Unknown groups, a bare prefix, other labels, the empty label, the wrong case and a trailing
	// underscore must leave every flag and angle unchanged.
	for (const char* label :
	     {"bone_enable_tail", "bone_enable_", "bone_disable_left_ear", "lyric", "", "JAW", "bone_enable_jaw_"}) {
		SCOPED_TRACE(label);
		event(named(label, 0.5f, "axis_y"));
		EXPECT_EQ(snapshot(), before);
	}
	// A bone event without a number still switches the axis but keeps its angles, silently.
	const float min = axis(HeadBoneKey::Jaw, BoneAxis::Y).minAngle;
	// A bad amount must print nothing, both for a bone event and for brain_node_length.
	for (float bad : {kNaN, kInf, -kInf}) {
		std::string out = quietly([&] {
			SongEvent e = named("bone_enable_jaw", bad, "axis_y");
			scene->songEvent(e);
			SongEvent length = named("brain_node_length", bad);
			scene->songEvent(length);
		});
		EXPECT_EQ(out, "");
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
	const int bodies = stage->world->world->getNumCollisionObjects();
	// The first popEye pops one eye and the second pops the other. A third pops nothing more.
	for (int expected : {1, 2, 2}) {
		event(named("popEye"));
		EXPECT_EQ(popped(), expected);
		frames(2);
	}
	EXPECT_NE(head.bigCapsule, nullptr);
	// The capsules that come with the first pop add at least two bodies to the physics world.
	EXPECT_GE(stage->world->world->getNumCollisionObjects(), bodies + 2);

	struct NodeLength {
		float amount;
		float target;
	};
	// A number becomes the node length target, 0 included. NaN or infinity keeps the previous
	// target.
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
	// Speeds of at least 5 show that activateEmberlit has run on the word particles.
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
	// Each amount breaks round(total * amount) more triangles. Zero, negative and non-number
	// amounts break none. The 1e30 row is computed before any event, so it equals what remains
	// after the 0.1 and 0.2 rows: for 1000 triangles, 1000 - 100 - 200 = 700.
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
	// With every triangle broken, the eyes are gone. Every broken-off vertex must stay finite.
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
	// Every axis starts fully closed, at 0, and beats alone must leave it there.
	for (float v : closed) EXPECT_EQ(v, 0);
}

TEST_F(HeadSceneTest, ABandBeatOpensJawLidsAndNeckByItsPulse) {
	enableAll();
	struct Case {
		BeatCode code;
		float pulse;
		bool nullBand;
		float neckSway; // neck axis 2 after the beat, from its clock at 2 + 1.5 a
	};
	// The last column holds neck axis z after the beat, computed from its clock of 2 + 1.5a.
	const Case cases[] = {{BeatCode::LowBand, 0.2f, false, 0.2360445f},
	                      {BeatCode::MidBand, 0.5f, false, 0.7076334f},
	                      {BeatCode::HighBand, 1, false, 0.9392544f},
	                      {BeatCode::LowBand, 1, true, 0.0317717f},
	                      {BeatCode::MidBand, 0.1f, false, 0.1132757f}};
	for (const Case& c : cases) {
		SCOPED_TRACE(::testing::Message()
		             << "code " << toNumber(c.code) << " pulse " << c.pulse << " null " << c.nullBand);
		// From a half-open head with the neck clock at a known place.
		for (auto& [key, b] : scene->head.bones)
			for (auto& a : b->axes) a.openPct = 0.3f;
		// With the neck clock fixed at 2, the neck's sway depends only on the beat.
		bone(HeadBoneKey::Neck).timeOffset = 2;
		// At 60 frames per second, kDt * 60 is 1, so a = 1.25 * pulse. Pulse 0.2 gives a = 0.25
		// and an opening of 0.55. Pulse 1 gives 1.25, and the opening is capped at 1. Without a
		// band pointer a is 0, even though the bin's pulse is set.
		const float a = c.nullBand ? 0 : c.pulse * kDt * 1.25f * 60;
		const float open = std::min(0.3f + a, 1.f);
		if (c.nullBand) {
			// The pulse is set on the detector's bin, but only the null pointer is passed to the
			// scene.
			stage->detector.bins[static_cast<size_t>(toNumber(c.code))]->pulse = c.pulse;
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
		EXPECT_NEAR(axis(HeadBoneKey::Neck, BoneAxis::Z).openPct, c.neckSway, 1e-5);
		// Axes never driven by beats stay where they were.
		EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::X).openPct, 0.3f);
	}
}

TEST_F(HeadSceneTest, BeatLevelRisesWithTheBandEnergyAndTheUpdateClampsIt) {
	struct Case {
		float energy; // every band's pulse, so the average
		float rise;   // per beat at 60 fps
	};
	// Each beat raises beatLevel by 0.4 * (0.2 + 0.8 * average band pulse): 0.08 with no energy,
	// 0.24 at half and 0.4 at full.
	for (Case c : {Case{0, 0.2f * 0.4f}, Case{0.5f, 0.6f * 0.4f}, Case{1, 0.4f}}) {
		SCOPED_TRACE(c.energy);
		scene->head.beatLevel = 0;
		for (auto& band : stage->detector.bins) band->pulse = c.energy;
		scene->beatEvent(BeatCode::LowBand, stage->detector.bins[0].get());
		EXPECT_NEAR(scene->head.beatLevel, c.rise, 1e-5);
	}
	// Five more full beats push beatLevel past 1. The next update clamps it to 1, after which it
	// falls by 1/15 per frame and reaches 0 well within 30 frames.
	for (int i = 0; i < 5; ++i) scene->beatEvent(BeatCode::LowBand, stage->detector.bins[0].get());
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
	for (auto& band : stage->detector.bins) band->pulse = 1;
	const std::vector<float> before = openings();
	const float neckClock = bone(HeadBoneKey::Neck).timeOffset;
	const float spin = scene->head.brain.spinSpeed;
	// The beat break passes the low band's bin, where every band's pulse is 1.
	scene->beatEvent(BeatCode::BeatBreak, stage->detector.bins[0].get());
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
	// Jaw and lids close by 0.05 per frame and neck y by 0.095, so after three frames they read
	// 0.85 and 0.715. Jaw z and neck z do not decay at all.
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
		// Each beat at pulse 0.3 adds 0.375, so jaw z reaches 1 after three beats. Jaw y loses
		// 0.25 over each five frames, so it sits below 1 after the last beat's frames.
		beat(BeatCode::LowBand, 0.3f);
		frames(5);
	}
	EXPECT_FLOAT_EQ(axis(HeadBoneKey::Jaw, BoneAxis::Z).openPct, 1);
	EXPECT_LT(axis(HeadBoneKey::Jaw, BoneAxis::Y).openPct, 1);
}

TEST_F(HeadSceneTest, LowerLidsFollowTheirUpperLidsClock) {
	const float jaw = bone(HeadBoneKey::Jaw).timeOffset;
	frames(10);
	// Ten frames move the jaw clock by 0.01 each, 0.1 in all.
	EXPECT_NEAR(bone(HeadBoneKey::Jaw).timeOffset, jaw + 10 * 0.01f, 1e-3);
	EXPECT_EQ(bone(HeadBoneKey::LidBottomR).timeOffset, bone(HeadBoneKey::LidTopR).timeOffset);
	EXPECT_EQ(bone(HeadBoneKey::LidBottomL).timeOffset, bone(HeadBoneKey::LidTopL).timeOffset);
}

TEST_F(HeadSceneTest, LightColoursFollowTheirMotionCurve) {
	struct Case {
		float t;
		int ambient, diffuse, specular;
	};
	// At t = 0 the curve is 1: the brightest greys.
	for (const Case& c : {Case{0, 60, 250, 210}, Case{0.25f, 59, 249, 209}, Case{1.3f, 56, 235, 200}}) {
		// At t = 0, ambient, diffuse and specular are 60, 250 and 210, the tops of their ranges.
		SCOPED_TRACE(c.t);
		const HeadScene::LightGreys g = HeadScene::lightGreysAt(c.t);
		EXPECT_EQ(g.ambient, c.ambient);
		EXPECT_EQ(g.diffuse, c.diffuse);
		EXPECT_EQ(g.specular, c.specular);
		// A frame at that time sets the light from them.
		micros = static_cast<uint64_t>(c.t * 1e6) - static_cast<uint64_t>(kDt * 1e6);
		// micros is set one frame before t, so that this frame lands exactly on t.
		frames(1);
		EXPECT_FLOAT_EQ(scene->light.getAmbientColor().r, c.ambient / 255.f);
		EXPECT_FLOAT_EQ(scene->light.getDiffuseColor().g, c.diffuse / 255.f);
		EXPECT_FLOAT_EQ(scene->light.getSpecularColor().b, c.specular / 255.f);
		EXPECT_FLOAT_EQ(scene->light.getSpecularColor().a, 1);
	}
	// Over time each grey stays in its range, and the three move together along one curve.
	for (int i = 0; i < 2000; ++i) {
		// Each grey is scaled to 0..1 within its own range. Ambient 0..60, diffuse 30..250 and
		// specular 70..210 must agree to within 1/60.
		const float t = i * 0.037f;
		const HeadScene::LightGreys g = HeadScene::lightGreysAt(t);
		ASSERT_TRUE(g.ambient >= 0 && g.ambient <= 60) << t;
		ASSERT_TRUE(g.diffuse >= 30 && g.diffuse <= 250) << t;
		ASSERT_TRUE(g.specular >= 70 && g.specular <= 210) << t;
		const float a = g.ambient / 60.f, d = (g.diffuse - 30) / 220.f, s = (g.specular - 70) / 140.f;
		ASSERT_NEAR(a, d, 1 / 60.f) << t;
		ASSERT_NEAR(a, s, 1 / 60.f) << t;
	}
}

TEST_F(HeadSceneTest, ActivationPlacesTheHeadBeforeTheCameraWhichThenFollowsIt) {
	CameraManager& rig = CameraManager::__instance;
	// The camera target is set to (1,2,3) and the camera sits at (10,20,30), so any change to the
	// target can be seen.
	rig.cam.setPosition(10, 20, 30);
	rig.setTarget(ofVec3f(1, 2, 3), ofVec3f(0, 1, 0), true);
	frames(1);
	EXPECT_EQ(rig.target, ofVec3f(1, 2, 3)) << "an inactive scene leaves the camera alone";
	EXPECT_FALSE(scene->bActive);
	scene->activate();
	EXPECT_TRUE(scene->bActive);
	// Activation places the head at the camera's position plus (0,-90,260).
	EXPECT_EQ(scene->head.manager.getPosition(), ofVec3f(10, -70, 290));
	frames(1);
	// The camera targets the head's new position without turning to look at it, and the light
	// moves to the camera.
	EXPECT_EQ(rig.target, ofVec3f(10, -70, 290));
	EXPECT_FALSE(rig.bLookAtTarget);
	EXPECT_EQ(scene->light.getPosition(), rig.cam.getPosition());
	scene->deactivate();
	EXPECT_FALSE(scene->bActive);
}
