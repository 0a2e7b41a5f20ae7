// The detector settings shipped in data/: every value inside its slider's range (a slider cannot
// show a value outside it and clamps it once the user touches it), sane band edges, and the album
// track's kicks still found by the detector that reads each file.
#include "BeatTestSupport.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <string>

#include "ofMp3Decoder.h"
#include "ofSoundClockPlayhead.h"
#include "ofSoundPlayer.h"

using namespace beattest;

namespace {

const std::string kData = std::string(KELVORY_SOURCE_DIR) + "/data/";

struct Shipped {
	int mode;
	const char* file;
};
const Shipped kShipped[] = {{0, "fftSettings.xml"}, {1, "mp3Settings.xml"}};

std::vector<double> readTimes(const std::string& file) {
	std::vector<double> times;
	std::ifstream in(file);
	double t;
	while (in >> t) times.push_back(t);
	return times;
}

// Low-band beat times of a detector run over the album track at 60 updates per second of play
// time: the player's spectrum on a hand-driven clock (mode 1), or the decoded track as 512-frame
// input blocks (mode 0).
std::vector<double> lowBandBeats(int mode, const std::string& settings) {
	const std::string track = kData + "05_Emberlit_master3.mp3";
	const double frame = 1.0 / 60.0;
	ManualElapsedTime clock;
	uint64_t micros = 0;
	ofSoundSetPlayheadFactory([&micros](std::shared_ptr<const ofSoundPcm> pcm) {
		return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [&micros] { return micros; });
	});
	ofSoundPlayer player;
	ofSoundPcm pcm;
	ofMp3Decoder decoder;
	const bool loaded = mode == 1 ? player.loadSound(track) : decoder.decode(track, pcm);
	EXPECT_TRUE(loaded) << track;

	BeatDetection det;
	det.setup(BeatDetection::Mode(mode));
	det.loadSettings(settings);
	std::vector<Heard> heard;
	Recorder recorder(heard, 0);
	det.addListener(&recorder);
	std::vector<double> beats;
	auto quiet = std::make_unique<kelvory_test::CaptureStdout>(); // "Beat Break!" lines

	if (mode == 1) player.play();
	const size_t updates = mode == 1 ? SIZE_MAX : size_t(double(pcm.getNumFrames()) / pcm.sampleRate / frame);
	std::vector<float> block(1024);
	const size_t channels = size_t(std::max(1, pcm.channels));
	size_t next = 0;
	for (size_t f = 0; loaded && f < updates; ++f) {
		clock.seconds = double(f) * frame;
		micros = uint64_t(clock.seconds * 1e6 + 0.5);
		if (mode == 1 && !player.getIsPlaying()) break;
		for (; mode == 0 && next + 512 <= size_t(clock.seconds * pcm.sampleRate); next += 512) {
			for (size_t i = 0; i < 512; ++i) block[2 * i] = block[2 * i + 1] = pcm.samples[(next + i) * channels];
			det.audioIn(block.data(), 512, 2);
		}
		heard.clear();
		det.update(float(frame));
		for (const Heard& h : heard)
			if (h.code == BeatCode::LowBand) beats.push_back(clock.seconds);
	}
	quiet.reset();
	ofSoundSetPlayheadFactory({});
	return beats;
}

} // namespace

TEST(ShippedSettings, ValuesLieInsideTheirSlidersAndBandsAreNotEmpty) {
	for (const Shipped& s : kShipped) {
		SCOPED_TRACE(s.file);
		BeatDetection det;
		det.setup(BeatDetection::Mode(s.mode));
		det.loadSettings(kData + s.file);
		for (const auto& bin : det.bins) {
			for (const ofParameter<float>* p : {&bin->start, &bin->end, &bin->thresh}) {
				EXPECT_GE(p->get(), p->getMin()) << p->getName();
				EXPECT_LE(p->get(), p->getMax()) << p->getName();
			}
			EXPECT_LT(bin->start.get(), bin->end.get()) << "band " << bin->index;
			EXPECT_GT(bin->thresh.get(), 0.0f) << "band " << bin->index;
		}
		EXPECT_GE(det.ampThresh.get(), det.ampThresh.getMin());
		EXPECT_LE(det.ampThresh.get(), det.ampThresh.getMax());
	}
}

TEST(ShippedSettings, TheAlbumTracksKicksBeatTheLowBand) {
	const std::vector<double> kicks = readTimes(std::string(KELVORY_SOURCE_DIR) + "/tools/assets/track/kick_times.txt");
	ASSERT_FALSE(kicks.empty());
	const double tolerance = 0.07;
	for (const Shipped& s : kShipped) {
		SCOPED_TRACE(s.file);
		const std::vector<double> beats = lowBandBeats(s.mode, kData + s.file);
		// Each kick takes at most one beat within the tolerance.
		size_t d = 0, matched = 0;
		for (double t : kicks) {
			while (d < beats.size() && beats[d] < t - tolerance) ++d;
			if (d < beats.size() && beats[d] <= t + tolerance) ++matched, ++d;
		}
		const double precision = beats.empty() ? 0 : double(matched) / double(beats.size());
		const double recall = double(matched) / double(kicks.size());
		const double f = precision + recall > 0 ? 2 * precision * recall / (precision + recall) : 0;
		EXPECT_GE(f, 0.95) << matched << " of " << kicks.size() << " kicks in " << beats.size() << " beats";
	}
}
