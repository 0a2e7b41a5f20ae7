/*
 * Drives the one shared camera. Each update picks a ground height and places a desired position
 * for the current shot. It then eases the camera there, smooths the point the camera looks at, and
 * aims the camera. Last, it turns the camera by a spring-damped yaw and pitch that follow the
 * mouse. The setters only store values that update reads, so their changes show from the next
 * update.
 */
#include "CameraManager.h"

#include <algorithm>

#include "ProgramLog.h"
#include "TerrainManager.h"
#include "ofAppFrameState.h"
#include "ofAppRunner.h"
#include "ofMath.h"
#include "ofQuaternion.h"

CameraManager CameraManager::__instance;

namespace {

// Floor of the ground height, and the result when every sample is lower.
constexpr float kLowestGround = -88.0f;
// Heights sampled behind the target, so a hill the camera is about to pass lifts it in time.
constexpr float kSampleStep = 2.0f;
// The samples fall at target.z, z - 2, z - 4, z - 6 and z - 8.
constexpr int kSamples = 5;

constexpr float kMaxYaw = 8.0f;
constexpr float kMaxPitch = 5.0f;

// One axis of the mouse turn: 0 in the central quarter, up to +-0.9 at the window edges,
// negative right of (or below) the centre.
float mouseTurnAxis(float m, float size) {
	float half = size * 0.5f;
	// For a window 800 wide: 400 to 500 gives 0, 600 gives -0.3 and 800 gives -0.9. The clamp
	// turns the positive values between half and 1.25 half into 0.
	if (m > half) {
		return ofMap(m, 1.25f * half, size, 0, -0.9f, true);
	}
	return ofMap(m, 0.75f * half, 0, 0, 0.9f, true);
}

} // namespace

CameraManager::CameraManager() { defaults(); }

void CameraManager::defaults() {
	setCamShot(CamShot::Behind);
	bTerrainFollow = true;
	bLookAtTarget = true;
	lerpAmnt = 0.1f;
	lookAt.set(0, 0, 0);
	camOffset.set(0, 0, 0);
	lookAtOffset.set(0, 0, 0);
	target.set(0, 0, 0);
	lookAtTarget.set(0, 0, 0);
	up.set(0, 1, 0);
	cam.setPosition(0, 0, 0);
}

void CameraManager::setup() {
	cam.setNearClip(0.1f);
	cam.setFarClip(60000);
	ProgramLog() << " Cam Manager :: fov: " << cam.getFov();
	cam.setFov(45);
}

void CameraManager::begin() { cam.begin(); }

void CameraManager::end() { cam.end(); }

void CameraManager::setTarget(ofVec3f aTarget, ofVec3f aUp, bool lookAtTheTarget) {
	target = aTarget;
	up = aUp;
	bLookAtTarget = lookAtTheTarget;
}

void CameraManager::setTargetImmediately() { cam.setPosition(target + camOffset); }

void CameraManager::setLookAtTargetToTarget() { lookAtTarget = target + lookAtOffset; }

void CameraManager::setLookAtTargetImmediately() {
	lookAtTarget = target + lookAtOffset;
	lookAt = lookAtTarget;
}

// From the last fixed framing, and from any offset shot, back to the first.
void CameraManager::nextCamPosition() {
	camShot = camShot < toNumber(CamShot::Front) ? camShot + 1 : toNumber(CamShot::Overhead);
}

float CameraManager::groundHeight() const {
	float h = kLowestGround;
	for (int i = 0; i < kSamples; ++i) {
		float z = target.z - kSampleStep * i;
		float sample = heightSource ? heightSource(target.x, z)
		                            : TerrainManager::__instance.getPointOnPlane(ofVec3f(target.x, 0, z)).y;
		h = std::max(h, sample);
	}
	return h;
}

ofVec2f CameraManager::mouseTurnTarget(ofVec2f mouse, float width, float height) {
	float a = mouseTurnAxis(mouse.x, width);
	float b = mouseTurnAxis(mouse.y, height);
	// Cubing softens the turn near the dead zone: a = -0.3 gives -0.027 x 8, about -0.22 degrees
	// of yaw, while a = -0.9 gives about -5.8.
	return ofVec2f(ofClamp(a * a * a * kMaxYaw, -kMaxYaw, kMaxYaw),
	               ofClamp(b * b * b * kMaxPitch, -kMaxPitch, kMaxPitch));
}

void CameraManager::stepMouseTurn(float dt) {
	float s = 0.03f * dt * 60.0f;
	float k = 0.01f * dt * 60.0f;
	for (int axis = 0; axis < 2; ++axis) {
		// At dt 1/60 the velocity gains 1 % of the gap, but at most 0.03 degrees per step, and
		// then loses 10 %. A 5 degree gap therefore adds the capped 0.03.
		mouseRotVel[axis] += ofClamp((mouseRotTarget[axis] - mouseRot[axis]) * k, -s, s);
		mouseRot[axis] += mouseRotVel[axis];
		mouseRotVel[axis] *= (1.0f - 0.1f * 60.0f * dt);
	}
}

void CameraManager::update(float dt) {
	float h = bTerrainFollow ? groundHeight() : target.y;
	float x = target.x;
	float z = target.z;

	ofVec3f desired;
	switch (static_cast<CamShot>(camShot)) {
		case CamShot::Overhead:
			// A hair off vertical, so the view direction is not exactly parallel to a vertical up
			// vector. This shot keeps the up that setTarget gave.
			desired.set(x, h + 28, z - 0.01f);
			break;
		case CamShot::Behind:
			desired.set(x, h + 2, z - 4);
			up.set(0, 1, 0);
			break;
		case CamShot::Side:
			desired.set(x - 6, h + 2, z);
			up.set(0, 1, 0);
			break;
		case CamShot::Front:
			desired.set(x, h + 1, z + 10);
			up.set(0, 1, 0);
			break;
		default:
			desired = ofVec3f(x, h, z) + camOffset;
			// Read only while bLookAtTarget is false; otherwise the branch below overwrites it.
			lookAtTarget = ofVec3f(x, h, z) + lookAtOffset;
			break;
	}

	ofVec3f position = cam.getPosition();
	// Moves lerpAmnt of the gap per 60 Hz frame, which is 10 % at the defaults.
	cam.setPosition(position + (desired - position) * lerpAmnt * dt * 60.0f);

	// Per frame, not scaled by dt.
	if (bLookAtTarget) {
		lookAtTarget = target + ofVec3f(0, 2, 0);
		lookAt.x = target.x;
		lookAt.z = target.z;
		// Height follows target.y + 2 by 5 % a frame, while x and z snap to the target.
		lookAt.y = lookAt.y * 0.95f + (target.y + 2) * 0.05f;
	} else {
		lookAt = lookAt * 0.95f + lookAtTarget * 0.05f;
	}
	// lookAt sets the whole orientation each frame, so the mouse turn below is applied afresh and
	// never accumulates.
	cam.lookAt(lookAt, up);

	if (ofAppFrameState::isMouseInteracting()) {
		mouseRotTarget = mouseTurnTarget(ofAppFrameState::mouseScreenPos, static_cast<float>(ofGetWidth()),
		                                 static_cast<float>(ofGetHeight()));
	} else {
		// With no pointer interaction the spring brings the view back to straight.
		mouseRotTarget.set(0, 0);
	}
	stepMouseTurn(dt);

	ofQuaternion yaw;
	yaw.makeRotate(mouseRot.x, ofVec3f(0, 1, 0));
	ofQuaternion pitch;
	pitch.makeRotate(mouseRot.y, ofVec3f(1, 0, 0));
	cam.setOrientation((yaw * pitch) * cam.getOrientationQuat());
}
