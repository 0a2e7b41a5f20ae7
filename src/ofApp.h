#pragma once

#include "ofMain.h"

#include "AudioRoutingHandlers.h"
#include "AudioRoutingTarget.h"
#include "BackgroundManager.h"
#include "BaseScene.h"
#include "BeatDetection/BeatDetection.h"
#include "BeatDetection/BeatDetectionControl.h"
#include "BeatDetection/BeatListener.h"
#include "InputType.h"
#include "SongManager.h"
#include "ofxControlPanel.h"
#include "UserDefaults.h"
#include "ofxBulletWorldRigid.h"
#include "ofAppFrameState.h"

#include <memory>
#include <string>
#include <vector>

class MainMenuController;
class SoundMenuViewController;

class ofApp : public ofBaseApp,
              public ofAppFrameState,
              public BeatListener,
              public SongEventListener,
              public AudioRoutingTarget {
public:
	ofApp();
	~ofApp() override;

	void setup() override;
	void update() override;
	void draw() override;
	void exit() override;

	void windowResized(int w, int h) override;
	void keyPressed(int key) override;
	void keyReleased(int key) override;
	void mouseMoved(int x, int y) override;
	void mouseDragged(int x, int y, int button) override;
	void mousePressed(int x, int y, int button) override;
	void mouseReleased(int x, int y, int button) override;
	void dragEvent(ofDragInfo dragInfo) override;
	void gotMessage(ofMessage msg) override;

	void beatEvent(BeatCode code, BinRect const* band) override;
	void songEvent(SongEvent& event) override;

	void updateSound();

	// Switches the audio source to InputType's number `type` and rebuilds the scene list; a
	// negative number or one that no source has is refused with a log line.
	void onInputTypeChange(int type);
	void onInputTypeChange(InputType source);
	void replaySongButtonClicked();
	void onFullScreenSelected();
	void onAudioSettingsSelected();

	// Audio routing: the settings window's device choices and the output-volume listener.
	void onAudioInputDeviceSelected(unsigned long id) override;
	void onAudioInputVolumeChanged() override;
	void onAudioOutputDeviceSelected(unsigned long id) override;
	void onAudioReRouteOutputDeviceSelected(unsigned long id) override;
	void onAudioReRouteOutputDeviceClose() override;
	void onAudioInputDeviceClose() override;
	void compensateBeatDetectionForVolume(unsigned long id, bool isInput);
	void onAudioOutputVolumeChanged() override;

	// The scene the routing reaches, or null when sceneType lies outside the list.
	BaseScene* activeScene() const;

	bool bDrawPhysicsDebug = false;
	std::shared_ptr<ofxBulletWorldRigid> world;
	// The scene tuning panel "Dogs Settings", rebuilt with the scene list.
	std::shared_ptr<ofxControlPanel> gui;
	BeatDetection liveBeatDetection;
	BeatDetection mp3BeatDetection;
	BeatDetection* beatDetection = nullptr;
	SongManager songManager;
	BackgroundManager background;
	std::vector<std::shared_ptr<BaseScene>> scenes;
	bool bDevMode = false;
	bool bCursorShown = false;
	bool bDrawInfo = false;
	ofFbo highResFbo;
	bool bSaveHighRes = false;
	// The user's remembered choices; made in setup.
	std::unique_ptr<UserDefaults> userDefaults;
	BeatDetectionControl liveDetectorControl{liveBeatDetection};
	AudioRoutingHandlers audioRouting{liveDetectorControl};
	// Made in setup, released in exit; the settings window is null without GTK. Declared after
	// the detectors so that they go first should exit not run.
	std::unique_ptr<MainMenuController> mainMenuController;
	std::unique_ptr<SoundMenuViewController> soundMenuViewController;

	// The folder a capture taken now goes to: under the data folder, by month and day.
	static std::string captureFolder();

protected:
	// The scenes of a source, in index order: live input gives the dog scene, the album track
	// the dog scene then the head scene.
	virtual std::vector<std::shared_ptr<BaseScene>> createScenes(InputType source);

private:
	// The steps of setup, in order.
	void resetViewState();
	void setupRenderer();
	void setupPhysicsWorld();
	void setupDetectors();
	void setupNativeWindows();
	void restoreDetectorPanels();
	void chooseStartingSource();

	// The steps of onInputTypeChange, in order.
	void changeInputType(int number);
	void switchDetectorAndTrack(InputType source);
	void rebuildSceneList(std::optional<InputType> source);
	void resetCameraRig();
	void setupScenes();
	void rebuildScenePanel();

	// The song events that do not reach the scenes.
	void applyCameraShot(const SongEvent& event);
	void switchScene(int newScene);

	void noteMouseActivity(int x, int y);
	void saveCapture();
};
