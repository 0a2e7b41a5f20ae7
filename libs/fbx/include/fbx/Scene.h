#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "fbx/AMatrix.h"
#include "fbx/AnimCurve.h"
#include "fbx/AnimCurveNode.h"
#include "fbx/AnimLayer.h"
#include "fbx/AnimStack.h"
#include "fbx/BinaryParser.h"
#include "fbx/BlendShape.h"
#include "fbx/BlendShapeChannel.h"
#include "fbx/Cluster.h"
#include "fbx/Document.h"
#include "fbx/GlobalSettings.h"
#include "fbx/LayeredTexture.h"
#include "fbx/LoadStatus.h"
#include "fbx/Material.h"
#include "fbx/Mesh.h"
#include "fbx/Node.h"
#include "fbx/Pose.h"
#include "fbx/Shape.h"
#include "fbx/Skin.h"
#include "fbx/Texture.h"
#include "fbx/Video.h"

namespace fbx {

// A loaded FBX file as a scene: the node tree from its root, and every mesh, deformer, pose,
// material, texture and animation it holds. Objects are owned by the scene and stay put
// (pointers remain valid) for its life. A file that breaks the format is refused whole:
// load returns false and error() says why.
class Scene {
public:
	Scene();
	~Scene();
	Scene(const Scene&) = delete;
	Scene& operator=(const Scene&) = delete;

	[[nodiscard]] bool load(const std::string& path, const BinaryParser::Limits& limits = {});
	[[nodiscard]] bool loadFromMemory(const uint8_t* data, size_t size, const BinaryParser::Limits& limits = {});
	const std::string& error() const { return error_; }
	bool isLoaded() const { return loaded_; }
	// How the last load ended: a refusal for the file's version is told apart.
	LoadStatus status() const { return loaded_ ? LoadStatus::Success : status_; }

	// The file's version (7400 for 7.4); after a refusal for the version, the refused one.
	uint32_t fileVersion() const { return fileVersion_; }
	const GlobalSettings& globalSettings() const { return settings_; }
	const Document& document() const { return *document_; }

	Node* rootNode() const { return root_.get(); }
	const std::vector<Node*>& nodes() const { return nodes_.items; } // file order, root excluded
	Node* findNode(const std::string& name) const;
	const std::vector<Mesh*>& meshes() const { return meshes_.items; }
	const std::vector<Skin*>& skins() const { return skins_.items; }
	const std::vector<Cluster*>& clusters() const { return clusters_.items; }
	const std::vector<BlendShape*>& blendShapes() const { return blendShapes_.items; }
	const std::vector<BlendShapeChannel*>& blendShapeChannels() const { return channels_.items; }
	const std::vector<Shape*>& shapes() const { return shapes_.items; }
	const std::vector<Pose*>& poses() const { return poses_.items; }
	const std::vector<Material*>& materials() const { return materials_.items; }
	const std::vector<Texture*>& textures() const { return textures_.items; }
	const std::vector<LayeredTexture*>& layeredTextures() const { return layeredTextures_.items; }
	const std::vector<Video*>& videos() const { return videos_.items; }
	const std::vector<AnimStack*>& animStacks() const { return stacks_.items; }
	const std::vector<AnimLayer*>& animLayers() const { return layers_.items; }
	const std::vector<AnimCurveNode*>& animCurveNodes() const { return curveNodes_.items; }
	const std::vector<AnimCurve*>& animCurves() const { return curves_.items; }

	// The stack whose layers animate evaluations (the first stack after loading; null when none).
	const AnimStack* currentAnimStack() const { return currentStack_; }
	void setCurrentAnimStack(const AnimStack* stack) { currentStack_ = stack; }
	const AnimStack* findAnimStack(const std::string& name) const;
	// The local time span of the named take in the file's Takes section.
	bool takeInfo(const std::string& name, TimeSpan& localSpan) const;
	// The take the file marks as current (Takes/Current); empty when none.
	std::string currentTakeName() const;

	// The value of a vector property (three channels) of an object at a time in the current
	// stack; later layers override earlier ones. The infinite time gives `staticValue`.
	Vector4 evaluateProperty(int64_t objectId, const std::string& property, Time t, const Vector4& staticValue) const;

	// Bring the scene to another axis system or unit (centimetres per unit). Every global
	// transform, bind matrix and pose matrix is taken into the new space; meshes keep their
	// local coordinates. Return false when nothing needed to change.
	bool convertAxisSystem(const AxisSystem& target);
	bool convertUnit(double targetUnitScaleFactor);
	// Applied above the nodes under the root: global = conversion * file global.
	const AMatrix& conversion() const { return conversion_; }

private:
	friend class SceneBuilder;

	template <class T>
	struct Pool {
		std::vector<std::unique_ptr<T>> owned;
		std::vector<T*> items;
		T* add() {
			owned.push_back(std::make_unique<T>());
			items.push_back(owned.back().get());
			return items.back();
		}
	};

	void reset();
	bool readDocument(const uint8_t* data, size_t size, const BinaryParser::Limits& limits);
	bool buildFromDocument();
	void applyConversion(const AMatrix& c);

	std::unique_ptr<Document> document_;
	std::string error_;
	bool loaded_ = false;
	LoadStatus status_ = LoadStatus::Failure;
	uint32_t fileVersion_ = 0;
	GlobalSettings settings_;
	AMatrix conversion_;
	std::unique_ptr<Node> root_;
	Pool<Node> nodes_;
	Pool<Mesh> meshes_;
	Pool<Skin> skins_;
	Pool<Cluster> clusters_;
	Pool<BlendShape> blendShapes_;
	Pool<BlendShapeChannel> channels_;
	Pool<Shape> shapes_;
	Pool<Pose> poses_;
	Pool<Material> materials_;
	Pool<Texture> textures_;
	Pool<LayeredTexture> layeredTextures_;
	Pool<Video> videos_;
	Pool<AnimStack> stacks_;
	Pool<AnimLayer> layers_;
	Pool<AnimCurveNode> curveNodes_;
	Pool<AnimCurve> curves_;
	const AnimStack* currentStack_ = nullptr;
};

} // namespace fbx
