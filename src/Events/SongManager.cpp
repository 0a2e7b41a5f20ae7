/*
 * Loads the timeline from XML into events and plays the track. Each update while playing sends
 * every unfired event whose time has passed to each listener, in file order, and then marks it
 * fired. reset and setPositionSeconds manage the fired flags for replays and seeks. The duration
 * is measured once by seeking to the middle of the track, and update needs it to turn the player's
 * 0..1 position into seconds.
 */
#include "SongManager.h"

#include <algorithm>
#include <cmath>

#include "ofMath.h"
#include "ofUtils.h"
#include "ProgramLog.h"

namespace {
const char* const kTrackFile = "05_Emberlit_master3.mp3";
} // namespace

SongManager::SongManager() = default;

void SongManager::load(std::string file) {
	events.clear();
	// The resolved path is kept only for the log.
	timelineFile = ofToDataPath(file, true);
	// A missing or broken timeline leaves it empty; a partly parsed file is not used.
	if (xml.load(file)) populateEvents();
}

void SongManager::populateEvents() {
	// A file with 6000 event tags reads the first 5000 and logs 1000 as left out. Tags of unknown
	// type still count toward the cap.
	const int inFile = xml.getNumTags("event");
	const int count = std::min(inFile, kMaxEvents);
	if (inFile > count) {
		ProgramLog() << "SongManager :: load : " << timelineFile << " holds " << inFile
		             << " events, more than any song: read the first " << count << ", left out " << inFile - count;
	}
	for (int i = 0; i < count; i++) {
		SongEvent e;
		const std::string type = xml.getAttribute("event", "type", std::string("default"), i);
		SongEventType kind = SongEventType::Unknown;
		// An unrecognised type hits continue before anything is stored or any tag is pushed, so it
		// never reaches events.
		if (type == "lyric")
			kind = SongEventType::Lyric;
		else if (type == "cameraShot")
			kind = SongEventType::CameraShot;
		else if (type == "scene")
			kind = SongEventType::SceneSwitch;
		else if (type == "event")
			kind = SongEventType::Named;
		else
			continue;
		e.type = kind;

		// time = min*60 + sec, and a missing min defaults to 1: an event giving only sec 5 lands
		// at 65 s.
		const float minutes = float(xml.getAttribute("event", "min", 1.0, i));
		const float seconds = float(xml.getAttribute("event", "sec", 0.0, i));
		e.time = minutes * 60.0f + seconds;
		e.label = xml.getAttribute("event", "label", std::string("default"), i);
		e.label2 = xml.getAttribute("event", "label2", std::string("default"), i);
		e.pos.set(float(xml.getAttribute("event", "x", 0.0, i)), float(xml.getAttribute("event", "y", 0.0, i)),
		          float(xml.getAttribute("event", "z", 0.0, i)));

		// pushTag enters the i-th event so the child reads below are relative to it. Every kept
		// event reaches the matching popTag before the next one.
		xml.pushTag("event", i);
		switch (kind) {
			case SongEventType::Lyric:
				e.text = xml.getValue("value", std::string("default"));
				break;
			case SongEventType::CameraShot:
				// A missing shot number gives shot 1, a missing lookAt tag keeps the zero offset,
				// and a missing lerp gives -1.
				e.value = xml.getValue("value", 1);
				if (xml.tagExists("lookAt", 0)) {
					e.lookAt.set(float(xml.getAttribute("lookAt", "x", 0.0, 0)),
					             float(xml.getAttribute("lookAt", "y", 0.0, 0)),
					             float(xml.getAttribute("lookAt", "z", 0.0, 0)));
				}
				e.amount = float(xml.getAttribute("lerp", "val", -1.0, 0));
				break;
			case SongEventType::SceneSwitch:
				e.value = xml.getValue("value", 0);
				break;
			case SongEventType::Named:
				e.amount = float(xml.getValue("value", 0.0));
				break;
			case SongEventType::Unknown:
				break;
		}
		xml.popTag();
		events.push_back(e);
	}
}

void SongManager::addListener(SongEventListener* listener) {
	if (listener) listeners.push_back(listener); // called without a check later
}

// positionSec is the player's fraction times duration. A stall can fire several events in one
// frame. The i < events.size() checks end delivery if a listener's reload shrank the list; a
// reload replaces the events with fresh, unfired ones.
void SongManager::update(float) {
	if (!isLoaded() || !player.getIsPlaying()) return;
	positionSec = player.getPosition() * duration;
	// Indices, not iterators: a listener may add listeners or reload the timeline.
	for (size_t i = 0; i < events.size(); i++) {
		if (events[i].bFired || events[i].time > positionSec) continue;
		ProgramLog() << "SongManager :: " << positionSec << " / " << duration << " ----- " << i << " - "
		             << events[i].toString() << " | " << ofGetFrameNum();
		for (size_t l = 0; l < listeners.size() && i < events.size(); l++) {
			listeners[l]->songEvent(events[i]);
		}
		if (i < events.size()) events[i].bFired = true;
	}
}

// Does nothing when a track is already loaded. The duration doubles the whole seconds read at the
// halfway point, so a read of 92.7 s gives 184. The position then returns to 0.
void SongManager::loadSound(std::string) {
	if (isLoaded()) return;
	ProgramLog() << "SongManager :: loadSound : LOAD!! ";
	player.loadSound(kTrackFile, false);
	player.setLoop(false);
	// Measured once, from a load that worked: a failed first load must not pin the length at 0.
	if (duration < 0 && player.isLoaded()) {
		player.play();
		player.setPosition(0.5f);
		duration = float(2 * (player.getPositionMS() / 1000));
		ProgramLog() << "duration: " << duration << " pos: " << player.getPositionMS();
	}
	player.setPosition(0);
}

void SongManager::unloadSound() {
	if (!isLoaded()) return;
	player.stop();
	player.unloadSound();
}

void SongManager::play() { player.play(); }

void SongManager::reset() {
	for (SongEvent& e : events) e.bFired = false;
}

// Seeks only when a duration is known. Every event up to the clamped time is marked fired, so a
// forward seek skips them. Events fired earlier stay fired after a backward seek until reset.
void SongManager::setPositionSeconds(float seconds) {
	if (duration > 0) player.setPosition(seconds / duration);
	const float c = ofClamp(seconds, 0, duration);
	for (SongEvent& e : events) {
		if (!e.bFired && e.time <= c) e.bFired = true;
	}
}

bool SongManager::isLoaded() const { return player.isLoaded(); }

float SongManager::getPosition() const { return player.getPosition(); }

// At 0.5 of 184 s, t is 92, giving seconds "32" and minutes floor(1.53) = 1, so "1 : 32". At 65 s,
// 5 is padded to "05", giving "1 : 05".
std::string SongManager::getFormattedString() const {
	if (!isLoaded()) return "0 : 00";
	const float t = std::floor(getPosition() * duration);
	const int s = int(t) % 60;
	std::string seconds = ofToString(float(s), 0);
	if (s < 10) seconds = "0" + seconds;
	const std::string minutes = ofToString(std::floor(getPosition() * duration / 60.0f), 0);
	return minutes + " : " + seconds;
}
