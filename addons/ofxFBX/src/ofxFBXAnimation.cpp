/*
 * A playback clock over a span given in fbx::Time ticks. setup stores start, stop and frame
 * length, both in ticks and truncated to milliseconds. update steps the current time by one frame
 * when enough wall time has passed. The remaining calls map the current time to and from a frame
 * number or a 0..1 position.
 */
#include "ofxFBXAnimation.h"

#include <cmath>

#include "ofMath.h"
#include "ofUtils.h"

void ofxFBXAnimation::setup(fbx::Time start, fbx::Time stop, fbx::Time frame) {
	startTime = start;
	stopTime = stop;
	frameTime = frame;
	startMillis = static_cast<uint32_t>(start.ticks / kTicksPerMilli);
	stopMillis = static_cast<uint32_t>(stop.ticks / kTicksPerMilli);
	frameMillis = static_cast<uint32_t>(frame.ticks / kTicksPerMilli);
	currentTime = start;
	lastUpdateMillis = -1;
	bFrameNew = false;
}

void ofxFBXAnimation::update() {
	bFrameNew = false;
	// A framerate of 30 at speed 2 gives 60 fps, so a frame is due after 16.7 ms; the clamp keeps
	// the divisor positive.
	const float fps = ofClamp(framerate * speed, 0.0001f, 600.0f);
	if (bPlaying) {
		const int64_t now = static_cast<int64_t>(ofGetElapsedTimeMillis());
		const float elapsed = static_cast<float>(now - lastUpdateMillis);
		if (elapsed >= 1000.0f / fps) {
			bFrameNew = true;
			// The time advances by at most one frame per call, however long the gap.
			currentTime = fbx::Time(currentTime.ticks + frameTime.ticks);
			lastUpdateMillis = now;
		}
	}
	if (bLoop && currentTime > stopTime) currentTime = startTime;
}

int ofxFBXAnimation::getTotalNumFrames() const {
	// Millis are unsigned: a reversed span would wrap to billions of frames.
	if (stopTime <= startTime || frameMillis == 0) return 0;
	// The unsigned difference is right also for spans that start before 0.
	return static_cast<int>(static_cast<uint32_t>(stopMillis - startMillis) / frameMillis);
}

int ofxFBXAnimation::getFrameNum() const {
	const int total = getTotalNumFrames();
	if (total == 0) return 0;
	const int64_t ms = currentTime.ticks / kTicksPerMilli;
	const int64_t start = startTime.ticks / kTicksPerMilli;
	const int64_t stop = stopTime.ticks / kTicksPerMilli;
	if (stop <= start) return 0;
	float p = static_cast<float>(ms - start) / static_cast<float>(stop - start);
	p = ofClamp(p, 0.0f, 1.0f);
	// A 0..1000 ms span with 33 ms frames has 30 frames; at 500 ms, p is 0.5, giving frame 15.
	return static_cast<int>(std::roundf(static_cast<float>(total) * p));
}

void ofxFBXAnimation::setPosition(float p) {
	const int64_t start = startTime.ticks / kTicksPerMilli;
	const int64_t stop = stopTime.ticks / kTicksPerMilli;
	const float c = ofClamp(p, 0.0f, 1.0f);
	// Truncated to whole milliseconds, so any sub-millisecond position is lost.
	const int64_t ms = start + static_cast<int64_t>(static_cast<double>(stop - start) * c);
	currentTime = fbx::Time(ms * kTicksPerMilli);
}

void ofxFBXAnimation::setFrame(int frame) {
	const int k = static_cast<int>(ofClamp(static_cast<float>(frame), 0.0f, static_cast<float>(getTotalNumFrames())));
	currentTime = fbx::Time(startTime.ticks + frameTime.ticks * k);
}
