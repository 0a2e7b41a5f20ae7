/*
 * Loads one FBX file into an owned document and builds the caches that every player of it shares.
 * load works in a fixed order: the import and its console report, axis and unit conversion,
 * textures, then materials (which look textures up), animation clocks and the first stack's first
 * layer, meshes with their skin clusters, skeletons with their bones, and optional per-frame
 * skeleton snapshots. Textures and materials are owned by id-keyed maps. Clusters and bones are
 * owned by shared-pointer lists, and their maps only point into those lists. The destructor
 * empties every cache before it resets the document, because those objects hold pointers into it.
 */
#include "ofxFBXScene.h"

#include "ofConsoleLine.h"

#include <cstdio>
#include <fstream>
#include <iostream>

#include "fbx/Cluster.h"
#include "fbx/Skin.h"
#include "fbx/Texture.h"
#include "ofFileUtils.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofUtils.h"
#include "ofxFBXCachedSkeletonAnimation.h"
#include "ofxFBXCluster.h"
#include "ofxFBXMeshMaterial.h"
#include "ofxFBXPose.h"
#include "ofxFBXSkeleton.h"

namespace {

// What our reader reads: binary FBX 7.x documents, up to 7.7.
constexpr const char* kReaderVersion = "Kelvory FBX reader 0.1";
// printVersions prints these three as the reader's own format version.
constexpr int kReaderFormatMajor = 7, kReaderFormatMinor = 7, kReaderFormatRevision = 0;

// Both slash kinds count, so paths written on either platform split the same way.
bool isSeparator(char c) { return c == '/' || c == '\\'; }

// Files written on Windows name their textures with backslashes.
std::string toSlashes(std::string path) {
	for (char& c : path)
		if (c == '\\') c = '/';
	return path;
}

// Everything before the last separator, without the separator: "a/b/c.png" gives "a/b". A path
// with no separator gives an empty string, which bindPath takes as no folder.
std::string folderOf(const std::string& path) {
	size_t i = path.size();
	while (i > 0 && !isSeparator(path[i - 1])) --i;
	return i == 0 ? std::string() : path.substr(0, i - 1);
}

// Everything after the last separator: "a\\b.png" gives "b.png". With no separator, the whole path
// comes back.
std::string fileNameOf(const std::string& path) {
	size_t i = path.size();
	while (i > 0 && !isSeparator(path[i - 1])) --i;
	return path.substr(i);
}

// folder + "/" + relative, with "." and ".." segments resolved.
std::string bindPath(const std::string& folder, const std::string& relative) {
	// With an empty folder, the relative path is used as it is and no leading slash is added.
	const std::string joined = toSlashes(folder.empty() ? relative : folder + "/" + relative);
	const bool absolute = !joined.empty() && joined[0] == '/';
	std::vector<std::string> parts;
	size_t start = 0;
	// The loop runs once more when start equals the size, so the last segment is still read. Empty
	// parts from "//" or a trailing slash are dropped.
	while (start <= joined.size()) {
		size_t end = joined.find('/', start);
		if (end == std::string::npos) end = joined.size();
		const std::string part = joined.substr(start, end - start);
		// ".." removes the previous real segment. With nothing to remove, it is kept on a relative
		// path and dropped on an absolute one: "a/b/../c" gives "a/c", "../a" stays "../a", and
		// "/../a" gives "/a".
		if (part == "..") {
			if (!parts.empty() && parts.back() != "..")
				parts.pop_back();
			else if (!absolute)
				parts.push_back(part);
		} else if (!part.empty() && part != ".") {
			parts.push_back(part);
		}
		start = end + 1;
	}
	// Segments are joined with single slashes, and the leading slash is restored for absolute
	// paths.
	std::string out = absolute ? "/" : "";
	for (size_t i = 0; i < parts.size(); ++i) out += (i ? "/" : "") + parts[i];
	return out;
}

// Depth first, a node before its children, children in order; no recursion, so a deep tree
// in a hostile file cannot exhaust the stack.
template <class Visit>
void walkNodes(fbx::Node* root, Visit visit) {
	if (!root) return;
	std::vector<fbx::Node*> pending{root};
	while (!pending.empty()) {
		fbx::Node* node = pending.back();
		pending.pop_back();
		visit(node);
		// Children are pushed in reverse, so the first child is popped and visited first. Null
		// children are skipped.
		for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
			if (*it) pending.push_back(*it);
	}
}

} // namespace

ofxFBXScene::ofxFBXScene() = default;

// Materials and textures go first, then the lists that hold the players' shared objects.
ofxFBXScene::~ofxFBXScene() {
	if (fbxScene) {
		deleteCachedTexturesInScene();
		deleteCachedMaterials();
	}
	// Players' and our own objects go before the document their FBX pointers point into.
	cachedAnimations.clear();
	animations.clear();
	skeletons.clear();
	meshes.clear();
	clusters.clear();
	bones.clear();
	clusterSlots.clear();
	boneSlots.clear();
	// The document goes last, and the success line is printed only if a document was ever created.
	if (fbxScene) {
		fbxScene.reset();
		ofConsoleLine() << "Program Success!";
	}
}

bool ofxFBXScene::load(std::string fileName, ofxFBXSceneSettings loadSettings) {
	if (fbxScene) {
		// A second load would pile a second document's objects onto the first one's.
		ofLogError("ofxFBXScene", "load : a scene loads one file; \"" + fileName + "\" not loaded, use a new scene");
		return false;
	}
	std::printf("Autodesk FBX SDK version %s\n", kReaderVersion);
	// The document is created before the import. After a failed import it stays set, so this scene
	// refuses any later load as well.
	fbxScene = std::make_unique<fbx::Scene>();

	// Animations need bones and shapes, so both flags are forced on before the settings are kept.
	// The caller's copy is left unchanged because it was passed by value.
	if (loadSettings.importAnimations) {
		loadSettings.importBones = true;
		loadSettings.importShapes = true;
	}
	settings = loadSettings;

	// The name is resolved against the data folder. filePath is stored only once the import
	// succeeds.
	const std::string path = ofToDataPath(fileName);
	if (!loadScene(path)) {
		ofLogError("ofxFBXScene", "An error occurred while loading the scene... :(");
		return false;
	}
	filePath = path;

	// Axis and unit conversion run before any cache is built, so meshes, clusters and bones all
	// read converted transforms.
	if (fbxScene->globalSettings().axisSystem != fbx::AxisSystem::yUpRightHanded())
		fbxScene->convertAxisSystem(fbx::AxisSystem::yUpRightHanded());
	if (fbxScene->globalSettings().unitScaleFactor != 1.0) fbxScene->convertUnit(1.0);

	// Textures must come first: material setup finds its texture through getCachedTexture, which
	// reads textureSlots.
	if (settings.importTextures) cacheTexturesInScene();
	if (settings.importMaterials) cacheMaterialsRecursive(fbxScene->rootNode());

	// frameTime must be set before populateAnimationInformation, which gives it to every animation
	// as its step.
	frameTime = fbx::Time::fromFrame(1, 24.0);
	ofConsoleLine() << "time mode: " << static_cast<int>(fbxScene->globalSettings().timeMode);

	if (settings.importAnimations) populateAnimationInformation();
	// The first animation's stack supplies the layer passed to mesh and skeleton building, and a
	// stack without layers gives a null layer. If the stack cannot be found, load fails before any
	// mesh or skeleton is built.
	if (!animations.empty()) {
		const fbx::AnimStack* stack = fbxScene->findAnimStack(animations.front().fbxStackName);
		if (!stack) {
			ofConsoleLine() << "this is a problem. The anim stack should be found in the scene!";
			return false;
		}
		currentAnimLayer = stack->layers.empty() ? nullptr : stack->layers.front();
	}

	// Meshes are built whatever the settings; without animations the layer passed here is null.
	populateMeshesRecursive(fbxScene->rootNode(), currentAnimLayer);
	if (settings.importBones) constructSkeletons(fbxScene->rootNode(), currentAnimLayer);
	// Snapshots need both the skeletons built just above and the animations, so they come last.
	if (settings.cacheAnimations && settings.importAnimations && !animations.empty())
		populateCachedSkeletonAnimationInformation();
	return true;
}

// The reader's version, then the file's (7400 is 7.4.0).
void ofxFBXScene::printVersions(const std::string& path) const {
	std::printf("FBX file format version for this FBX SDK is %d.%d.%d\n", kReaderFormatMajor, kReaderFormatMinor,
	            kReaderFormatRevision);
	// The version is cut into decimal digits by division: 7500 gives 7500/1000 = 7, 7500/100 % 10
	// = 5 and 7500 % 100 = 0.
	const unsigned version = fbxScene->fileVersion();
	std::printf("FBX file format version for file '%s' is %u.%u.%u\n\n", path.c_str(), version / 1000,
	            version / 100 % 10, version % 100);
}

// The import with its console report. Our reader opens no protected files and asks for no
// password: such a file fails like any file it cannot read.
bool ofxFBXScene::loadScene(const std::string& path) {
	// On failure, the reader's error is printed. Both versions are printed only when the file
	// version is the cause.
	if (!fbxScene->load(path)) {
		std::printf("Call to FbxImporter::Initialize() failed.\n");
		std::printf("Error returned: %s\n\n", fbxScene->error().c_str());
		if (fbxScene->status() == fbx::LoadStatus::InvalidFileVersion) printVersions(path);
		std::fflush(stdout);
		return false;
	}
	printVersions(path);
	// The report lists each animation stack by index, with its name and description.
	const std::vector<fbx::AnimStack*>& stacks = fbxScene->animStacks();
	std::printf("Animation Stack Information\n");
	std::printf("    Number of Animation Stacks: %d\n", static_cast<int>(stacks.size()));
	std::printf("    Current Animation Stack: \"%s\"\n", fbxScene->currentTakeName().c_str());
	std::printf("\n");
	for (size_t i = 0; i < stacks.size(); ++i) {
		std::printf("    Animation Stack %d\n", static_cast<int>(i));
		std::printf("         Name: \"%s\"\n", stacks[i]->name.c_str());
		std::printf("         Description: \"%s\"\n", stacks[i]->description.c_str());
		std::printf("         Import Name: \"%s\"\n", stacks[i]->name.c_str());
		std::printf("         Import State: %s\n", "true");
		std::printf("\n");
	}
	std::fflush(stdout);
	return true;
}

bool ofxFBXScene::isValidTexturePath(const std::string& path) {
	// The extension is taken from the file-name part only, so a dot in a folder name is not
	// mistaken for one. "maps.v2/wood" has no extension and fails.
	const std::string name = fileNameOf(path);
	const size_t dot = name.find_last_of('.');
	if (dot == std::string::npos) return false;
	const std::string extension = name.substr(dot + 1);
	// The comparison is case-sensitive, so "WOOD.PNG" or "a.jpeg" fails before the file is opened.
	if (extension != "jpg" && extension != "png" && extension != "bmp") return false;
	// The file counts as existing if it can be opened, with the path resolved against the data
	// folder.
	std::ifstream file(ofToDataPath(path), std::ios::binary);
	return file.good();
}

void ofxFBXScene::cacheTexturesInScene() {
	// Candidate paths are resolved against the folder of the loaded model, made absolute first.
	const std::string sceneFolder = folderOf(ofToDataPath(filePath, true));
	for (const fbx::Texture* texture : fbxScene->textures()) {
		// A texture id already in the cache is skipped, so a texture listed twice is loaded once.
		if (!texture || textureSlots.count(texture->id)) continue;
		const std::string& fileName = texture->fileName;
		// The tries run in order: the stored name as written, the relative name beside the model,
		// then the bare file name beside the model. The first that passes isValidTexturePath is
		// used. For "C:\\art\\wood.png" with the model in "/data/m", the last try is
		// "/data/m/wood.png".
		const std::string candidates[] = {fileName, bindPath(sceneFolder, texture->relativeFileName),
		                                  bindPath(sceneFolder, fileNameOf(fileName))};
		std::string found;
		for (const std::string& candidate : candidates)
			if (!candidate.empty() && isValidTexturePath(candidate)) {
				found = candidate;
				break;
			}
		// A texture that is not found, or that fails to load, gets no slot, so getCachedTexture
		// returns null for its id.
		if (found.empty()) {
			ofLogWarning("Could not find texture ", fileName);
			continue;
		}
		ofPixels pixels;
		if (!ofLoadImage(pixels, found)) {
			ofLogWarning("Failed to load texture for ", fileName);
			continue;
		}
		// The rows are flipped before upload, and the texture is also marked bFlipTexture and set
		// not to use its texture matrix.
		pixels.mirror(true, false);
		auto cached = std::make_unique<ofTexture>();
		gl.loadTexture(*cached, pixels);
		ofLogVerbose("Loaded the texture from ", found);
		cached->getTextureData().bFlipTexture = true;
		cached->getTextureData().useTextureMatrix = false;
		// Materials keep raw pointers to this texture. Those pointers stay valid until
		// deleteCachedTexturesInScene clears the map.
		textureSlots[texture->id] = std::move(cached);
	}
}

void ofxFBXScene::cacheMaterialsRecursive(fbx::Node* root) {
	// Materials are shared by id: the first node that names one builds it, and later nodes reach
	// the same object through getMaterialOf.
	walkNodes(root, [this](fbx::Node* node) {
		for (const fbx::Material* material : node->materials) {
			if (!material || materialSlots.count(material->id)) continue;
			auto cached = std::make_unique<ofxFBXMeshMaterial>();
			// setup receives the scene so it can find textures in textureSlots, which is why
			// textures are cached first.
			cached->setup(material, this);
			materialSlots[material->id] = std::move(cached);
		}
	});
}

void ofxFBXScene::populateAnimationInformation() {
	const std::vector<fbx::AnimStack*>& stacks = fbxScene->animStacks();
	// Each animation's index equals its stack's index, and stackIndex records it.
	animations.resize(stacks.size());
	for (size_t i = 0; i < stacks.size(); ++i) {
		const std::string& stackName = stacks[i]->name;
		fbx::TimeSpan span;
		// A stack without take info gets the timeline's default span.
		if (!fbxScene->takeInfo(stackName, span)) span = fbxScene->globalSettings().timelineDefaultSpan;
		ofxFBXAnimation& animation = animations[i];
		animation.setup(span.start, span.stop, frameTime);
		// Each clock starts at the beginning of its span.
		animation.currentTime = span.start;
		animation.fbxStackName = stackName;
		animation.name = stackName;
		animation.stackIndex = static_cast<int>(i);
	}
}

void ofxFBXScene::populateAnimations(std::vector<ofxFBXAnimation>& out) const {
	// The scene's animations are copied onto the end of out, so every player advances its own
	// clocks.
	out.insert(out.end(), animations.begin(), animations.end());
}

void ofxFBXScene::populateMeshesRecursive(fbx::Node* root, const fbx::AnimLayer*) {
	walkNodes(root, [this](fbx::Node* node) {
		const fbx::AttributeType type = node->attributeType;
		// NURBS, patches and NURBS surfaces also pass this test, but only nodes that carry a mesh
		// produce an ofxFBXMesh. Only Mesh nodes are triangulated, and this changes the document's
		// mesh in place.
		const bool geometry = type == fbx::AttributeType::Mesh || type == fbx::AttributeType::Nurbs ||
		                      type == fbx::AttributeType::Patch || type == fbx::AttributeType::NurbsSurface;
		if (!geometry) return;
		if (type == fbx::AttributeType::Mesh && node->mesh && !node->mesh->isTriangleMesh()) node->mesh->triangulate();
		if (!node->mesh) return;
		auto mesh = std::make_shared<ofxFBXMesh>();
		meshes.push_back(mesh);
		mesh->setup(node, this);
		// The global transform is taken once, at fbx::Time::infinite(). It becomes the mesh's
		// transform and the base transform for its clusters.
		const fbx::AMatrix global = node->evaluateGlobalTransform(fbx::Time::infinite());
		mesh->setTransformMatrix(toOf(global));
		// Clusters are built only for skinned meshes, and only when bones are imported.
		if (settings.importBones && !node->mesh->skins.empty()) populateClusters(node->mesh, global);
	});
}

void ofxFBXScene::populateClusters(fbx::Mesh* mesh, const fbx::AMatrix& meshGlobal) {
	for (const fbx::Skin* skin : mesh->skins) {
		if (!skin) continue;
		for (const fbx::Cluster* cluster : skin->clusters) {
			// A cluster with no linked node is skipped. A cluster id already set up from an
			// earlier skin or mesh keeps its first setup.
			if (!cluster || !cluster->link || clusterSlots.count(cluster->id)) continue;
			auto linked = std::make_shared<ofxFBXCluster>();
			clusters.push_back(linked);
			linked->setup(meshGlobal, mesh, cluster);
			// The slot points into clusters, which owns the object for as long as the scene lives.
			clusterSlots[cluster->id] = linked.get();
		}
	}
}

void ofxFBXScene::deleteCachedTexturesInScene() { textureSlots.clear(); }

void ofxFBXScene::deleteCachedMaterials() { materialSlots.clear(); }

// Unknown ids give null; the texture stays owned by textureSlots.
ofTexture* ofxFBXScene::getCachedTexture(int64_t textureId) const {
	auto it = textureSlots.find(textureId);
	return it == textureSlots.end() ? nullptr : it->second.get();
}

ofxFBXMeshMaterial* ofxFBXScene::getCachedMaterial(int64_t materialId) const {
	auto it = materialSlots.find(materialId);
	return it == materialSlots.end() ? nullptr : it->second.get();
}

ofxFBXCluster* ofxFBXScene::getCachedCluster(int64_t clusterId) const {
	auto it = clusterSlots.find(clusterId);
	return it == clusterSlots.end() ? nullptr : it->second;
}

ofxFBXBone* ofxFBXScene::getCachedBone(int64_t nodeId) const {
	auto it = boneSlots.find(nodeId);
	return it == boneSlots.end() ? nullptr : it->second;
}

ofxFBXMeshMaterial* ofxFBXScene::getMaterialOf(const fbx::Node* node, int i) const {
	// A null node or a negative index gives null.
	if (!node || i < 0) return nullptr;
	const fbx::Material* material = node->material(static_cast<size_t>(i));
	// A material that was never cached, for instance because materials were not imported, also
	// gives null.
	return material ? getCachedMaterial(material->id) : nullptr;
}

// ---- Skeletons, poses and cached skeleton animations ----

void ofxFBXScene::constructSkeletons(fbx::Node* root, const fbx::AnimLayer*) {
	// construct fills bones and skeletons. Each bone is then indexed by its file node's id, and a
	// bone without a node is left out.
	ofxFBXSkeleton::construct(root, bones, skeletons);
	for (const auto& bone : bones)
		if (bone->fbxNode) boneSlots[bone->fbxNode->id] = bone.get();
}

void ofxFBXScene::populateSkeletons(std::vector<std::shared_ptr<ofxFBXSkeleton>>& out) {
	// out is resized to the scene's skeleton count and refilled, so whatever it held before is
	// replaced.
	ofxFBXSkeleton::populate(skeletons, out);
}

void ofxFBXScene::populatePoses(std::vector<std::shared_ptr<ofxFBXPose>>& out) {
	// The poses are read from the document on every call, so each call appends a fresh set of pose
	// objects.
	ofxFBXPose::populate(fbxScene.get(), out);
}

void ofxFBXScene::populateCachedSkeletonAnimations(std::vector<std::vector<ofxFBXCachedSkeletonAnimation>>& out) {
	// Copies of the per-animation snapshot lists are appended.
	out.insert(out.end(), cachedAnimations.begin(), cachedAnimations.end());
}

void ofxFBXScene::populateCachedSkeletonAnimationInformation() {
	// buildTable reads the animations and the skeletons, so both must already be built.
	ofxFBXCachedSkeletonAnimation::buildTable(animations, skeletons, cachedAnimations);
}
