/*
 * Moves and animates one dog. update runs the life fades and sets animation speed from smoothed
 * speed. It samples the feet on new animation frames and adds the flock and slope forces. steer
 * then limits turning and keeps the direction within 40 degrees of +z, and limitVelocity clamps
 * speed. lateUpdate seats the node on the terrain, tilts it to the smoothed normal and moves the
 * capsule along. Once the flock floats, the floating pair replaces both, until the particle passes
 * height 20 and is marked dead. feetColors is one table shared by every dog.
 */
#include "DoggieTuvo.h"

#include <cmath>

#include "ProgramLog.h"
#include "TerrainManager.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ofxFBXScene.h"

// Rows are indexed by texRow and columns by texCol, matching the atlas cells setup picks from.
std::vector<std::vector<ofColor>> DoggieTuvo::feetColors;

namespace {

constexpr float kDegToRad = static_cast<float>(PI / 180.0);
// sin and cos of the heading cone's 40 degrees.
constexpr float kConeSin = 0.6427876f;
constexpr float kConeCos = 0.7660445f;

// A standard 2D rotation by degrees: for 90, (1, 0) becomes (0, 1).
ofVec2f turned(const ofVec2f& v, float degrees) {
	const float a = degrees * kDegToRad;
	const float c = std::cos(a), s = std::sin(a);
	return ofVec2f(v.x * c - v.y * s, v.x * s + v.y * c);
}

} // namespace

// Each dog draws its own timings: a first boost 10 to 20 s after birth, a fade-in of 0.5 to 1 s, a
// life of 14 to 25 s and a fade-out of 2 to 4 s. So it is dead 16.5 to 30 s after birth.
DoggieTuvo::DoggieTuvo() {
	const float now = ofGetElapsedTimef();
	nextBoostTime = now + ofRandom(10, 20);
	fadeInDuration = ofRandom(0.5f, 1);
	lifeDuration = ofRandom(14, 25);
	fadeOutDuration = ofRandom(2, 4);
	birthTime = ofGetElapsedTimef();
	// Only the first dog made fills the shared table; later dogs find it filled.
	if (feetColors.empty()) {
		feetColors = {
		        {ofColor(234, 234, 234), ofColor(253, 110, 216), ofColor(240, 233, 46), ofColor(240, 20, 60)},
		        {ofColor(234, 234, 234), ofColor(253, 110, 216), ofColor(240, 20, 60), ofColor(240, 20, 60)},
		};
	}
}

DoggieTuvo::~DoggieTuvo() {
	// The body leaves the world before the world may go.
	capsule.reset();
}

void DoggieTuvo::setup(ofxFBXScene& model, std::shared_ptr<ofxBulletWorldRigid> world) {
	player.setup(&model);
	player.enableAnimations();

	// The capsule exists only when a world does. It is created at the origin with the shown sizes
	// and then made kinematic, so lateUpdate places it rather than the simulation.
	if (world && world->world) {
		capsule = std::make_shared<ofxBulletCapsule>();
		capsule->create(world->world, ofVec3f(0, 0, 0), 0, 0.4f, 0.7f);
		capsule->add();
		if (capsule->bAdded) {
			capsule->enableKinematic();
		} else {
			capsule.reset(); // a full world: the dog runs without a body for sparks and words to hit
		}
	}

	// The player hangs off this node, so moving or turning the dog moves the model. A random start
	// between 0 and 0.8 of the animation keeps dogs out of step.
	player.setParent(*this, false);
	player.tilt(-90);
	player.getCurrentAnimation().setPosition(ofRandom(0, 0.8f));

	// roundf of a uniform 0..1 gives row 0 or 1 about evenly. roundf of 0..3 gives columns 1 and 2
	// twice as often as 0 and 3, since 0 covers only 0..0.5 while 1 covers 0.5..1.5.
	const int row = static_cast<int>(roundf(ofRandom(0, 1)));
	const int col = static_cast<int>(roundf(ofRandom(0, 3)));
	setTexRowCol(row, col);
	speedBoost = 1;
}

// Each model UV is shrunk to a quarter and moved into cell (col, row), with v flipped. Source
// (0.2, 0.6) in row 1, column 2 becomes (0.55, 0.35). The copies are rewritten from the model's
// originals each call, so repeated calls do not compound.
void DoggieTuvo::setTexRowCol(int row, int col) {
	texRow = row;
	texCol = col;
	ofxFBXScene* model = player.getFbxScene();
	// Without a model scene there is nothing to copy from, and only the row and column are kept.
	if (!model) return;
	std::vector<ofMesh>& copies = player.getMeshes();
	auto& sources = model->getMeshes();
	// The player may hold fewer copies than the model has meshes (or the other way round).
	const size_t meshCount = std::min(copies.size(), sources.size());
	for (size_t i = 0; i < meshCount; ++i) {
		const auto& s = sources[i]->getOFMesh().getTexCoords();
		auto& d = copies[i].getTexCoords();
		const size_t n = std::min(s.size(), d.size());
		for (size_t k = 0; k < n; ++k) {
			d[k].x = s[k].x * 0.25f + col * 0.25f;
			d[k].y = (1 - s[k].y) * 0.25f + row * 0.25f;
		}
	}
}

// fadeIn ramps from 0 to 1 over fadeInDuration from birth. fadeOut holds at 1 until fade-in plus
// life has passed, then falls to 0 over fadeOutDuration. With durations 1, 20 and 3, age 0.5 gives
// fadeIn 0.5 and age 22.5 gives fadeOut 0.5.
void DoggieTuvo::updateLife(float now) {
	const float age = now - birthTime;
	fadeIn = ofMap(age, 0, fadeInDuration, 0, 1, true);
	fadeOut = ofMap(age, fadeInDuration + lifeDuration, fadeInDuration + lifeDuration + fadeOutDuration, 1, 0, true);
}

void DoggieTuvo::update(float dt) {
	// fm scales per-frame constants to a 60 fps frame: it is 1 at dt 1/60 and 2 at dt 1/30.
	const float fm = 60 * dt;
	const float now = ofGetElapsedTimef();
	updateLife(now);

	ofxFBXAnimation& anim = player.getCurrentAnimation();
	// Animation speed maps minSpeed..maxSpeed onto animMinSpeed..animMaxSpeed, clamped. With the
	// defaults 1..40 onto 0.6..1.5, a speed of 20.5 gives 1.05.
	anim.setSpeed(ofMap(smoothedSpeed, minSpeed, maxSpeed, animMinSpeed, animMaxSpeed, true));
	player.update();

	// Both trackers are marked stale first, so drawIntoTerrain prints only feet sampled on a frame
	// where the animation advanced.
	leftFootTracker.bUpdated = false;
	rightFootTracker.bUpdated = false;
	if (player.getCurrentAnimation().isFrameNew()) {
		const ofQuaternion q = player.getOrientationQuat();
		leftFootTracker.update(player.getBone("Foot_L", 0), q, particle.position);
		rightFootTracker.update(player.getBone("Foot_R", 0), q, particle.position);
	}

	// When the boost time arrives, the boost switches on and the next one is set 10 to 40 s ahead.
	if (now - nextBoostTime >= 0) {
		boostActive = 1;
		ProgramLog() << "Speed BOOST!!! "
		             << " | " << ofGetFrameNum();
		nextBoostTime = now + ofRandom(10, 40);
	}
	// boostAmount moves by fm/240 per frame toward 1 or 0, so a full ramp takes four seconds at
	// any frame rate. Each frame also has about a 1% chance of ending the boost.
	const float boostStep = fm / 240;
	boostAmount += boostActive > 0 ? boostStep : -boostStep;
	boostAmount = ofClamp(boostAmount, 0, 1);
	if (boostActive > 0 && ofRandom(0, 1) > 0.99f) boostActive = 0;

	// Flock forces act only in the ground plane. The terrain normal's x and z push the dog
	// downhill, scaled by planeNormVelMult and fm.
	flockForce.y = 0;
	particle.addForce(flockForce);
	particle.addForce(ofVec3f(terrainNormal.x * planeNormVelMult * fm, 0, terrainNormal.z * planeNormVelMult * fm));

	steer(fm);
	limitVelocity(dt);

	// Speed is smoothed 90/10 per frame and the velocity is rebuilt along heading. A raw jump from
	// 0 to 10 gives a smoothed speed of 1 on the first frame.
	rawSpeed = particle.velocity.length();
	smoothedSpeed = 0.9f * smoothedSpeed + 0.1f * rawSpeed;
	particle.velocity = heading * smoothedSpeed;
	particle.position += particle.velocity;
	setPosition(particle.position);

	// After the move the velocity drops to about 96% at 60 fps; this damped value is the raw speed
	// read next frame.
	const float drag = 1 + 0.04f * fm;
	if (drag != 0) particle.velocity /= drag;
	particle.prevPosition = particle.position;
	particle.acceleration.set(0, 0, 0);
	flockForce.set(0, 0, 0);

	// terrainNormal resets to up before the query, so it stays up when the query leaves it alone.
	// The smoothed normal moves 30% toward it each frame.
	terrainNormal.set(0, 1, 0);
	TerrainManager::__instance.getPointOnPlane(getPosition(), terrainPoint, terrainNormal, terrainTexCoord);
	smoothedTerrainNormal = smoothedTerrainNormal * 0.7f + terrainNormal * 0.3f;

	// Heading against the normal means climbing. smoothedSpeed is divided by 1 + dt*60*k, where k
	// maps d from 0..-1 onto 0..planeNormVelMult. At d = -0.5, 60 fps and multiplier 1, speed is
	// divided by 1.5.
	const float d = terrainNormal.dot(heading);
	if (d < 0) smoothedSpeed /= 1 + dt * ofMap(d, 0, -1, 0, planeNormVelMult, true) * 60;

	// limitVelocity has used this frame's count, so the flock's next addNeighbor calls start from
	// zero.
	neighborCount = 0;
}

// Works in the x-z plane. c is the velocity after this frame's acceleration, and theta is its
// signed turn from the current velocity in degrees. A turn past maxTurnAngle either way becomes
// the current direction turned by the limit, at c's length. The y velocity is dropped, and heading
// becomes the unit direction, or zero for a stopped dog.
void DoggieTuvo::steer(float fm) {
	const ofVec2f v(particle.velocity.x, particle.velocity.z);
	const ofVec2f a(particle.acceleration.x, particle.acceleration.z);
	const ofVec2f c = v + a * fm;
	const float len = c.length();
	float theta = std::atan2(v.x * c.y - v.y * c.x, v.x * c.x + v.y * c.y) * 180 / static_cast<float>(PI);
	ofVec2f r;
	if (theta > maxTurnAngle) {
		r = turned(v, maxTurnAngle).getNormalized() * len;
		theta = maxTurnAngle;
	} else {
		r = v + c;
	}
	if (theta < -maxTurnAngle) r = turned(v, -maxTurnAngle).getNormalized() * len;

	// phi is measured from +z toward +x. Past 40 degrees either way, r becomes the cone edge at
	// the same length, so phi 60 turns into (sin 40, cos 40) times len.
	const float phi = std::atan2(r.x, r.y) * 180 / static_cast<float>(PI);
	if (phi > 40) {
		r = ofVec2f(kConeSin, kConeCos) * len;
	} else if (phi < -40) {
		r = ofVec2f(-kConeSin, kConeCos) * len;
	}
	particle.velocity.set(r.x, 0, r.y);
	heading = particle.velocity.lengthSquared() > 0 ? particle.velocity.getNormalized() : ofVec3f(0, 0, 0);
}

// Speed is only changed outside the band the test sets: squared speed against maxSpeed or minSpeed
// squared, times speedBoost. Above it the velocity becomes heading*cap*fm; below it,
// heading*floor*fm. With no neighbours, no boost and fadeOut 1, cap is 1.15*40 = 46. Five or more
// neighbours remove the 15%, and cap falls to zero as the dog fades out.
void DoggieTuvo::limitVelocity(float dt) {
	const float fm = 60 * dt;
	const float crowd = ofMap(static_cast<float>(neighborCount), 0, 5, 1.15f, 1, true);
	float cap = (boostAmount * 0.1f + 1) * maxSpeed * speedBoost * crowd * fadeOut;
	float floor = minSpeed;
	// A dog ahead of the flock has both limits divided by 1 + 0.15*fm, which is 1.15 at 60 fps.
	if (bAheadOfFlock) {
		const float k = 1 + 0.15f * fm;
		cap /= k;
		floor /= k;
	}
	const float s2 = particle.velocity.lengthSquared();
	if (s2 > maxSpeed * maxSpeed * speedBoost) {
		particle.velocity = heading * cap * fm;
	} else if (minSpeed * minSpeed * speedBoost > s2) {
		particle.velocity = heading * floor * fm;
	}
}

void DoggieTuvo::lateUpdate(float) {
	player.lateUpdate();
	setPosition(getX(), terrainPoint.y, getZ());
	ofVec3f h(heading.x, 0, heading.z);
	if (h.lengthSquared() > 0) h.normalize();
	ofQuaternion q1, q2;
	q1.makeRotate(ofVec3f(0, 0, 1), h);
	q2.makeRotate(ofVec3f(0, 1, 0), smoothedTerrainNormal);
	setOrientation(q1 * q2);
	if (capsule && capsule->getRigidBody()) {
		btTransform t = capsule->getRigidBody()->getWorldTransform();
		t.setOrigin(btVector3(getX(), getY() + 0.7f, getZ()));
		capsule->getRigidBody()->setCenterOfMassTransform(t);
	}
}

// Replaces update while the flock floats, with no steering or terrain. Damping, accumulated
// acceleration and a cap of maxSpeed*speedBoost*60*dt move the particle. Above height 20 it is
// marked dead, which shouldRemove then reports.
void DoggieTuvo::updateFloating(float dt) {
	player.update();
	particle.addDamping(0.1f * dt);
	particle.velocity += particle.acceleration;
	const float cap = maxSpeed * speedBoost * dt * 60;
	const float s2 = particle.velocity.lengthSquared();
	if (s2 > cap * cap && s2 > 0) particle.velocity.scale(cap);
	particle.position += particle.velocity;
	particle.acceleration.set(0, 0, 0);
	setPosition(particle.position);
	if (particle.position.y > 20) particle.bDead = true;
}

// Releases the capsule, as the destructor does, so a floating dog has no body.
void DoggieTuvo::lateUpdateFloating(float) {
	player.lateUpdate();
	setPosition(getPosition());
	capsule.reset();
}

void DoggieTuvo::draw() {
	ofSetColor(255, 255, 255, 255);
	player.draw();
}

void DoggieTuvo::drawSkeletons(float size) { player.drawSkeletons(size); }

void DoggieTuvo::drawIntoTerrain(float w, float h) {
	// Print radius maps smoothed speed onto 1..14, so faster dogs leave bigger prints.
	const float radius = ofMap(smoothedSpeed, minSpeed, maxSpeed, 1, 14, true);
	TerrainManager& terrain = TerrainManager::__instance;
	for (DoggieTracker* foot : {&rightFootTracker, &leftFootTracker}) {
		if (!foot->bDown || !foot->bUpdated) continue;
		ofVec3f point, normal;
		ofVec2f tcoord(0, 0);
		// Off the terrain there is no canvas point under the foot: no print.
		if (!terrain.getPointOnTerrain(foot->worldPosition, point, normal, tcoord)) continue;
		ofSetColor(getFeetColor());
		// Texture coordinates wrap into 0..1 so prints from repeated tiles land on the canvas: u =
		// 1.3 on a 1024-wide canvas draws at x 307.2.
		ofCircle(ofWrap(tcoord.x, 0, 1) * w, ofWrap(tcoord.y, 0, 1) * h, radius);
	}
}

// texRow and texCol are clamped into the table, so any values give a colour. An empty table or row
// gives 234 grey.
ofColor DoggieTuvo::getFeetColor() const {
	if (feetColors.empty()) return ofColor(234, 234, 234);
	const auto& row = feetColors[static_cast<size_t>(ofClamp(texRow, 0, static_cast<int>(feetColors.size()) - 1))];
	if (row.empty()) return ofColor(234, 234, 234);
	return row[static_cast<size_t>(ofClamp(texCol, 0, static_cast<int>(row.size()) - 1))];
}

void DoggieTuvo::addNeighbor(ofVec3f position) {
	// Each call counts one neighbour toward limitVelocity's crowd factor for this frame.
	++neighborCount;
	neighbors.push_back(position);
}

// The dog's weight follows its fades: fadeIn while appearing, then fadeOut while leaving,
// otherwise 1.
float DoggieTuvo::getCamInfluence() const {
	if (fadeIn < 1) return fadeIn;
	if (fadeOut < 1) return fadeOut;
	return 1;
}

bool DoggieTuvo::isDead() const { return fadeOut <= 0; }

// Only a fully faded-in dog that has not started fading is affected. Moving birthTime back puts it
// 1% into its fade-out, so with 3 s it fades over about 2.97 s.
void DoggieTuvo::murder() {
	if (fadeIn < 1 || fadeOut < 1) return;
	birthTime = ofGetElapsedTimef() - fadeInDuration - lifeDuration - 0.01f * fadeOutDuration;
}

// Removal follows particle.bDead, which updateFloating sets, not isDead.
bool DoggieTuvo::shouldRemove(std::shared_ptr<DoggieTuvo> const& dog) { return dog->particle.bDead; }
