#pragma once

#include <cstdint>
#include <string>

namespace fbx {

class Video;

// A file texture.
class Texture {
public:
	int64_t id = 0;
	std::string name;
	std::string fileName;         // as stored (often an absolute path of the writer's machine)
	std::string relativeFileName; // relative to the FBX file
	std::string uvSet;
	const Video* video = nullptr; // its media, with embedded content when present
};

} // namespace fbx
