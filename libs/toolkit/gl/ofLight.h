/*
 * Declares a light that is also a scene node, next to free lighting functions that take no light
 * object. Type, colours, attenuation and spot settings sit in plain fields read by inline getters,
 * while the GL slot sits behind a shared pointer that default copies share. Node movement reaches
 * the light through the overridden position and orientation hooks.
 */
#pragma once

#include <memory>

#include "ofColor.h"
#include "ofNode.h"

void ofEnableLighting();
void ofDisableLighting();
bool ofGetLightingEnabled();
void ofSetSmoothLighting(bool b);
void ofSetGlobalAmbientColor(const ofColor& c);
void ofEnableSeparateSpecularLight();
void ofDisableSeparateSpecularLight();

// A fixed-function GL light placed by its node. The GL light index is taken at
// setup()/enable() and given back when the last copy goes.
class ofLight : public ofNode {
public:
	// The enum values 0, 1 and 2 are what getType() returns as a plain int.
	enum LightType { OF_LIGHT_POINT = 0, OF_LIGHT_DIRECTIONAL = 1, OF_LIGHT_SPOT = 2 };

	ofLight() = default;

	void setup();
	void enable();
	void disable();
	// Always false, as it always was.
	bool getIsEnabled() const { return false; }

	void setDirectional();
	bool getIsDirectional() const { return type == OF_LIGHT_DIRECTIONAL; }
	// The default arguments equal the initial spotCutOff and exponent field values.
	void setSpotlight(float spotCutOff = 45.f, float exponent = 0.f);
	bool getIsSpotlight() const { return type == OF_LIGHT_SPOT; }
	void setSpotlightCutOff(float spotCutOff);
	float getSpotlightCutOff() const { return spotCutOff; }
	void setSpotConcentration(float exponent);
	float getSpotConcentration() const { return exponent; }
	void setPointLight();
	bool getIsPointLight() const { return type == OF_LIGHT_POINT; }
	int getType() const { return type; }

	// The defaults match the initial attenuation array: constant 1 with no linear or quadratic
	// term, so in GL's 1 / (c + l*d + q*d*d) factor distance has no effect.
	void setAttenuation(float constant = 1.f, float linear = 0.f, float quadratic = 0.f);
	float getAttenuationConstant() const { return attenuation[0]; }
	float getAttenuationLinear() const { return attenuation[1]; }
	float getAttenuationQuadratic() const { return attenuation[2]; }

	void setAmbientColor(const ofFloatColor& c);
	void setDiffuseColor(const ofFloatColor& c);
	void setSpecularColor(const ofFloatColor& c);
	ofFloatColor getAmbientColor() const { return ambient; }
	ofFloatColor getDiffuseColor() const { return diffuse; }
	ofFloatColor getSpecularColor() const { return specular; }

	// GL light number (0..7), or -1 before setup.
	int getLightID() const;

protected:
	void onPositionChanged() override;
	void onOrientationChanged() override;

private:
	struct Slot;
	void uploadColors();
	void uploadPosition();

	// Default copies of the light copy this pointer and so share one Slot.
	std::shared_ptr<Slot> slot;
	LightType type = OF_LIGHT_POINT;
	ofFloatColor ambient{0, 0, 0, 1};
	ofFloatColor diffuse{1, 1, 1, 1};
	ofFloatColor specular{1, 1, 1, 1};
	float attenuation[3] = {1, 0, 0};
	float spotCutOff = 45;
	float exponent = 0;
};
