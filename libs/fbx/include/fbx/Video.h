#pragma once

#include <cstdint>
#include <string>

namespace fbx {

// A media clip: the image file a texture shows, possibly embedded in the file.
class Video {
public:
	int64_t id = 0;
	std::string name;
	std::string fileName;
	std::string relativeFileName;
	std::string content; // embedded file bytes; empty when not embedded
};

} // namespace fbx
