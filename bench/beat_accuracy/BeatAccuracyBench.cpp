// bench_beat_accuracy [track.mp3 [kick_times.txt]] [--settings=mp3.xml] [--live-settings=fft.xml]
//                     [--tolerance=s] [--sweep] [--benchmark_...]
//
// Scores both detectors on a set of test tracks offline: the album track and the tracks in
// bench/beat_accuracy/tracks/ (made by tools/assets/track/make_test_tracks.py), or the one track
// given. The track detector reads the player's spectrum, the player's position moving 1/60 s per
// update on a hand-driven clock; the live detector gets the decoded track block by block as the
// loopback input would deliver it. Each band's beats are scored against the track's beat lists
// (kicks for the low band, mids and highs where a track has them): precision, recall, F-measure and
// median latency of the matched beats, per track, then the mean over the set. aubio's onset
// detector is scored beside them on the same tracks low-passed below 300 Hz, with the onset function
// ("hfc" or "energy") and threshold that do best over the set. --sweep searches each band's edges
// and threshold over the set for both detectors. Then Google Benchmark times decoding the album
// track, one spectrum call and one detector update.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "BeatDetection.h"
#include "ofMp3Decoder.h"
#include "ofSoundClockPlayhead.h"
#include "ofSoundPlayer.h"
#include "ofUtils.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

const std::string kSource = KELVORY_SOURCE_DIR;
const std::string kAlbumTrack = kSource + "/data/05_Emberlit_master3.mp3";
constexpr double kFrame = 1.0 / 60.0;
const char* kBandNames[3] = {"low", "mid", "high"};
const char* kDetectorNames[2] = {"live", "track"}; // by mode

struct Options {
	std::string track; // empty: the whole set
	std::string beats;
	std::string settings = kSource + "/data/mp3Settings.xml";
	std::string liveSettings = kSource + "/data/fftSettings.xml";
	double tolerance = 0.07;
	bool sweep = false;
};

std::vector<double> readTimes(const std::string& file) {
	std::vector<double> times;
	std::ifstream in(file);
	double t;
	while (in >> t) times.push_back(t);
	return times;
}

struct Score {
	int detected = 0, truth = 0, matched = 0;
	std::vector<double> latencies; // sorted
	double precision() const { return detected ? double(matched) / detected : 0; }
	double recall() const { return truth ? double(matched) / truth : 0; }
	double f() const {
		const double p = precision(), r = recall();
		return p + r > 0 ? 2 * p * r / (p + r) : 0;
	}
	double medianLatency() const {
		if (latencies.empty()) return 0;
		const size_t m = latencies.size() / 2;
		return latencies.size() % 2 ? latencies[m] : (latencies[m - 1] + latencies[m]) / 2;
	}
	void add(const Score& s) {
		detected += s.detected;
		truth += s.truth;
		matched += s.matched;
		latencies.insert(latencies.end(), s.latencies.begin(), s.latencies.end());
		std::sort(latencies.begin(), latencies.end());
	}
};

// Each true beat takes at most one detection within the tolerance, earliest first.
Score score(const std::vector<double>& detected, const std::vector<double>& truth, double tolerance) {
	Score s;
	s.detected = int(detected.size());
	s.truth = int(truth.size());
	size_t d = 0;
	for (double t : truth) {
		while (d < detected.size() && detected[d] < t - tolerance) ++d;
		if (d < detected.size() && detected[d] <= t + tolerance) {
			s.latencies.push_back(detected[d] - t);
			++d;
		}
	}
	s.matched = int(s.latencies.size());
	std::sort(s.latencies.begin(), s.latencies.end());
	return s;
}

void printHeader() {
	std::printf("%-10s %-24s %5s %5s %5s   %6s %6s %6s   %10s\n", "track", "", "found", "true", "match", "prec",
	            "recall", "F", "latency");
}

void printScore(const std::string& track, const std::string& name, const Score& s) {
	std::printf("%-10s %-24s %5d %5d %5d   %6.3f %6.3f %6.3f   %+7.1f ms\n", track.c_str(), name.c_str(), s.detected,
	            s.truth, s.matched, s.precision(), s.recall(), s.f(), s.medianLatency() * 1000);
}

// ---- the tracks ----

// One test track: its audio as each detector reads it and its beat lists (low, mid, high; a list
// may be empty when the track has no clean beats in that band).
struct TestTrack {
	std::string name;
	std::string file;
	bool album = false;
	std::array<std::vector<double>, 3> truth;
	std::vector<std::array<float, 512>> spectra; // the player's spectrum, one per update
	ofSoundPcm pcm;                              // decoded, for the live detector and aubio
	std::string lowPassed;                       // channel 0 below 300 Hz, a WAV for aubio
};

std::vector<TestTrack> trackList(const Options& o) {
	std::vector<TestTrack> set;
	if (!o.track.empty()) {
		TestTrack t;
		t.name = fs::path(o.track).stem().string();
		t.file = o.track;
		t.truth[0] = readTimes(o.beats.empty() ? fs::path(o.track).replace_extension(".kicks.txt").string() : o.beats);
		set.push_back(std::move(t));
		return set;
	}
	TestTrack album;
	album.name = "emberlit";
	album.file = kAlbumTrack;
	album.album = true;
	const std::string lists = kSource + "/tools/assets/track/";
	album.truth = {readTimes(lists + "kick_times.txt"), readTimes(lists + "mid_times.txt"),
	               readTimes(lists + "high_times.txt")};
	set.push_back(std::move(album));

	std::vector<fs::path> files;
	std::error_code ec;
	for (const auto& entry : fs::directory_iterator(kSource + "/bench/beat_accuracy/tracks", ec))
		if (entry.path().extension() == ".mp3") files.push_back(entry.path());
	std::sort(files.begin(), files.end());
	for (const fs::path& f : files) {
		TestTrack t;
		t.name = f.stem().string();
		t.file = f.string();
		const std::string base = (f.parent_path() / f.stem()).string();
		t.truth = {readTimes(base + ".kicks.txt"), readTimes(base + ".mids.txt"), readTimes(base + ".highs.txt")};
		if (!t.truth[0].empty()) set.push_back(std::move(t));
	}
	return set;
}

// The player's spectrum at 60 updates per second of track time, from the start to the end.
std::vector<std::array<float, 512>> trackSpectra(const std::string& track) {
	uint64_t micros = 0;
	ofSoundSetPlayheadFactory([&micros](std::shared_ptr<const ofSoundPcm> pcm) {
		return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [&micros] { return micros; });
	});
	std::vector<std::array<float, 512>> spectra;
	ofSoundPlayer player;
	if (player.loadSound(track)) {
		player.play();
		for (long f = 0; player.getIsPlaying(); ++f) {
			micros = uint64_t(std::llround(f * kFrame * 1e6));
			if (!player.getIsPlaying()) break;
			const float* s = ofSoundGetSpectrum(512);
			spectra.emplace_back();
			std::copy(s, s + 512, spectra.back().begin());
		}
	}
	ofSoundSetPlayheadFactory({});
	return spectra;
}

size_t updatesOf(const TestTrack& t, int mode) {
	if (mode == 1) return t.spectra.size();
	return t.pcm.sampleRate > 0 ? size_t(double(t.pcm.getNumFrames()) / t.pcm.sampleRate / kFrame) : 0;
}

// Runs a detector over the track at 60 updates per second of track time; returns the play times of
// each band's beats. With record, it also keeps the values the bands were averaged over at each
// update (the spectrum in mode 1, the scaled FFT amplitudes in mode 0).
std::array<std::vector<double>, 3> detect(const TestTrack& track, int mode, const std::string& settings,
                                          std::vector<std::vector<float>>* record = nullptr) {
	double now = 0;
	ofSetElapsedTimeSource([&now] { return uint64_t(std::llround(now * 1e6)); });
	std::array<float, 512> current{};
	BeatDetection det;
	det.setup(BeatDetection::Mode(mode));
	det.setSpectrumSource([&current](int) { return current.data(); });
	det.loadSettings(settings);

	struct Collector : BeatListener {
		void beatEvent(BeatCode code, BinRect const*) override {
			if (isBandBeat(code)) beats[size_t(toNumber(code))].push_back(*now);
		}
		std::array<std::vector<double>, 3> beats;
		const double* now = nullptr;
	} collector;
	collector.now = &now;
	det.addListener(&collector);
	// The detector's "Beat Break!" lines would break up the table.
	std::ostringstream quiet;
	std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());

	std::vector<float> block(1024);
	const ofSoundPcm& pcm = track.pcm;
	const size_t channels = size_t(std::max(1, pcm.channels));
	size_t nextFrame = 0;
	const size_t updates = updatesOf(track, mode);
	for (size_t f = 0; f < updates; ++f) {
		now = double(f) * kFrame;
		if (mode == 1) {
			current = track.spectra[f];
		} else {
			// Every block that has ended by now.
			const size_t until = size_t(now * pcm.sampleRate);
			for (; nextFrame + 512 <= until; nextFrame += 512) {
				for (size_t i = 0; i < 512; ++i) {
					const float* frame = &pcm.samples[(nextFrame + i) * channels];
					block[2 * i] = frame[0];
					block[2 * i + 1] = frame[channels > 1 ? 1 : 0];
				}
				det.audioIn(block.data(), 512, 2);
			}
		}
		det.update(float(kFrame));
		if (record) {
			const float* v = mode == 1 ? det.signal : det.amplitude;
			record->emplace_back(v, v + (mode == 1 ? 512 : det.fft->getBinSize()));
		}
	}
	std::cout.rdbuf(console);
	ofSetElapsedTimeSource({});
	return collector.beats;
}

// ---- aubio ----

// Runs a program without a shell; returns its standard output. ok: it ran and exited with 0.
std::string run(std::vector<std::string> args, bool& ok) {
	ok = false;
	int fds[2];
	if (pipe(fds) != 0) return {};
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
	posix_spawn_file_actions_addclose(&actions, fds[0]);
	posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
	std::vector<char*> argv;
	for (auto& a : args) argv.push_back(a.data());
	argv.push_back(nullptr);
	pid_t pid = -1;
	const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
	posix_spawn_file_actions_destroy(&actions);
	close(fds[1]);
	std::string out;
	if (rc == 0) {
		char buf[4096];
		ssize_t n;
		while ((n = read(fds[0], buf, sizeof buf)) > 0) out.append(buf, size_t(n));
	}
	close(fds[0]);
	if (rc != 0) return {};
	int status = 0;
	waitpid(pid, &status, 0);
	ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
	return out;
}

// Channel 0 of the decoded track as a 32-bit float WAV.
bool writeWav(const std::string& path, const ofSoundPcm& pcm) {
	std::ofstream out(path, std::ios::binary);
	const auto u32 = [&out](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
	const auto u16 = [&out](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
	const uint32_t frames = uint32_t(pcm.getNumFrames());
	out.write("RIFF", 4);
	u32(36 + frames * 4);
	out.write("WAVEfmt ", 8);
	u32(16);
	u16(3); // IEEE float
	u16(1);
	u32(uint32_t(pcm.sampleRate));
	u32(uint32_t(pcm.sampleRate) * 4);
	u16(4);
	u16(32);
	out.write("data", 4);
	u32(frames * 4);
	for (size_t i = 0; i < frames; ++i) {
		const float v = pcm.samples[i * size_t(pcm.channels)];
		out.write(reinterpret_cast<const char*>(&v), 4);
	}
	return bool(out);
}

// The track below about 300 Hz, where the kicks are: two second-order low-passes (sox).
bool lowPass(TestTrack& t, const fs::path& dir) {
	const std::string raw = (dir / (t.name + ".wav")).string();
	t.lowPassed = (dir / (t.name + "_lp.wav")).string();
	bool ok = false;
	if (writeWav(raw, t.pcm))
		run({"sox", "-R", raw, "-e", "floating-point", "-b", "32", t.lowPassed, "lowpass", "300", "lowpass", "300"},
		    ok);
	fs::remove(raw);
	return ok;
}

std::vector<double> aubioOnsets(const std::string& wav, const std::string& method, double threshold, bool& ok) {
	char th[32];
	std::snprintf(th, sizeof th, "%.2f", threshold);
	const std::string out = run({"aubioonset", "-i", wav, "-O", method, "-t", th}, ok);
	std::vector<double> times;
	std::istringstream in(out);
	double t;
	while (in >> t) times.push_back(t);
	return times;
}

struct AubioChoice {
	std::string method;
	double threshold = 0;
	double meanF = -1;
	std::vector<Score> scores; // per track, low band
};

// aubio's best threshold over the set (mean low-band F) for each method asked for.
AubioChoice bestAubio(const std::vector<TestTrack>& set, const std::vector<std::string>& methods, double tolerance,
                      bool print) {
	AubioChoice best;
	for (const std::string& method : methods) {
		// aubio's documented range is 0.1 to 1, but its energy function keeps gaining above 1.
		std::vector<double> thresholds = {1.25, 1.5, 1.75, 2, 2.5, 3};
		for (int i = 1; i <= 20; ++i) thresholds.push_back(0.05 * i);
		std::sort(thresholds.begin(), thresholds.end());
		for (double th : thresholds) {
			AubioChoice c{method, th, 0, {}};
			for (const TestTrack& t : set) {
				bool ok = false;
				c.scores.push_back(score(aubioOnsets(t.lowPassed, method, th, ok), t.truth[0], tolerance));
				if (!ok) return {};
				c.meanF += c.scores.back().f() / double(set.size());
			}
			if (print) std::printf("aubioonset -O %-8s -t %.2f   mean low F %.3f\n", method.c_str(), th, c.meanF);
			if (c.meanF > best.meanF) best = c;
		}
	}
	return best;
}

// ---- the sweep ----

// What one detector averaged at every update of every track, for replaying the band rule over many
// band edges and thresholds without running the FFT again.
struct Recording {
	int mode = 1;
	std::vector<std::vector<std::vector<float>>> frames; // [track][update][value]
};

struct Candidate {
	int i0 = 0, i1 = 0;
	float thresh = 0;
	double meanF = 0, albumF = 0, latency = 0;
	std::vector<double> f; // per track
};

// The band rule over recorded values: the band's mean rises by more than thresh from one update to
// the next (the first update rises from 0).
std::vector<double> replay(const std::vector<float>& rise, float thresh) {
	std::vector<double> beats;
	for (size_t f = 0; f < rise.size(); ++f)
		if (rise[f] > thresh) beats.push_back(double(f) * kFrame);
	return beats;
}

struct EdgeGrid {
	int startFrom, startTo, startStep, endFrom, endTo, endStep;
};

void sweepBand(const std::vector<TestTrack>& set, Recording& rec, int band, const EdgeGrid& g, double tolerance) {
	BeatDetection probe; // only for its band averaging
	probe.setup(BeatDetection::Mode(rec.mode));
	const int n = rec.mode == 1 ? 512 : probe.fft->getBinSize() - 2;
	std::vector<size_t> scored;
	for (size_t t = 0; t < set.size(); ++t)
		if (!set[t].truth[size_t(band)].empty()) scored.push_back(t);
	if (scored.empty()) return;

	// Thresholds from 0.0005 up to the sliders' 0.3, 7 % apart, each short enough to be stored exactly.
	std::vector<float> thresholds;
	for (double t = 0.0005; t <= 0.3; t *= 1.07) {
		char text[16];
		std::snprintf(text, sizeof text, "%.3g", t);
		thresholds.push_back(std::stof(text));
	}
	std::vector<Candidate> all;
	std::vector<std::vector<float>> rise(set.size());
	for (int i0 = g.startFrom; i0 <= g.startTo; i0 += g.startStep) {
		for (int i1 = std::max(g.endFrom, i0 + 1); i1 <= g.endTo; i1 += g.endStep) {
			const float start = float(i0) / float(n), end = float(i1) / float(n);
			for (size_t t : scored) {
				auto& frames = rec.frames[t];
				rise[t].assign(frames.size(), 0.0f);
				float prev = 0;
				for (size_t f = 0; f < frames.size(); ++f) {
					const float avg = probe.getAvg(start, end, frames[f].data(), false);
					rise[t][f] = std::max(0.0f, avg - prev);
					prev = avg;
				}
			}
			for (float thresh : thresholds) {
				Candidate c{i0, i1, thresh, 0, 0, 0, {}};
				Score pooled;
				for (size_t t : scored) {
					const Score s = score(replay(rise[t], c.thresh), set[t].truth[size_t(band)], tolerance);
					c.f.push_back(s.f());
					c.meanF += s.f() / double(scored.size());
					if (set[t].album) c.albumF = s.f();
					pooled.add(s);
				}
				c.latency = pooled.medianLatency();
				all.push_back(std::move(c));
			}
		}
	}
	// The low band must keep the album track's kicks.
	const bool needAlbum = band == 0 && set.front().album;
	std::sort(all.begin(), all.end(), [](const Candidate& a, const Candidate& b) { return a.meanF > b.meanF; });
	std::printf("\n%s detector, %s band: best edges and thresholds over %zu tracks%s\n", kDetectorNames[rec.mode],
	            kBandNames[band], scored.size(), needAlbum ? " (album F >= 0.95)" : "");
	std::printf("%-9s %-9s %-9s %5s %6s %7s %9s  per track\n", "start", "end", "thresh", "bins", "mean F", "album",
	            "latency");
	int shown = 0;
	for (const Candidate& c : all) {
		if (needAlbum && c.albumF < 0.95) continue;
		std::printf("%-9g %-9g %-9g %2d-%-2d %6.3f %7.3f %6.1f ms ", double(float(c.i0) / float(n)),
		            double(float(c.i1) / float(n)), double(c.thresh), c.i0, c.i1 - 1, c.meanF, c.albumF,
		            c.latency * 1000);
		for (double f : c.f) std::printf(" %.2f", f);
		std::printf("\n");
		if (++shown == 12) break;
	}
}

void sweep(const std::vector<TestTrack>& set, int mode, const std::string& settings, double tolerance) {
	Recording rec;
	rec.mode = mode;
	for (const TestTrack& t : set) {
		rec.frames.emplace_back();
		detect(t, mode, settings, &rec.frames.back());
	}
	// Edges in the spectrum's own indices: 512 bands of 43 Hz (track), 255 bins of 86 Hz (live),
	// inside the sliders' ranges.
	if (mode == 1) {
		sweepBand(set, rec, 0, {0, 6, 1, 2, 24, 1}, tolerance);
		sweepBand(set, rec, 1, {8, 24, 2, 30, 100, 10}, tolerance);
		sweepBand(set, rec, 2, {40, 120, 10, 80, 300, 20}, tolerance);
	} else {
		sweepBand(set, rec, 0, {0, 5, 1, 1, 16, 1}, tolerance);
		sweepBand(set, rec, 1, {3, 12, 1, 12, 50, 4}, tolerance);
		sweepBand(set, rec, 2, {15, 60, 5, 40, 150, 10}, tolerance);
	}
}

// ---- the report ----

void report(const Options& o) {
	auto set = trackList(o);
	std::printf("settings %s and %s\ntolerance +-%.0f ms\n\n", o.settings.c_str(), o.liveSettings.c_str(),
	            o.tolerance * 1000);
	const fs::path tmp = fs::temp_directory_path() / ("kelvory_beat_accuracy_" + std::to_string(getpid()));
	fs::create_directories(tmp);
	bool aubioOk = true;
	const auto t0 = std::chrono::steady_clock::now();
	for (TestTrack& t : set) {
		t.spectra = trackSpectra(t.file);
		ofMp3Decoder decoder;
		if (t.spectra.empty() || !decoder.decode(t.file, t.pcm)) {
			std::fprintf(stderr, "cannot load %s\n", t.file.c_str());
			fs::remove_all(tmp);
			return;
		}
		aubioOk = aubioOk && lowPass(t, tmp);
		std::printf("%-10s %6.1f s  %3zu kicks %3zu mids %3zu highs  %s\n", t.name.c_str(), t.spectra.size() * kFrame,
		            t.truth[0].size(), t.truth[1].size(), t.truth[2].size(), t.file.c_str());
	}
	std::printf("(decoding and spectra took %.1f s)\n\n",
	            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());

	AubioChoice aubio;
	if (aubioOk) aubio = bestAubio(set, {"hfc", "energy"}, o.tolerance, false);
	if (aubio.scores.empty()) std::printf("aubioonset or sox did not run (install aubio-tools and sox)\n\n");

	// Per track: both detectors' bands, then aubio.
	std::array<std::array<Score, 3>, 2> pooled;
	std::array<std::array<double, 3>, 2> meanF{};
	std::array<int, 3> counted{};
	Score aubioPooled;
	printHeader();
	for (size_t i = 0; i < set.size(); ++i) {
		const TestTrack& t = set[i];
		for (int mode : {1, 0}) {
			const auto beats = detect(t, mode, mode == 1 ? o.settings : o.liveSettings);
			for (int b = 0; b < 3; ++b) {
				if (t.truth[size_t(b)].empty()) continue;
				const Score s = score(beats[size_t(b)], t.truth[size_t(b)], o.tolerance);
				printScore(t.name, std::string(kDetectorNames[mode]) + " detector, " + kBandNames[b], s);
				pooled[size_t(mode)][size_t(b)].add(s);
				meanF[size_t(mode)][size_t(b)] += s.f();
			}
		}
		if (!aubio.scores.empty()) {
			printScore(t.name, "aubioonset < 300 Hz", aubio.scores[i]);
			aubioPooled.add(aubio.scores[i]);
		}
		for (int b = 0; b < 3; ++b) counted[size_t(b)] += t.truth[size_t(b)].empty() ? 0 : 1;
	}
	std::printf("\nover the set (mean F of the tracks; latency: median of all matched beats)\n");
	for (int mode : {1, 0})
		for (int b = 0; b < 3; ++b)
			if (counted[size_t(b)])
				std::printf("%-34s mean F %.3f   latency %+5.1f ms   (%d tracks)\n",
				            (std::string(kDetectorNames[mode]) + " detector, " + kBandNames[b] + " band").c_str(),
				            meanF[size_t(mode)][size_t(b)] / counted[size_t(b)],
				            pooled[size_t(mode)][size_t(b)].medianLatency() * 1000, counted[size_t(b)]);
	if (!aubio.scores.empty())
		std::printf("%-34s mean F %.3f   latency %+5.1f ms   (-O %s -t %.2f, its best over the set)\n",
		            "aubioonset < 300 Hz, kicks", aubio.meanF, aubioPooled.medianLatency() * 1000, aubio.method.c_str(),
		            aubio.threshold);

	if (o.sweep) {
		if (aubioOk) {
			std::printf("\naubioonset on the low-passed tracks, mean low-band F over the set\n");
			bestAubio(set, {"hfc", "energy", "specflux", "complex"}, o.tolerance, true);
		}
		sweep(set, 1, o.settings, o.tolerance);
		sweep(set, 0, o.liveSettings, o.tolerance);
	}
	std::printf("\n");
	fs::remove_all(tmp);
}

// ---- costs ----

void BM_DecodeTrack(benchmark::State& state) {
	for (auto _ : state) {
		ofSoundPcm pcm;
		ofMp3Decoder decoder;
		if (!decoder.decode(kAlbumTrack, pcm)) {
			state.SkipWithError("cannot decode the track");
			return;
		}
		benchmark::DoNotOptimize(pcm.samples.data());
	}
}
BENCHMARK(BM_DecodeTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

// A player part-way into the track on a clock the benchmark moves one frame per iteration.
struct PlayingTrack {
	PlayingTrack() {
		ofSoundSetPlayheadFactory([this](std::shared_ptr<const ofSoundPcm> pcm) {
			return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [this] { return micros; });
		});
		loaded = player.loadSound(kAlbumTrack);
		if (loaded) player.play();
		micros = 60'000'000;
	}
	~PlayingTrack() { ofSoundSetPlayheadFactory({}); }
	void step() {
		micros += 16'667;
		if (micros > 200'000'000) micros = 60'000'000;
	}
	uint64_t micros = 0;
	ofSoundPlayer player;
	bool loaded = false;
};

void BM_SpectrumCall(benchmark::State& state) {
	PlayingTrack track;
	if (!track.loaded) return state.SkipWithError("cannot load the track");
	for (auto _ : state) {
		benchmark::DoNotOptimize(ofSoundGetSpectrum(512));
		track.step();
	}
}
BENCHMARK(BM_SpectrumCall)->Unit(benchmark::kMicrosecond);

Options gOptions;

// One update of the track detector, its spectrum call included.
void BM_DetectorUpdate(benchmark::State& state) {
	PlayingTrack track;
	if (!track.loaded) return state.SkipWithError("cannot load the track");
	BeatDetection det;
	det.setup(BeatDetection::Mode::AlbumTrack);
	det.loadSettings(gOptions.settings);
	std::ostringstream quiet;
	std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
	for (auto _ : state) {
		det.update(float(kFrame));
		track.step();
	}
	std::cout.rdbuf(console);
}
BENCHMARK(BM_DetectorUpdate)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
	std::vector<char*> benchArgs = {argv[0]};
	int positional = 0;
	for (int i = 1; i < argc; ++i) {
		const std::string a = argv[i];
		if (a.rfind("--benchmark", 0) == 0) {
			benchArgs.push_back(argv[i]);
		} else if (a.rfind("--settings=", 0) == 0) {
			gOptions.settings = a.substr(11);
		} else if (a.rfind("--live-settings=", 0) == 0) {
			gOptions.liveSettings = a.substr(16);
		} else if (a.rfind("--tolerance=", 0) == 0) {
			gOptions.tolerance = std::atof(a.c_str() + 12);
		} else if (a == "--sweep") {
			gOptions.sweep = true;
		} else if (positional == 0) {
			gOptions.track = a;
			++positional;
		} else if (positional == 1) {
			gOptions.beats = a;
			++positional;
		} else {
			std::fprintf(stderr, "unexpected argument %s\n", a.c_str());
			return 2;
		}
	}
	// The player and the panel resolve relative names in the data folder; these name files from here.
	for (std::string* path : {&gOptions.track, &gOptions.beats, &gOptions.settings, &gOptions.liveSettings})
		if (!path->empty()) *path = fs::absolute(*path).string();
	report(gOptions);
	int n = int(benchArgs.size());
	benchmark::Initialize(&n, benchArgs.data());
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
