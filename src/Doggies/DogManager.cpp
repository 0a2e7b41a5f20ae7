/*
 * Runs the dog flock frame by frame. update first builds one steering force shared by every dog
 * from the detector's amplitude, the speed boost, a beat-driven sway and horizontal mouse motion.
 * It then clears each dog's neighbours and refills them in flock(). Next, for each dog, it copies
 * the tuning values and adds the shared force, a pull towards the flock average and a noise
 * wander, then steps the dog on the ground or floating. Finished dogs are dropped, the list is
 * capped, and the averages are recomputed for the next frame and for addDog. beatEvent nudges the
 * speed boost and the sway between updates.
 */
#include "DogManager.h"

#include <algorithm>
#include <cmath>

#include "BeatDetection.h"
#include "ProgramLog.h"
#include "TerrainManager.h"
#include "of3dGraphics.h"
#include "ofAppFrameState.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxFBXMeshMaterial.h"

namespace {

// 1 at both ends of a zone, 0 in its middle.
double zoneWeight(double x) { return 1.0 - (0.5 - 0.5 * std::cos(2.0 * PI * x)); }

// Bar of a meter centred at 0 for a value in -1..1: start and width over +-50 pixels.
void meterBar(float c, float& start, float& width) {
	// For c = -0.5 the bar starts at -25 and is 25 wide, ending at the centre; for c = 0.5 it
	// starts at 0 and is 25 wide.
	if (c < 0) {
		start = ofMap(c, -1, 0, -50, 0, true);
		width = ofMap(c, -1, 0, 50, 0, true);
	} else {
		start = 0;
		width = ofMap(c, 0, 1, 0, 50, true);
	}
}

} // namespace

DogManager::DogManager() {
	dogGroup.setName("Dog");
	// Each parameter takes a name, a default, a minimum and a maximum.
	flockRadius.set("Flock Radius", 3, 1, 10);
	flockLowThresh.set("Flock Low Thresh", 0.2f, 0, 1);
	flockHighThresh.set("Flock High Thresh", 0.6f, 0, 1);
	flockAttraction.set("Flock Attraction", 0.004f, 0.001f, 0.6f);
	flockRepulsion.set("Flock Repulsion", 0.01f, 0.001f, 1.6f);
	flockAlign.set("Flock Align", 0.01f, 0.001f, 0.6f);
	flockPullToAvg.set("Flock Pull To Avg", 0.01f, 0, 1);
	flockPullToAvgMinDist.set("Flock Pull To Avg Min Dist", 50, 0, 60);
	flockPullToAvgMaxDist.set("Flock Pull To Avg Max Dist", 50, 0, 100);
	dogMinSpeed.set("Dog Min Speed", 0.2f, 0.01f, 2);
	dogMaxSpeed.set("Dog Max Speed", 1, 0.1f, 4);
	dogFbxAnimMinSpeed.set("Dog FbxAnim Min Speed", 0.6f, 0, 1);
	dogFbxAnimMaxSpeed.set("Dog FbxAnim Max Speed", 1.5f, 0, 3);
	dogMaxAddXForce.set("Dog Max Add X Force", 0.03f, 0, 1);
	dogMaxAddZForce.set("Dog Max Add Z Force", 0.03f, 0, 1);
	dogMaxTurnAngle.set("Dog MaxTurn Angle", 0.3f, 0, 2);
	dogNoiseStrength.set("Dog Noise Strength", 0.3f, 0, 2);
	dogPlaneNormVelMult.set("Dog Plane Norm Vel Mult", 0.3f, 0, 2);
	dogPlaneNormSpeedReduce.set("Dog Plane Norm Speed Reduce", 0, 0, 0.15f);
}

// Releases the dogs while the model and the world they use are still alive.
DogManager::~DogManager() { exit(); }

void DogManager::setupParams() {
	for (ofParameter<float>* p :
	     {&flockRadius, &flockLowThresh, &flockHighThresh, &flockAttraction, &flockRepulsion, &flockAlign,
	      &flockPullToAvg, &flockPullToAvgMinDist, &flockPullToAvgMaxDist, &dogMinSpeed, &dogMaxSpeed,
	      &dogFbxAnimMinSpeed, &dogFbxAnimMaxSpeed, &dogMaxAddXForce, &dogMaxAddZForce, &dogMaxTurnAngle,
	      &dogNoiseStrength, &dogPlaneNormVelMult, &dogPlaneNormSpeedReduce}) {
		// The group stays empty until this runs.
		dogGroup.add(*p);
	}
}

void DogManager::setup(std::shared_ptr<ofxBulletWorldRigid> w) {
	ofxFBXSceneSettings settings;
	settings.importBones = true;
	settings.importMaterials = true;
	settings.importTextures = true;
	settings.importShapes = true;
	settings.importGobos = false;
	settings.importAnimations = true;
	settings.cacheAnimations = false;
	if (dogModel.load("dog7-Texturedsm.fbx", settings)) {
		ProgramLog() << "testApp :: loaded the scene OK";
	} else {
		// A failed load is only logged, and setup carries on with the model as it is.
		ProgramLog() << "testApp :: Error loading the scene";
	}

	// The dogs draw with whatever texture is bound around them: the atlas.
	for (auto& mesh : dogModel.getMeshes()) {
		const fbx::Node* node = mesh->fbxMesh ? mesh->fbxMesh->node(0) : nullptr;
		for (int j = 0; j < mesh->getNumSubMeshes(); ++j) {
			if (ofxFBXMeshMaterial* material = dogModel.getMaterialOf(node, j)) material->disable();
		}
	}

	// Kept for addDog, which hands it to every new dog.
	world = w;
	// A failed load leaves the texture unallocated, and draw then binds nothing.
	ofLoadImage(atlasTexture, "dog7-Textured-multi.png");
}

void DogManager::updateAddedForce(float dt) {
	// Equals 1 at 60 Hz; every per-frame rate below is multiplied by it.
	const float fm = 60 * dt;
	const float X = dogMaxAddXForce;
	const float Z = dogMaxAddZForce;
	// On the ground the vertical parts are zeroed each frame, even with no detector.
	if (!bFloating) {
		targetForce.y = 0;
		addedForce.y = 0;
	}
	// Without a detector the x and z forces keep their values and neither decay nor change.
	if (!beatDetection) return;
	const float amp = beatDetection->ampPulse;
	// With amp 1 and speedBoost 0.1 at 60 Hz, the target gains 0.005 + 0.005 = 0.01 in z per
	// frame, up to the clamp at Z.
	targetForce.z += amp * 0.005f * fm + speedBoost * 0.05f * fm;
	swayAmount = ofClamp(swayAmount, 0, 1);
	// The sway term uses the frame state's deltaTime, not dt. A 1 pixel move to the right adds
	// -0.05, already beyond the default clamp of 0.03.
	targetForce.x += ofAppFrameState::deltaTime * swayAmount * swayAmount * std::cos(swayAngle) * 0.5f * 60 +
	                 (ofAppFrameState::mouseScreenPos.x - ofAppFrameState::mouseScreenPrevPos.x) * (-0.05f) * fm;
	targetForce.x = ofClamp(targetForce.x, -X, X);
	targetForce.z = ofClamp(targetForce.z, -Z, Z);
	if (bFloating) {
		targetForce.x *= 1 - 0.1f * fm;
		targetForce.z *= 1 - 0.1f * fm;
		// Only x and z are clamped, so while floating the upward target grows by 0.098 every
		// frame.
		targetForce.y += 0.098f * fm;
	}
	const float r = 0.1f * fm;
	// The applied force follows the target by 10 % per 60 Hz frame.
	addedForce.x = ofLerp(addedForce.x, targetForce.x, r);
	addedForce.y = ofLerp(addedForce.y, targetForce.y, r);
	addedForce.z = ofLerp(addedForce.z, targetForce.z, r);
	// Changed after the easing, so holding the up arrow shows in addedForce from the next frame.
	if (ofGetKeyPressed(OF_KEY_UP)) targetForce.z = ofLerp(targetForce.z, Z, 0.3f * fm);
	// A forward floor: at the default Z of 0.03 the flock is always pushed at least 0.003 in z,
	// before the 1 % decay below.
	if (addedForce.z < 0.1f * Z) addedForce.z = 0.1f * Z;
	addedForce.x = ofClamp(addedForce.x, -X, X);
	addedForce.z = ofClamp(addedForce.z, -Z, Z);
	addedForce *= 1 - 0.01f * fm;
	// The targets decay only after they were used, so the next frame starts from a smaller target
	// unless beats or the mouse refill it.
	targetForce.x *= 1 - 0.025f * fm;
	targetForce.z *= 1 - 0.05f * fm;
	swayAmount *= 1 - r;
	// Decays 1 % a frame, grows with amplitude and stays in 0.1..1.2, the same range that
	// beatEvent keeps.
	speedBoost = ofClamp(speedBoost * (1 - 0.01f * fm) + amp * 0.005f * fm, 0.1f, 1.2f);
}

void DogManager::flock() {
	const size_t n = dogs.size();
	if (!bFlocking || n < 2) return;
	const float R = flockRadius;
	const float R2 = R * R;
	const float low = flockLowThresh;
	const float high = flockHighThresh;
	for (size_t i = 0; i < n; ++i) {
		DoggieTuvo& a = *dogs[i];
		for (size_t j = i + 1; j < n; ++j) {
			DoggieTuvo& b = *dogs[j];
			const ofVec3f d = a.particle.position - b.particle.position;
			const float dsq = d.lengthSquared();
			// Written as !(R2 > dsq), so a pair at or beyond the radius, or with a NaN distance,
			// is skipped.
			if (!(R2 > dsq)) continue;
			const float len = std::sqrt(dsq);
			// Two dogs on one spot have no direction between them: part them along x.
			const ofVec3f dir = len > 0 ? d / len : ofVec3f(1, 0, 0);
			// dir points from b to a, so a records b only when heading towards it, and b records a
			// only when heading towards a.
			if (a.heading.dot(dir) < 0) a.addNeighbor(b.particle.position);
			if (b.heading.dot(dir) > 0) b.addNeighbor(a.particle.position);

			// Zones are fractions of the squared radius. At R 3 a distance of 1.5 gives pct 0.25,
			// which lies in the default alignment zone of 0.2..0.6.
			const float pct = dsq / R2;
			if (low > pct) {
				// The push grows as 1/pct. Dogs on one spot, or so close that it has no finite
				// value, are pushed as if 1 % of the zone apart.
				const float ratio = low / pct;
				// With low 0.2 and pct 0.1 the ratio is 2, so the push equals flockRepulsion; the
				// push falls to 0 at the zone's edge.
				const float f = ((std::isfinite(ratio) ? ratio : 100.0f) - 1) * flockRepulsion;
				a.flockForce += dir * f;
				b.flockForce -= dir * f;
			} else if (high > pct) {
				// With the defaults, pct 0.2 aligns with the full flockAlign and pct 0.4 with no
				// force at all.
				const float f = flockAlign * static_cast<float>(zoneWeight((double(pct) - low) / (double(high) - low)));
				a.flockForce += b.heading * f;
				b.flockForce += a.heading * f;
			} else if (high < 1) {
				const float f = flockAttraction * static_cast<float>(zoneWeight((double(pct) - high) / (1.0 - high)));
				// Each dog is drawn towards the other, since dir points from b to a.
				a.flockForce -= dir * f;
				b.flockForce += dir * f;
			}
		}
	}
}

void DogManager::update(float dt) {
	updateAddedForce(dt);
	// Cleared here because flock() refills them from scratch.
	for (auto& dog : dogs) dog->neighbors.clear();
	const float t = ofGetElapsedTimef();

	flock();

	// With a still flock u is zero, so no dog counts as ahead or behind.
	const ofVec3f u = avgVelocity.lengthSquared() > 0 ? avgVelocity.getNormalized() : ofVec3f(0, 0, 0);
	const float minDist = flockPullToAvgMinDist;
	const float maxDist = flockPullToAvgMaxDist;
	for (auto& dogPtr : dogs) {
		DoggieTuvo& dog = *dogPtr;
		dog.bAheadOfFlock = false;
		dog.bBehindFlock = false;
		dog.maxSpeed = dogMaxSpeed;
		dog.maxTurnAngle = dogMaxTurnAngle;
		dog.minSpeed = dogMinSpeed;
		dog.speedBoost = ofClamp(speedBoost, 0, 1);
		dog.planeNormVelMult = dogPlaneNormVelMult;
		dog.animMinSpeed = dogFbxAnimMinSpeed;
		dog.animMaxSpeed = dogFbxAnimMaxSpeed;
		dog.particle.addForce(addedForce);

		const ofVec3f toAvg = avgPosition - dog.particle.position;
		const float dist = toAvg.length();
		const ofVec3f dirAvg = dist > 0 ? toAvg / dist : toAvg;
		const float a = u.dot(dirAvg);
		// An a below -0.5 means the dog lies ahead of the average along the flock's heading; an a
		// above 0.5 means it trails behind.
		if (dist > maxDist) {
			if (a < -0.5f) dog.bAheadOfFlock = true;
			if (a > 0.5f) {
				dog.bBehindFlock = true;
				// A dog that is left behind and also dead has its particle marked dead.
				if (dog.isDead()) dog.particle.bDead = true;
			}
		}
		if (dist > minDist) {
			// The pull grows from 0 at minDist to flockPullToAvg at maxDist and stays there
			// beyond. With 20 and 60, a dog 40 away gets half.
			ofVec3f pull = dirAvg * ofMap(dist, minDist, maxDist, 0, flockPullToAvg, true);
			// Dogs ahead are pulled back more gently: a = -1 keeps 20 % of the pull and a = -0.5
			// keeps all of it.
			if (dog.bAheadOfFlock) pull *= ofMap(a, -1, -0.5f, 0.2f, 1, true);
			dog.particle.addForce(pull);
		}

		const ofVec3f q = dog.getPosition() * 0.003f;
		const float wx = ofSignedNoise(q.x, q.z, t);
		const float wy = ofSignedNoise(q.y, q.x, t);
		const float wz = ofSignedNoise(q.x, q.y, t);
		// The wander has a vertical part only while floating.
		dog.particle.addForce(ofVec3f(wx, bFloating ? wy : 0, wz) * static_cast<float>(dogNoiseStrength));

		if (bFloating) {
			dog.updateFloating(dt);
			dog.lateUpdateFloating(dt);
		} else {
			dog.update(dt);
			dog.lateUpdate(dt);
		}
	}

	dogs.erase(std::remove_if(dogs.begin(), dogs.end(), DoggieTuvo::shouldRemove), dogs.end());
	// addDog appends, so trimming from the front drops the oldest dogs and keeps the newest 60.
	if (dogs.size() > static_cast<size_t>(MAX_DOGS)) dogs.erase(dogs.begin(), dogs.end() - MAX_DOGS);
	// Above 55 dogs, each update murders the oldest one.
	if (dogs.size() > static_cast<size_t>(MAX_DOGS - 5)) dogs.front()->murder();

	// Computed after the step, so the next update's pull and addDog see this frame's positions.
	calculateAvgDogPosition();
}

void DogManager::calculateAvgDogPosition() {
	const size_t n = dogs.size();
	ofVec3f meanVel, meanPos;
	for (const auto& dog : dogs) {
		meanVel += dog->particle.velocity;
		meanPos += dog->getPosition();
	}
	if (n > 0) {
		meanVel /= static_cast<float>(n);
		meanPos /= static_cast<float>(n);
	}
	avgVelocity = meanVel;
	// Eased 10 % per call and kept at height 0. With no dogs the mean is zero, so the average
	// drifts towards the origin.
	avgPosition.x = 0.9f * avgPosition.x + 0.1f * meanPos.x;
	avgPosition.z = 0.9f * avgPosition.z + 0.1f * meanPos.z;
	avgPosition.y = 0;
	// With no dogs weightedPosition keeps its last value.
	if (n == 0) return;

	float W = 0;
	ofVec3f m;
	for (const auto& dog : dogs) {
		const float w = dog->getCamInfluence();
		W += w;
		m += dog->getPosition() * w;
	}
	m = W > 0 ? m / W : ofVec3f(0, 0, 0);
	// tau is the mean influence, and it blends the influence-weighted centre with the eased
	// average. Four dogs whose influences sum to 2 give tau 0.5, a point halfway between the two.
	const float tau = W / static_cast<float>(n);
	const ofVec3f p(m.x * tau + avgPosition.x * (1 - tau), 0, m.z * tau + avgPosition.z * (1 - tau));
	// The blend takes its height from the terrain and is then eased 20 % per call.
	const ofVec3f g = TerrainManager::__instance.getPointOnPlane(p);
	weightedPosition = weightedPosition * 0.8f + g * 0.2f;
}

void DogManager::beatEvent(BeatCode code, BinRect const*) {
	if (!beatDetection) return;
	const float e = beatDetection->getAvgBinEnergy();
	const float dt = ofAppFrameState::deltaTime;
	// Only low-band beats speed the flock up. Every event, amplitude events included, advances the
	// sway angle and adds to the sway amount in proportion to the average band energy.
	if (code == BeatCode::LowBand) speedBoost += dt * 0.025f * e * 60;
	swayAngle += dt * 0.015f * 60;
	swayAmount += dt * e * 0.01f * 60;
	speedBoost = ofClamp(speedBoost, 0.1f, 1.2f);
}

std::shared_ptr<DoggieTuvo> DogManager::addDog() {
	// With the default max distance of 50, a new dog appears 65 from the average, 10 to 30 degrees
	// to either side of the flock's heading in the xz plane.
	const float distance = 1.3f * flockPullToAvgMaxDist;
	ofVec2f v(avgVelocity.x, avgVelocity.z);
	if (v.length() > 0) v.normalize();
	const float degrees = ofRandom(0, 1) > 0.5f ? ofRandom(10, 30) : ofRandom(-10, -30);
	const float angle = degrees * static_cast<float>(PI / 180.0);
	const float rx = v.x * std::cos(angle) - v.y * std::sin(angle);
	const float rz = v.y * std::cos(angle) + v.x * std::sin(angle);
	ofVec3f position;
	if (!dogs.empty()) {
		// A still flock has v at zero, so the new dog appears at the average itself.
		position.set(avgPosition.x + rx * distance, avgPosition.y, avgPosition.z + rz * distance);
	} else {
		// The first dog is placed 78 ahead of the average in z, with a little sideways jitter.
		position.set(avgPosition.x + ofRandom(-2, 2), avgPosition.y, avgPosition.z + 78);
	}
	return addDog(position, avgVelocity);
}

std::shared_ptr<DoggieTuvo> DogManager::addDog(ofVec3f position, ofVec3f velocity) {
	auto dog = std::make_shared<DoggieTuvo>();
	// Uses the model and the world that setup stores.
	dog->setup(dogModel, world);
	dog->particle.position = position;
	dog->particle.prevPosition = position;
	dog->setPosition(position);
	dog->particle.velocity = velocity;
	// A zero velocity gives a zero heading.
	dog->heading = velocity.lengthSquared() > 0 ? velocity.getNormalized() : ofVec3f(0, 0, 0);
	// The dog takes one step at 1/60 s before it joins the list, without the flock or the shared
	// force.
	dog->update(1 / 60.0f);
	dog->lateUpdate(1 / 60.0f);
	dogs.push_back(dog);
	return dog;
}

void DogManager::killOldYeller() {
	// Drops the oldest dog at once, without murder().
	if (!dogs.empty()) dogs.erase(dogs.begin());
}

void DogManager::exit() { dogs.clear(); }

void DogManager::draw() {
	ofSetColor(255, 255, 255, 255);
	if (atlasTexture.isAllocated()) atlasTexture.bind();
	for (auto& dog : dogs) dog->draw();
	if (atlasTexture.isAllocated()) atlasTexture.unbind();
}

void DogManager::drawSkeletons() {
	for (auto& dog : dogs) dog->drawSkeletons(0.2f);
}

void DogManager::drawIntoTerrain(float w, float h) {
	for (auto& dog : dogs) dog->drawIntoTerrain(w, h);
}

void DogManager::drawDebug() {
	const float R = flockRadius;
	for (auto& dogPtr : dogs) {
		DoggieTuvo& dog = *dogPtr;
		const ofVec3f pos = dog.getPosition();
		ofNoFill();
		ofPushMatrix();
		ofTranslate(pos);
		ofSetLineWidth(2);
		if (dog.boostAmount > 0) {
			ofSetColor(255, 255, 0);
		} else {
			ofSetColor(255, 0, 255);
		}
		// The heading line grows from R x flockHighThresh at minSpeed to R at maxSpeed.
		const float len = ofMap(dog.rawSpeed, dog.minSpeed, dog.maxSpeed, R * flockHighThresh, R, true);
		ofLine(ofVec3f(0, 0, 0), dog.heading * len);
		ofSetLineWidth(1);
		ofRotateX(90);
		ofSetColor(255, 0, 0);
		ofCircle(0, 0, R * flockLowThresh);
		ofSetColor(0, 255, 0);
		ofCircle(0, 0, R * flockHighThresh);
		ofSetColor(0, 0, 255);
		ofCircle(0, 0, R);
		ofPopMatrix();
		ofFill();

		ofSetColor(40, 40, 40);
		for (const ofVec3f& nb : dog.neighbors) {
			ofVec3f diff = nb - pos;
			if (diff.lengthSquared() > 0) diff.normalize();
			ofLine(pos, pos + diff * (R * flockHighThresh));
		}
		if (dog.bAheadOfFlock) {
			ofSetColor(0, 255, 0);
			ofDrawBox(pos.x, pos.y - 1, pos.z + 1, 1);
		}
		if (dog.bBehindFlock) {
			ofSetColor(255, 0, 0);
			ofDrawBox(pos.x, pos.y - 1, pos.z - 1, 1);
		}
		ofSetColor(0, 0, 255);
		ofLine(avgPosition, pos);
	}
	ofNoFill();
	ofPushMatrix();
	ofTranslate(avgPosition);
	ofSetColor(255, 255, 0);
	ofDrawSphere(0, 0, 0.25f);
	ofRotateX(90);
	ofSetColor(80, 80, 80);
	ofCircle(0, 0, flockPullToAvgMinDist);
	ofSetColor(140, 140, 140);
	ofCircle(0, 0, flockPullToAvgMaxDist);
	ofPopMatrix();
	ofFill();
	ofSetColor(255, 55, 0);
	ofDrawSphere(weightedPosition, 0.25f);
}

void DogManager::drawDebug2D() {
	float start = 0, width = 0;
	ofPushMatrix();
	ofTranslate(60, 200);
	// The upper bar shows the cosine of the sway angle; the lower bar shows the x target force as
	// a fraction of its clamp.
	meterBar(std::cos(swayAngle), start, width);
	ofSetColor(255, 180, 30);
	ofRect(start, -10, width, 9);
	const float X = dogMaxAddXForce;
	meterBar(X > 0 ? ofClamp(targetForce.x / X, -1, 1) : 0, start, width);
	ofSetColor(255, 0, 160);
	ofRect(start, 1, width, 9);
	ofSetColor(200, 200, 200);
	ofRect(-1, -10, 2, 20);
	ofPopMatrix();

	ofNoFill();
	ofSetColor(60, 60, 60);
	ofPushMatrix();
	ofTranslate(60, 120);
	ofCircle(0, 0, 40);
	if (avgVelocity.lengthSquared() > 0) {
		const ofVec3f v = avgVelocity.getNormalized();
		ofSetColor(200, 90, 230);
		// A compass of the flock's heading in the xz plane, drawn from the circle's edge to its
		// centre.
		ofLine(40 * v.x, 40 * v.z, 0, 0);
	}
	ofPopMatrix();
	ofFill();
}
