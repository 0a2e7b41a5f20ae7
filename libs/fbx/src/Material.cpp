/*
 * Answers a material's colour and number queries from its own property table first, then from
 * built-in Lambert or Phong defaults. It also lists the textures linked to a named property. The
 * shading model decides whether Phong-only defaults apply.
 */
#include "fbx/Material.h"

#include <cstring>

namespace fbx {

namespace {

// What a Lambert or Phong surface holds when neither the material nor the file's template
// gives a value.
struct Default {
	const char* name;
	double r, g, b;
};
// Number entries use only r, with g and b left at zero; colour entries use all three.
constexpr Default kDefaults[] = {
        {"EmissiveColor", 0, 0, 0},       {"EmissiveFactor", 1, 0, 0},     {"AmbientColor", 0.2, 0.2, 0.2},
        {"AmbientFactor", 1, 0, 0},       {"DiffuseColor", 0.8, 0.8, 0.8}, {"DiffuseFactor", 1, 0, 0},
        {"TransparentColor", 0, 0, 0},    {"TransparencyFactor", 0, 0, 0}, {"BumpFactor", 1, 0, 0},
        {"SpecularColor", 0.2, 0.2, 0.2}, {"SpecularFactor", 1, 0, 0},     {"ShininessExponent", 20, 0, 0},
        {"ReflectionColor", 0, 0, 0},     {"ReflectionFactor", 1, 0, 0},
};

const Default* builtIn(const std::string& name, const std::string& shadingModel) {
	// rfind at 0 tests a prefix. Names starting with Specular, Shininess or Reflection have no
	// default on a lambert material but do on any other model: SpecularFactor gives nullptr on
	// lambert and 1 on phong.
	const bool phongOnly =
	        name.rfind("Specular", 0) == 0 || name.rfind("Shininess", 0) == 0 || name.rfind("Reflection", 0) == 0;
	if (phongOnly && shadingModel == "lambert") return nullptr;
	for (const Default& d : kDefaults)
		if (name == d.name) return &d;
	return nullptr;
}

} // namespace

bool Material::hasProperty(const std::string& property) const {
	// True when a default exists, even if the file never wrote the property.
	return properties.has(property) || builtIn(property, shadingModel) != nullptr;
}

bool Material::getColor(const std::string& property, Vector4& out) const {
	// A value from the table wins. Otherwise the default's r, g and b are returned with w set to
	// 0.
	if (properties.getVector(property, out)) return true;
	const Default* d = builtIn(property, shadingModel);
	if (!d) return false;
	out = {d->r, d->g, d->b, 0.0};
	return true;
}

bool Material::getDouble(const std::string& property, double& out) const {
	if (properties.getDouble(property, out)) return true;
	const Default* d = builtIn(property, shadingModel);
	if (!d) return false;
	// A colour default read as a number gives only its red component, so DiffuseColor gives 0.8.
	out = d->r;
	return true;
}

std::vector<const Texture*> Material::fileTextures(const std::string& property) const {
	std::vector<const Texture*> out;
	for (const TextureLink& l : textures)
		if (l.property == property && l.file) out.push_back(l.file);
	return out;
}

std::vector<const LayeredTexture*> Material::layeredTextures(const std::string& property) const {
	std::vector<const LayeredTexture*> out;
	for (const TextureLink& l : textures)
		if (l.property == property && l.layered) out.push_back(l.layered);
	return out;
}

} // namespace fbx
