/*
 * Owns a loaded scene: pools of nodes, geometry, deformers, materials, textures and animation
 * objects, a synthetic root node, and the parsed document they were built from. Loading runs
 * reset, then readDocument, then buildFromDocument. A failure resets the scene again, so only the
 * error text survives, plus the status and version when the version was refused. After a load,
 * axis and unit conversion premultiply one matrix into the cluster and pose matrices and record
 * the target in the settings.
 */
#include "fbx/Scene.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <fstream>

#include "fbx/SceneBuilder.h"

namespace fbx {

namespace {

template <class P>
void clearPool(P& pool) {
	pool.items.clear();
	pool.owned.clear();
}

} // namespace

Scene::Scene() { reset(); }

Scene::~Scene() = default;

void Scene::reset() {
	// Every pool is emptied and a new root and document are made, so the same scene object can
	// load again after an earlier or failed load.
	loaded_ = false;
	status_ = LoadStatus::Failure;
	fileVersion_ = 0;
	error_.clear();
	settings_ = GlobalSettings();
	conversion_ = AMatrix();
	currentStack_ = nullptr;
	clearPool(nodes_);
	clearPool(meshes_);
	clearPool(skins_);
	clearPool(clusters_);
	clearPool(blendShapes_);
	clearPool(channels_);
	clearPool(shapes_);
	clearPool(poses_);
	clearPool(materials_);
	clearPool(textures_);
	clearPool(layeredTextures_);
	clearPool(videos_);
	clearPool(stacks_);
	clearPool(layers_);
	clearPool(curveNodes_);
	clearPool(curves_);
	root_ = std::make_unique<Node>();
	root_->name = "RootNode";
	root_->scene = this;
	document_ = std::make_unique<Document>();
}

bool Scene::load(const std::string& path, const BinaryParser::Limits& limits) {
	reset();
	// Only a regular file is read: a folder or a device has no size to go by.
	struct stat st {};
	if (::stat(path.c_str(), &st) != 0) {
		error_ = "cannot open " + path + ": " + std::strerror(errno);
		return false;
	}
	if (!S_ISREG(st.st_mode)) {
		error_ = "cannot open " + path + ": not a regular file";
		return false;
	}
	// The size is checked before any bytes are read. The message shows whole megabytes, truncated,
	// so 1.5 MB is printed as 1.
	if (static_cast<uint64_t>(st.st_size) > limits.maxFileBytes) {
		error_ = path + ": file of " + std::to_string(st.st_size >> 20) + " MB is larger than the " +
		         std::to_string(limits.maxFileBytes >> 20) + " MB limit";
		return false;
	}
	std::ifstream in(path, std::ios::binary);
	if (!in) {
		error_ = "cannot open " + path;
		return false;
	}
	std::vector<uint8_t> bytes(static_cast<size_t>(st.st_size));
	// An empty file skips the read and reaches the parser with size 0.
	if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) {
		error_ = "cannot read " + path;
		return false;
	}
	// The file's bytes go before the scene is built: the records hold all they had.
	const bool read = readDocument(bytes.data(), bytes.size(), limits);
	// Swapping with an empty vector releases the buffer itself, not only its contents.
	std::vector<uint8_t>().swap(bytes);
	if (!read || !buildFromDocument()) {
		// Errors from both parsing and building get the path in front.
		error_ = path + ": " + error_;
		return false;
	}
	return true;
}

bool Scene::loadFromMemory(const uint8_t* data, size_t size, const BinaryParser::Limits& limits) {
	// Unlike load, errors get no path prefix here.
	return readDocument(data, size, limits) && buildFromDocument();
}

bool Scene::readDocument(const uint8_t* data, size_t size, const BinaryParser::Limits& limits) {
	reset();
	if (size > limits.maxFileBytes) {
		error_ = "file of " + std::to_string(size >> 20) + " MB is larger than the " +
		         std::to_string(limits.maxFileBytes >> 20) + " MB limit";
		return false;
	}
	const bool read = document_->load(data, size, limits);
	const uint32_t version = document_->version();
	// The document's error and version flag are read before reset replaces the document.
	if (!read) {
		const std::string why = document_->error();
		const bool versionRefused = document_->versionRefused();
		reset();
		error_ = why;
		if (versionRefused) {
			status_ = LoadStatus::InvalidFileVersion;
			// Only a refused version keeps the version number; every other failure leaves
			// fileVersion_ at 0.
			fileVersion_ = version;
		}
		return false;
	}
	fileVersion_ = version;
	return true;
}

bool Scene::buildFromDocument() {
	std::string why;
	SceneBuilder builder(*this);
	if (!builder.build(why)) {
		// A failed build resets the scene so no partly linked objects remain, and only the
		// builder's message is kept.
		reset();
		error_ = why;
		return false;
	}
	// Everything the scene needs has been copied out of the file's records.
	document_->releaseRecords();
	loaded_ = true;
	return true;
}

Node* Scene::findNode(const std::string& name) const {
	// A full-name match anywhere wins over a match on the part after the last colon, so "Hips"
	// finds "Hips" before "ns:Hips".
	for (Node* n : nodes_.items)
		if (n->name == name) return n;
	for (Node* n : nodes_.items)
		if (n->nameOnly() == name) return n;
	return nullptr;
}

const AnimStack* Scene::findAnimStack(const std::string& name) const {
	for (const AnimStack* s : stacks_.items)
		if (s->name == name) return s;
	return nullptr;
}

bool Scene::takeInfo(const std::string& name, TimeSpan& localSpan) const {
	const Element* takes = document_->section("Takes");
	if (!takes) return false;
	// The first Take with that name decides. The result is false when that Take has no LocalTime
	// with two values.
	for (const Element* take : takes->childrenNamed("Take")) {
		if (take->stringAt(0) != name) continue;
		const Element* local = take->child("LocalTime");
		if (!local || local->properties.size() < 2) return false;
		localSpan.start = Time(local->intAt(0));
		localSpan.stop = Time(local->intAt(1));
		return true;
	}
	return false;
}

std::string Scene::currentTakeName() const {
	const Element* takes = document_->section("Takes");
	return takes ? takes->childString("Current") : std::string();
}

Vector4 Scene::evaluateProperty(int64_t objectId, const std::string& property, Time t,
                                const Vector4& staticValue) const {
	// Layers apply in stack order, and each matching curve node takes the value so far as its
	// default. With no current stack, or at the infinite time, the static value is returned.
	if (t.isInfinite() || !currentStack_) return staticValue;
	Vector4 v = staticValue;
	for (const AnimLayer* layer : currentStack_->layers)
		if (const AnimCurveNode* n = layer->find(objectId, property)) v = n->evaluateVector(t, v);
	return v;
}

void Scene::applyConversion(const AMatrix& c) {
	// The new matrix is premultiplied, so successive conversions compose with the newest applied
	// last.
	conversion_ = c * conversion_;
	// Bind matrices and global pose matrices live in the scene's world space as well.
	for (Cluster* k : clusters_.items) {
		k->transform = c * k->transform;
		k->transformLink = c * k->transformLink;
		k->transformAssociateModel = c * k->transformAssociateModel;
	}
	for (Pose* p : poses_.items)
		for (Pose::Entry& e : p->entries) {
			const bool underRoot = e.node && e.node->parent && e.node->parent->isSceneRoot();
			// Global pose matrices are always converted. Local ones are converted only when the
			// node's parent is the scene root.
			if (!e.local || underRoot) e.matrix = c * e.matrix;
		}
}

bool Scene::convertAxisSystem(const AxisSystem& target) {
	// Returns false and changes nothing when the target is invalid or equal to the current system.
	if (!target.isValid() || settings_.axisSystem == target) return false;
	applyConversion(settings_.axisSystem.conversionTo(target));
	settings_.axisSystem = target;
	return true;
}

bool Scene::convertUnit(double targetUnitScaleFactor) {
	if (!(targetUnitScaleFactor > 0.0) || settings_.unitScaleFactor == targetUnitScaleFactor) return false;
	// f is the ratio of the current factor to the target, so going from 1.0 to 100.0 gives 0.01. A
	// target that is zero, negative or NaN is refused.
	const double f = settings_.unitScaleFactor / targetUnitScaleFactor;
	applyConversion(AMatrix::scaling({f, f, f}));
	settings_.unitScaleFactor = targetUnitScaleFactor;
	return true;
}

} // namespace fbx
