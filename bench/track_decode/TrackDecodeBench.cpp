// Decoding time of the whole album track, and the cost of one spectrum call at a
// point of the track (what the track detector pays every frame).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "ofMp3Decoder.h"
#include "ofSoundClockPlayhead.h"
#include "ofSoundPlayer.h"

namespace {

const std::string kTrack = std::string(KELVORY_SOURCE_DIR) + "/data/05_Emberlit_master3.mp3";

void BM_DecodeWholeTrack(benchmark::State& state) {
	for (auto _ : state) {
		ofSoundPcm pcm;
		ofMp3Decoder decoder;
		if (!decoder.decode(kTrack, pcm)) {
			state.SkipWithError(("cannot decode " + kTrack).c_str());
			return;
		}
		state.counters["seconds_of_audio"] = double(pcm.getNumFrames()) / pcm.sampleRate;
		benchmark::DoNotOptimize(pcm.samples.data());
	}
}
BENCHMARK(BM_DecodeWholeTrack)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Spectrum(benchmark::State& state) {
	uint64_t micros = 0;
	ofSoundSetPlayheadFactory([&micros](std::shared_ptr<const ofSoundPcm> pcm) {
		return std::make_unique<ofSoundClockPlayhead>(pcm->sampleRate, [&micros] { return micros; });
	});
	ofSoundPlayer player;
	if (!player.loadSound(kTrack)) {
		state.SkipWithError(("cannot load " + kTrack).c_str());
		return;
	}
	player.play();
	micros = 65'000'000; // inside a chorus
	const int bands = int(state.range(0));
	for (auto _ : state) {
		benchmark::DoNotOptimize(ofSoundGetSpectrum(bands));
		micros += 16'667; // one frame on
	}
	ofSoundSetPlayheadFactory({});
}
BENCHMARK(BM_Spectrum)->Arg(512)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
