#pragma once

#include <string>
#include <vector>

// The model files the loading benches run on when given none.
class BenchFiles {
public:
	// Every data/*.fbx of the source tree, sorted by path.
	static std::vector<std::string> defaultFiles();
};
