#pragma once
// One timeline event of the album track.
#include <string>

#include "SongEventType.h"
#include "ofVec3f.h"

class SongEvent {
public:
	std::string toString() const; // short description for the log

	SongEventType type = SongEventType::Unknown; // as "events.xml" names it
	float time = 0;                              // song time in seconds
	bool bFired = false;                         // already sent, or passed by a seek
	std::string text = "default";                // lyric text
	float amount = 0;                            // camera lerp (-1 = none given) or a named event's value
	int value = 0;                               // camera shot number or scene index
	std::string label = "default";
	std::string label2 = "default";
	ofVec3f pos;    // camera offset (shots 4, 5) or lyric placement
	ofVec3f lookAt; // camera look-at offset
};
