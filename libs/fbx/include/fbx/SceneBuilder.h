#pragma once

#include <cstdint>
#include <string>
#include <map>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace fbx {

class Scene;
struct Object;
struct Connection;
class Node;
class Mesh;
class Shape;
class Skin;
class Cluster;
class BlendShape;
class BlendShapeChannel;
class Material;
class Texture;
class LayeredTexture;
class Video;
class AnimStack;
class AnimLayer;
class AnimCurveNode;
class AnimCurve;

// Turns a loaded Document into the scene's objects and wires them by the file's connections,
// checking what the wiring relies on (no cycles in the node tree, indices within their arrays).
class SceneBuilder {
public:
	static constexpr int kMaxNodeDepth = 1000;
	// Per-material ranges the meshes' material indices ask for together (each mesh: its largest
	// index + 1). A few thousand meshes of hundreds of materials fit; a file of many small meshes
	// each naming material 65,535 would ask a user for gigabytes of empty ranges.
	static constexpr int64_t kMaxMaterialRanges = int64_t(1) << 22;

	explicit SceneBuilder(Scene& scene) : scene_(scene) {}
	bool build(std::string& error);

private:
	bool createObject(const Object& o, std::string& error);
	bool readPose(const Object& o, std::string& error);
	void connect(const Connection& c);
	// The steps of connect by the source's kind; each but the last says whether it was its kind.
	void connectNode(Node* node, const Connection& c);
	bool connectAttribute(const Connection& c);
	bool connectModelPart(const Connection& c); // meshes and materials
	bool connectDeformer(const Connection& c);  // skins, blend shapes, clusters, channels, shapes
	bool connectTexture(const Connection& c);   // textures, layered textures, videos
	void connectAnimation(const Connection& c); // layers, curve nodes, curves
	void bindAnimations();
	bool checkHierarchy(std::string& error);
	bool validate(std::string& error);

	template <class T>
	using Map = std::unordered_map<int64_t, T*>;

	Scene& scene_;
	Map<Node> nodes_;
	Map<const Object> attributes_;
	Map<Mesh> meshes_;
	Map<Shape> shapes_;
	Map<Skin> skins_;
	Map<Cluster> clusters_;
	Map<BlendShape> blendShapes_;
	Map<BlendShapeChannel> channels_;
	Map<Material> materials_;
	Map<Texture> textures_;
	Map<LayeredTexture> layeredTextures_;
	Map<Video> videos_;
	Map<AnimStack> stacks_;
	Map<AnimLayer> layers_;
	Map<AnimCurveNode> curveNodes_;
	Map<AnimCurve> curves_;
	std::map<std::pair<const AnimCurveNode*, std::string>, size_t> channelIndex_;
	std::unordered_set<const AnimLayer*> stackedLayers_;
};

} // namespace fbx
