#pragma once

#include <cstdint>
#include <string>

#include "fbx/Time.h"

// One animation stack's clock: turns elapsed wall-clock time into animation time in whole frame
// steps. Copied by value: every player runs its own copies of the scene's clocks.
class ofxFBXAnimation {
public:
	// One millisecond in file ticks.
	static constexpr int64_t kTicksPerMilli = 46186158LL;

	// Span and step; the clock starts at the span's start and steps at its next update.
	void setup(fbx::Time start, fbx::Time stop, fbx::Time frame);

	// At most one frame step per call, and only once 1000 / (framerate * speed) ms have passed
	// since the last step; past the stop time it wraps to the start time exactly.
	void update();

	bool isFrameNew() const { return bFrameNew; }
	bool isPaused() const { return !bPlaying; }
	void setSpeed(float s) { speed = s; }
	float getSpeed() const { return speed; }
	fbx::Time getCurrentFbxTime() const { return currentTime; }

	// 0 when the span is empty or reversed, or when a frame is shorter than a millisecond.
	int getTotalNumFrames() const;
	// 0 ... getTotalNumFrames(): the stop time gives the count itself.
	int getFrameNum() const;
	void setPosition(float p); // 0 ... 1 over the span, in whole milliseconds
	void setFrame(int frame);  // clamped to 0 ... getTotalNumFrames()

	std::string name;
	int stackIndex = 0;
	std::string fbxStackName;
	uint32_t startMillis = 0;
	uint32_t stopMillis = 0;
	uint32_t frameMillis = 0;
	fbx::Time startTime;
	fbx::Time stopTime;
	fbx::Time currentTime;
	fbx::Time frameTime;
	bool bPlaying = true;
	bool bLoop = true;
	bool bFrameNew = false;
	float speed = 1.0f;
	float framerate = 30.0f;
	// Elapsed millis of the last step; -1 so the first update steps once one interval has passed.
	int64_t lastUpdateMillis = -1;
};
