#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "fbx/AMatrix.h"
#include "fbx/Element.h"

namespace fbx {

class Node;
class Skin;

enum class LinkMode { Normalize = 0, Additive = 1, TotalOne = 2 };

// One bone's influence in a skin: the control points it moves, their weights, and the
// matrices taken at bind time.
class Cluster {
public:
	int64_t id = 0;
	std::string name;
	LinkMode linkMode = LinkMode::Normalize;
	Node* link = nullptr;           // the bone
	Node* associateModel = nullptr; // additive mode only
	Skin* skin = nullptr;
	AMatrix transform;     // the mesh's global matrix at bind time
	AMatrix transformLink; // the bone's global matrix at bind time
	AMatrix transformAssociateModel;
	bool hasAssociateModelMatrix = false;
	std::vector<int> indices; // control points (kept as stored; users skip bad ones)
	std::vector<double> weights;

	bool read(const Element& e, std::string& error);
	static LinkMode parseLinkMode(const std::string& s);
};

} // namespace fbx
