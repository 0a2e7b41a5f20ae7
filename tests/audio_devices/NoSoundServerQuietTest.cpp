// Without a sound server (and, on most test machines, without sound cards) every way into the
// audio libraries stays off the terminal: RtAudio's PulseAudio back end and ALSA would otherwise
// print dozens of lines at each probe. Its own process: the back end is chosen once per run.
#include "ofSoundOutputPlayhead.h"
#include "ofSoundPlayer.h"
#include "ofSoundStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

using testing::HasSubstr;
using testing::Not;

namespace {

struct Input : ofBaseSoundInput {
	void audioIn(float*, int, int, int, long unsigned long) override {}
};

TEST(NoSoundServerQuiet, TheAudioLibrariesPrintNothingOfTheirOwn) {
	::setenv("PULSE_SERVER", "unix:/nonexistent/kelvory/native", 1);
	auto pcm = std::make_shared<ofSoundPcm>();
	pcm->sampleRate = 44100;
	pcm->channels = 2;
	pcm->samples.assign(2 * 4410, 0.0f);

	testing::internal::CaptureStderr();
	testing::internal::CaptureStdout();
	// The player opens an output at every play (the replay button): more than one probe.
	for (int i = 0; i < 2; ++i) ofSoundOutputPlayhead::open(pcm);
	ofSoundPlayer player;
	ASSERT_TRUE(player.loadSound(std::string(KELVORY_SOURCE_DIR) + "/tests/data/audio/song6s.mp3"));
	player.play();
	player.play();
	Input input;
	ofSoundStream stream;
	stream.setInput(input);
	// Whether it opens depends on the machine's own devices; only its quiet is checked here.
	static_cast<void>(stream.setup(0, 2, 44100, 512, 4));
	stream.getDeviceList();
	stream.close();
	player.stop();
	const std::string out = testing::internal::GetCapturedStdout();
	const std::string err = testing::internal::GetCapturedStderr();
	for (const std::string* text : {&out, &err}) {
		EXPECT_THAT(*text, Not(HasSubstr("ALSA lib")));
		EXPECT_THAT(*text, Not(HasSubstr("RtApi")));
	}
	::unsetenv("PULSE_SERVER");
}

} // namespace
