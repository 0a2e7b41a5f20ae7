#pragma once

#include "fbx/AMatrix.h"
#include "fbx/Time.h"

namespace fbx {

class Node;

// Node transforms at a time:
//   local = T * Roff * Rp * Rpre * R * Rpost^-1 * Rp^-1 * Soff * Sp * S * Sp^-1
// and the global transform through the parents by each node's inherit type.
class TransformEvaluator {
public:
	static AMatrix local(const Node& node, Time t);
	static AMatrix global(const Node& node, Time t);
	static AMatrix geometric(const Node& node);

private:
	struct Parts {
		AMatrix full;     // the whole local matrix
		AMatrix rotation; // Rpre * R * Rpost^-1
		AMatrix scaling;  // S
	};
	static Parts localParts(const Node& node, Time t);
	static AMatrix combine(const AMatrix& parentGlobal, const Node& parent, const Node& node, const Parts& local,
	                       Time t);
};

} // namespace fbx
