/*
 * Turns the parsed document into linked scene objects in fixed passes. It creates one object per
 * record and indexes it by id, reads poses once all models exist, applies every connection to link
 * objects, checks the node tree, binds animation curve nodes to nodes, finishes blend shape
 * channels and validates. Each kind of object has its own id map, so a connection is resolved by
 * trying the maps in turn. Many links keep the first candidate and ignore later ones. Any step
 * that fails stops the build with its message.
 */
#include "fbx/SceneBuilder.h"

#include <algorithm>
#include <cctype>

#include "fbx/Scene.h"

namespace fbx {

namespace {

template <class T>
T* lookup(const std::unordered_map<int64_t, T*>& map, int64_t id) {
	auto it = map.find(id);
	return it == map.end() ? nullptr : it->second;
}

std::string lower(std::string s) {
	// Case is folded byte by byte through unsigned char, since tolower needs a non-negative input.
	for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
	return s;
}

AttributeType typeFromModel(const std::string& subclass) {
	if (subclass == "Mesh") return AttributeType::Mesh;
	// All three skeleton model subclasses map to Skeleton, and unknown subclasses give Unknown.
	if (subclass == "LimbNode" || subclass == "Limb" || subclass == "Root") return AttributeType::Skeleton;
	if (subclass == "Null") return AttributeType::Null;
	if (subclass == "Camera") return AttributeType::Camera;
	if (subclass == "Light") return AttributeType::Light;
	if (subclass == "Nurbs") return AttributeType::Nurbs;
	if (subclass == "Patch") return AttributeType::Patch;
	if (subclass == "NurbsSurface") return AttributeType::NurbsSurface;
	if (subclass == "Marker") return AttributeType::Marker;
	return AttributeType::Unknown;
}

SkeletonType skeletonTypeFrom(const std::string& subclass) {
	if (subclass == "Root") return SkeletonType::Root;
	if (subclass == "Limb") return SkeletonType::Limb;
	if (subclass == "Effector") return SkeletonType::Effector;
	// Anything not listed above, including LimbNode, gives LimbNode.
	return SkeletonType::LimbNode;
}

// Embedded media: raw bytes in binary files, base64 text (possibly in several strings) in ASCII ones.
std::string mediaContent(const Element& content) {
	std::string text;
	for (const Property& p : content.properties) {
		// A raw 'R' field is returned as it is; otherwise all string fields are joined and
		// decoded.
		if (p.code() == 'R') return p.asString();
		if (p.isString()) text += p.asString();
	}
	std::string out;
	out.reserve(text.size() / 4 * 3);
	uint32_t acc = 0;
	int bits = 0;
	for (char c : text) {
		int v;
		if (c >= 'A' && c <= 'Z')
			v = c - 'A';
		else if (c >= 'a' && c <= 'z')
			v = c - 'a' + 26;
		else if (c >= '0' && c <= '9')
			v = c - '0' + 52;
		else if (c == '+')
			v = 62;
		else if (c == '/')
			v = 63;
		else if (c == '=' || c == '\n' || c == '\r' || c == ' ')
			continue;
		else
			return std::string(); // not base64: treated as not embedded
		// Each character adds 6 bits, and a byte is written from the top of the held bits whenever
		// 8 or more are held. For "QQ==": 16, then 16·64+16 = 1040 with 12 bits, which gives byte
		// 1040 >> 4 = 65. The padding is skipped and the 4 leftover bits are dropped.
		acc = (acc << 6) | static_cast<uint32_t>(v);
		bits += 6;
		if (bits >= 8) {
			bits -= 8;
			out.push_back(static_cast<char>((acc >> bits) & 0xFF));
		}
	}
	return out;
}

template <class T>
T* create(std::vector<T*>&, std::unordered_map<int64_t, T*>& map, T* made, const Object& o) {
	// Sets id and name and registers the object by id. An id seen again replaces the earlier map
	// entry, so connections reach only the later object.
	made->id = o.id;
	made->name = o.name;
	map[o.id] = made;
	return made;
}

} // namespace

bool SceneBuilder::build(std::string& error) {
	const Document& doc = scene_.document();
	scene_.settings_.read(doc.section("GlobalSettings"));
	for (size_t i = 0; i < doc.objects().size(); ++i) {
		const Object& o = doc.objects()[i];
		if (!createObject(o, error)) return false;
		// The bulky records (arrays, embedded media) are freed as soon as they are copied, so
		// the file's records and the scene never both hold them.
		if (o.type == "Geometry" || o.type == "Deformer" || o.type == "AnimationCurve" || o.type == "Video")
			scene_.document_->releaseRecord(i);
	}
	// Poses run after the object pass because their entries look up nodes by id.
	for (const Object& o : doc.objects())
		if (o.type == "Pose" && !readPose(o, error)) return false;
	// Connections link objects by id, so every object must exist first. The hierarchy check needs
	// parents set, and bindAnimations needs layers placed in stacks and curve node targets set.
	for (const Connection& c : doc.connections()) connect(c);
	if (!checkHierarchy(error)) return false;
	// index runs only after the connections have added every curve node to its layer.
	for (AnimLayer* l : scene_.layers_.items) l->index();
	bindAnimations();
	for (BlendShapeChannel* c : scene_.channels_.items)
		if (!c->finish(error)) return false;
	if (!validate(error)) return false;
	// The first stack created becomes current; with no stacks it stays null.
	scene_.currentStack_ = scene_.stacks_.items.empty() ? nullptr : scene_.stacks_.items.front();
	return true;
}

bool SceneBuilder::createObject(const Object& o, std::string& error) {
	const Element& e = *o.element;
	if (o.type == "Model") {
		// The model's transform is read from its properties right away. NodeAttribute records are
		// only remembered until a connection attaches them.
		Node* n = create(scene_.nodes_.items, nodes_, scene_.nodes_.add(), o);
		n->properties = o.properties;
		n->scene = &scene_;
		n->attributeType = typeFromModel(o.subclass);
		if (n->attributeType == AttributeType::Skeleton) n->skeletonType = skeletonTypeFrom(o.subclass);
		n->readTransform();
	} else if (o.type == "NodeAttribute") {
		attributes_[o.id] = &o;
	} else if (o.type == "Geometry" && o.subclass == "Mesh") {
		return create(scene_.meshes_.items, meshes_, scene_.meshes_.add(), o)->read(e, error);
	} else if (o.type == "Geometry" && o.subclass == "Shape") {
		return create(scene_.shapes_.items, shapes_, scene_.shapes_.add(), o)->read(e, error);
	} else if (o.type == "Deformer" && o.subclass == "Skin") {
		return create(scene_.skins_.items, skins_, scene_.skins_.add(), o)->read(e, error);
	} else if (o.type == "Deformer" && o.subclass == "Cluster") {
		return create(scene_.clusters_.items, clusters_, scene_.clusters_.add(), o)->read(e, error);
	} else if (o.type == "Deformer" && o.subclass == "BlendShape") {
		create(scene_.blendShapes_.items, blendShapes_, scene_.blendShapes_.add(), o);
	} else if (o.type == "Deformer" && o.subclass == "BlendShapeChannel") {
		return create(scene_.channels_.items, channels_, scene_.channels_.add(), o)->read(e, o.properties, error);
	} else if (o.type == "Material") {
		Material* m = create(scene_.materials_.items, materials_, scene_.materials_.add(), o);
		// The shading model is lowercased, and "phong" is used when the record gives none.
		m->shadingModel = lower(e.childString("ShadingModel", "phong"));
		m->properties = o.properties;
	} else if (o.type == "Texture") {
		Texture* t = create(scene_.textures_.items, textures_, scene_.textures_.add(), o);
		// The file name comes from FileName, then from Filename, then from the Path property.
		t->fileName = e.childString("FileName", e.childString("Filename", o.properties.stringOr("Path", "")));
		t->relativeFileName = e.childString("RelativeFilename");
		t->uvSet = o.properties.stringOr("UVSet", "");
	} else if (o.type == "LayeredTexture") {
		LayeredTexture* t = create(scene_.layeredTextures_.items, layeredTextures_, scene_.layeredTextures_.add(), o);
		for (int64_t m : e.childInts("BlendModes"))
			t->blendModes.push_back(static_cast<int>(std::clamp<int64_t>(m, -1, 1 << 20)));
		t->alphas = e.childReals("Alphas");
	} else if (o.type == "Video") {
		Video* v = create(scene_.videos_.items, videos_, scene_.videos_.add(), o);
		v->fileName = e.childString("FileName", e.childString("Filename", o.properties.stringOr("Path", "")));
		v->relativeFileName = e.childString("RelativeFilename");
		if (const Element* content = e.child("Content")) v->content = mediaContent(*content);
	} else if (o.type == "AnimationStack") {
		AnimStack* s = create(scene_.stacks_.items, stacks_, scene_.stacks_.add(), o);
		s->description = o.properties.stringOr("Description", "");
		s->localTimeSpan = {Time(o.properties.intOr("LocalStart", 0)), Time(o.properties.intOr("LocalStop", 0))};
		s->referenceTimeSpan = {Time(o.properties.intOr("ReferenceStart", 0)),
		                        Time(o.properties.intOr("ReferenceStop", 0))};
	} else if (o.type == "AnimationLayer") {
		// The weight defaults to 100 when the property is missing.
		create(scene_.layers_.items, layers_, scene_.layers_.add(), o)->weight = o.properties.doubleOr("Weight", 100.0);
	} else if (o.type == "AnimationCurveNode") {
		AnimCurveNode* n = create(scene_.curveNodes_.items, curveNodes_, scene_.curveNodes_.add(), o);
		if (const Element* props = o.properties.element())
			for (const Element& p : props->children) {
				const std::string name = p.stringAt(0);
				// Only P records whose name starts with "d|" become channels, each taking its
				// default from the first value field. channelIndex_ keeps one channel per node and
				// name, so a later curve connection with the same name fills that channel instead
				// of adding one.
				if (p.name != "P" || name.rfind("d|", 0) != 0) continue;
				if (channelIndex_.emplace(std::make_pair(n, name), n->channels.size()).second)
					n->channels.push_back({name, p.doubleAt(4, 0.0), nullptr});
			}
	} else if (o.type == "AnimationCurve") {
		return create(scene_.curves_.items, curves_, scene_.curves_.add(), o)->read(e, error);
	}
	return true;
}

bool SceneBuilder::readPose(const Object& o, std::string& error) {
	Pose* pose = scene_.poses_.add();
	pose->id = o.id;
	pose->name = o.name;
	// The Type child decides whether this is a bind pose, falling back to the subclass.
	pose->bindPose = o.element->childString("Type", o.subclass) == "BindPose";
	for (const Element* pn : o.element->childrenNamed("PoseNode")) {
		const std::vector<double> m = pn->childReals("Matrix");
		// Each pose node must carry exactly 16 numbers, which are read as the rows of a 4x4
		// matrix.
		if (m.size() != 16) {
			error = "pose " + std::to_string(o.id) + " has a matrix of " + std::to_string(m.size()) + " numbers";
			return false;
		}
		Node* node = lookup(nodes_, pn->childInt("Node", 0));
		if (!node) continue; // poses may list objects this reader does not build
		pose->entries.push_back({node, AMatrix::fromRows(m.data()), pn->childInt("Local", 0) != 0});
	}
	return true;
}

void SceneBuilder::connectNode(Node* node, const Connection& c) {
	// Destination 0 is the scene root. A node keeps its first parent, and later parent connections
	// are ignored.
	if (c.destination == 0) {
		if (!node->parent) {
			node->parent = scene_.root_.get();
			scene_.root_->children.push_back(node);
		}
	} else if (Node* parent = lookup(nodes_, c.destination)) {
		if (!node->parent) {
			node->parent = parent;
			parent->children.push_back(node);
		}
	} else if (Cluster* k = lookup(clusters_, c.destination)) {
		// A cluster connection whose property mentions Associate sets the associate model. Any
		// other cluster connection sets the link, but only once.
		if (c.property.find("Associate") != std::string::npos)
			k->associateModel = node;
		else if (!k->link)
			k->link = node;
	}
}

void SceneBuilder::connect(const Connection& c) {
	// A node as source is handled only by connectNode, whatever the destination is.
	if (Node* node = lookup(nodes_, c.source)) return connectNode(node, c);
	// Each step takes the connection when its source is of the step's kinds.
	if (connectAttribute(c) || connectModelPart(c) || connectDeformer(c) || connectTexture(c)) return;
	connectAnimation(c);
}

bool SceneBuilder::connectAttribute(const Connection& c) {
	const Object* attr = lookup(attributes_, c.source);
	// An attribute connection is consumed even when the destination is not a node.
	if (!attr) return false;
	if (Node* node = lookup(nodes_, c.destination)) {
		node->attributeName = attr->name;
		const std::string flags = attr->element->childString("TypeFlags");
		// Skeleton subclasses or a Skeleton TypeFlags always set the type. Otherwise the attribute
		// sets it only when the model's own subclass left it Unknown.
		if (attr->subclass == "LimbNode" || attr->subclass == "Limb" || attr->subclass == "Root" ||
		    flags == "Skeleton") {
			node->attributeType = AttributeType::Skeleton;
			node->skeletonType = skeletonTypeFrom(attr->subclass);
		} else if (node->attributeType == AttributeType::Unknown) {
			node->attributeType = typeFromModel(attr->subclass);
		}
	}
	return true;
}

bool SceneBuilder::connectModelPart(const Connection& c) {
	const int64_t s = c.source, d = c.destination;
	if (Mesh* mesh = lookup(meshes_, s)) {
		// A node takes only its first mesh, while a mesh collects every node that uses it.
		if (Node* node = lookup(nodes_, d); node && !node->mesh) {
			node->mesh = mesh;
			node->attributeType = AttributeType::Mesh;
			mesh->nodes.push_back(node);
		}
		return true;
	}
	if (Material* m = lookup(materials_, s)) {
		// Materials are appended once per connection, so their order follows the connection list.
		if (Node* node = lookup(nodes_, d)) node->materials.push_back(m);
		return true;
	}
	return false;
}

bool SceneBuilder::connectDeformer(const Connection& c) {
	const int64_t s = c.source, d = c.destination;
	if (Skin* skin = lookup(skins_, s)) {
		// Each skin, blend shape, cluster and channel attaches only to its first owner. Shapes are
		// appended, so one channel can hold several targets.
		if (Mesh* mesh = lookup(meshes_, d); mesh && !skin->geometry) {
			skin->geometry = mesh;
			mesh->skins.push_back(skin);
		}
		return true;
	}
	if (BlendShape* b = lookup(blendShapes_, s)) {
		if (Mesh* mesh = lookup(meshes_, d); mesh && !b->geometry) {
			b->geometry = mesh;
			mesh->blendShapes.push_back(b);
		}
		return true;
	}
	if (Cluster* k = lookup(clusters_, s)) {
		if (Skin* skin = lookup(skins_, d); skin && !k->skin) {
			k->skin = skin;
			skin->clusters.push_back(k);
		}
		return true;
	}
	if (BlendShapeChannel* ch = lookup(channels_, s)) {
		if (BlendShape* b = lookup(blendShapes_, d); b && !ch->blendShape) {
			ch->blendShape = b;
			b->channels.push_back(ch);
		}
		return true;
	}
	if (Shape* shape = lookup(shapes_, s)) {
		if (BlendShapeChannel* ch = lookup(channels_, d)) ch->targets.push_back(shape);
		return true;
	}
	return false;
}

bool SceneBuilder::connectTexture(const Connection& c) {
	const int64_t s = c.source, d = c.destination;
	if (Texture* t = lookup(textures_, s)) {
		// The connection's property names the material slot that the texture fills.
		if (Material* m = lookup(materials_, d))
			m->textures.push_back({c.property, t, nullptr});
		else if (LayeredTexture* l = lookup(layeredTextures_, d))
			l->layers.push_back(t);
		return true;
	}
	if (LayeredTexture* l = lookup(layeredTextures_, s)) {
		if (Material* m = lookup(materials_, d)) m->textures.push_back({c.property, nullptr, l});
		return true;
	}
	if (Video* v = lookup(videos_, s)) {
		if (Texture* t = lookup(textures_, d); t && !t->video) t->video = v;
		return true;
	}
	return false;
}

void SceneBuilder::connectAnimation(const Connection& c) {
	const int64_t s = c.source, d = c.destination;
	if (AnimLayer* layer = lookup(layers_, s)) {
		// A layer belongs to one stack, the first that claims it.
		if (AnimStack* stack = lookup(stacks_, d); stack && stackedLayers_.insert(layer).second)
			stack->layers.push_back(layer);
		return;
	}
	if (AnimCurveNode* n = lookup(curveNodes_, s)) {
		if (AnimLayer* layer = lookup(layers_, d)) {
			layer->curveNodes.push_back(n);
		} else if (!c.property.empty() && n->targetId == 0) {
			n->targetId = d;
			n->targetProperty = c.property;
		}
		return;
	}
	if (AnimCurve* curve = lookup(curves_, s)) {
		AnimCurveNode* n = lookup(curveNodes_, d);
		if (!n || c.property.empty()) return;
		// A curve on a property the node did not declare adds a channel with the curve's default
		// value. Only the first curve per channel is kept.
		const auto [it, added] = channelIndex_.emplace(std::make_pair(n, c.property), n->channels.size());
		if (added) n->channels.push_back({c.property, curve->defaultValue, nullptr});
		AnimCurveNode::Channel& channel = n->channels[it->second];
		if (!channel.curve) channel.curve = curve;
	}
}

void SceneBuilder::bindAnimations() {
	// One pass over the curve nodes of every layer: each node gets one binding per layer that
	// animates it, in layer order; the first curve node for a property wins.
	std::unordered_map<const Node*, const AnimLayer*> lastLayer;
	for (AnimStack* stack : scene_.stacks_.items)
		for (const AnimLayer* layer : stack->layers)
			for (const AnimCurveNode* n : layer->curveNodes) {
				const AnimCurveNode* Node::AnimBinding::*slot = nullptr;
				if (n->targetProperty == "Lcl Translation")
					slot = &Node::AnimBinding::translation;
				else if (n->targetProperty == "Lcl Rotation")
					slot = &Node::AnimBinding::rotation;
				else if (n->targetProperty == "Lcl Scaling")
					slot = &Node::AnimBinding::scaling;
				// Only curve nodes on Lcl Translation, Lcl Rotation or Lcl Scaling of a known node
				// are bound.
				Node* node = slot ? lookup(nodes_, n->targetId) : nullptr;
				if (!node) continue;
				const AnimLayer*& last = lastLayer[node];
				// A new binding starts when the node was last seen under another layer.
				// Translation and rotation curve nodes in layer L1 share one binding, and a
				// rotation curve node in L2 adds a second.
				if (last != layer) {
					last = layer;
					node->animBindings.push_back({});
					node->animBindings.back().stack = stack;
				}
				Node::AnimBinding& b = node->animBindings.back();
				if (!(b.*slot)) b.*slot = n;
			}
}

bool SceneBuilder::checkHierarchy(std::string& error) {
	Node* root = scene_.root_.get();
	// Nodes the file never places go under the root.
	for (Node* n : scene_.nodes_.items)
		if (!n->parent) {
			n->parent = root;
			root->children.push_back(n);
		}
	// Depth of every node, walking up iteratively: 0 unknown, -1 on the current path.
	std::unordered_map<const Node*, int> depth;
	depth[root] = 0;
	std::vector<const Node*> path;
	// For example, with the root at depth 0, A under the root and B under A, a walk from B
	// collects the path B, A and stops at the root. Depths are then set back down: A = 1, B = 2.
	// Nodes that already have a depth end later walks early.
	for (const Node* start : scene_.nodes_.items) {
		path.clear();
		const Node* n = start;
		while (true) {
			auto it = depth.find(n);
			if (it != depth.end()) {
				// Reaching a node marked -1 means the walk came back onto its own path.
				if (it->second < 0) {
					error = "cyclic connections: node \"" + n->name + "\" is its own ancestor";
					return false;
				}
				break;
			}
			depth[n] = -1;
			path.push_back(n);
			n = n->parent;
		}
		int d = depth[n];
		for (auto it = path.rbegin(); it != path.rend(); ++it) {
			// Any node deeper than kMaxNodeDepth fails the build.
			if (++d > kMaxNodeDepth) {
				error = "node tree nested deeper than " + std::to_string(kMaxNodeDepth) + " levels";
				return false;
			}
			depth[*it] = d;
		}
	}
	return true;
}

bool SceneBuilder::validate(std::string& error) {
	int64_t materialRanges = 0;
	for (const Mesh* m : scene_.meshes_.items) {
		if (!m->validate(error)) return false;
		int largest = -1;
		// Each mesh adds its largest material index plus one, so indices up to 4 add 5, and a mesh
		// with no material layer adds 0. The total over all meshes is capped.
		for (const LayerElement& el : m->materials) largest = std::max(largest, el.largestIndex());
		materialRanges += largest + 1;
	}
	if (materialRanges > kMaxMaterialRanges) {
		error = "meshes name " + std::to_string(materialRanges) + " material ranges together, more than " +
		        std::to_string(kMaxMaterialRanges);
		return false;
	}
	for (const BlendShapeChannel* c : scene_.channels_.items) {
		// Targets are checked against the control point count of the mesh that the channel's blend
		// shape deforms. Channels not attached to a mesh are skipped.
		if (!c->blendShape || !c->blendShape->geometry) continue;
		for (const Shape* s : c->targets)
			if (!s->validate(c->blendShape->geometry->controlPoints.size(), error)) return false;
	}
	return true;
}

} // namespace fbx
