#include "AlbumRun.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <malloc.h>
#include <unistd.h>

#include "CameraManager.h"
#include "Head/HeadScene.h"
#include "SceneType.h"
#include "SongTime.h"
#include "ofApp.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofTestDriver.h"
#include "ofUtils.h"

namespace {

// Passes every line on and counts those at error level or worse.
class CountingChannel : public ofBaseLoggerChannel {
public:
	explicit CountingChannel(std::shared_ptr<ofBaseLoggerChannel> next) : next(std::move(next)) {}
	void log(ofLogLevel level, const std::string& module, const std::string& message) override {
		if (level >= OF_LOG_ERROR) ++errors;
		if (next) next->log(level, module, message);
	}
	std::shared_ptr<ofBaseLoggerChannel> next;
	int errors = 0;
};

double residentMiB() {
	std::ifstream statm("/proc/self/statm");
	long pages = 0, resident = 0;
	statm >> pages >> resident;
	return resident * (sysconf(_SC_PAGESIZE) / 1048576.0);
}

// What the heap has handed out and what it holds from the system: growth in the first is a leak,
// in the second alone the allocator keeping pages, and outside both memory the heap never saw.
struct HeapUse {
	double inUse = 0, held = 0;
};
HeapUse heapMiB() {
	const struct mallinfo2 info = mallinfo2();
	return HeapUse{static_cast<double>(info.uordblks + info.hblkhd) / 1048576.0,
	               static_cast<double>(info.arena + info.hblkhd) / 1048576.0};
}

int threadCount() {
	std::error_code error;
	int n = 0;
	for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
	     !error && it != std::filesystem::directory_iterator(); it.increment(error))
		++n;
	return n;
}

// Saves the screen at the end of the next draw, after the app has drawn everything.
struct ScreenShot {
	std::string path;
	void onDraw(ofEventArgs&) {
		if (path.empty()) return;
		ofSaveScreen(path);
		path.clear();
	}
};

bool finite(const ofVec3f& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool meshFinite(const ofMesh& mesh) {
	for (const ofVec3f& v : mesh.getVertices())
		if (!finite(v)) return false;
	return true;
}

// Each timeline event as it fires: its song time beside where the music is at that moment. It
// fires on the first frame at or past its time, so at most a frame later in the music (the play
// position is read in whole milliseconds).
class FiredEvents : public SongEventListener {
public:
	FiredEvents(const ofSoundPlayer& player, double frameTime) : player(player), frameTime(frameTime) {}
	void songEvent(SongEvent& event) override {
		const double playTime = player.getPositionMS() / 1000.0;
		const double late = playTime - event.time;
		std::printf("album: %s %s fired at play time %s (%+.3f s)\n", songTimeText(event.time).c_str(),
		            (event.type == SongEventType::Named ? "Event: " + event.label : event.toString()).c_str(),
		            songTimeText(playTime).c_str(), late);
		earliest = std::min(earliest, late);
		latest = std::max(latest, late);
		if (late < -0.001 || late > frameTime + 0.001) ++offTime;
		++fired;
		firstFired = std::min(firstFired, static_cast<double>(event.time));
	}
	double earliest = 0, latest = 0;
	int offTime = 0;
	// Since the last startRun(): how many fired, and the song time of the earliest.
	int fired = 0;
	double firstFired = 1e9;
	void startRun() {
		fired = 0;
		firstFired = 1e9;
	}

private:
	const ofSoundPlayer& player;
	const double frameTime;
};

// What one run of the track showed.
struct RunLog {
	double switchedAt = -1;
	double poppedAt[2] = {-1, -1};
	int lastBroken = 0;
	int nanFrames = 0;
	int dogFrames = 0;   // frames with the dog scene active
	double rssFrom = -1; // song time of the first memory reading; -1 until taken
	double rssFirst = 0;
	double rssEnd = 0;
	HeapUse heapEnd;
	bool wordFlying = false;
	bool buttonsOn = false;
	int totalTris = 0;
	int brokenAtEnd = 0;
	int frames = 0;
	double lastTime = 0;
	bool quit = false;
	int eventsFired = 0;
	double firstEventAt = 1e9;
};

} // namespace

int runAlbum(ofTestDriver& driver, ofApp& app, const AlbumRunOptions& options) {
	auto channel = std::make_shared<CountingChannel>(ofGetLoggerChannel());
	ofSetLoggerChannel(channel);
	int failures = 0;
	auto check = [&failures](bool ok, const std::string& what) {
		std::printf("album: %s %s\n", ok ? "ok  " : "FAIL", what.c_str());
		if (!ok) ++failures;
	};
	std::vector<RunLog> runs;
	// The program's resident memory: the frame records this run keeps grow with every frame.
	auto recordsMiB = [&options] { return options.recordsMiB ? options.recordsMiB() : 0.0; };
	auto programMiB = [&recordsMiB] { return residentMiB() - recordsMiB(); };
	ScreenShot shot;
	ofAddListener(ofEvents().draw, &shot, &ScreenShot::onDraw, OF_EVENT_ORDER_AFTER_APP);
	// Heard after the app, so it sees the play position at which the app acted on the event.
	FiredEvents events(app.songManager.player, driver.getFrameTime());
	app.songManager.addListener(&events);

	for (int replay = 0; replay < options.replays; ++replay) {
		// The first run starts as the program does, later ones as the replay button does.
		if (replay == 0) {
			app.onInputTypeChange(InputType::AlbumTrack);
		} else {
			ofApp::onInputTypeChangeQueued(InputType::AlbumTrack);
			driver.runFrames(1);
		}
		if (!app.songManager.isLoaded()) {
			check(false, "the album track loads");
			break;
		}
		if (options.seek > 0) app.songManager.setPositionSeconds(static_cast<float>(options.seek));
		const double duration = app.songManager.duration;
		events.startRun();
		// From the switch to the head scene on, or from the seek when it starts later.
		const double rssFrom = std::max(kAlbumHeadSceneAt, options.seek);
		std::vector<double> shots = options.shotTimes;
		std::sort(shots.begin(), shots.end());
		size_t nextShot = 0;

		RunLog run;
		const int maxFrames = static_cast<int>((duration - options.seek) / driver.getFrameTime()) + 120;
		for (int f = 0; f < maxFrames; ++f) {
			if (driver.runFrames(1) == 0) {
				check(false,
				      "the program runs to the end of the track (it quit at " + songTimeText(run.lastTime) + ")");
				run.quit = true;
				break;
			}
			++run.frames;
			const double t = app.songManager.getPosition() * duration;
			run.lastTime = t;
			if (options.afterFrame) options.afterFrame(t);
			if (app.sceneType == toNumber(SceneType::Dog)) ++run.dogFrames;
			auto* head = app.scenes.size() > 1 ? dynamic_cast<HeadScene*>(app.scenes[1].get()) : nullptr;
			if (head) {
				if (run.switchedAt < 0 && head->bActive) {
					run.switchedAt = t;
					std::printf("album: %s the head scene is active\n", songTimeText(t).c_str());
				}
				int popped = 0;
				for (auto& eye : head->head.eyes) popped += eye->bPopped;
				for (int i = 0; i < popped && i < 2; ++i) {
					if (run.poppedAt[i] < 0) {
						run.poppedAt[i] = t;
						std::printf("album: %s eye %d out\n", songTimeText(t).c_str(), i + 1);
					}
				}
				run.totalTris = head->head.getTotalTris();
				if (head->head.totalBrokenOffTris != run.lastBroken) {
					run.lastBroken = head->head.totalBrokenOffTris;
					std::printf("album: %s broken off %d / %d triangles\n", songTimeText(t).c_str(), run.lastBroken,
					            run.totalTris);
				}
				if (f % 10 == 0) {
					const bool ok = meshFinite(head->head.intactMesh) && meshFinite(head->head.brokenMesh) &&
					                finite(head->head.brain.node.getGlobalPosition()) &&
					                finite(CameraManager::__instance.cam.getPosition()) &&
					                std::isfinite(head->head.beatLevel);
					if (!ok && run.nanFrames++ == 0)
						std::printf("album: %s NaN in the head scene\n", songTimeText(t).c_str());
				}
			}
			if (run.rssFrom < 0 && t >= rssFrom) {
				run.rssFrom = t;
				run.rssFirst = programMiB();
			}
			if (nextShot < shots.size() && t >= shots[nextShot]) {
				const std::string path = options.shotsDir + "/album_" + std::to_string(int(shots[nextShot] / 60)) +
				                         "m" + std::to_string(int(std::fmod(shots[nextShot], 60))) + "s.png";
				shot.path = path;
				std::printf("album: %s picture %s\n", songTimeText(t).c_str(), path.c_str());
				++nextShot;
			}
			if (!app.songManager.player.getIsPlaying() || t >= duration - 1e-3) break;
		}
		run.rssEnd = programMiB();
		run.heapEnd = heapMiB();
		run.eventsFired = events.fired;
		run.firstEventAt = events.firstFired;
		if (auto* head = app.scenes.size() > 1 ? dynamic_cast<HeadScene*>(app.scenes[1].get()) : nullptr) {
			for (auto& p : head->head.brain.wordParticles) run.wordFlying |= p.speed > 0;
			run.wordFlying &= !head->head.brain.wordParticles.empty();
			run.buttonsOn = head->head.brain.replayButton.isEnabled() && head->head.brain.liveInputButton.isEnabled();
			run.brokenAtEnd = head->head.totalBrokenOffTris;
		}
		std::printf("album: run %d: %d frames, resident %.1f MiB at %s, %.1f MiB at the end, less frame records "
		            "of %.1f MiB (heap: %.1f MiB in use, %.1f MiB held; %d threads)\n",
		            replay + 1, run.frames, run.rssFirst, songTimeText(run.rssFrom).c_str(), run.rssEnd, recordsMiB(),
		            run.heapEnd.inUse, run.heapEnd.held, threadCount());
		runs.push_back(run);
		if (run.quit) break;
	}

	// A timeline event lands within a frame of its time.
	const double late = driver.getFrameTime() + 0.01;
	// What a run can reach from its seek: the seek passes the events before it without sending them.
	const bool headScene = albumReachesHeadScene(options.seek);
	// Event times and the seek's marking are in single precision.
	const float seekTime = static_cast<float>(options.seek);
	int eventsAfterSeek = 0;
	for (const SongEvent& event : app.songManager.events) {
		if (event.time > seekTime && event.time < app.songManager.duration) ++eventsAfterSeek;
	}
	const std::string seekText = songTimeText(options.seek);
	for (size_t i = 0; i < runs.size(); ++i) {
		const RunLog& r = runs[i];
		const std::string n = "run " + std::to_string(i + 1) + ": ";
		if (headScene) {
			check(r.switchedAt >= 120 && r.switchedAt < 120 + late, n + "the head scene comes at 2:00");
			check(r.poppedAt[0] >= 135 && r.poppedAt[0] < 135 + late, n + "one eye pops at 2:15");
			check(r.poppedAt[1] >= 145 && r.poppedAt[1] < 145 + late, n + "the other eye pops at 2:25");
			check(r.totalTris > 0 && r.brokenAtEnd == r.totalTris, n + "every triangle broken off by the end (" +
			                                                               std::to_string(r.brokenAtEnd) + " / " +
			                                                               std::to_string(r.totalTris) + ")");
			check(r.wordFlying, n + "the song word flies");
			check(r.buttonsOn, n + "both buttons are on");
		} else {
			check(r.frames > 0 && r.dogFrames == r.frames,
			      n + "the dog scene plays to the end: the seek to " + seekText + " passed the switch at 2:00 (" +
			              std::to_string(r.dogFrames) + " of " + std::to_string(r.frames) + " frames)");
		}
		check(r.eventsFired == eventsAfterSeek && (r.eventsFired == 0 || r.firstEventAt > seekTime),
		      n + "the " + std::to_string(eventsAfterSeek) + " timeline events after " + seekText +
		              " fire, none before (" + std::to_string(r.eventsFired) + " fired)");
		check(r.nanFrames == 0, n + "no NaN");
		if (r.rssFrom >= 0) {
			check(std::abs(r.rssEnd - r.rssFirst) <= 0.1 * r.rssFirst,
			      n + "resident memory within 10 % from " + songTimeText(r.rssFrom) + " to the end");
		}
		// The first run fills caches and pools that later runs reuse; from the second on, nothing grows.
		if (i > 1) {
			check(std::abs(r.rssEnd - runs[1].rssEnd) <= 0.01 * runs[1].rssEnd,
			      n + "resident memory at the end within 1 % of the second run's");
		}
		if (i > 0 && runs[0].rssFrom >= 0) {
			check(std::abs(r.rssEnd - runs[0].rssFirst) <= 0.1 * runs[0].rssFirst,
			      n + "resident memory within 10 % of the first run's at " + songTimeText(runs[0].rssFrom));
		}
	}
	check(events.offTime == 0, "every timeline event fires within a frame of its time in the music (" +
	                                   std::to_string(events.offTime) + " not; from " + ofToString(events.earliest, 3) +
	                                   " to " + ofToString(events.latest, 3) + " s)");
	auto& listeners = app.songManager.listeners;
	listeners.erase(std::remove(listeners.begin(), listeners.end(), &events), listeners.end());
	ofRemoveListener(ofEvents().draw, &shot, &ScreenShot::onDraw, OF_EVENT_ORDER_AFTER_APP);
	check(channel->errors == 0, "no error lines (" + std::to_string(channel->errors) + ")");
	ofSetLoggerChannel(channel->next);
	return failures;
}
