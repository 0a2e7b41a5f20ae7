#pragma once
// The whole album track through the program, frame by frame on the test driver's clock: watches
// the head scene's milestones (the switch, the eye pops, the break-apart's progress, the brain's
// word and buttons), or after a seek past the switch the dog scene to the end, looks for numbers
// that are not numbers, counts error log lines and the timeline events that fire, samples the
// resident memory and saves the screen at chosen song times.

#include <functional>
#include <string>
#include <vector>

class ofApp;
class ofTestDriver;

struct AlbumRunOptions {
	double seek = 0;                                 // song time to start at, seconds
	int replays = 1;                                 // runs of the track, each started as the replay button does
	std::string shotsDir;                            // where the screen is saved; empty: no pictures
	std::vector<double> shotTimes;                   // song times of the pictures, seconds
	std::function<void(double songTime)> afterFrame; // called after each frame
	std::function<double()> recordsMiB;              // what the caller's own frame records hold
};

// The timeline's switch to the head scene. A seek passes every event before it without sending
// it, so a run that starts at or after this time plays the dog scene to the end.
constexpr double kAlbumHeadSceneAt = 120.0;
inline bool albumReachesHeadScene(double seek) { return seek < kAlbumHeadSceneAt; }

// Returns the number of failed checks (0 when the run was sound); prints what it saw.
int runAlbum(ofTestDriver& driver, ofApp& app, const AlbumRunOptions& options);
