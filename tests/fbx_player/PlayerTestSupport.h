#pragma once

// Scenes loaded without a GL context, players driven on the test clock, and point comparisons.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "fbx/Vector4.h"
#include "ofUtils.h"
#include "ofVec3f.h"
#include "ofxFBXManager.h"
#include "ofxFBXScene.h"

namespace player {

inline std::string modelPath(const std::string& name) { return std::string(KELVORY_SOURCE_DIR) + "/data/" + name; }
inline std::string fixturePath(const std::string& name) {
	return std::string(KELVORY_TEST_DATA_DIR) + "/fbx_player/" + name;
}

// The head as the head scene loads it: its skeleton and meshes, nothing else.
inline ofxFBXSceneSettings headSettings() {
	ofxFBXSceneSettings s;
	s.importMaterials = false;
	s.importGobos = false;
	s.importAnimations = false;
	return s;
}

inline std::unique_ptr<ofxFBXScene> load(const std::string& path,
                                         ofxFBXSceneSettings settings = ofxFBXSceneSettings()) {
	auto scene = std::make_unique<ofxFBXScene>();
	scene->gl = ofxFBXGL::headless();
	EXPECT_TRUE(scene->load(path, settings)) << path;
	return scene;
}

// The elapsed-time clock, set by hand.
class TestClock {
public:
	TestClock() {
		ofSetElapsedTimeSource([this] { return micros_; });
	}
	~TestClock() { ofSetElapsedTimeSource({}); }
	void setMillis(uint64_t ms) { micros_ = ms * 1000; }
	void advanceMillis(uint64_t ms) { micros_ += ms * 1000; }

private:
	uint64_t micros_ = 0;
};

using kelvory_test::CaptureStdout;

inline ::testing::AssertionResult near(const ofVec3f& a, const ofVec3f& b, float tol) {
	if (a.distance(b) <= tol) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is " << a.distance(b)
	                                     << " from (" << b.x << ", " << b.y << ", " << b.z << ")";
}

inline ::testing::AssertionResult near(const fbx::Vector4& a, const fbx::Vector4& b, double tol) {
	const double d = (a - b).length3();
	if (d <= tol) return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is " << d << " from (" << b.x
	                                     << ", " << b.y << ", " << b.z << ")";
}

// Largest distance between two vertex lists of the same length.
inline float maxDistance(const std::vector<ofVec3f>& a, const std::vector<ofVec3f>& b) {
	if (a.size() != b.size()) return 1e30f;
	float d = 0;
	for (size_t i = 0; i < a.size(); ++i) d = std::max(d, a[i].distance(b[i]));
	return d;
}

} // namespace player
