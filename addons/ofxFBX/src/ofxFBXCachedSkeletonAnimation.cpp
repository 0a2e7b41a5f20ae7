/*
 * Precomputes one skeleton per animation frame so a player can be posed by frame number instead of
 * by evaluating curves. buildTable calls setup once for each pair of clock and skeleton. update
 * then copies the stored frame into the player's skeleton.
 */
#include "ofxFBXCachedSkeletonAnimation.h"

#include "ofLog.h"
#include "ofMath.h"

void ofxFBXCachedSkeletonAnimation::setup(const std::shared_ptr<ofxFBXSkeleton>& skeleton, ofxFBXAnimation animation) {
	frames.clear();
	if (!skeleton) return;
	// The clock is a by-value copy, so stepping it with setFrame leaves the caller's clock alone.
	// Zero frames leaves frames empty, and update then only warns.
	const int n = animation.getTotalNumFrames();
	frames.reserve(static_cast<size_t>(n));
	for (int i = 0; i < n; ++i) {
		// Each snapshot is copied from the skeleton before it is posed, so each one keeps its own
		// pose rather than the final one.
		auto snapshot = std::make_shared<ofxFBXSkeleton>(*skeleton);
		animation.setFrame(i);
		snapshot->updateWithAnimation(animation.getCurrentFbxTime(), nullptr);
		frames.push_back(snapshot);
	}
}

void ofxFBXCachedSkeletonAnimation::update(int frame, const std::shared_ptr<ofxFBXSkeleton>& skeleton) {
	if (frames.empty()) {
		ofLogWarning("") << "NO cahced skeletons! returning";
		return;
	}
	if (!skeleton) return;
	const int last = static_cast<int>(frames.size()) - 1;
	// Example: with 30 frames held, frame 45 reads index 29 and frame -2 reads index 0.
	const int index = frame < 0 ? 0 : (frame > last ? last : frame);
	skeleton->updateFromCachedSkeleton(frames[static_cast<size_t>(index)]);
}

void ofxFBXCachedSkeletonAnimation::buildTable(const std::vector<ofxFBXAnimation>& animations,
                                               const std::vector<std::shared_ptr<ofxFBXSkeleton>>& skeletons,
                                               std::vector<std::vector<ofxFBXCachedSkeletonAnimation>>& table) {
	for (const ofxFBXAnimation& animation : animations) {
		std::vector<ofxFBXCachedSkeletonAnimation> row;
		for (const auto& skeleton : skeletons) {
			row.emplace_back();
			row.back().setup(skeleton, animation);
		}
		if (!row.empty()) table.push_back(std::move(row));
	}
}
