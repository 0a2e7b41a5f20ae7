/*
 * Gives the shared frame statics their starting values, tests mouse idleness against a 10 s bound,
 * and stores queued source numbers for the app's update to apply.
 */
#include "ofAppFrameState.h"

#include "ofUtils.h"

namespace {

constexpr float kMouseIdleSeconds = 10.0f;

} // namespace

float ofAppFrameState::deltaTime = 1.0f / 60.0f;
int ofAppFrameState::sceneType = 0;
int ofAppFrameState::inputType = 1;
int ofAppFrameState::inputTypeQueue = -1;
ofVec2f ofAppFrameState::mouseScreenPos(0, 0);
ofVec2f ofAppFrameState::mouseScreenPrevPos(0, 0);
// Far below zero, so no activity counts until something stamps a real time.
float ofAppFrameState::lastTimeMouseWasGoodToMe = -70.0f;

bool ofAppFrameState::isMouseInteracting() {
	return ofGetElapsedTimef() - lastTimeMouseWasGoodToMe < kMouseIdleSeconds;
}

void ofAppFrameState::onInputTypeChangeQueued(InputType type) { inputTypeQueue = toNumber(type); }

void ofAppFrameState::onInputTypeChangeQueued(int type) { inputTypeQueue = type; }
