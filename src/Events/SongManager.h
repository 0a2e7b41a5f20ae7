#pragma once
// Plays the album track and fires the timeline read from "events.xml" at song times.
#include <string>
#include <vector>

#include "SongEvent.h"
#include "SongEventListener.h"
#include "ofSoundPlayer.h"
#include "ofxXmlSettings.h"

class SongManager {
public:
	SongManager();

	void load(std::string file); // replaces the events; listeners stay
	void populateEvents();
	void addListener(SongEventListener* listener);
	void update(float dt); // fires due events in file order

	void loadSound(std::string); // always "05_Emberlit_master3.mp3"; measures the duration once
	void unloadSound();
	void play();
	void reset();                           // every event unfired
	void setPositionSeconds(float seconds); // events up to there count as passed

	bool isLoaded() const;
	float getPosition() const;              // 0..1
	std::string getFormattedString() const; // "m : ss"

	ofxXmlSettings xml;
	ofSoundPlayer player;
	float positionSec = 0;
	float duration = -1;           // seconds; -1 until a load measures it
	std::vector<SongEvent> events; // file order
	std::vector<SongEventListener*> listeners;

	// Far above any song's timeline (this one has dozens of events); more would fire by the
	// thousand each frame.
	static constexpr int kMaxEvents = 5000;

private:
	std::string timelineFile; // as the last load found it, for the log
};
