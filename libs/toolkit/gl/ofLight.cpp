/*
 * Hands out the eight fixed-function GL lights to ofLight objects and mirrors each light's
 * colours, attenuation, type and transform into GL. A Slot holds one light index and marks it
 * taken while it lives. When the Slot is destroyed, the index is freed and the GL light reset, but
 * only in the context where it was taken. setup claims the lowest free index. Setters store their
 * value and upload again. Movement and turning upload the position only when it matters for the
 * light's type. The global functions switch lighting, shading and the light model.
 */
#include "ofLight.h"

#include "ofGLRenderer.h"
#include "ofLog.h"
#include "ofMath.h"

namespace {

constexpr int kMaxLights = 8;
// Shared by every ofLight; index i is free while its entry is false.
bool lightTaken[kMaxLights] = {};

// Puts GL light n back to GL's defaults.
void resetLight(int n) {
	GLenum light = GL_LIGHT0 + n;
	const float black[] = {0, 0, 0, 1};
	const float white[] = {1, 1, 1, 1};
	// A w of 0 makes this a direction along +z; a spot cutoff of 180 means no spot cone.
	const float position[] = {0, 0, 1, 0};
	const float direction[] = {0, 0, -1};
	glDisable(light);
	glLightfv(light, GL_AMBIENT, black);
	// GL's defaults give light 0 white diffuse and specular, and every other light black.
	glLightfv(light, GL_DIFFUSE, n == 0 ? white : black);
	glLightfv(light, GL_SPECULAR, n == 0 ? white : black);
	glLightfv(light, GL_POSITION, position);
	glLightfv(light, GL_SPOT_DIRECTION, direction);
	glLightf(light, GL_SPOT_EXPONENT, 0);
	glLightf(light, GL_SPOT_CUTOFF, 180);
	glLightf(light, GL_CONSTANT_ATTENUATION, 1);
	glLightf(light, GL_LINEAR_ATTENUATION, 0);
	glLightf(light, GL_QUADRATIC_ATTENUATION, 0);
}

} // namespace

struct ofLight::Slot {
	int index;
	unsigned generation;
	// The slot is held by a shared_ptr, so the index is freed only when its last owner drops it.
	explicit Slot(int i) : index(i), generation(ofGLContextGeneration()) { lightTaken[i] = true; }
	~Slot() {
		lightTaken[index] = false;
		// In a later context only the bookkeeping is freed; GL is not touched.
		if (ofGLIsContextAvailable() && generation == ofGLContextGeneration()) {
			resetLight(index);
		}
	}
};

void ofEnableLighting() {
	glEnable(GL_LIGHTING);
	glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
	glEnable(GL_COLOR_MATERIAL);
	ofGLRenderer& r = ofGetGLRenderer();
	// Remembers GL_NORMALIZE, so ofDisableLighting turns it off only if lighting turned it on.
	r.normalizeWasEnabled = glIsEnabled(GL_NORMALIZE);
	glEnable(GL_NORMALIZE);
}

// GL_COLOR_MATERIAL stays on, as it always did.
void ofDisableLighting() {
	glDisable(GL_LIGHTING);
	if (!ofGetGLRenderer().normalizeWasEnabled) {
		glDisable(GL_NORMALIZE);
	}
}

bool ofGetLightingEnabled() { return glIsEnabled(GL_LIGHTING); }

void ofSetSmoothLighting(bool b) { glShadeModel(b ? GL_SMOOTH : GL_FLAT); }

void ofSetGlobalAmbientColor(const ofColor& c) {
	// Maps 0..255 channels to 0..1; for example 255 gives 1.0 and 128 about 0.502.
	const float col[] = {c.r / 255.f, c.g / 255.f, c.b / 255.f, c.a / 255.f};
	glLightModelfv(GL_LIGHT_MODEL_AMBIENT, col);
}

void ofEnableSeparateSpecularLight() { glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SEPARATE_SPECULAR_COLOR); }

void ofDisableSeparateSpecularLight() { glLightModeli(GL_LIGHT_MODEL_COLOR_CONTROL, GL_SINGLE_COLOR); }

int ofLight::getLightID() const { return slot ? slot->index : -1; }

void ofLight::setup() {
	// A slot from the current context keeps its index. A slot from an earlier context is dropped
	// below, freeing its index without GL calls.
	if (slot && slot->generation == ofGLContextGeneration()) {
		return;
	}
	// Dropped before the search, so the light can take its own old index again.
	slot.reset();
	for (int i = 0; i < kMaxLights; ++i) {
		if (!lightTaken[i]) {
			slot = std::make_shared<Slot>(i);
			break;
		}
	}
	if (!slot) {
		ofLogError("ofLight") << "setup(): couldn't get active GL light, maximum number of " << kMaxLights
		                      << " reached";
		return;
	}
	// The newly claimed GL light still holds defaults, so the stored colours are sent at once.
	uploadColors();
}

void ofLight::enable() {
	setup();
	if (!slot) {
		return;
	}
	// The position is transformed by the modelview that is current when enable is called.
	uploadPosition();
	ofEnableLighting();
	glEnable(GL_LIGHT0 + slot->index);
}

void ofLight::disable() {
	if (slot) {
		glDisable(GL_LIGHT0 + slot->index);
	}
}

void ofLight::uploadColors() {
	if (!slot) return;
	GLenum light = GL_LIGHT0 + slot->index;
	glLightfv(light, GL_AMBIENT, &ambient.r);
	glLightfv(light, GL_DIFFUSE, &diffuse.r);
	glLightfv(light, GL_SPECULAR, &specular.r);
	glLightf(light, GL_CONSTANT_ATTENUATION, attenuation[0]);
	glLightf(light, GL_LINEAR_ATTENUATION, attenuation[1]);
	glLightf(light, GL_QUADRATIC_ATTENUATION, attenuation[2]);
	// Non-spot types get cutoff 180 and exponent 0, which GL treats as having no cone.
	if (type == OF_LIGHT_SPOT) {
		glLightf(light, GL_SPOT_CUTOFF, spotCutOff);
		glLightf(light, GL_SPOT_EXPONENT, exponent);
	} else {
		glLightf(light, GL_SPOT_CUTOFF, 180);
		glLightf(light, GL_SPOT_EXPONENT, 0);
	}
}

// GL transforms the position by the modelview current at this call.
void ofLight::uploadPosition() {
	if (!slot) return;
	GLenum light = GL_LIGHT0 + slot->index;
	// The light looks along its local -z, turned by the node's global orientation.
	ofVec3f look = getGlobalOrientation() * ofVec3f(0, 0, -1);
	if (type == OF_LIGHT_DIRECTIONAL) {
		// A w of 0 tells GL this is a direction; the w of 1 below makes it a position.
		const float dir[] = {look.x, look.y, look.z, 0};
		glLightfv(light, GL_POSITION, dir);
	} else {
		ofVec3f p = getGlobalPosition();
		const float pos[] = {p.x, p.y, p.z, 1};
		glLightfv(light, GL_POSITION, pos);
	}
	if (type == OF_LIGHT_SPOT) {
		const float dir[] = {look.x, look.y, look.z};
		glLightfv(light, GL_SPOT_DIRECTION, dir);
	}
}

void ofLight::onPositionChanged() {
	// A directional light depends only on orientation, and a point light only on position.
	if (type != OF_LIGHT_DIRECTIONAL) uploadPosition();
}

void ofLight::onOrientationChanged() {
	if (type != OF_LIGHT_POINT) uploadPosition();
}

void ofLight::setDirectional() {
	type = OF_LIGHT_DIRECTIONAL;
	uploadColors();
	uploadPosition();
}

void ofLight::setSpotlight(float cutOff, float exp) {
	type = OF_LIGHT_SPOT;
	// GL accepts cutoffs up to 90 and exponents up to 128; for example 120 becomes 90 and 200
	// becomes 128.
	spotCutOff = ofClamp(cutOff, 0.f, 90.f);
	exponent = ofClamp(exp, 0.f, 128.f);
	uploadColors();
	uploadPosition();
}

void ofLight::setSpotlightCutOff(float cutOff) {
	spotCutOff = ofClamp(cutOff, 0.f, 90.f);
	// The cutoff reaches GL only while the type is spot; otherwise it is stored for a later
	// setSpotlight.
	uploadColors();
}

void ofLight::setSpotConcentration(float exp) {
	exponent = ofClamp(exp, 0.f, 128.f);
	uploadColors();
}

void ofLight::setPointLight() {
	type = OF_LIGHT_POINT;
	uploadColors();
	uploadPosition();
}

void ofLight::setAttenuation(float c, float l, float q) {
	attenuation[0] = c;
	attenuation[1] = l;
	attenuation[2] = q;
	// GL scales the light by 1/(c + l·d + q·d²) at distance d.
	uploadColors();
}

void ofLight::setAmbientColor(const ofFloatColor& c) {
	ambient = c;
	// Without a slot the colour is only stored; setup sends it when an index is claimed.
	uploadColors();
}
void ofLight::setDiffuseColor(const ofFloatColor& c) {
	diffuse = c;
	uploadColors();
}
void ofLight::setSpecularColor(const ofFloatColor& c) {
	specular = c;
	uploadColors();
}
