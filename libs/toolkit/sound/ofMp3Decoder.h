#pragma once
// Decodes a whole MP3 file into memory with libmpg123.
#include <string>

#include "ofSoundPcm.h"

class ofMp3Decoder {
public:
	// Fills pcm and returns true when the file decodes to at least one frame. Damaged frames are
	// stepped over (getSkippedFrames() counts them). On failure pcm is left empty and getError()
	// says why.
	bool decode(const std::string& path, ofSoundPcm& pcm);
	const std::string& getError() const { return error; }
	int getSkippedFrames() const { return skipped; }

private:
	std::string error;
	int skipped = 0;
};
