#pragma once
// The scenes by their index in ofApp::scenes. ofApp::sceneType and the timeline's scene switches
// store the index as a number, which may lie outside the list (then no scene is active).
enum class SceneType : int { Dog = 0, Head = 1 };

inline int toNumber(SceneType type) { return static_cast<int>(type); }
