// The player's skinned vertices against Blender's own evaluation of the same rigs
// (tools/assets/models/player_oracle.py wrote the references), within 1e-4 of the model's size.

#include <gtest/gtest.h>

#include <fstream>
#include <cctype>
#include <sstream>
#include <tuple>

#include "PlayerTestSupport.h"

namespace {

// A labelled group of reference positions. Its header line gives two label words and a count, and
// each numeric line after it gives a control point index and x, y, z.
struct Block {
	std::string label;
	std::vector<std::pair<int, ofVec3f>> points; // control point, position
};

std::vector<Block> readReference(const std::string& name) {
	std::ifstream in(std::string(KELVORY_TEST_DATA_DIR) + "/fbx_player/oracle/" + name);
	// A missing file is only a non-fatal failure. No lines are read, so no blocks come back, and
	// the callers' size checks then fail.
	EXPECT_TRUE(in.good()) << name;
	std::vector<Block> blocks;
	std::string line;
	while (std::getline(in, line)) {
		// Blank lines and lines starting with # are skipped. Any other line that does not start
		// with a digit opens a new block.
		if (line.empty() || line[0] == '#') continue;
		std::istringstream fields(line);
		if (!std::isdigit(static_cast<unsigned char>(line[0]))) {
			std::string word, what;
			int count = 0;
			fields >> word >> what >> count;
			blocks.push_back({word + " " + what, {}});
			blocks.back().points.reserve(static_cast<size_t>(count));
			continue;
		}
		int index = 0;
		ofVec3f p;
		fields >> index >> p.x >> p.y >> p.z;
		// Points that come before any header are dropped.
		if (!blocks.empty()) blocks.back().points.push_back({index, p});
	}
	return blocks;
}

// Each control point's vertex in a player's copy of a scene mesh.
std::vector<ofVec3f> byControlPoint(const ofxFBXMesh& mesh, const ofMesh& copy) {
	const fbx::Mesh& m = *mesh.fbxMesh;
	std::vector<ofVec3f> out(m.controlPoints.size());
	// A mesh laid out by control point has vertex i for control point i. Otherwise the copy holds
	// three vertices per triangle, with corner k of polygon p at 3p + k, and a later corner
	// overwrites an earlier one on the same control point.
	if (mesh.isAllByControlPoint()) {
		for (size_t i = 0; i < out.size() && i < copy.getNumVertices(); ++i) out[i] = copy.getVertex(i);
		return out;
	}
	for (int p = 0; p < m.polygonCount(); ++p)
		for (int k = 0; k < 3; ++k) {
			const int cp = m.polygonVertex(p, k);
			const size_t v = static_cast<size_t>(p) * 3 + static_cast<size_t>(k);
			if (cp >= 0 && static_cast<size_t>(cp) < out.size() && v < copy.getNumVertices())
				out[cp] = copy.getVertex(v);
		}
	return out;
}

float sizeOf(const ofxFBXMesh& mesh) {
	// The result is the diagonal of the unskinned mesh's bounding box, and it scales the tolerance
	// so that 1e-4 is relative to the model's size.
	ofVec3f lo(1e30f, 1e30f, 1e30f), hi(-1e30f, -1e30f, -1e30f);
	for (const ofVec3f& v : mesh.getOFMesh().getVertices()) {
		lo.set(std::min(lo.x, v.x), std::min(lo.y, v.y), std::min(lo.z, v.z));
		hi.set(std::max(hi.x, v.x), std::max(hi.y, v.y), std::max(hi.z, v.z));
	}
	return (hi - lo).length();
}

void expectMatches(const Block& block, const std::vector<ofVec3f>& ours, float tolerance) {
	ASSERT_FALSE(block.points.empty()) << block.label;
	int bad = 0;
	for (const auto& [index, want] : block.points) {
		ASSERT_LT(static_cast<size_t>(index), ours.size()) << block.label;
		// Every point is counted, but only the first five misses are reported one by one.
		if (ours[index].distance(want) > tolerance && ++bad <= 5)
			ADD_FAILURE() << block.label << " point " << index << ": "
			              << player::near(ours[index], want, tolerance).message();
	}
	EXPECT_EQ(bad, 0) << block.label << ": points off by more than " << tolerance;
}

TEST(BlenderOracle, DogRunCycle) {
	const std::vector<Block> frames = readReference("dog_run.txt");
	ASSERT_EQ(frames.size(), 4u);
	player::CaptureStdout quiet;
	auto scene = player::load(player::modelPath("dog7-Texturedsm.fbx"));
	const ofxFBXMesh& mesh = *scene->getMeshes().at(0);
	ofxFBXManager p;
	p.setup(scene.get());
	for (const Block& block : frames) {
		// The label's second word is the frame number.
		const int frame = std::stoi(block.label.substr(block.label.find(' ') + 1));
		// Holding the clock makes update take the set frame instead of stepping.
		p.getCurrentAnimation().bPlaying = false;
		p.getCurrentAnimation().setFrame(frame);
		p.update();
		p.lateUpdate();
		expectMatches(block, byControlPoint(mesh, p.getMeshes()[0]), 1e-4f * sizeOf(mesh));
	}
}

TEST(BlenderOracle, HeadWithJawAndNeckTurned) {
	// The turns below rotate right-handed about the model's axes, as Blender's do.
	ASSERT_TRUE(player::near(ofQuaternion(90, ofVec3f(0, 0, 1)) * ofVec3f(1, 0, 0), ofVec3f(0, 1, 0), 1e-6f));
	const std::vector<Block> meshes = readReference("head_turned.txt");
	ofxFBXSceneSettings settings;
	settings.importMaterials = false;
	settings.importAnimations = false;
	player::CaptureStdout quiet;
	auto scene = player::load(player::modelPath("inGameBase.fbx"), settings);
	// The reference has one block per scene mesh, in the scene's mesh order.
	ASSERT_EQ(meshes.size(), scene->getMeshes().size());
	ofxFBXManager p;
	p.setup(scene.get());
	p.disableAnimations();
	// With animations off, this update poses the bones at rest before the hand turns. lateUpdate
	// then skins the result.
	p.update();
	// Each turn about a model axis through the bone's origin, the Jaw with the Neck still at rest.
	for (auto [name, degrees, axis] : {std::tuple{"Jaw", 25.0f, ofVec3f(1, 0, 0)}, {"Neck", 15.0f, ofVec3f(0, 0, 1)}}) {
		ofxFBXBone* bone = p.getBone(name);
		ASSERT_NE(bone, nullptr) << name;
		bone->setGlobalOrientation(bone->getGlobalOrientation() * ofQuaternion(degrees, axis));
	}
	p.lateUpdate();
	for (size_t i = 0; i < meshes.size(); ++i) {
		const ofxFBXMesh& mesh = *scene->getMeshes()[i];
		expectMatches(meshes[i], byControlPoint(mesh, p.getMeshes()[i]), 1e-4f * sizeOf(mesh));
	}
}

TEST(BlenderOracle, DualQuaternionTwistKeepsVolumeAsPreserveVolumeDoes) {
	const std::vector<Block> meshes = readReference("twist_dq.txt");
	ASSERT_EQ(meshes.size(), 1u);
	player::CaptureStdout quiet;
	auto scene = player::load(player::fixturePath("twist_dq.fbx"));
	const ofxFBXMesh& mesh = *scene->getMeshes().at(0);
	ofxFBXManager p;
	p.setup(scene.get());
	// There is no seek: one update and one skin give the fixture's starting pose.
	p.update();
	p.lateUpdate();
	expectMatches(meshes[0], byControlPoint(mesh, p.getMeshes()[0]), 1e-4f * sizeOf(mesh));
}

} // namespace
