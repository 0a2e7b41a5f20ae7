#pragma once

#include <cstdint>

namespace fbx {

// What one file may cost to read. Every byte is counted as it is held in memory once decoded
// (arrays at their own width, records and values with their bookkeeping), not as it is stored
// in the file, so a small compressed file cannot ask for gigabytes. The defaults fit a detailed
// character model with room to spare; the built scene holds at most a few times the decoded
// arrays (points and UVs widen to four doubles).
struct ParseLimits {
	int maxDepth = 64;                     // record nesting
	uint64_t maxArrayBytes = 64ull << 20;  // one decoded array
	uint64_t maxTotalBytes = 256ull << 20; // everything decoded from the file together
	uint64_t maxFileBytes = 512ull << 20;  // the file itself (read whole)
};

} // namespace fbx
