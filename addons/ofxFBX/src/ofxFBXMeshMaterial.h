#pragma once

#include <string>

#include "fbx/Material.h"
#include "ofColor.h"
#include "ofMaterial.h"
#include "ofTexture.h"

class ofxFBXScene;

// A material built from one FBX surface material, with at most one texture from the scene's
// texture cache. Owned by the scene and shared by every player of it.
class ofxFBXMeshMaterial : public ofMaterial {
public:
	ofxFBXMeshMaterial() = default;
	virtual ~ofxFBXMeshMaterial() = default;

	// Colours times their factors, shininess, name, and the first texture found (textures are
	// looked up in `scene`'s cache; without a scene no texture is found).
	void setup(const fbx::Material* material, const ofxFBXScene* scene = nullptr);
	ofFloatColor getMaterialProperty(const fbx::Material* material, const char* colourName,
	                                 const char* factorName) const;
	bool findTextureForProperty(const fbx::Material* material, const char* propertyName, const ofxFBXScene* scene);

	void begin() override;
	void end() override;

	void enableTextures() { bTexturesEnabled = true; }
	void disableTextures() { bTexturesEnabled = false; }
	bool areTexturesEnabled() const { return bTexturesEnabled; }
	// For good: begin and end do nothing afterwards.
	void disable() { bEnabled = false; }
	bool isEnabled() const { return bEnabled; }

	const std::string& getName() const { return name; }
	ofTexture* getTexture() const { return texture; }

	bool bTexturesEnabled = true;
	bool bUseMaterial = true;
	bool bEnabled = true;
	std::string name = "default material";
	ofTexture* texture = nullptr; // owned by the scene's texture cache
};
