#pragma once

#include <memory>
#include <vector>

#include "ofxFBXAnimation.h"
#include "ofxFBXSkeleton.h"

// One skeleton snapshot per frame of one animation. Copies share the snapshots.
class ofxFBXCachedSkeletonAnimation {
public:
	// Evaluates the scene's source bones at every frame of the clock (they are left in the pose
	// of the last frame).
	void setup(const std::shared_ptr<ofxFBXSkeleton>& skeleton, ofxFBXAnimation animation);
	// Poses the skeleton's copies from the snapshot of the frame, clamped to the frames held.
	void update(int frame, const std::shared_ptr<ofxFBXSkeleton>& skeleton);

	// The scene's table: one row per clock, one column per skeleton; no rows without skeletons.
	static void buildTable(const std::vector<ofxFBXAnimation>& animations,
	                       const std::vector<std::shared_ptr<ofxFBXSkeleton>>& skeletons,
	                       std::vector<std::vector<ofxFBXCachedSkeletonAnimation>>& table);

	std::vector<std::shared_ptr<ofxFBXSkeleton>> frames;
};
