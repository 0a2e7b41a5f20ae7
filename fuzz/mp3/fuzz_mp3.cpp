// Feeds arbitrary bytes to the album-track decoder as an MP3 file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "../support/FuzzScratchFile.h"
#include "ofMp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	const FuzzScratchFile file("fuzz_mp3", ".mp3", data, size);
	ofMp3Decoder decoder;
	ofSoundPcm pcm;
	if (decoder.decode(file.path, pcm)) {
		for (float sample : pcm.samples) {
			if (!std::isfinite(sample)) std::abort();
		}
	}
	return 0;
}
