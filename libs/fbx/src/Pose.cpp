/*
 * Finds a node's entry in a pose by a linear scan, giving its index or -1.
 */
#include "fbx/Pose.h"

namespace fbx {

int Pose::find(const Node* node) const {
	for (size_t i = 0; i < entries.size(); ++i)
		if (entries[i].node == node) return static_cast<int>(i);
	return -1;
}

} // namespace fbx
