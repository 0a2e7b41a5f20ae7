#include "PreviewModel.h"

#include <filesystem>

namespace {

// Textures that are grids of skin variants while the model's UVs cover one cell.
struct Atlas {
	const char* file;
	int cells;
};
const Atlas kAtlases[] = {{"dog7-Textured-multi.png", 4}};

int atlasCells(const fbx::Scene& scene) {
	for (const fbx::Texture* t : scene.textures()) {
		const std::string name = std::filesystem::path(t->relativeFileName).filename().string();
		for (const Atlas& a : kAtlases)
			if (name == a.file) return a.cells;
	}
	return 1;
}

} // namespace

bool PreviewModel::load(const std::string& path, bool withGL) {
	*this = PreviewModel();
	scene_ = std::make_unique<ofxFBXScene>();
	scene_->gl = ofxFBXGL(withGL);
	// Absolute: the toolkit would read a relative path against its data folder.
	if (!scene_->load(std::filesystem::absolute(path).string())) {
		error_ = "the model runtime could not load it";
		return false;
	}
	player_ = std::make_unique<ofxFBXManager>();
	player_->setup(scene_.get());
	animated_ = player_->isAnimated();

	// The atlas's top-left cell. Textures are stored bottom row first, so that cell is the top of
	// the texture's v range.
	const float cell = 1.0f / static_cast<float>(atlasCells(*scene_->getFBXScene()));
	if (cell != 1.0f)
		for (ofMesh& m : player_->getMeshes())
			for (ofVec2f& t : m.getTexCoords()) t.set(t.x * cell, 1.0f - (1.0f - t.y) * cell);
	return true;
}

void PreviewModel::pose(int frame) {
	if (!player_) return;
	// The rest pose: the player's unanimated path, bones evaluated at the infinite time.
	player_->bAnimationsEnabled = animated_ && frame >= 0;
	if (player_->bAnimationsEnabled) {
		ofxFBXAnimation& clock = player_->getCurrentAnimation();
		clock.bPlaying = false;
		clock.setFrame(frame);
	}
	player_->update();
	player_->lateUpdate();
}

std::vector<ofVec3f> PreviewModel::vertices() const {
	std::vector<ofVec3f> out;
	if (!player_) return out;
	for (size_t i = 0; i < player_->meshes.size() && i < player_->meshNodes.size(); ++i) {
		const ofMatrix4x4 m = player_->meshNodes[i].getGlobalTransformMatrix();
		for (const ofVec3f& v : player_->meshes[i].getVertices()) out.push_back(v * m);
	}
	return out;
}

std::vector<ofVec2f> PreviewModel::texCoords() const {
	std::vector<ofVec2f> out;
	if (player_)
		for (const ofMesh& m : player_->meshes) out.insert(out.end(), m.getTexCoords().begin(), m.getTexCoords().end());
	return out;
}

void PreviewModel::draw() {
	if (player_) player_->draw();
}
