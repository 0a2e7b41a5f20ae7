#pragma once
// The audio source the visuals follow. The numbers are what the settings window passes, the head
// scene's buttons queue and ofApp::inputType stores.
#include <optional>

enum class InputType : int { LiveInput = 0, AlbumTrack = 1 };

// The source a stored number names, or nothing for a number no source has.
inline std::optional<InputType> inputTypeFromNumber(int number) {
	switch (number) {
		case static_cast<int>(InputType::LiveInput):
			return InputType::LiveInput;
		case static_cast<int>(InputType::AlbumTrack):
			return InputType::AlbumTrack;
		default:
			return std::nullopt;
	}
}

inline int toNumber(InputType type) { return static_cast<int>(type); }
