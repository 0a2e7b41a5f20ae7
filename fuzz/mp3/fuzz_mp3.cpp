// Feeds arbitrary bytes to the album-track decoder as an MP3 file.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <unistd.h>

#include "ofMp3Decoder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
	static const std::string path = "/tmp/fuzz_mp3_" + std::to_string(::getpid()) + ".mp3";
	{
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
	}
	ofMp3Decoder decoder;
	ofSoundPcm pcm;
	if (decoder.decode(path, pcm)) {
		for (float sample : pcm.samples) {
			if (!std::isfinite(sample)) std::abort();
		}
	}
	std::remove(path.c_str());
	return 0;
}
