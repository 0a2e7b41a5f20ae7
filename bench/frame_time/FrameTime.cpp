// Runs ofApp for a number of frames at a fixed frame time and reports the CPU time that update and
// draw take per frame (median and 95th percentile), measured around the app's own handlers. It runs
// on a scratch copy of the data folder with a scratch config folder: the app saves its settings on
// exit, and a benchmark must not change the user's.
#include "ofApp.h"
#include "ofFileUtils.h"
#include "ofTestDriver.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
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

double percentile(std::vector<double> v, double p) {
	if (v.empty()) return 0;
	std::sort(v.begin(), v.end());
	const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
	return v[i];
}

void report(const char* name, const std::vector<double>& samples) {
	std::printf("%-7s median %8.1f us   p95 %8.1f us   (%zu frames)\n", name, percentile(samples, 0.5),
	            percentile(samples, 0.95), samples.size());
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
	std::fprintf(stderr, "usage: frame_time [--frames N] [--frame-time SECONDS] [--source none|live|track]\n");
}

} // namespace

int main(int argc, char** argv) {
	int frames = 600;
	double frameTime = 1.0 / 60.0;
	int source = -1;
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
		} else {
			usage();
			return 2;
		}
	}

	Scratch scratch;
	if (!scratch.make()) return 1;
	ofTestDriver driver(frameTime, 1400, 868);
	auto* app = new ofApp();
	if (!driver.setup(app)) {
		std::fprintf(stderr, "frame_time: no window (is DISPLAY set?)\n");
		return 1;
	}
	scratch.useData();
	if (source >= 0) {
		app->onInputTypeChange(source);
	}

	Stopwatch update, draw;
	ofAddListener(ofEvents().update, &update, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofAddListener(ofEvents().update, &update, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);
	ofAddListener(ofEvents().draw, &draw, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofAddListener(ofEvents().draw, &draw, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);
	driver.runFrames(frames);
	ofRemoveListener(ofEvents().update, &update, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofRemoveListener(ofEvents().update, &update, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);
	ofRemoveListener(ofEvents().draw, &draw, &Stopwatch::begin, OF_EVENT_ORDER_BEFORE_APP);
	ofRemoveListener(ofEvents().draw, &draw, &Stopwatch::end, OF_EVENT_ORDER_AFTER_APP);

	std::printf("Kelvory frame time, %d frames at %.4f s, %zu scene(s)\n", frames, frameTime, app->scenes.size());
	report("update", update.samples);
	report("draw", draw.samples);
	driver.exit();
	return 0;
}
