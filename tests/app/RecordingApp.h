/*
 * Extends ofApp so that each source gets RecordingScenes sharing one journal, and puts ofApp's
 * statics back to fixed values between tests. createScenes logs "create" plus the source number
 * before building the scenes.
 */
#pragma once

#include "RecordingScene.h"
#include "ofApp.h"

// ofApp whose sources get recording scenes: live input ["dog"], album track ["dog", "head"].
class RecordingApp : public ofApp {
public:
	std::shared_ptr<std::vector<std::string>> journal = std::make_shared<std::vector<std::string>>();

	static void resetStatics() {
		deltaTime = 1.0f / 60.0f;
		sceneType = 0;
		inputType = 1;
		inputTypeQueue = -1;
		mouseScreenPos.set(0, 0);
		mouseScreenPrevPos.set(0, 0);
		lastTimeMouseWasGoodToMe = -70.0f;
	}

protected:
	// Journals its own call first, so the tests can see where a rebuild falls among the scenes'
	// calls.
	std::vector<std::shared_ptr<BaseScene>> createScenes(InputType source) override {
		journal->push_back("create" + std::to_string(toNumber(source)));
		std::vector<std::shared_ptr<BaseScene>> list{std::make_shared<RecordingScene>("dog", journal)};
		if (source == InputType::AlbumTrack) list.push_back(std::make_shared<RecordingScene>("head", journal));
		return list;
	}
};
