#pragma once

#include <memory>
#include <string>

#include "fbx/Scene.h"
#include "ofMesh.h"

// A model file read for a look: every mesh as triangles in model space, posed on the CPU by linear
// blend skinning with the cluster matrices (the rest pose, or one frame of its animation).
class PreviewModel {
public:
    bool load(const std::string& path);
    const std::string& error() const { return error_; }

    bool isAnimated() const { return stack_ != nullptr; }
    // A frame of the animation on its 24 fps grid; the rest pose for models without one.
    fbx::Time frameTime(int frame) const;

    // Triangles with normals and texture coordinates (image rows from the top, as the toolkit
    // samples them); texture coordinates fall in the first cell when the texture is an atlas.
    ofMesh posed(fbx::Time t) const;

    // The first mesh's diffuse texture, looked up by its bare file name next to the model; empty
    // when it has none.
    const std::string& texturePath() const { return texturePath_; }

private:
    std::unique_ptr<fbx::Scene> scene_;
    const fbx::AnimStack* stack_ = nullptr;
    std::string texturePath_;
    int atlasCells_ = 1;
    std::string error_;
};
