#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>
#include <random>

#include "TrackTestSupport.h"
#include "ofMp3Decoder.h"

using tracktest::fixture;

TEST(Mp3Decoder, ReadsFormatAndLengthOfFixtures) {
	struct Case {
		const char* file;
		int rate;
		int channels;
		double seconds;
	};
	const Case cases[] = {
	        {"tone_bin20.mp3", 44100, 2, 2.0},
	        {"onsets.mp3", 44100, 2, 3.0},
	        {"mono22k.mp3", 22050, 1, 1.5},
	        {"song6s.mp3", 44100, 2, 6.4},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.file);
		ofSoundPcm pcm;
		ofMp3Decoder decoder;
		ASSERT_TRUE(decoder.decode(fixture(c.file), pcm)) << decoder.getError();
		EXPECT_EQ(pcm.sampleRate, c.rate);
		EXPECT_EQ(pcm.channels, c.channels);
		// Gapless decoding drops the encoder's padding: within one MP3 frame of the source.
		EXPECT_NEAR(double(pcm.getNumFrames()) / c.rate, c.seconds, 1152.0 / c.rate);
		EXPECT_EQ(pcm.samples.size(), pcm.getNumFrames() * size_t(c.channels));
	}
}

TEST(Mp3Decoder, KeepsChannelsApartAndSamplesInRange) {
	ofSoundPcm pcm;
	ofMp3Decoder decoder;
	ASSERT_TRUE(decoder.decode(fixture("onsets.mp3"), pcm));
	float peak = 0;
	for (float s : pcm.samples) {
		ASSERT_TRUE(std::isfinite(s));
		peak = std::max(peak, std::fabs(s));
	}
	EXPECT_NEAR(peak, 0.5f, 0.05f);
	// Silence before the first burst at 0.5 s, sound inside it.
	auto rmsAround = [&](double t) {
		double sum = 0;
		const size_t f0 = size_t(t * 44100);
		for (size_t f = f0; f < f0 + 2000; f++) sum += pcm.samples[f * 2] * pcm.samples[f * 2];
		return std::sqrt(sum / 2000);
	};
	EXPECT_LT(rmsAround(0.2), 0.01);
	EXPECT_GT(rmsAround(0.6), 0.3);
}

TEST(Mp3Decoder, RejectsMissingAndNonMp3Files) {
	for (const std::string& path :
	     {fixture("not_an_mp3.mp3"), fixture("no_such_file.mp3"), std::string(KELVORY_TEST_DATA_DIR)}) {
		SCOPED_TRACE(path);
		ofSoundPcm pcm;
		pcm.samples.assign(10, 1.0f);
		ofMp3Decoder decoder;
		EXPECT_FALSE(decoder.decode(path, pcm));
		EXPECT_TRUE(pcm.empty());
		EXPECT_TRUE(pcm.samples.empty());
		EXPECT_FALSE(decoder.getError().empty());
	}
}

TEST(Mp3Decoder, EmptyFileFailsAndCutFileKeepsWhatDecodes) {
	tracktest::ScratchDataDir dir;
	dir.write("empty.mp3", "");
	std::ifstream whole(fixture("song6s.mp3"), std::ios::binary);
	std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
	dir.write("cut.mp3", bytes.substr(0, bytes.size() / 3));

	ofSoundPcm pcm;
	ofMp3Decoder decoder;
	EXPECT_FALSE(decoder.decode((dir.path() / "empty.mp3").string(), pcm));
	EXPECT_TRUE(pcm.empty());

	ASSERT_TRUE(decoder.decode((dir.path() / "cut.mp3").string(), pcm)) << decoder.getError();
	const double seconds = double(pcm.getNumFrames()) / pcm.sampleRate;
	EXPECT_GT(seconds, 1.0);
	EXPECT_LT(seconds, 3.5);
	for (float s : pcm.samples) ASSERT_TRUE(std::isfinite(s));
}

TEST(Mp3Decoder, AHeaderClaimingAHugeLengthAsksForNoHugeAllocation) {
	// Found by fuzzing: a damaged header announced about 10^13 samples, and reserving that much
	// aborted the program. Whatever the header says, only what really decodes is kept.
	ofMp3Decoder decoder;
	ofSoundPcm pcm;
	if (decoder.decode(fixture("hostile_length_header.mp3"), pcm)) {
		EXPECT_LT(pcm.getNumFrames(), size_t(48000) * 3600);
	} else {
		EXPECT_TRUE(pcm.empty());
		EXPECT_FALSE(decoder.getError().empty());
	}
}

// Damaged bytes in the middle of a track: the decoder steps over the frames they break, as players
// do, says how many, and keeps the track's format and nearly all of its length. Random garbage
// where audio should be is still refused, with the reason.
TEST(Mp3Decoder, StepsOverDamagedFramesAndCountsThem) {
	tracktest::ScratchDataDir dir;
	std::ifstream whole(fixture("song6s.mp3"), std::ios::binary);
	const std::string bytes((std::istreambuf_iterator<char>(whole)), std::istreambuf_iterator<char>());
	ofSoundPcm clean;
	ofMp3Decoder decoder;
	ASSERT_TRUE(decoder.decode(fixture("song6s.mp3"), clean));
	EXPECT_EQ(decoder.getSkippedFrames(), 0);

	struct Case {
		const char* what;
		int damagedBytes;
		unsigned seed;
	};
	const Case cases[] = {
	        {"10 random bytes", 10, 1},
	        {"10 other random bytes", 10, 2},
	        {"200 random bytes", 200, 3},
	        {"200 other random bytes", 200, 4},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		std::string damaged = bytes;
		std::mt19937 random(c.seed);
		// Past the first frames, so the stream's format is known before the damage.
		std::uniform_int_distribution<std::size_t> where(bytes.size() / 10, bytes.size() - 1);
		for (int i = 0; i < c.damagedBytes; ++i) damaged[where(random)] = char(random());
		dir.write("damaged.mp3", damaged);
		ofSoundPcm pcm;
		ASSERT_TRUE(decoder.decode((dir.path() / "damaged.mp3").string(), pcm)) << decoder.getError();
		EXPECT_EQ(pcm.sampleRate, clean.sampleRate);
		EXPECT_EQ(pcm.channels, clean.channels);
		EXPECT_GT(double(pcm.getNumFrames()), 0.9 * double(clean.getNumFrames()));
		for (float s : pcm.samples) ASSERT_TRUE(std::isfinite(s));
	}

	std::string garbage(bytes.size(), '\0');
	std::mt19937 random(7);
	for (char& b : garbage) b = char(random());
	dir.write("garbage.mp3", garbage);
	ofSoundPcm pcm;
	EXPECT_FALSE(decoder.decode((dir.path() / "garbage.mp3").string(), pcm));
	EXPECT_NE(decoder.getError().find("no"), std::string::npos) << decoder.getError();
}
