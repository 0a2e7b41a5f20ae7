#pragma once

#include "ofColor.h"

// Fixed-function material colours, applied to front and back faces between begin() and end().
// While lighting was enabled through ofEnableLighting, the current colour overrides
// diffuse and ambient (GL_COLOR_MATERIAL).
class ofMaterial {
public:
	ofMaterial() = default;
	virtual ~ofMaterial() = default;

	void setColors(const ofFloatColor& diffuse, const ofFloatColor& ambient, const ofFloatColor& specular,
	               const ofFloatColor& emissive);
	void setDiffuseColor(const ofFloatColor& c) { diffuse = c; }
	void setAmbientColor(const ofFloatColor& c) { ambient = c; }
	void setSpecularColor(const ofFloatColor& c) { specular = c; }
	void setEmissiveColor(const ofFloatColor& c) { emissive = c; }
	void setShininess(float s) { shininess = s; }
	ofFloatColor getDiffuseColor() const { return diffuse; }
	ofFloatColor getAmbientColor() const { return ambient; }
	ofFloatColor getSpecularColor() const { return specular; }
	ofFloatColor getEmissiveColor() const { return emissive; }
	float getShininess() const { return shininess; }

	virtual void begin();
	virtual void end();

private:
	struct Saved {
		float diffuse[4], ambient[4], specular[4], emissive[4], shininess[1];
	};
	ofFloatColor diffuse{0.8f, 0.8f, 0.8f, 1.0f};
	ofFloatColor ambient{0.2f, 0.2f, 0.2f, 1.0f};
	ofFloatColor specular{0.0f, 0.0f, 0.0f, 1.0f};
	ofFloatColor emissive{0.0f, 0.0f, 0.0f, 1.0f};
	float shininess = 0.2f;
	Saved savedFront{};
	Saved savedBack{};
};
