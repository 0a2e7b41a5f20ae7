#pragma once
// The fuzz input as a file, for readers that take a path: written whole under a name of this
// process (parallel fuzz jobs never share one), removed when the input is done.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <unistd.h>

class FuzzScratchFile {
public:
	FuzzScratchFile(const std::string& stem, const std::string& extension, const uint8_t* data, size_t size)
	    : path("/tmp/" + stem + "_" + std::to_string(::getpid()) + extension) {
		std::ofstream out(path, std::ios::binary | std::ios::trunc);
		out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
	}
	~FuzzScratchFile() { std::remove(path.c_str()); }
	FuzzScratchFile(const FuzzScratchFile&) = delete;
	FuzzScratchFile& operator=(const FuzzScratchFile&) = delete;

	const std::string path;
};

// The readers' report lines would bury the fuzzer's own output.
inline void quietStandardOutput() { std::cout.setstate(std::ios::failbit); }
