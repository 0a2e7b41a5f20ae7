#pragma once
// Shared helpers of the track suites: a hand-driven clock behind every sound
// player, and a scratch data folder.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ofSoundClockPlayhead.h"
#include "ofSoundPlayer.h"

namespace tracktest {

inline std::string fixture(const std::string& name) { return std::string(KELVORY_TEST_DATA_DIR) + "/audio/" + name; }

// The beat onsets the album track's script placed (tools/assets/track/<name>), in seconds.
std::vector<double> groundTruth(const std::string& name);

// While alive, every play() runs on a clock that moves only when told to.
class ManualClock {
public:
	ManualClock() {
		ofSoundSetPlayheadFactory([this](std::shared_ptr<const ofSoundPcm> pcm) {
			return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [this] { return micros; });
		});
	}
	~ManualClock() { ofSoundSetPlayheadFactory({}); }
	ManualClock(const ManualClock&) = delete;
	ManualClock& operator=(const ManualClock&) = delete;

	void advanceSeconds(double s) { micros += uint64_t(s * 1e6 + 0.5); }

	uint64_t micros = 1000000;
};

// A fresh folder that the data path points at; removed afterwards.
class ScratchDataDir {
public:
	ScratchDataDir();
	~ScratchDataDir();
	const std::filesystem::path& path() const { return dir; }
	void write(const std::string& name, const std::string& content) const;
	void copyFixture(const std::string& fixtureName, const std::string& as) const;

private:
	std::filesystem::path dir;
};

} // namespace tracktest
