#include "PreviewModel.h"

#include <filesystem>
#include <vector>

namespace {

constexpr double kFps = 24.0;

// Textures that are grids of skin variants while the model's UVs cover one cell.
struct Atlas {
    const char* file;
    int cells;
};
const Atlas kAtlases[] = {{"dog7-Textured-multi.png", 4}};

fbx::AMatrix weighted(const fbx::AMatrix& m, double w) {
    fbx::AMatrix out;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) out.at(r, c) = m.at(r, c) * w;
    return out;
}

void accumulate(fbx::AMatrix& sum, const fbx::AMatrix& m) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) sum.at(r, c) += m.at(r, c);
}

ofVec3f toVec(const fbx::Vector4& v) {
    return ofVec3f(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

// One blended matrix per control point; points no cluster moves follow the mesh's node.
std::vector<fbx::AMatrix> blendMatrices(const fbx::Mesh& mesh, fbx::Time t) {
    const fbx::Node& node = *mesh.node();
    const fbx::AMatrix geometric = node.geometricTransform();
    const size_t n = mesh.controlPoints.size();
    std::vector<fbx::AMatrix> sum(n, weighted(fbx::AMatrix(), 0.0));
    std::vector<double> total(n, 0.0);
    for (const fbx::Skin* skin : mesh.skins)
        for (const fbx::Cluster* c : skin->clusters) {
            if (!c->link) continue;
            const fbx::AMatrix m =
                c->link->evaluateGlobalTransform(t) * c->transformLink.inverse() * c->transform * geometric;
            for (size_t i = 0; i < c->indices.size() && i < c->weights.size(); ++i) {
                const int p = c->indices[i];
                if (p < 0 || static_cast<size_t>(p) >= n || c->weights[i] <= 0) continue;
                accumulate(sum[p], weighted(m, c->weights[i]));
                total[p] += c->weights[i];
            }
        }
    const fbx::AMatrix still = node.evaluateGlobalTransform(t) * geometric;
    for (size_t p = 0; p < n; ++p) sum[p] = total[p] > 0 ? weighted(sum[p], 1.0 / total[p]) : still;
    return sum;
}

}  // namespace

bool PreviewModel::load(const std::string& path) {
    *this = PreviewModel();
    scene_ = std::make_unique<fbx::Scene>();
    if (!scene_->load(path)) {
        error_ = scene_->error();
        return false;
    }
    for (fbx::Mesh* mesh : scene_->meshes())
        if (!mesh->isTriangleMesh()) mesh->triangulate();
    for (const fbx::AnimStack* s : scene_->animStacks())
        if (s->name != "dummyAnimation" && !stack_) stack_ = s;
    scene_->setCurrentAnimStack(stack_);

    const fbx::Node* first = scene_->meshes().empty() ? nullptr : scene_->meshes()[0]->node();
    if (first && first->material(0)) {
        auto textures = first->material(0)->fileTextures("DiffuseColor");
        if (!textures.empty()) {
            // Only the bare name counts: the file sits next to the model, wherever it was written.
            const std::string name = std::filesystem::path(textures[0]->relativeFileName).filename().string();
            // Absolute: the toolkit would read a relative path against its data folder.
            const std::filesystem::path file = std::filesystem::absolute(std::filesystem::path(path)).parent_path() / name;
            if (!name.empty() && std::filesystem::exists(file)) texturePath_ = file.string();
            for (const Atlas& a : kAtlases)
                if (name == a.file) atlasCells_ = a.cells;
        }
    }
    return true;
}

fbx::Time PreviewModel::frameTime(int frame) const {
    if (!stack_) return fbx::Time::infinite();
    return fbx::Time(stack_->localTimeSpan.start.ticks + fbx::Time::fromFrame(frame, kFps).ticks);
}

ofMesh PreviewModel::posed(fbx::Time t) const {
    ofMesh out;
    out.setMode(OF_PRIMITIVE_TRIANGLES);
    if (!scene_) return out;
    const float cell = 1.0f / static_cast<float>(atlasCells_);
    for (const fbx::Mesh* mesh : scene_->meshes()) {
        if (!mesh->node()) continue;
        const std::vector<fbx::AMatrix> blend = blendMatrices(*mesh, t);
        const std::vector<std::string> sets = mesh->uvSetNames();
        for (int p = 0; p < mesh->polygonCount(); ++p) {
            if (mesh->polygonSize(p) != 3) continue;
            for (int k = 0; k < 3; ++k) {
                const int cp = mesh->polygonVertex(p, k);
                if (cp < 0 || static_cast<size_t>(cp) >= blend.size()) break;
                const fbx::AMatrix& m = blend[cp];
                out.addVertex(toVec(m.multT(mesh->controlPoints[cp])));
                fbx::Vector4 n;
                if (!mesh->polygonVertexNormal(p, k, n)) n = {0, 0, 1};
                out.addNormal(toVec(m.multR(n)).getNormalized());
                fbx::Vector4 uv;
                if (sets.empty() || !mesh->polygonVertexUV(p, k, sets[0], uv)) uv = {0, 0, 0};
                out.addTexCoord(ofVec2f(static_cast<float>(uv.x) * cell, static_cast<float>(1.0 - uv.y) * cell));
            }
        }
    }
    return out;
}
