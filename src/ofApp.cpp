/*
 * Runs the program. setup prepares the renderer, the physics world, the camera parameters and both
 * beat detectors, then the native settings window, and last picks the audio source from stored
 * user defaults. Choosing a source swaps the active detector and the album track. It then rebuilds
 * the scene list, the camera rig, the scene setup and the control panel, and activates the scene
 * at sceneType. Each frame, update steps sound, physics, detector, scenes, camera and background,
 * while draw renders background, scenes and overlays, optionally into a buffer four times the size
 * that is saved to disk. Beat and song events reach only the active scene; exit stores panel
 * placements and audio choices.
 */
#include "ofApp.h"

#include "AppPhysicsWorld.h"
#include "CameraManager.h"
#include "Doggies/DogScene.h"
#include "GtkRuntime.h"
#include "Head/HeadScene.h"
#include "InputType.h"
#include "MainMenuController.h"
#include "ProgramLog.h"
#include "SceneType.h"
#include "SoundMenuViewController.h"
#include "TerrainManager.h"
#include "ofGLFrameProfile.h"
#include "ofMainLoop.h"
#include "UserDefaultsManager.h"
#include "Utils.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <optional>

#include <malloc.h>

namespace {

// True when the USER environment variable contains a fixed name; only then do the developer keys
// in keyPressed work.
bool userIsDeveloper() {
	const char* user = std::getenv("USER");
	return user != nullptr && std::string(user).find("Corlanve") != std::string::npos;
}

} // namespace

ofApp::ofApp() = default;
ofApp::~ofApp() = default;

//--------------------------------------------------------------
void ofApp::setup() {
	// Runs first because it sets the data path root that the file loads below resolve against.
	resetViewState();
	setupRenderer();
	setupPhysicsWorld();
	CameraManager::__instance.setupParams();
	// Both detectors come before anything that may open the live input.
	setupDetectors();

	// The defaults must be registered before chooseStartingSource reads its two keys.
	userDefaults = std::make_unique<UserDefaults>(UserDefaults::standardPath());
	userDefaults->registerDefaults(UserDefaultsManager::defaultValues());

	songManager.load("events.xml");

	setupNativeWindows();

	bDrawPhysicsDebug = false;
	glEnable(GL_NORMALIZE);
	CameraManager::__instance.setup();
	background.setup();

	// Loaded before restoreDetectorPanels and before the scene panel, built from
	// chooseStartingSource, reads its stored placement.
	kd::Utils::loadAppSettings(ofToDataPath("app_settings.xml", true));
	restoreDetectorPanels();
	songManager.addListener(this);

	// Last, because choosing a source builds the scenes, and they need everything above.
	chooseStartingSource();
}

void ofApp::resetViewState() {
	bCursorShown = false;
	bDrawInfo = false;
	bDevMode = userIsDeveloper();
	bSaveHighRes = false;
	lastTimeMouseWasGoodToMe = ofGetElapsedTimef();

	ofSetDataPathRoot("../Resources/");
	// No detector until a source is chosen; update, draw, keyPressed and exit all check for null.
	beatDetection = nullptr;
}

void ofApp::setupRenderer() {
	// Textures allocated after this use normalized coordinates rather than rectangle textures.
	ofDisableArbTex();
	ofSetFrameRate(62);
	ofSetVerticalSync(true);
	ofBackground(0, 0, 0, 255);
}

void ofApp::setupPhysicsWorld() { world = AppPhysicsWorld::create(); }

void ofApp::setupDetectors() {
	liveBeatDetection.setup(BeatDetection::Mode::LiveInput);
	liveBeatDetection.loadSettings("fftSettings.xml");
	mp3BeatDetection.setup(BeatDetection::Mode::AlbumTrack);
	mp3BeatDetection.loadSettings("mp3Settings.xml");
}

void ofApp::setupNativeWindows() {
	// The three menu actions, in order: audio settings, full screen, quit.
	mainMenuController = std::make_unique<MainMenuController>(MainMenuController::Actions{
	        [this] { onAudioSettingsSelected(); }, [this] { onFullScreenSelected(); }, [] { ofExit(0); }});
	soundMenuViewController = SoundMenuViewController::create(
	        ofToDataPath("", true), *this,
	        {[this](InputType source) { onInputTypeChange(source); }, [this] { replaySongButtonClicked(); }});
	// Without the sound window there are no native menus, no audio router and no between-frames
	// pump.
	if (!soundMenuViewController) {
		return;
	}
	// exit clears this pointer before the controller is freed.
	audioRouting.setRouter(&soundMenuViewController->router());
	// Loading the view selects the system's default input and opens the live input. A view that
	// does not load leaves the window's widgets out; the controller stays and answers without them.
	soundMenuViewController->loadView();
	mainMenuController->install(soundMenuViewController->menuBar(), soundMenuViewController->window());
	// Sets the window's lower-left corner 20 px in from the main window's left edge and 20 px
	// above its bottom.
	soundMenuViewController->placeLowerLeftAt(ofGetWindowPositionX() + 20, ofGetWindowPositionY() + ofGetHeight() - 20);
	// Native window events are handled between frames, on the main loop's thread.
	ofMainLoop::instance().setBetweenFramesHook([] { GtkRuntime::pump(); });
}

void ofApp::restoreDetectorPanels() {
	// Both detector panels share one stored state.
	for (BeatDetection* detector : {&liveBeatDetection, &mp3BeatDetection}) {
		// A missing key reads as 0, which leaves the panel as it was set up.
		if (kd::Utils::getAppSettingI("bFFTPanelMin", 0) != 0) {
			detector->panel.setMinimized(true);
		}
		if (kd::Utils::getAppSettingI("bFFTPanelHidden", 0) != 0) {
			detector->panel.hide();
		}
		// By default the panel sits 310 px from the right edge and 10 px from the top.
		detector->panel.setPosition(kd::Utils::getAppSettingF("FFTPanelX", ofGetWidth() - 310),
		                            kd::Utils::getAppSettingF("FFTPanelY", 10));
		// Both detectors send their beats to beatEvent, though only the one in beatDetection is
		// updated.
		detector->addListener(this);
	}
}

void ofApp::chooseStartingSource() {
	// Without the settings window no source is chosen and no scene is built.
	if (!soundMenuViewController) {
		return;
	}
	const bool launch = userDefaults->boolForKey("UD_B_KV_LaunchAtStartup");
	const bool live = userDefaults->boolForKey("UD_B_KV_UseLiveAudioInput");
	soundMenuViewController->checkLaunchBox(launch);
	soundMenuViewController->setAudioButton(live);
	if (launch) {
		soundMenuViewController->showWindow();
	} else {
		soundMenuViewController->hideWindow();
	}
	// This builds the first scene list from the stored choice instead of the window's button.
	onInputTypeChange(live ? InputType::LiveInput : InputType::AlbumTrack);
}

//--------------------------------------------------------------
void ofApp::update() {
	// Kept before the new position is read, so the pair spans one frame.
	mouseScreenPrevPos = mouseScreenPos;

	if (gui) {
		gui->update();
	}

	// The flag keeps the show or hide call to one per change instead of one per frame.
	if (isMouseInteracting()) {
		if (!bCursorShown) {
			ofShowCursor();
			bCursorShown = true;
		}
	} else if (bCursorShown) {
		ofHideCursor();
		bCursorShown = false;
	}

	mouseScreenPos.set(ofClamp(ofGetMouseX(), 0, ofGetWidth()), ofClamp(ofGetMouseY(), 0, ofGetHeight()));

	// A step is capped at 1/30 s for the first 60 frames, later at 0.1 s, and is never below 1/120
	// s. A 0.5 s hitch becomes 0.0333 s at frame 10 and 0.1 s at frame 100.
	const double maxFrameTime = ofGetFrameNum() < 60 ? 1.0 / 30.0 : 0.1;
	deltaTime = ofClamp(ofGetLastFrameTime(), 1.0 / 120.0, maxFrameTime);

	updateSound();
	if (soundMenuViewController) {
		soundMenuViewController->checkInputDevice();
	}

	// The physics steps before the scenes, so they read this frame's body positions.
	world->update(deltaTime, 6);

	if (beatDetection) {
		beatDetection->update(deltaTime);
	}

	for (auto& scene : scenes) {
		scene->update(deltaTime);
	}

	// The camera follows the terrain only while the dog scene is current.
	CameraManager::__instance.bTerrainFollow = sceneType == toNumber(SceneType::Dog);
	CameraManager::__instance.update(deltaTime);

	background.update(deltaTime);

	// A queued source change runs at the end of update, after every scene has updated, because it
	// frees and rebuilds them.
	if (inputTypeQueue >= 0) {
		onInputTypeChange(inputTypeQueue);
		inputTypeQueue = -1;
	}
}

//--------------------------------------------------------------
void ofApp::updateSound() {
	songManager.update(deltaTime);
	if (soundMenuViewController && !soundMenuViewController->isLiveAudioSelected()) {
		if (songManager.isLoaded()) {
			// The total after the bar is fixed text; it is not read from the track.
			soundMenuViewController->setSongTimeString(songManager.getFormattedString() + " | 3 : 48");
		}
		// The position, as a fraction, scaled to the slider's 0 to 100 range.
		soundMenuViewController->setSongPositionSlider(ofClamp(songManager.getPosition() * 100.0f, 0, 100));
	}
}

//--------------------------------------------------------------
void ofApp::draw() {
	if (bSaveHighRes) {
		// Each side is four times the window's, so 1400 by 868 becomes 5600 by 3472.
		const int w = ofGetWidth() * 4;
		const int h = ofGetHeight() * 4;
		// Kept between captures: allocating some 700 MB takes seconds on software GL.
		if (highResFbo.getWidth() != w || highResFbo.getHeight() != h) {
			highResFbo.allocate(w, h, GL_RGB, 4);
		}
		highResFbo.begin();
		ofClear(0, 0, 0, 0);
	}

	{
		ofGLPassScope pass("background");
		CameraManager::__instance.begin();
		background.draw();
		CameraManager::__instance.end();
	}

	for (auto& scene : scenes) {
		scene->draw();
	}

	if (bDrawPhysicsDebug) {
		ofGLPassScope pass("physics debug");
		CameraManager::__instance.begin();
		ofEnableDepthTest();
		world->drawDebug();
		ofDisableDepthTest();
		CameraManager::__instance.end();
	}

	// The capture holds the background, the scenes and the physics debug only. The flag clears, so
	// exactly one frame is captured per request.
	if (bSaveHighRes) {
		highResFbo.end();
		bSaveHighRes = false;
		saveCapture();
	}

	// This scope lasts to the end of draw, so it also encloses the panels and the info text.
	ofGLPassScope overlay("2D overlay");
	if (BaseScene* scene = activeScene()) {
		scene->draw2D();
	}

	{
		ofGLPassScope pass("panels");
		if (gui) {
			gui->draw();
		}
		if (beatDetection) {
			beatDetection->panel.draw();
		}
	}

	if (bDrawInfo) {
		ofSetColor(255);
		ofDrawBitmapString("song: " + songManager.getFormattedString() +
		                           "\nframerate: " + ofToString(static_cast<int>(std::lround(ofGetFrameRate()))),
		                   20, 20);
	}
}

//--------------------------------------------------------------
std::string ofApp::captureFolder() {
	// The data folder, six levels up, then AppRenders and a folder named for the current month and
	// day.
	return ofToDataPath("", true) + "../../../../../../AppRenders/" + ofToString(ofGetMonth()) + "_" +
	       ofToString(ofGetDay()) + "/";
}

void ofApp::saveCapture() {
	const std::string folder = captureFolder();
	// Only the last folder is created, so AppRenders itself must already exist.
	if (!ofDirectory::doesDirectoryExist(folder, false)) {
		ofDirectory::createDirectory(folder, false, false);
	}
	{
		ofPixels pixels;
		highResFbo.readToPixels(pixels);
		ofSaveImage(pixels, folder + ofGetTimestampString() + "_high.png", OF_IMAGE_QUALITY_BEST);
	}
	// Each file reads its own timestamp, so the two names can differ.
	ofSaveScreen(folder + ofGetTimestampString() + "_low.png");
}

//--------------------------------------------------------------
void ofApp::exit() {
	ProgramLog(ProgramLog::To::System) << "Kelvory :: exit() ********************************* ";
	// Scenes go first, then the terrain releases its chunks and the world, before audio and
	// windows are touched.
	scenes.clear();
	TerrainManager::__instance.exit();

	if (gui) {
		kd::Utils::addAppSetting("bAppPanelMin", gui->isMinimized() ? 1 : 0);
		kd::Utils::addAppSetting("bAppPanelHidden", gui->isHidden() ? 1 : 0);
		kd::Utils::addAppSetting("AppPanelX", gui->getPosX());
		kd::Utils::addAppSetting("AppPanelY", gui->getPosY());
	}
	// Only the current detector's panel is stored, though restoreDetectorPanels applies it to both
	// detectors.
	if (beatDetection) {
		const ofxControlPanel& panel = beatDetection->panel;
		kd::Utils::addAppSetting("bFFTPanelMin", panel.isMinimized() ? 1 : 0);
		kd::Utils::addAppSetting("bFFTPanelHidden", panel.isHidden() ? 1 : 0);
		kd::Utils::addAppSetting("FFTPanelX", panel.getPosX());
		kd::Utils::addAppSetting("FFTPanelY", panel.getPosY());
	}

	// The menu controller goes before the window whose menu bar it was installed into.
	mainMenuController.reset();

	if (soundMenuViewController) {
		const bool launch = soundMenuViewController->isLaunchBoxSelected();
		const bool live = soundMenuViewController->isLiveAudioSelected();
		// The choices are stored twice: in the app settings and in the user defaults that
		// chooseStartingSource reads at the next start.
		kd::Utils::addAppSetting("bLaunchAtStartup", launch ? 1 : 0);
		kd::Utils::addAppSetting("bUseLiveAudio", live ? 1 : 0);
		if (userDefaults) {
			userDefaults->setBool(launch, "UD_B_KV_LaunchAtStartup");
			userDefaults->setBool(live, "UD_B_KV_UseLiveAudioInput");
		}
		// Listeners and devices are released, and the router detached, before the controller is
		// freed.
		soundMenuViewController->removeAudioOutputVolumeListeners();
		soundMenuViewController->setToInitAudioDevices();
		audioRouting.setRouter(nullptr);
		soundMenuViewController.reset();
	}
	// The pump is cleared once the windows it served are gone.
	ofMainLoop::instance().setBetweenFramesHook(nullptr);

	kd::Utils::saveAppSettings(ofToDataPath("app_settings.xml", true));
	if (userDefaults) {
		userDefaults->synchronize();
	}
}

//--------------------------------------------------------------
BaseScene* ofApp::activeScene() const {
	// Any number outside the list, such as -1, gives no scene.
	if (sceneType < 0 || sceneType >= static_cast<int>(scenes.size())) {
		return nullptr;
	}
	return scenes[sceneType].get();
}

std::vector<std::shared_ptr<BaseScene>> ofApp::createScenes(InputType source) {
	// The dog scene is always in the list; the head scene is added only for the album track.
	std::vector<std::shared_ptr<BaseScene>> list{std::make_shared<DogScene>()};
	if (source == InputType::AlbumTrack) {
		list.push_back(std::make_shared<HeadScene>());
	}
	return list;
}

void ofApp::onInputTypeChange(int type) {
	ProgramLog() << "****** Audio Type Changed *******";
	// Negative numbers, such as the queue's -1 sentinel, change nothing.
	if (type < 0) {
		ProgramLog() << "new input type is less then 0 returning";
		return;
	}
	changeInputType(type);
}

void ofApp::onInputTypeChange(InputType source) {
	ProgramLog() << "****** Audio Type Changed *******";
	changeInputType(toNumber(source));
}

void ofApp::changeInputType(int number) {
	// A number no source has keeps the detector and the track as they are and builds no scene.
	const std::optional<InputType> source = inputTypeFromNumber(number);
	// Stored even when the number maps to no source.
	inputType = number;
	if (source) {
		if (soundMenuViewController) {
			soundMenuViewController->setAudioButton(*source == InputType::LiveInput);
		}
		switchDetectorAndTrack(*source);
	}
	// With no source the list stays empty, yet the camera reset and the new panel still run.
	rebuildSceneList(source);
	resetCameraRig();
	setupScenes();
	rebuildScenePanel();
	// Only the scene at sceneType is activated; the others are set up but stay idle.
	if (BaseScene* scene = activeScene()) {
		scene->activate();
	}
	// The old scenes were freed in pieces among blocks that live on, and the new ones do not fill
	// the same holes: without this each replay keeps another ten or more megabytes resident.
	malloc_trim(0);
}

void ofApp::switchDetectorAndTrack(InputType source) {
	if (source == InputType::AlbumTrack) {
		beatDetection = &mp3BeatDetection;
		// The track loads once; later choices of the album reuse it.
		if (!songManager.isLoaded()) {
			songManager.loadSound("05_Emberlit_master3.mp3");
		}
		// Choosing the track again restarts it from the beginning, every timeline event unfired.
		songManager.reset();
		songManager.play();
		songManager.setPositionSeconds(0);
	} else {
		if (songManager.isLoaded()) {
			// Unloading stops the album track when live input is chosen.
			songManager.unloadSound();
		}
		beatDetection = &liveBeatDetection;
	}
}

void ofApp::rebuildSceneList(std::optional<InputType> source) {
	// The old scenes are freed before the new ones are made.
	scenes.clear();
	if (!source) {
		return;
	}
	// Every rebuild starts from the behind shot.
	CameraManager::__instance.setCamShot(CamShot::Behind);
	if (*source == InputType::AlbumTrack) {
		// Read after the rewind the position is 0, so the track always starts on the dog scene.
		sceneType = toNumber(songManager.getPosition() > 0.3f ? SceneType::Head : SceneType::Dog);
	} else {
		sceneType = toNumber(SceneType::Dog);
	}
	scenes = createScenes(*source);
}

void ofApp::resetCameraRig() {
	CameraManager& rig = CameraManager::__instance;
	rig.defaults();
	rig.setTarget(ofVec3f(2, 20, 0), ofVec3f(0, 1, 0), false);
	rig.setLookAtTarget(ofVec3f(2, 20, 2));
	// The look-at point jumps there at once instead of easing in from where it was.
	rig.setLookAtTargetImmediately();
}

void ofApp::setupScenes() {
	for (auto& scene : scenes) {
		// Each scene gets the world, then its parameters, then the detector current at this
		// moment.
		scene->setup(world);
		scene->setupParams();
		scene->setBeatDetection(beatDetection);
	}
}

void ofApp::rebuildScenePanel() {
	// The old panel is freed before the new one is built.
	gui.reset();
	gui = std::make_shared<ofxControlPanel>();
	gui->setup("Dogs Settings", ofGetWidth() - 340, 20, 320, 600, true, false);
	for (auto& scene : scenes) {
		scene->setupGui(gui.get());
	}
	// Loaded after every scene has added its controls, so the stored values reach them.
	gui->loadSettings("settings.xml");
	// The stored placement wins over the one given at setup.
	if (kd::Utils::getAppSettingI("bAppPanelMin", 0) != 0) {
		gui->setMinimized(true);
	}
	if (kd::Utils::getAppSettingI("bAppPanelHidden", 0) != 0) {
		gui->hide();
	}
	gui->setPosition(kd::Utils::getAppSettingF("AppPanelX", 10), kd::Utils::getAppSettingF("AppPanelY", 10));
}

// Queued so the rebuild runs at the end of update rather than inside the window's callback.
void ofApp::replaySongButtonClicked() { onInputTypeChangeQueued(InputType::AlbumTrack); }

void ofApp::onFullScreenSelected() { ofToggleFullscreen(); }

void ofApp::onAudioSettingsSelected() {
	if (soundMenuViewController) {
		soundMenuViewController->showWindow();
	}
}

//--------------------------------------------------------------
void ofApp::onAudioInputDeviceSelected(unsigned long id) { audioRouting.onAudioInputDeviceSelected(id); }
void ofApp::onAudioInputVolumeChanged() { audioRouting.onAudioInputVolumeChanged(); }
void ofApp::onAudioOutputDeviceSelected(unsigned long id) { audioRouting.onAudioOutputDeviceSelected(id); }
void ofApp::onAudioReRouteOutputDeviceSelected(unsigned long id) {
	audioRouting.onAudioReRouteOutputDeviceSelected(id);
}
void ofApp::onAudioReRouteOutputDeviceClose() { audioRouting.onAudioReRouteOutputDeviceClose(); }
void ofApp::onAudioInputDeviceClose() { audioRouting.onAudioInputDeviceClose(); }
void ofApp::compensateBeatDetectionForVolume(unsigned long id, bool isInput) {
	audioRouting.compensateBeatDetectionForVolume(id, isInput);
}
void ofApp::onAudioOutputVolumeChanged() { audioRouting.onAudioOutputVolumeChanged(); }

//--------------------------------------------------------------
void ofApp::beatEvent(BeatCode code, BinRect const* band) {
	// The background receives every beat; among the scenes only the active one does.
	background.beatEvent(code, band);
	if (BaseScene* scene = activeScene()) {
		scene->beatEvent(code, band);
	}
}

//--------------------------------------------------------------
void ofApp::songEvent(SongEvent& event) {
	ProgramLog() << "ofApp::songEvent";
	// Camera-shot and scene-switch events stay here; every other type goes to the active scene.
	switch (event.type) {
		case SongEventType::CameraShot:
			applyCameraShot(event);
			return;
		case SongEventType::SceneSwitch:
			switchScene(event.value);
			return;
		default:
			break;
	}
	if (BaseScene* scene = activeScene()) {
		scene->songEvent(event);
	}
}

void ofApp::applyCameraShot(const SongEvent& event) {
	CameraManager& rig = CameraManager::__instance;
	rig.setCamShot(event.value);
	// Below the offset shots the event only picks the shot; from them on it places the camera too.
	if (event.value < toNumber(CamShot::Offset)) {
		return;
	}
	rig.setCamOffset(event.pos);
	rig.setLookAtOffset(event.lookAt);
	rig.setLookAtTargetToTarget();
	// A cut moves both the target and the look-at point at once instead of letting them ease.
	if (event.value == toNumber(CamShot::OffsetCut)) {
		rig.setTargetImmediately();
		rig.setLookAtTargetImmediately();
	}
	if (event.amount >= 0) { // -1: the event keeps the current lerp factor
		rig.setLerpAmnt(event.amount);
	}
}

void ofApp::switchScene(int newScene) {
	// Switching to the current scene does nothing, so the terrain does not break apart twice.
	if (newScene == sceneType) {
		return;
	}
	// Leaving the dog scene breaks the terrain apart before the old scene deactivates.
	if (sceneType == toNumber(SceneType::Dog)) {
		TerrainManager::__instance.breakApart();
	}
	if (BaseScene* old = activeScene()) {
		old->deactivate();
	}
	sceneType = newScene;
	if (BaseScene* scene = activeScene()) {
		scene->activate();
	}
}

//--------------------------------------------------------------
void ofApp::keyPressed(int key) {
	// The menu's keys work here too, and are not plain letters for the scenes.
	if (ofGetKeyPressed(OF_KEY_CONTROL)) {
		const MainMenuController::Command command = MainMenuController::commandForKey(key);
		if (command != MainMenuController::Command::None) {
			if (mainMenuController) {
				mainMenuController->run(command);
			}
			return;
		}
	}
	// This key works for every user; the keys below need developer mode.
	if (key == '1') {
		CameraManager::__instance.nextCamPosition();
	}
	if (!bDevMode) {
		return;
	}
	switch (key) {
		case 'd':
			if (gui) {
				gui->toggleView();
			}
			break;
		case 'g':
			if (beatDetection) {
				beatDetection->panel.toggleView();
			}
			break;
		case 'x':
			bDrawPhysicsDebug = !bDrawPhysicsDebug;
			break;
		case 'v':
			bDrawInfo = !bDrawInfo;
			break;
		case 's':
			bSaveHighRes = true;
			break;
		default:
			break;
	}
	// Scenes receive keys only in developer mode, after the app's own keys.
	if (BaseScene* scene = activeScene()) {
		scene->keyPressed(key);
	}
}

void ofApp::keyReleased(int) {}
void ofApp::windowResized(int, int) {}
void ofApp::dragEvent(ofDragInfo) {}
void ofApp::gotMessage(ofMessage) {}

//--------------------------------------------------------------
void ofApp::noteMouseActivity(int x, int y) {
	// Strict bounds: a pointer on the window's edge, such as x = 0, is not counted.
	if (x > 0 && x < ofGetWidth() && y > 0 && y < ofGetHeight()) {
		lastTimeMouseWasGoodToMe = ofGetElapsedTimef();
	}
}

void ofApp::mouseMoved(int x, int y) { noteMouseActivity(x, y); }
void ofApp::mouseDragged(int x, int y, int) { noteMouseActivity(x, y); }
void ofApp::mousePressed(int x, int y, int) { noteMouseActivity(x, y); }
void ofApp::mouseReleased(int x, int y, int) { noteMouseActivity(x, y); }
