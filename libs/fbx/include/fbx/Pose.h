#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/AMatrix.h"

namespace fbx {

class Node;

// A bind pose or rest pose: one matrix per listed node.
class Pose {
public:
	struct Entry {
		Node* node = nullptr;
		AMatrix matrix;
		bool local = false; // rest poses may store local matrices; bind poses store global ones
	};

	int64_t id = 0;
	std::string name;
	bool bindPose = false;
	std::vector<Entry> entries;

	int find(const Node* node) const; // entry index or -1
	const AMatrix& matrix(size_t i) const { return entries[i].matrix; }
	bool isLocalMatrix(size_t i) const { return i < entries.size() && entries[i].local; }
	size_t count() const { return entries.size(); }
};

} // namespace fbx
