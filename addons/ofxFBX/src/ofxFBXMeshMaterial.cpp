/*
 * Turns an FBX material into an ofMaterial. setup reads four colours, each scaled by its factor,
 * plus the shininess. It then searches the properties, in a fixed order, for the first texture the
 * scene has cached. begin and end wrap drawing: they apply the lighting colours while bUseMaterial
 * is set, and bind the texture to the 2D target while textures are enabled.
 */
#include "ofxFBXMeshMaterial.h"

#include "fbx/LayeredTexture.h"
#include "fbx/Texture.h"
#include "ofGLUtils.h"
#include "ofxFBXScene.h"

namespace {

// Where a material's texture may hang, in the order it is looked for: an emissive map wins over
// a diffuse one.
const char* const kTextureProperties[] = {"EmissiveColor",          "AmbientColor",      "DiffuseColor",
                                          "SpecularColor",          "NormalMap",         "Bump",
                                          "DisplacementColor",      "MultiLayer",        "ReflectionColor",
                                          "ShadingModel",           "ShininessExponent", "TransparentColor",
                                          "VectorDisplacementColor"};

} // namespace

void ofxFBXMeshMaterial::setup(const fbx::Material* material, const ofxFBXScene* scene) {
	if (!material) return;
	setEmissiveColor(getMaterialProperty(material, "EmissiveColor", "EmissiveFactor"));
	setAmbientColor(getMaterialProperty(material, "AmbientColor", "AmbientFactor"));
	setDiffuseColor(getMaterialProperty(material, "DiffuseColor", "DiffuseFactor"));
	setSpecularColor(getMaterialProperty(material, "SpecularColor", "SpecularFactor"));
	double shininess = 0.0;
	// A missing or unreadable exponent leaves shininess at 0.
	if (!material->hasProperty("ShininessExponent") || !material->getDouble("ShininessExponent", shininess))
		shininess = 0.0;
	setShininess(static_cast<float>(shininess));
	name = material->name;

	// The search stops at the first property whose texture is cached. A property whose textures
	// are all uncached falls through to the next property.
	for (const char* property : kTextureProperties) {
		if (texture) break;
		if (findTextureForProperty(material, property, scene)) break;
	}
	// Textures are switched on only when one was found; otherwise the flag keeps its value.
	if (texture) bTexturesEnabled = true;
}

ofFloatColor ofxFBXMeshMaterial::getMaterialProperty(const fbx::Material* material, const char* colourName,
                                                     const char* factorName) const {
	fbx::Vector4 colour;
	double factor = 1.0;
	// The colour and its factor must both be readable, or the result is opaque black.
	if (!material || !material->getColor(colourName, colour) || !material->getDouble(factorName, factor))
		return ofFloatColor(0, 0, 0, 1);
	// Example: colour (0.8, 0.4, 0.2) with factor 0.5 becomes (0.4, 0.2, 0.1); alpha is always the
	// full limit.
	if (factor != 1.0) {
		colour.x *= factor;
		colour.y *= factor;
		colour.z *= factor;
	}
	return ofFloatColor(static_cast<float>(colour.x), static_cast<float>(colour.y), static_cast<float>(colour.z),
	                    ofFloatColor::limit());
}

bool ofxFBXMeshMaterial::findTextureForProperty(const fbx::Material* material, const char* propertyName,
                                                const ofxFBXScene* scene) {
	if (!material || !scene) return false;
	const std::vector<const fbx::Texture*> files = material->fileTextures(propertyName);
	// When file textures exist, only the first is tried. A cache miss returns false without
	// looking at this property's layered textures.
	if (!files.empty()) {
		if (ofTexture* cached = files.front() ? scene->getCachedTexture(files.front()->id) : nullptr) {
			texture = cached;
			return true;
		}
		return false;
	}
	const std::vector<const fbx::LayeredTexture*> layered = material->layeredTextures(propertyName);
	// Only the first layer of the first layered texture is tried.
	if (layered.empty() || !layered.front()) return false;
	// A layered texture may hold no file layer at all, or an empty one.
	const fbx::LayeredTexture* stack = layered.front();
	const fbx::Texture* first = stack->layers.empty() ? nullptr : stack->layers.front();
	if (!first) return false;
	if (ofTexture* cached = scene->getCachedTexture(first->id)) {
		texture = cached;
		return true;
	}
	return false;
}

void ofxFBXMeshMaterial::begin() {
	if (!bEnabled) return;
	// The texture bind below does not depend on bUseMaterial.
	if (bUseMaterial) ofMaterial::begin();
	if (texture && bTexturesEnabled) {
		// ofxFBXGL loads textures as 2D with normalised coordinates, so this target matches them.
		glEnable(GL_TEXTURE_2D);
		glBindTexture(GL_TEXTURE_2D, texture->getTextureData().textureID);
	}
}

void ofxFBXMeshMaterial::end() {
	if (!bEnabled) return;
	if (bUseMaterial) ofMaterial::end();
	// end repeats begin's conditions, so the texture state must not change between the two calls.
	// ofxFBXMesh::draw keeps to this by restoring the flag only after end.
	if (texture && bTexturesEnabled) {
		glBindTexture(GL_TEXTURE_2D, 0);
		glDisable(GL_TEXTURE_2D);
	}
}
