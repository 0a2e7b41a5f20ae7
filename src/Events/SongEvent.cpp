/*
 * Builds an event's log line: the shot or scene number, the lyric text, or "default" for named and
 * unknown events.
 */
#include "SongEvent.h"

#include "ofUtils.h"

std::string SongEvent::toString() const {
	switch (type) {
		case SongEventType::SceneSwitch:
			return "Scene: " + ofToString(value);
		case SongEventType::CameraShot:
			return "Cam Shot: " + ofToString(value);
		case SongEventType::Lyric:
			return "Lyric: " + text;
		default:
			return "default";
	}
}
