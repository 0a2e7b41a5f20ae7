/*
 * Tests how ofApp routes sources, beats, song events, keys and exit to its scenes, using
 * RecordingApp, whose scenes write each call they get into one shared journal. The tests compare
 * that journal, in exact order, with what each action should produce. They also check
 * BaseScene::getMotionAmnt directly: its values at known points, its bounds, its periods, and that
 * it depends on the time alone. ofApp's statics and kd::Utils::settings live across tests, so the
 * fixture resets them before and after each test. The CameraManager and TerrainManager singletons
 * also carry over, so the tests that rely on them set the state they need first.
 */
#include "RecordingApp.h"
#include "CameraManager.h"
#include "SceneType.h"
#include "TerrainManager.h"
#include "Utils.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using Journal = std::vector<std::string>;

namespace {

class AppRoutingTest : public ::testing::Test {
protected:
	void SetUp() override {
		RecordingApp::resetStatics();
		kd::Utils::settings.clear();
	}
	void TearDown() override {
		RecordingApp::resetStatics();
		kd::Utils::settings.clear();
	}

	// Copies the journal and then clears it in place, so each expectation sees only the calls made
	// since the previous take. The journal is clear()ed rather than replaced because the scenes
	// hold the same shared vector and keep writing into it.
	Journal take() {
		Journal out = *app.journal;
		app.journal->clear();
		return out;
	}

	// gtest builds a new fixture, and with it a new app, for each test. sceneType and inputType
	// are statics, though, which is why SetUp resets them.
	RecordingApp app;
};

} // namespace

namespace {

constexpr double kPi = 3.141592653589793;
// The curves are numbered 0 to 14, and the loops below walk all of them. The fallback check uses
// 15 as the first number that has no curve.
constexpr int kCurves = 15;

} // namespace

TEST(MotionCurves, TakeTheirValuesAtKnownPoints) {
	struct Case {
		MotionCurve curve;
		float t;
		double expected;
	};
	// Each row gives a curve, a time and the value expected there, rounded to eight digits.
	// Several curves appear at two times, so that a phase or period mistake cannot pass at a
	// single point.
	const Case cases[] = {
	        {MotionCurve::Sin, 0, 0},
	        {MotionCurve::Sin, float(kPi / 2), 1},
	        {MotionCurve::Cos, 0, 1},
	        {MotionCurve::CosSin, float(kPi / 4), 0.5},
	        {MotionCurve::SinBeat, float(kPi / 2), 0.70710673},
	        {MotionCurve::SinTanCos, 0, 0.53916137}, // sin(tan 1.2)
	        {MotionCurve::SinSoftTan, 0, 0},
	        {MotionCurve::CosSinRipple, float(kPi / 2), 0.16696260},
	        {MotionCurve::SinPow8, 0, 0.84147098},    // sin 1
	        {MotionCurve::SinExpCos, 0, -0.74904647}, // sin 2e
	        {MotionCurve::SinTanJitter, 0, 0},
	        {MotionCurve::SinPulse, 0, 0},
	        {MotionCurve::SinPulse, 0.5f, 1},
	        {MotionCurve::SinPulse, 1.5f, 1},
	        {MotionCurve::CosTanFlicker, 0, 1},
	        {MotionCurve::CosTanFlicker, 1, 1},
	        {MotionCurve::SinTanPow, 0, 0},
	        {MotionCurve::CosPhase, 0, 1},
	        {MotionCurve::CosPhase, float(kPi / 3), -1},
	        {MotionCurve::AbsSinPow, 0, 0.6},
	        {MotionCurve::AbsSinPow, float(kPi / 4), 0.36},
	};
	for (const Case& c : cases) {
		const int type = static_cast<int>(c.curve);
		// A failure message names the curve number and the time, so the failing row can be found
		// among the 21 rows.
		EXPECT_NEAR(BaseScene::getMotionAmnt(c.curve, c.t), c.expected, 1e-6) << "type " << type << " at " << c.t;
		// The number the timeline and the tables store reaches the same curve.
		EXPECT_EQ(BaseScene::getMotionAmnt(type, c.t), BaseScene::getMotionAmnt(c.curve, c.t)) << "type " << type;
	}
	// Numbers no curve has, negative ones included, give sin t.
	for (int other : {15, -1, 1000}) EXPECT_NEAR(BaseScene::getMotionAmnt(other, 2.0f), std::sin(2.0), 1e-6) << other;
}

TEST(MotionCurves, StayBoundedAndFiniteEverywhere) {
	// AbsSinPow rises above 1 where sin 2t is negative: at most 0.6 e^(1 / (0.6 e)).
	const double max14 = 0.6 * std::exp(1 / (0.6 * std::exp(1.0)));
	for (int type = 0; type < kCurves; ++type) {
		double lo = 1e9, hi = -1e9;
		// Samples t from -50 to 50 in steps of 0.01, which is 10001 points. ASSERT stops at the
		// first non-finite value, because bounds taken over a NaN would mean nothing.
		for (int i = -5000; i <= 5000; ++i) {
			const float v = BaseScene::getMotionAmnt(type, i * 0.01f);
			ASSERT_TRUE(std::isfinite(v)) << "type " << type << " at " << i * 0.01f;
			lo = std::min<double>(lo, v);
			hi = std::max<double>(hi, v);
		}
		// The trace is added after sampling, so it labels only the bound checks; the finite check
		// carries its own message.
		SCOPED_TRACE(type);
		if (type == static_cast<int>(MotionCurve::AbsSinPow)) {
			EXPECT_GE(lo, 0);
			EXPECT_LE(hi, max14 + 1e-6);
			EXPECT_GT(hi, 1.1);
		} else {
			EXPECT_GE(lo, -1 - 1e-6);
			EXPECT_LE(hi, 1 + 1e-6);
			// A spread above 0.2 rules out a curve that is stuck at a constant and would still
			// pass the bounds.
			EXPECT_GT(hi - lo, 0.2) << "the curve moves";
		}
	}
}

TEST(MotionCurves, RepeatWithTheirPeriods) {
	// CosTanFlicker mixes periods 2 pi and 1 and never repeats.
	const std::pair<MotionCurve, double> periods[] = {{MotionCurve::Sin, 2 * kPi},
	                                                  {MotionCurve::Cos, 2 * kPi},
	                                                  {MotionCurve::CosSin, kPi},
	                                                  {MotionCurve::SinBeat, 4 * kPi},
	                                                  {MotionCurve::SinTanCos, 2 * kPi},
	                                                  {MotionCurve::SinSoftTan, kPi},
	                                                  {MotionCurve::CosSinRipple, 10 * kPi},
	                                                  {MotionCurve::SinPow8, 2 * kPi},
	                                                  {MotionCurve::SinExpCos, 2.5 * kPi},
	                                                  {MotionCurve::SinTanJitter, 2 * kPi},
	                                                  {MotionCurve::SinPulse, 1},
	                                                  {MotionCurve::SinTanPow, kPi},
	                                                  {MotionCurve::CosPhase, 2 * kPi / 3},
	                                                  {MotionCurve::AbsSinPow, kPi}};
	for (const auto& [curve, period] : periods) {
		for (float t : {0.3f, 1.1f, 2.0f, 2.9f}) {
			// The tolerance is 1e-4 and not 1e-6 because t + period is rounded to float. That
			// shifts the time by a few millionths, and the shift grows with the period: 10 pi is
			// the largest here.
			EXPECT_NEAR(BaseScene::getMotionAmnt(curve, float(t + period)), BaseScene::getMotionAmnt(curve, t), 1e-4)
			        << "type " << static_cast<int>(curve) << " at " << t;
		}
	}
}

TEST(MotionCurves, DependOnTheTimeAloneNotOnTheStepsThatReachedIt) {
	// One second at 60 and at 24 frames a second, and back again: equal times, equal values.
	for (int type = 0; type < kCurves; ++type) {
		std::vector<float> at60;
		for (int f = 0; f <= 60; ++f) at60.push_back(BaseScene::getMotionAmnt(type, f / 60.0f));
		// These results are thrown away. Stepping backwards at a different rate only makes sure
		// any state kept between calls would differ before the times are read again.
		for (int f = 24; f >= 0; --f) BaseScene::getMotionAmnt(type, f / 24.0f);
		for (int f = 0; f <= 60; f += 5) {
			EXPECT_EQ(BaseScene::getMotionAmnt(type, f / 60.0f), at60[f]) << "type " << type;
		}
		// 12/24 and 30/60 are both exactly 0.5f, so the value must match bit for bit.
		EXPECT_EQ(BaseScene::getMotionAmnt(type, 12 / 24.0f), at60[30]) << "type " << type << " at half a second";
	}
}

TEST_F(AppRoutingTest, EachSourceRebuildsItsScenesInOrderAndActivatesTheFirst) {
	app.onInputTypeChange(InputType::AlbumTrack);
	EXPECT_EQ(ofApp::inputType, 1);
	EXPECT_EQ(ofApp::sceneType, 0);
	// The order shows that every scene gets setup, setupParams and setBeatDetection in list order,
	// then every scene gets setupGui, and only the first scene, sceneType 0, is activated.
	EXPECT_EQ(take(),
	          (Journal{"create1", "dog.setup", "dog.setupParams", "dog.setBeatDetection", "head.setup",
	                   "head.setupParams", "head.setBeatDetection", "dog.setupGui", "head.setupGui", "dog.activate"}));
	ASSERT_EQ(app.scenes.size(), 2u);

	app.onInputTypeChange(InputType::LiveInput);
	EXPECT_EQ(ofApp::inputType, 0);
	// The old scenes are destroyed before createScenes runs, as "destroyed" comes before
	// "create0".
	EXPECT_EQ(take(), (Journal{"dog.destroyed", "head.destroyed", "create0", "dog.setup", "dog.setupParams",
	                           "dog.setBeatDetection", "dog.setupGui", "dog.activate"}));
	EXPECT_EQ(app.scenes.size(), 1u);

	// The same source again still gives fresh scenes.
	app.onInputTypeChange(InputType::LiveInput);
	EXPECT_EQ(take().front(), "dog.destroyed");
}

TEST_F(AppRoutingTest, ANegativeSourceIsRefusedAndChangesNothing) {
	app.onInputTypeChange(InputType::LiveInput);
	take();
	testing::internal::CaptureStdout();
	app.onInputTypeChange(-1);
	const std::string out = testing::internal::GetCapturedStdout();
	// The message is printed before the refusal. inputType stays 0, and neither the scenes nor the
	// journal change.
	EXPECT_EQ(out, "****** Audio Type Changed *******\nnew input type is less then 0 returning\n");
	EXPECT_EQ(ofApp::inputType, 0);
	EXPECT_TRUE(take().empty());
	EXPECT_EQ(app.scenes.size(), 1u);
}

TEST_F(AppRoutingTest, ANumberNoSourceHasKeepsDetectorAndTrackAndBuildsNoScene) {
	app.onInputTypeChange(InputType::AlbumTrack);
	take();
	testing::internal::CaptureStdout();
	app.onInputTypeChange(7);
	const std::string out = testing::internal::GetCapturedStdout();
	EXPECT_EQ(out.find("****** Audio Type Changed *******\n"), 0u) << out;
	EXPECT_EQ(out.find("no audio source"), std::string::npos) << out;
	// The unknown number is stored as inputType and sceneType goes back to 0, but the old scenes
	// are dropped without new ones. The detector stays the album track's, from the previous
	// change.
	EXPECT_EQ(ofApp::inputType, 7);
	EXPECT_EQ(ofApp::sceneType, 0);
	EXPECT_TRUE(app.scenes.empty());
	EXPECT_EQ(app.beatDetection, &app.mp3BeatDetection);
	EXPECT_TRUE(app.gui) << "the scene panel is rebuilt with the list";
	const Journal journal = take();
	// rfind with position 0 is a prefix test. No "create" line means createScenes, which
	// RecordingApp always logs, was never called for 7.
	EXPECT_EQ(std::count_if(journal.begin(), journal.end(),
	                        [](const std::string& line) { return line.rfind("create", 0) == 0; }),
	          0);

	// With no scene, beats reach nothing and break nothing.
	app.beatEvent(BeatCode::LowBand, nullptr);
	EXPECT_TRUE(take().empty());

	// A real source afterwards builds its scenes again.
	app.onInputTypeChange(InputType::LiveInput);
	EXPECT_EQ(ofApp::inputType, 0);
	EXPECT_EQ(app.scenes.size(), 1u);
	EXPECT_EQ(app.beatDetection, &app.liveBeatDetection);
}

TEST_F(AppRoutingTest, BeatsReachTheActiveSceneOnly) {
	app.onInputTypeChange(InputType::AlbumTrack);
	take();
	for (BeatCode code :
	     {BeatCode::LowBand, BeatCode::MidBand, BeatCode::HighBand, BeatCode::BeatBreak, BeatCode::Amplitude})
		app.beatEvent(code, nullptr);
	// toNumber gives the codes 0 to 4 in the listed order, LowBand through Amplitude, and only the
	// active dog scene gets them.
	EXPECT_EQ(take(), (Journal{"dog.beat0", "dog.beat1", "dog.beat2", "dog.beat3", "dog.beat4"}));

	// Setting the static directly selects the head scene without activate or deactivate, so
	// routing must read sceneType on every call.
	ofApp::sceneType = 1;
	app.beatEvent(BeatCode::HighBand, nullptr);
	EXPECT_EQ(take(), (Journal{"head.beat2"}));

	// 2 is past the two scenes and -1 is below them. activeScene gives nullptr for both, so
	// neither the beat nor the key is delivered.
	for (int outside : {2, -1}) {
		ofApp::sceneType = outside;
		app.beatEvent(BeatCode::LowBand, nullptr);
		app.keyPressed('a');
		EXPECT_EQ(app.activeScene(), nullptr);
	}
	EXPECT_TRUE(take().empty());
}

TEST_F(AppRoutingTest, SongEventsSwitchScenesOrReachTheActiveScene) {
	app.onInputTypeChange(InputType::AlbumTrack);
	take();
	SongEvent lyric, named, shot, toHead, toHeadAgain;
	lyric.type = SongEventType::Lyric;
	named.type = SongEventType::Named;
	shot.type = SongEventType::CameraShot;
	shot.value = toNumber(CamShot::Side);
	toHead.type = SongEventType::SceneSwitch;
	toHead.value = toNumber(SceneType::Head);
	toHeadAgain = toHead;

	testing::internal::CaptureStdout();
	app.songEvent(lyric);
	app.songEvent(named);
	// Starts from Behind so that the move to Side can be seen.
	CameraManager::__instance.setCamShot(CamShot::Behind);
	app.songEvent(shot);
	// Lyric and Named events reach the scene; a camera shot goes only to the rig.
	EXPECT_EQ(take(), (Journal{"dog.song", "dog.song"}));
	EXPECT_EQ(CameraManager::__instance.camShot, toNumber(CamShot::Side)) << "a camera shot goes to the rig";

	app.songEvent(toHead);
	EXPECT_EQ(ofApp::sceneType, 1);
	// A switch deactivates the old scene and then activates the new one, in that order.
	EXPECT_EQ(take(), (Journal{"dog.deactivate", "head.activate"}));

	// Switching to the scene that is already active writes nothing, so only the lyric's
	// "head.song" appears.
	app.songEvent(toHeadAgain);
	app.songEvent(lyric);
	EXPECT_EQ(take(), (Journal{"head.song"}));
	// One line for each of the six events, whatever it was.
	std::istringstream printed(testing::internal::GetCapturedStdout());
	int lines = 0;
	// The six events are lyric, named, shot, toHead, toHeadAgain and lyric. Each prints the line
	// once, including the ones that changed nothing.
	for (std::string line; std::getline(printed, line);) lines += line == "ofApp::songEvent" ? 1 : 0;
	EXPECT_EQ(lines, 6);
}

TEST_F(AppRoutingTest, ASwitchToAMissingSceneDeactivatesAndThenReachesNothing) {
	app.onInputTypeChange(InputType::LiveInput);
	take();
	SongEvent toHead;
	toHead.type = SongEventType::SceneSwitch;
	toHead.value = toNumber(SceneType::Head);
	app.songEvent(toHead);
	// The live source has only the dog scene. The switch still stores 1 and deactivates the dog,
	// leaving no active scene.
	EXPECT_EQ(ofApp::sceneType, 1);
	EXPECT_EQ(take(), (Journal{"dog.deactivate"}));

	SongEvent lyric;
	lyric.type = SongEventType::Lyric;
	app.songEvent(lyric);
	app.beatEvent(BeatCode::LowBand, nullptr);
	EXPECT_TRUE(take().empty());

	SongEvent back;
	back.type = SongEventType::SceneSwitch;
	back.value = toNumber(SceneType::Dog);
	app.songEvent(back);
	// Going back activates the dog without a deactivate, because no scene was active.
	EXPECT_EQ(take(), (Journal{"dog.activate"}));
}

TEST_F(AppRoutingTest, DeveloperKeysWorkOnlyInDeveloperModeAndThenReachTheScene) {
	app.onInputTypeChange(InputType::LiveInput);
	take();

	app.bDevMode = false;
	// Without developer mode none of these keys reaches the scene or flips a flag.
	for (int key : {'x', 'v', 's', 'd', 'g', 'q'}) app.keyPressed(key);
	EXPECT_FALSE(app.bDrawPhysicsDebug);
	EXPECT_FALSE(app.bDrawInfo);
	EXPECT_FALSE(app.bSaveHighRes);
	EXPECT_TRUE(take().empty());

	app.bDevMode = true;
	// In developer mode x, v and s toggle their flags and still pass the key on to the active
	// scene, as q does.
	for (int key : {'x', 'v', 's', 'q'}) app.keyPressed(key);
	EXPECT_TRUE(app.bDrawPhysicsDebug);
	EXPECT_TRUE(app.bDrawInfo);
	EXPECT_TRUE(app.bSaveHighRes);
	EXPECT_EQ(take(), (Journal{"dog.keyx", "dog.keyv", "dog.keys", "dog.keyq"}));

	// A second press toggles each flag back.
	app.keyPressed('x');
	app.keyPressed('v');
	EXPECT_FALSE(app.bDrawPhysicsDebug);
	EXPECT_FALSE(app.bDrawInfo);
}

TEST_F(AppRoutingTest, QueuedChangesKeepTheLastValue) {
	ofApp::onInputTypeChangeQueued(InputType::LiveInput);
	ofApp::onInputTypeChangeQueued(InputType::AlbumTrack);
	EXPECT_EQ(ofApp::inputTypeQueue, 1);
	app.replaySongButtonClicked();
	EXPECT_EQ(ofApp::inputTypeQueue, 1);
	EXPECT_TRUE(take().empty());
}

TEST_F(AppRoutingTest, ExitDestroysTheScenes) {
	app.onInputTypeChange(InputType::AlbumTrack);
	take();
	testing::internal::CaptureStderr();
	app.exit();
	EXPECT_NE(testing::internal::GetCapturedStderr().find("Kelvory :: exit() ********************************* "),
	          std::string::npos);
	EXPECT_TRUE(app.scenes.empty());
	// exit destroys the scenes in list order and leaves the list empty.
	EXPECT_EQ(take(), (Journal{"dog.destroyed", "head.destroyed"}));
}

TEST_F(AppRoutingTest, TheScenePanelIsRebuiltAndPlacedFromTheApplicationSettings) {
	app.onInputTypeChange(InputType::LiveInput);
	ASSERT_TRUE(app.gui);
	// With empty settings the panel gets the title of the first scene's source, sits at (10, 10),
	// and is visible and not minimized.
	EXPECT_EQ(app.gui->getTitle(), "Dogs Settings");
	EXPECT_FLOAT_EQ(app.gui->getPosX(), 10.0f);
	EXPECT_FLOAT_EQ(app.gui->getPosY(), 10.0f);
	EXPECT_TRUE(app.gui->isVisible());
	EXPECT_FALSE(app.gui->isMinimized());

	// Settings are strings that are parsed when the panel is rebuilt; "1" stands for true.
	kd::Utils::settings["AppPanelX"] = "250.5";
	kd::Utils::settings["bAppPanelHidden"] = "1";
	kd::Utils::settings["bAppPanelMin"] = "1";
	// A weak_ptr does not keep the old panel alive. Its expiry after the change shows that the
	// rebuild released every owner of the old panel.
	const std::weak_ptr<ofxControlPanel> before = app.gui;
	app.onInputTypeChange(InputType::AlbumTrack);
	EXPECT_TRUE(before.expired());
	EXPECT_FLOAT_EQ(app.gui->getPosX(), 250.5f);
	EXPECT_TRUE(app.gui->isHidden());
	EXPECT_TRUE(app.gui->isMinimized());

	// A place outside the window is used as stored.
	kd::Utils::settings["AppPanelX"] = "-4000";
	kd::Utils::settings["AppPanelY"] = "1e9";
	// 1 is AlbumTrack passed as a plain number, which rebuilds the panel with the new settings.
	app.onInputTypeChange(1);
	EXPECT_FLOAT_EQ(app.gui->getPosX(), -4000.0f);
	EXPECT_FLOAT_EQ(app.gui->getPosY(), 1e9f);
}

TEST_F(AppRoutingTest, TheDeveloperKeyTogglesTheScenePanelAndExitStoresItsState) {
	app.onInputTypeChange(InputType::LiveInput);
	// Outside developer mode 'd' leaves the panel visible.
	app.keyPressed('d');
	EXPECT_TRUE(app.gui->isVisible());
	app.bDevMode = true;
	app.keyPressed('d');
	EXPECT_TRUE(app.gui->isHidden());
	app.gui->setPosition(33, 44);

	testing::internal::CaptureStderr();
	app.exit();
	testing::internal::GetCapturedStderr();
	// exit writes the panel state back as strings: flags as "1" or "0", and positions with 20
	// decimals, so 33 becomes "33.00000000000000000000".
	EXPECT_EQ(kd::Utils::settings["bAppPanelHidden"], "1");
	EXPECT_EQ(kd::Utils::settings["bAppPanelMin"], "0");
	EXPECT_EQ(kd::Utils::settings["AppPanelX"], "33.00000000000000000000");
	EXPECT_EQ(kd::Utils::settings["AppPanelY"], "44.00000000000000000000");
}

TEST_F(AppRoutingTest, CameraShotEventsSetTheShotAndOnlyOffsetShotsTakeTheirExtras) {
	CameraManager& rig = CameraManager::__instance;
	app.onInputTypeChange(InputType::AlbumTrack);
	EXPECT_EQ(rig.camShot, toNumber(CamShot::Behind));
	// After the album track is set up, the rig is at the Behind shot with its target at (2, 20,
	// 0).
	EXPECT_EQ(rig.target, ofVec3f(2, 20, 0));
	// Looking at the target "immediately" replaces the look-at point given just before.
	EXPECT_EQ(rig.lookAt, ofVec3f(2, 20, 0));
	EXPECT_FALSE(rig.bLookAtTarget);
	take();

	testing::internal::CaptureStdout();
	SongEvent fixed;
	fixed.type = SongEventType::CameraShot;
	fixed.value = toNumber(CamShot::Side);
	fixed.amount = 0.5f;
	app.songEvent(fixed);
	EXPECT_EQ(rig.camShot, toNumber(CamShot::Side));
	// For the fixed Side shot the event's 0.5 is not used: lerpAmnt comes out as 0.1.
	EXPECT_FLOAT_EQ(rig.lerpAmnt, 0.1f);

	SongEvent offset;
	offset.type = SongEventType::CameraShot;
	offset.value = toNumber(CamShot::Offset);
	offset.amount = 0.05f;
	offset.pos.set(0, 5, -20);
	offset.lookAt.set(0, 1, 3);
	app.songEvent(offset);
	EXPECT_EQ(rig.camShot, toNumber(CamShot::Offset));
	EXPECT_FLOAT_EQ(rig.lerpAmnt, 0.05f);
	EXPECT_EQ(rig.camOffset, ofVec3f(0, 5, -20));
	// The look-at offset is added to the target: (2, 20, 0) + (0, 1, 3) = (2, 21, 3).
	EXPECT_EQ(rig.lookAtTarget, ofVec3f(2, 21, 3));
	// The camera moves towards target plus offset, (2, 20, 0) + (0, 5, -20) = (2, 25, -20), but
	// does not get there in one event.
	EXPECT_NE(rig.getCamera()->getPosition(), ofVec3f(2, 25, -20));

	SongEvent jump = offset;
	jump.value = toNumber(CamShot::OffsetCut);
	// OffsetCut with amount -1 keeps the earlier lerpAmnt of 0.05. It places the camera and the
	// look-at point at their ends at once.
	jump.amount = -1;
	app.songEvent(jump);
	EXPECT_FLOAT_EQ(rig.lerpAmnt, 0.05f);
	EXPECT_EQ(rig.getCamera()->getPosition(), ofVec3f(2, 25, -20));
	EXPECT_EQ(rig.lookAt, ofVec3f(2, 21, 3));
	testing::internal::GetCapturedStdout();
	EXPECT_TRUE(take().empty());
}

TEST_F(AppRoutingTest, TheOneKeyCyclesTheFixedShotsInAnyMode) {
	CameraManager& rig = CameraManager::__instance;
	rig.setCamShot(CamShot::Side);
	for (bool dev : {false, true}) {
		app.bDevMode = dev;
		// One press without developer mode and one with it: together they move from Side to
		// Overhead.
		app.keyPressed('1');
	}
	EXPECT_EQ(rig.camShot, toNumber(CamShot::Overhead));
	// The rig is a singleton that outlives this test, so it is put back to the shot the others
	// expect.
	rig.setCamShot(CamShot::Behind);
}

TEST_F(AppRoutingTest, LeavingTheDogSceneBreaksTheTerrainApart) {
	app.onInputTypeChange(InputType::AlbumTrack);
	// Clears the flag so that only the switch can set it.
	TerrainManager::__instance.bBreakApart = false;
	SongEvent toHead;
	toHead.type = SongEventType::SceneSwitch;
	toHead.value = toNumber(SceneType::Head);
	testing::internal::CaptureStdout();
	app.songEvent(toHead);
	EXPECT_TRUE(TerrainManager::__instance.bBreakApart);

	TerrainManager::__instance.bBreakApart = false;
	SongEvent back;
	back.type = SongEventType::SceneSwitch;
	back.value = toNumber(SceneType::Dog);
	app.songEvent(back);
	// Switching back to the dog leaves the flag clear; only leaving the dog scene sets it.
	EXPECT_FALSE(TerrainManager::__instance.bBreakApart);
	testing::internal::GetCapturedStdout();
}

TEST_F(AppRoutingTest, TheSourceChoosesTheCurrentDetectorAndTheScenesGetIt) {
	app.onInputTypeChange(InputType::AlbumTrack);
	EXPECT_EQ(app.beatDetection, &app.mp3BeatDetection);
	for (auto& scene : app.scenes) EXPECT_EQ(scene->beatDetection, &app.mp3BeatDetection);
	app.onInputTypeChange(InputType::LiveInput);
	EXPECT_EQ(app.beatDetection, &app.liveBeatDetection);
	EXPECT_EQ(app.scenes.front()->beatDetection, &app.liveBeatDetection);
	// 5 is no source, so the live detector stays current.
	app.onInputTypeChange(5);
	EXPECT_EQ(app.beatDetection, &app.liveBeatDetection);
}

TEST_F(AppRoutingTest, OnlyTheCurrentDetectorsPanelIsToggledAndStoredAtExit) {
	app.bDevMode = true;
	// No source has been chosen yet, so no detector is current; this press must not touch either
	// panel.
	app.keyPressed('g'); // no current detector yet: nothing to toggle
	app.onInputTypeChange(InputType::AlbumTrack);
	app.keyPressed('g');
	// Only the album detector's panel toggles; the live one stays shown.
	EXPECT_TRUE(app.mp3BeatDetection.panel.isHidden());
	EXPECT_FALSE(app.liveBeatDetection.panel.isHidden());
	app.mp3BeatDetection.panel.setMinimized(true);
	app.mp3BeatDetection.panel.setPosition(500, 60);

	testing::internal::CaptureStderr();
	app.exit();
	testing::internal::GetCapturedStderr();
	// The FFTPanel keys store the current detector's panel: hidden, minimized and position, with
	// 20 decimals as for the scene panel.
	EXPECT_EQ(kd::Utils::settings["bFFTPanelHidden"], "1");
	EXPECT_EQ(kd::Utils::settings["bFFTPanelMin"], "1");
	EXPECT_EQ(kd::Utils::settings["FFTPanelX"], "500.00000000000000000000");
	EXPECT_EQ(kd::Utils::settings["FFTPanelY"], "60.00000000000000000000");
}
