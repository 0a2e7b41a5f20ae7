/*
 * A BaseScene that appends "name.call" to a journal shared with RecordingApp, so one vector holds
 * the order of calls across several scenes. The overrides that keep state (setup,
 * setBeatDetection, activate, deactivate) call BaseScene first and then record; the others only
 * record. Beats are recorded by code number and keys by character. The destructor records
 * "destroyed", and shared ownership keeps the journal alive after the scenes are gone.
 */
#pragma once

#include "BaseScene.h"

#include <memory>
#include <string>
#include <vector>

// A scene that writes every call it receives into a shared journal, as "name.call".
class RecordingScene : public BaseScene {
public:
	RecordingScene(std::string sceneName, std::shared_ptr<std::vector<std::string>> sharedJournal)
	    : name(std::move(sceneName)), journal(std::move(sharedJournal)) {}
	~RecordingScene() { note("destroyed"); }

	void setup(std::shared_ptr<ofxBulletWorldRigid> w) override {
		BaseScene::setup(w);
		note("setup");
	}
	void setupParams() override { note("setupParams"); }
	void setupGui(ofxControlPanel*) override { note("setupGui"); }
	void setBeatDetection(BeatDetection* d) override {
		BaseScene::setBeatDetection(d);
		note("setBeatDetection");
	}
	void activate() override {
		BaseScene::activate();
		note("activate");
	}
	void deactivate() override {
		BaseScene::deactivate();
		note("deactivate");
	}
	void update(float) override { note("update"); }
	void draw() override { note("draw"); }
	void draw2D() override { note("draw2D"); }
	// Logs the number toNumber gives for the code, so LowBand shows as "beat0".
	void beatEvent(BeatCode code, BinRect const*) override { note("beat" + std::to_string(toNumber(code))); }
	void songEvent(SongEvent&) override { note("song"); }
	// Logs the key as one character, so 'x' shows as "keyx".
	void keyPressed(int key) override { note("key" + std::string(1, static_cast<char>(key))); }

private:
	void note(const std::string& call) { journal->push_back(name + "." + call); }

	std::string name;
	std::shared_ptr<std::vector<std::string>> journal;
};
