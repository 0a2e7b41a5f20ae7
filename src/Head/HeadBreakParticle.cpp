/*
 * Advances one broken-off triangle a frame and picks its grey. Once launched, step gathers a
 * decaying push, a noise drift, an outward spread from the head and a lift that grows as life
 * drains. It spins the corners and normal about spinAxis by the speed along the normal, then
 * integrates velocity and position itself and clears the acceleration.
 */
#include "HeadBreakParticle.h"

#include <algorithm>
#include <cmath>

#include "ofMath.h"

namespace {

// The step's velocity factor 1 - 0.1 f / mass reaches -1 at f / mass = 20; slow frames pass it.
constexpr float kMaxStepScale = 19.5f;

} // namespace

void HeadBreakParticle::step(float t, float f, const ofVec3f& headPos) {
	ofVec3f& pos = particle.position;
	float up = 0;
	if (bLaunched) {
		float s1 = ofSignedNoise(pos.x * 0.004f, pos.z * 0.004f, t * 1.4f);
		float s2 = ofSignedNoise(pos.y * 0.004f, pos.x * 0.004f, t * 1.4f);
		float s3 = ofSignedNoise(pos.x * 0.004f, pos.y * 0.004f, t * 1.4f);
		push *= (1 - 0.03f * f);
		particle.addForce(push);
		particle.addForce(ofVec3f(s1, s2, s3) * 0.15f * (1 - life) * f);
		// Life drains 1/60 per lifespan per frame unit: lifespan 2 at f 1 takes 120 frames to
		// reach 0.
		life = ofClamp(life - (1.0f / 60.0f) / lifespan * f, 0, 1);
		// At life 0.5 the lift is 0.5^2.25, about 0.21.
		up = powf(1 - life, 2.25f);
		particle.addForce(
		        ofVec3f((pos.x - headPos.x) * (1 - life) * 0.01f * f, 0, (pos.z - headPos.z) * (1 - life) * 0.01f * f));
	}
	particle.addForce(ofVec3f(0, up * f, 0));

	const ofVec3f& vel = particle.velocity;
	// At most 15 degrees of spin a frame, either way.
	float angle = ofClamp(vel.dot(normal) * vel.length() * 10 * f, -15, 15);
	for (ofVec3f& corner : offsets) corner.rotate(angle, spinAxis);
	normal.rotate(angle, spinAxis);

	particle.addDamping(0.1f);
	ofVec3f acc = particle.mass != 0 ? particle.acceleration / particle.mass : particle.acceleration;
	// With mass 0.5 and a long frame of f 12, the cap 9.75 applies.
	float frames = std::min(f, kMaxStepScale * (particle.mass != 0 ? particle.mass : 1));
	particle.velocity += acc * frames;
	particle.position += particle.velocity;
	particle.acceleration.set(0, 0, 0);
	if (particle.position.y > 200) particle.bDead = true;
}

ofFloatColor HeadBreakParticle::colour() const {
	// At life 0.75 the map gives 0.5, so g is 127.
	int g = static_cast<int>(ofMap(life, 1, 0.5f, 1, 0, true) * 255);
	return ofFloatColor(g / 255.0f, g / 255.0f, g / 255.0f, 1);
}
