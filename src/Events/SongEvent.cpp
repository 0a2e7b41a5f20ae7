#include "SongEvent.h"

#include "ofUtils.h"

std::string SongEvent::toString() const {
	switch (type) {
		case 2:
			return "Scene: " + ofToString(value);
		case 1:
			return "Cam Shot: " + ofToString(value);
		case 0:
			return "Lyric: " + text;
		default:
			return "default";
	}
}
