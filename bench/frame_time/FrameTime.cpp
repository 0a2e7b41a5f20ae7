// Runs ofApp for a number of frames at a fixed frame time and reports what a frame costs: the whole
// frame's wall time, from the start of update until a glFinish after the draw (a software
// rasteriser's work is paid there), the draw calls and samples of each pass, and the CPU time of
// update and of draw on the main thread (median, 95th percentile and worst). It runs on a scratch
// copy of the data folder with a scratch config folder: the app saves its settings on exit, and a
// benchmark must not change the user's.
#include "BenchStats.h"
#include "AlbumRun.h"
#include "FrameGuard.h"
#include "FrameRecorder.h"
#include "TerrainManager.h"
#include "ofApp.h"
#include "ofFileUtils.h"
#include "ofGLFrameProfile.h"
#include "ofSoundClockPlayhead.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"
#include "ofTestDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

double threadCpuMicros() {
	timespec ts{};
	clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
	return ts.tv_sec * 1e6 + ts.tv_nsec / 1e3;
}

// Stamps the CPU clock before and after the app's handler of one event.
struct Stopwatch {
	double started = 0;
	std::vector<double> samples;
	void begin(ofEventArgs&) { started = threadCpuMicros(); }
	void end(ofEventArgs&) { samples.push_back(threadCpuMicros() - started); }
};

double percentile(const std::vector<double>& v, double p) { return BenchStats::nearestPercentile(v, p); }

void report(const char* name, const std::vector<double>& samples) {
	std::printf("%-7s median %8.1f us   p95 %8.1f us   worst %8.1f us   (%zu frames, main thread CPU)\n", name,
	            percentile(samples, 0.5), percentile(samples, 0.95), percentile(samples, 1.0), samples.size());
}

// A scratch folder holding a copy of the data folder and an empty config folder; removed at the end.
class Scratch {
public:
	bool make() {
		std::error_code error;
		// The program's data folder, as ofApp::setup() sets it.
		const std::filesystem::path data = std::filesystem::path(ofFilePath::getCurrentExeDir()) / ".." / "Resources";
		char pattern[] = "/tmp/kelvory-frame-time-XXXXXX";
		if (!mkdtemp(pattern)) return false;
		dir = pattern;
		std::filesystem::copy(data, dir / "Resources", std::filesystem::copy_options::recursive, error);
		if (error) {
			std::fprintf(stderr, "frame_time: could not copy %s: %s\n", data.c_str(), error.message().c_str());
			return false;
		}
		std::filesystem::create_directories(dir / "config", error);
		setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
		return !error;
	}
	// ofApp::setup() points the data folder at the program's own; this points it at the copy.
	void useData() const { ofSetDataPathRoot((dir / "Resources").string() + "/"); }
	~Scratch() {
		std::error_code error;
		if (!dir.empty()) std::filesystem::remove_all(dir, error);
	}

private:
	std::filesystem::path dir;
};

void usage() {
	std::fprintf(stderr, "usage: frame_time [--frames N] [--frame-time SECONDS] [--source none|live|track] [--dogs N]\n"
	                     "                  [--size WIDTH HEIGHT] [--window-samples N] [--pass-times] [--guard]\n"
	                     "       frame_time --album [--replays N] [--seek SECONDS] [--shots DIR T1,T2,...]\n");
}

// Loads the active scene fully without live sound: N dogs at the start (the space key), then a
// strong low beat and a lyric word every second, as a detector and the timeline would send them.
struct SceneLoad {
	ofApp* app = nullptr;
	int dogs = 0;
	int frame = 0;
	int framesPerSecond = 60;
	void step(ofEventArgs&) {
		BaseScene* scene = app->activeScene();
		if (!scene || !app->beatDetection) return;
		if (frame == 0) {
			for (int i = 0; i < dogs; ++i) scene->keyPressed(' ');
		}
		if (frame % framesPerSecond == 0) {
			for (auto& band : app->beatDetection->bins) band->pulse = 1;
			app->beatEvent(BeatCode::LowBand,
			               app->beatDetection->bins.empty() ? nullptr : app->beatDetection->bins[0].get());
			static const char* const words[] = {"ember", "glow", "drift", "smoke", "spark"};
			SongEvent word;
			word.type = SongEventType::Lyric;
			word.label = word.text = words[(frame / framesPerSecond) % 5];
			app->songEvent(word);
		}
		++frame;
	}
};

} // namespace

int main(int argc, char** argv) {
	int frames = 600;
	double frameTime = 1.0 / 60.0;
	int source = -1;
	int loadDogs = -1;
	int width = 1400, height = 868;
	bool album = false;
	bool passTimes = false;
	bool guardFrames = false;
	int windowSamples = -1;
	AlbumRunOptions albumOptions;
	for (int i = 1; i < argc; ++i) {
		const std::string arg = argv[i];
		const bool hasValue = i + 1 < argc;
		if (arg == "--frames" && hasValue) {
			frames = std::max(1, std::atoi(argv[++i]));
		} else if (arg == "--frame-time" && hasValue) {
			frameTime = std::max(1e-4, std::atof(argv[++i]));
		} else if (arg == "--source" && hasValue) {
			const std::string s = argv[++i];
			if (s != "none" && s != "live" && s != "track") {
				std::fprintf(stderr, "frame_time: unknown source \"%s\"\n", s.c_str());
				usage();
				return 2;
			}
			source = s == "live" ? 0 : s == "track" ? 1 : -1;
		} else if (arg == "--size" && i + 2 < argc) {
			width = std::max(64, std::atoi(argv[++i]));
			height = std::max(64, std::atoi(argv[++i]));
		} else if (arg == "--album") {
			album = true;
		} else if (arg == "--pass-times") {
			passTimes = true;
		} else if (arg == "--guard") {
			guardFrames = true;
		} else if (arg == "--window-samples" && hasValue) {
			windowSamples = std::clamp(std::atoi(argv[++i]), 0, 16);
		} else if (arg == "--replays" && hasValue) {
			albumOptions.replays = std::max(1, std::atoi(argv[++i]));
		} else if (arg == "--seek" && hasValue) {
			albumOptions.seek = std::max(0.0, std::atof(argv[++i]));
			source = 1;
		} else if (arg == "--shots" && i + 2 < argc) {
			albumOptions.shotsDir = argv[++i];
			for (const std::string& t : ofSplitString(argv[++i], ",", true, true)) {
				albumOptions.shotTimes.push_back(std::atof(t.c_str()));
			}
		} else if (arg == "--dogs" && hasValue) {
			loadDogs = std::max(0, std::atoi(argv[++i]));
		} else {
			usage();
			return 2;
		}
	}

	// The album track plays on the frame clock: no sound device, and as fast as the frames go.
	if (album || albumOptions.seek > 0) {
		ofSoundSetPlayheadFactory([](std::shared_ptr<const ofSoundPcm> pcm) {
			return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [] { return ofGetElapsedTimeMicros(); });
		});
	}

	Scratch scratch;
	if (!scratch.make()) return 1;
	ofTestDriver driver(frameTime, width, height);
	driver.setWindowSamples(windowSamples);
	auto* app = new ofApp();
	if (!driver.setup(app)) {
		std::fprintf(stderr, "frame_time: no window (is DISPLAY set?)\n");
		return 1;
	}
	scratch.useData();
	if (loadDogs >= 0 && source < 0) {
		source = 0; // the dog scene alone
	}
	if (source >= 0 && !album) {
		app->onInputTypeChange(source);
		if (source == 1 && albumOptions.seek > 0) {
			app->songManager.setPositionSeconds(static_cast<float>(albumOptions.seek));
		}
	}
	SceneLoad load;
	load.app = app;
	load.dogs = loadDogs;
	load.framesPerSecond = std::max(1, static_cast<int>(1.0 / frameTime + 0.5));
	if (loadDogs >= 0) {
		ofAddListener(ofEvents().update, &load, &SceneLoad::step, OF_EVENT_ORDER_BEFORE_APP);
	}

	Stopwatch update, draw;
	ofAddListener(ofEvents().update, &update, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofAddListener(ofEvents().update, &update, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);
	ofAddListener(ofEvents().draw, &draw, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofAddListener(ofEvents().draw, &draw, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);
	// Timing passes drains the pipeline after each one, which costs a software rasteriser extra
	// flushes: whole-frame figures are taken without it unless asked.
	ofGetGLFrameProfile().setMode(passTimes ? ofGLFrameProfile::Mode::CountAndTime : ofGLFrameProfile::Mode::Count);
	FrameRecorder recorder;
	if (album) {
		// Room for every run's frames up front (the track is under four minutes), so the records
		// grow only by what they hold and the album run can leave them out of the program's memory.
		const size_t frames = static_cast<size_t>(albumOptions.replays) * static_cast<size_t>(300.0 / frameTime);
		recorder.reserve(frames);
		update.samples.reserve(frames);
		draw.samples.reserve(frames);
		albumOptions.recordsMiB = [&] {
			return static_cast<double>(recorder.bytes() +
			                           (update.samples.size() + draw.samples.size()) * sizeof(double)) /
			       (1024.0 * 1024.0);
		};
	}
	std::unique_ptr<FrameGuard> guard;
	auto afterFrame = [&](double songTime) {
		recorder.record(songTime);
		if (!guardFrames) return;
		if (!guard) {
			// The window's and the canvas's samples per pixel, as the driver gave them.
			GLint windowSamples = 0;
			glGetIntegerv(GL_SAMPLES, &windowSamples);
			ofFbo* canvas = TerrainManager::__instance.getFbo();
			GLint canvasSamples = 0;
			double canvasPixels = 2048.0 * 4096.0;
			if (canvas && canvas->isAllocated()) {
				canvas->bind();
				glGetIntegerv(GL_SAMPLES, &canvasSamples);
				canvas->unbind();
				canvasPixels = static_cast<double>(canvas->getWidth()) * canvas->getHeight();
			}
			guard = std::make_unique<FrameGuard>(static_cast<double>(width) * height * std::max(1, windowSamples),
			                                     canvasPixels * std::max(1, canvasSamples));
			std::printf("guard: window %d x %d, %d samples per pixel; canvas %.0f pixels, %d samples per pixel\n",
			            width, height, windowSamples, canvasPixels, canvasSamples);
		}
		guard->check(songTime);
	};
	int failures = 0;
	if (album) {
		albumOptions.afterFrame = afterFrame;
		failures = runAlbum(driver, *app, albumOptions);
	} else {
		driver.runFrames(frames, [&] {
			afterFrame(app->songManager.isLoaded() ? app->songManager.getPosition() * app->songManager.duration : -1.0);
		});
	}
	ofGetGLFrameProfile().setMode(ofGLFrameProfile::Mode::Off);
	if (guard) {
		guard->report();
		failures += guard->failedFrames();
	}
	if (loadDogs >= 0) {
		ofRemoveListener(ofEvents().update, &load, &SceneLoad::step, OF_EVENT_ORDER_BEFORE_APP);
	}
	ofRemoveListener(ofEvents().update, &update, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofRemoveListener(ofEvents().update, &update, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);
	ofRemoveListener(ofEvents().draw, &draw, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofRemoveListener(ofEvents().draw, &draw, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);

	std::printf("Kelvory frame time, %zu frames at %.4f s, %zu scene(s)\n", update.samples.size(), frameTime,
	            app->scenes.size());
	recorder.report(static_cast<double>(width) * height, passTimes);
	if (album && albumReachesHeadScene(albumOptions.seek)) {
		// The album's stretches as its timeline makes them.
		recorder.reportPhases({{"dog scene", 0, kAlbumHeadSceneAt},
		                       {"head, eyes in", kAlbumHeadSceneAt, 135},
		                       {"head, one eye out", 135, 145},
		                       {"head, both eyes out", 145, 162},
		                       {"head breaking apart", 162, 200},
		                       {"brain", 200, 1e9}});
	} else if (album) {
		// The seek passed the switch to the head scene: the dog scene to the end.
		recorder.reportPhases({{"dog scene", 0, 1e9}});
	}
	report("update", update.samples);
	report("draw", draw.samples);
	driver.exit();
	return failures == 0 ? 0 : 1;
}
