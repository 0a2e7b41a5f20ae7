// bench_beat_accuracy [track.mp3 [beat_times.txt]] [--settings=mp3.xml] [--live-settings=fft.xml]
//                     [--tolerance=s] [--sweep]
//                     [--benchmark_...]
//
// Runs the track detector over the whole track offline: the player's position moves 1/60 s per
// update on a hand-driven clock, and the elapsed time follows it, so nothing plays in real time.
// Its low-band beats are scored against the beat-times file (seconds, one a line): precision,
// recall, F-measure and median latency of the matched beats. aubio's onset detector (aubioonset)
// is scored on the same file as the reference. With the album track the mid and high bands are
// scored against their own beat lists too, and the live detector is scored on the decoded track fed
// to it block by block as the loopback input would. --sweep prints the scores over a range of band
// thresholds (for tuning the settings file). Then Google Benchmark times decoding the whole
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

namespace {

const std::string kSource = KELVORY_SOURCE_DIR;
constexpr double kFrame = 1.0 / 60.0;

struct Options {
    std::string track = kSource + "/data/05_Emberlit_master3.mp3";
    std::string beats = kSource + "/tools/assets/track/kick_times.txt";
    std::string settings = kSource + "/data/mp3Settings.xml";
    std::string liveSettings = kSource + "/data/fftSettings.xml";
    double tolerance = 0.07;
    bool sweep = false;
    bool albumTrack = true;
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
    double medianLatency = 0;
    double precision() const { return detected ? double(matched) / detected : 0; }
    double recall() const { return truth ? double(matched) / truth : 0; }
    double f() const {
        const double p = precision(), r = recall();
        return p + r > 0 ? 2 * p * r / (p + r) : 0;
    }
};

// Each true beat takes at most one detection within the tolerance, earliest first.
Score score(const std::vector<double>& detected, const std::vector<double>& truth, double tolerance) {
    Score s;
    s.detected = int(detected.size());
    s.truth = int(truth.size());
    std::vector<double> latencies;
    size_t d = 0;
    for (double t : truth) {
        while (d < detected.size() && detected[d] < t - tolerance) ++d;
        if (d < detected.size() && detected[d] <= t + tolerance) {
            latencies.push_back(detected[d] - t);
            ++d;
        }
    }
    s.matched = int(latencies.size());
    if (!latencies.empty()) {
        std::sort(latencies.begin(), latencies.end());
        const size_t m = latencies.size() / 2;
        s.medianLatency = latencies.size() % 2 ? latencies[m] : (latencies[m - 1] + latencies[m]) / 2;
    }
    return s;
}

void printScore(const std::string& name, const Score& s) {
    std::printf("%-28s %5d %5d %5d   %6.3f %6.3f %6.3f   %+7.1f ms\n", name.c_str(), s.detected, s.truth, s.matched,
                s.precision(), s.recall(), s.f(), s.medianLatency * 1000);
}

// The player's spectrum at 60 updates per second of track time, from the start to the end.
std::vector<std::array<float, 512>> trackSpectra(const std::string& track, double& seconds) {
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
    seconds = spectra.size() * kFrame;
    ofSoundSetPlayheadFactory({});
    return spectra;
}

// What one detector run reads: the track detector replays recorded spectra; the live detector gets
// the decoded track's audio blocks as an input stream would deliver them (512 frames, two channels).
struct Source {
    int mode = 1;
    std::vector<std::array<float, 512>> spectra;  // mode 1, one per update
    ofSoundPcm pcm;                               // mode 0
    size_t updates() const {
        return mode == 1 ? spectra.size() : size_t(double(pcm.getNumFrames()) / pcm.sampleRate / kFrame);
    }
};

// Runs a detector over the source at 60 updates per second of track time; returns the play times of
// each band's beats. thresholds (when given) replace the settings file's band thresholds.
std::array<std::vector<double>, 3> detect(const Source& src, const std::string& settings,
                                          const std::array<float, 3>* thresholds = nullptr) {
    double now = 0;
    ofSetElapsedTimeSource([&now] { return uint64_t(std::llround(now * 1e6)); });
    std::array<float, 512> current{};
    BeatDetection det;
    det.setup(src.mode);
    det.setSpectrumSource([&current](int) { return current.data(); });
    det.loadSettings(settings);
    if (thresholds)
        for (int b = 0; b < 3; ++b) det.bins[size_t(b)]->thresh = (*thresholds)[size_t(b)];

    struct Collector : BeatListener {
        void beatEvent(int code, BinRect const*) override {
            if (code >= 0 && code < 3) beats[size_t(code)].push_back(*now);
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
    const size_t channels = size_t(std::max(1, src.pcm.channels));
    size_t nextFrame = 0;
    for (size_t f = 0; f < src.updates(); ++f) {
        now = double(f) * kFrame;
        if (src.mode == 1) {
            current = src.spectra[f];
        } else {
            // Every block that has ended by now.
            const size_t until = size_t(now * src.pcm.sampleRate);
            for (; nextFrame + 512 <= until; nextFrame += 512) {
                for (size_t i = 0; i < 512; ++i) {
                    const float* frame = &src.pcm.samples[(nextFrame + i) * channels];
                    block[2 * i] = frame[0];
                    block[2 * i + 1] = frame[channels > 1 ? 1 : 0];
                }
                det.audioIn(block.data(), 512, 2);
            }
        }
        det.update(float(kFrame));
    }
    std::cout.rdbuf(console);
    ofSetElapsedTimeSource({});
    return collector.beats;
}

// aubioonset's onset times for the file, run without a shell.
std::vector<double> aubioOnsets(const std::string& track, bool& ok) {
    ok = false;
    int fds[2];
    if (pipe(fds) != 0) return {};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> args = {"aubioonset", "-i", track};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, "aubioonset", &actions, nullptr, argv.data(), environ);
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
    std::vector<double> times;
    std::istringstream in(out);
    double t;
    while (in >> t) times.push_back(t);
    return times;
}

const char* kBandNames[3] = {"low", "mid", "high"};

// The beat lists the bands are scored against: the given file for the low band, and with the album
// track its mid and high lists.
std::array<std::vector<double>, 3> truths(const Options& o) {
    std::array<std::vector<double>, 3> t;
    t[0] = readTimes(o.beats);
    if (o.albumTrack) {
        t[1] = readTimes(kSource + "/tools/assets/track/mid_times.txt");
        t[2] = readTimes(kSource + "/tools/assets/track/high_times.txt");
    }
    return t;
}

void printBands(const char* detector, const std::array<std::vector<double>, 3>& beats,
                const std::array<std::vector<double>, 3>& truth, double tolerance, int firstBand = 0) {
    for (int b = firstBand; b < 3; ++b) {
        if (truth[size_t(b)].empty()) continue;
        printScore(std::string(detector) + ", " + kBandNames[b] + " band", score(beats[size_t(b)], truth[size_t(b)], tolerance));
    }
}

// Scores over a range of thresholds, one band at a time; the other bands do not change its beats.
void sweep(const Source& src, const std::string& settings, const std::array<std::vector<double>, 3>& truth,
           double tolerance) {
    const float top = 0.3f;
    const float step = src.mode == 1 ? 0.005f : 0.0025f;
    std::printf("\nthreshold sweep, %s detector\n", src.mode == 1 ? "track" : "live");
    for (int b = 0; b < 3; ++b) {
        if (truth[size_t(b)].empty()) continue;
        for (float t = step; t <= top + 1e-4f; t += step) {
            std::array<float, 3> th = {10, 10, 10};
            th[size_t(b)] = t;
            const auto beats = detect(src, settings, &th);
            char label[64];
            std::snprintf(label, sizeof label, "%s thresh %.4f", kBandNames[b], double(t));
            printScore(label, score(beats[size_t(b)], truth[size_t(b)], tolerance));
        }
    }
}

void report(const Options& o) {
    const auto truth = truths(o);
    std::printf("track %s\nbeats %s (%zu)\nsettings %s and %s\ntolerance +-%.0f ms\n\n", o.track.c_str(),
                o.beats.c_str(), truth[0].size(), o.settings.c_str(), o.liveSettings.c_str(), o.tolerance * 1000);
    Source track;
    double seconds = 0;
    const auto t0 = std::chrono::steady_clock::now();
    track.spectra = trackSpectra(o.track, seconds);
    const double analyse = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (track.spectra.empty()) {
        std::fprintf(stderr, "cannot load %s\n", o.track.c_str());
        return;
    }
    std::printf("%zu updates over %.1f s of track (decoding and spectra took %.2f s)\n\n", track.spectra.size(),
                seconds, analyse);

    std::printf("%-28s %5s %5s %5s   %6s %6s %6s   %10s\n", "", "found", "true", "match", "prec", "recall", "F",
                "latency");
    const auto beats = detect(track, o.settings);
    printScore("track detector, low band", score(beats[0], truth[0], o.tolerance));
    bool ok = false;
    const auto onsets = aubioOnsets(o.track, ok);
    if (ok)
        printScore("aubioonset (reference)", score(onsets, truth[0], o.tolerance));
    else
        std::printf("aubioonset did not run (install aubio-tools)\n");
    printBands("track detector", beats, truth, o.tolerance, 1);

    // The live detector hearing the same track through the loopback at full volume.
    Source live;
    live.mode = 0;
    ofMp3Decoder decoder;
    if (decoder.decode(o.track, live.pcm)) printBands("live detector", detect(live, o.liveSettings), truth, o.tolerance);

    if (o.sweep) {
        sweep(track, o.settings, truth, o.tolerance);
        sweep(live, o.liveSettings, truth, o.tolerance);
    }
    std::printf("\n");
}

Options gTrack;

void BM_DecodeTrack(benchmark::State& state) {
    for (auto _ : state) {
        ofSoundPcm pcm;
        ofMp3Decoder decoder;
        if (!decoder.decode(gTrack.track, pcm)) {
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
        loaded = player.loadSound(gTrack.track);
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

// One update of the track detector, its spectrum call included.
void BM_DetectorUpdate(benchmark::State& state) {
    PlayingTrack track;
    if (!track.loaded) return state.SkipWithError("cannot load the track");
    BeatDetection det;
    det.setup(1);
    det.loadSettings(gTrack.settings);
    std::ostringstream quiet;
    std::streambuf* console = std::cout.rdbuf(quiet.rdbuf());
    for (auto _ : state) {
        det.update(float(kFrame));
        track.step();
    }
    std::cout.rdbuf(console);
}
BENCHMARK(BM_DetectorUpdate)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    std::vector<char*> benchArgs = {argv[0]};
    int positional = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.rfind("--benchmark", 0) == 0) {
            benchArgs.push_back(argv[i]);
        } else if (a.rfind("--settings=", 0) == 0) {
            gTrack.settings = a.substr(11);
        } else if (a.rfind("--live-settings=", 0) == 0) {
            gTrack.liveSettings = a.substr(16);
        } else if (a.rfind("--tolerance=", 0) == 0) {
            gTrack.tolerance = std::atof(a.c_str() + 12);
        } else if (a == "--sweep") {
            gTrack.sweep = true;
        } else if (positional == 0) {
            gTrack.track = a;
            gTrack.albumTrack = false;
            ++positional;
        } else if (positional == 1) {
            gTrack.beats = a;
            ++positional;
        } else {
            std::fprintf(stderr, "unexpected argument %s\n", a.c_str());
            return 2;
        }
    }
    // The player and the panel resolve relative names in the data folder; these name files from here.
    for (std::string* path : {&gTrack.track, &gTrack.beats, &gTrack.settings, &gTrack.liveSettings})
        *path = std::filesystem::absolute(*path).string();
    report(gTrack);
    int n = int(benchArgs.size());
    benchmark::Initialize(&n, benchArgs.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
