#pragma once
// Loading helpers shared by the model-runtime suites.

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ofLog.h"
#include "ofUtils.h"
#include "ofxFBXScene.h"

namespace fbx_scene_test {

inline const std::string kModels = std::string(KELVORY_SOURCE_DIR) + "/data/";
inline const std::string kReaderFixtures = std::string(KELVORY_TEST_DATA_DIR) + "/fbx/";

// Our fixtures are named relative to the data folder, tests/data/, so that a texture's bare
// name is found only in the model's own folder.
inline void useTestDataFolder() { ofSetDataPathRoot(std::string(KELVORY_TEST_DATA_DIR) + "/"); }

struct LogLine {
	ofLogLevel level;
	std::string module;
	std::string message;
};

// Keeps every log line while it lives, verbose ones included.
class LogCapture : public ofBaseLoggerChannel {
public:
	using ofBaseLoggerChannel::log;
	void log(ofLogLevel level, const std::string& module, const std::string& message) override {
		std::lock_guard<std::mutex> lock(mutex);
		lines.push_back({level, module, message});
	}
	bool has(ofLogLevel level, const std::string& module, const std::string& message) const {
		for (const LogLine& l : lines)
			if (l.level == level && l.module == module && l.message == message) return true;
		return false;
	}
	std::vector<LogLine> lines;
	std::mutex mutex;
};

class ScopedLogCapture {
public:
	ScopedLogCapture() : previousLevel(ofGetLogLevel()), capture(std::make_shared<LogCapture>()) {
		ofSetLoggerChannel(capture);
		ofSetLogLevel(OF_LOG_VERBOSE);
	}
	~ScopedLogCapture() {
		ofLogToConsole();
		ofSetLogLevel(previousLevel);
	}
	LogCapture& operator*() { return *capture; }
	LogCapture* operator->() { return capture.get(); }

private:
	ofLogLevel previousLevel;
	std::shared_ptr<LogCapture> capture;
};

// A scene that loads without a GL context.
inline std::unique_ptr<ofxFBXScene> loadHeadless(const std::string& file,
                                                 ofxFBXSceneSettings settings = ofxFBXSceneSettings()) {
	auto scene = std::make_unique<ofxFBXScene>();
	scene->gl = ofxFBXGL::headless();
	// Callers look at what the scene holds afterwards, a failed load included.
	static_cast<void>(scene->load(file, settings));
	return scene;
}

inline ofxFBXSceneSettings settings(bool bones, bool materials, bool textures, bool shapes, bool animations) {
	ofxFBXSceneSettings s;
	s.importBones = bones;
	s.importMaterials = materials;
	s.importTextures = textures;
	s.importShapes = shapes;
	s.importGobos = false;
	s.importAnimations = animations;
	s.cacheAnimations = false;
	return s;
}

inline ofxFBXMesh* meshNamed(ofxFBXScene& scene, const std::string& name) {
	for (auto& m : scene.getMeshes())
		if (m->getName() == name) return m.get();
	return nullptr;
}

inline const fbx::Texture* textureNamed(const ofxFBXScene& scene, const std::string& name) {
	for (const fbx::Texture* t : scene.getFBXScene()->textures())
		if (t->name == name) return t;
	return nullptr;
}

} // namespace fbx_scene_test
