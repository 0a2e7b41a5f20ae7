/*
 * Simulates two kinds of particles for a beat-driven effect and paints them into the terrain
 * canvas. Line sparks are moved by noise, gravity and damping; physics spheres live in a Bullet
 * world. update returns until a BeatDetection is set, then steps the sparks, rebuilds the line
 * mesh from the survivors and ages and culls the spheres. A spark that the upward ray finds under
 * a body is flagged in one update and removed in the next, so drawIntoTerrain must run between two
 * updates to paint it.
 */
#include "SparkEmitter.h"

#include <algorithm>

#include "BeatDetection.h"
#include "CameraManager.h"
#include "TerrainManager.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"

namespace {

constexpr float kNoiseScale = 0.0001f;
constexpr float kNoiseForce = 0.6f;
constexpr float kGravity = -0.9f;
constexpr float kDamping = 0.1f;
// With the kept acceleration the step's velocity factor reaches -1 at fm / mass = 2 (1 + d) / d = 22.
constexpr float kMaxStepScale = 21.5f;
constexpr float kTrailMinSquared = 0.001f;
constexpr float kRayLength = 20.0f;
constexpr float kYoungAge = 0.5f;
constexpr float kColorLerp = 0.1f;
constexpr float kSphereYoungAge = 0.15f;
constexpr float kSphereMoveSquared = 0.09f;
constexpr float kBehindCamera = 5.0f;
// A longer stroke crossed the canvas edge: the two ends lie on different copies of the canvas.
constexpr float kMaxStrokeSquared = 360000.0f;

// Drops elements from the front, which holds the oldest because additions are pushed to the back:
// 70 spheres with a cap of 60 lose the first 10. A negative cap means no limit.
template <class T>
void keepNewest(std::vector<T>& list, int cap) {
	if (cap >= 0 && list.size() > static_cast<size_t>(cap)) {
		list.erase(list.begin(), list.begin() + (list.size() - static_cast<size_t>(cap)));
	}
}

// The canvas pixel under a world position; false off the terrain, where nothing is painted.
bool canvasPoint(const TerrainManager& terrain, const ofVec3f& pos, ofVec2f& pixel) {
	ofVec3f point;
	ofVec3f normal;
	ofVec2f tcoord(0, 0);
	if (!terrain.getPointOnTerrain(pos, point, normal, tcoord)) {
		return false;
	}
	pixel = terrain.getMeshTcoordInFboSpace(tcoord);
	return true;
}

} // namespace

SparkEmitter::SparkEmitter()
    : startColor(255, 255, 0), endColor(240, 20, 60), largeStartColor(255, 255, 255), largeEndColor(255, 255, 255) {
	sparkMesh.setMode(OF_PRIMITIVE_LINES);
}

void SparkEmitter::setup(std::shared_ptr<ofxBulletWorldRigid> aWorld) {
	maxSpheres = 60;
	world = std::move(aWorld);
}

void SparkEmitter::setBeatDetection(BeatDetection* detector) { beatDetection = detector; }

float SparkEmitter::avgBinEnergy() const { return beatDetection ? beatDetection->getAvgBinEnergy() : 0.0f; }

void SparkEmitter::update(float dt) {
	if (!beatDetection) return;
	// fm counts 60 fps frames in this step: dt = 1/30 gives 2, so per-frame rates follow real
	// time.
	const float fm = 60.0f * dt;
	updateSparks(fm, dt);
	rebuildMesh();
	// Energy at or below 0.3 gives width 2, at or above 0.7 gives 4, and 0.5 gives 3.
	lineWidth = ofMap(beatDetection->getAvgBinEnergy(), 0.3f, 0.7f, 2, 4, true);
	updateSpheres(fm, dt);
}

void SparkEmitter::updateSparks(float fm, float dt) {
	const float t = ofGetElapsedTimef();
	const float s = kNoiseScale;
	const bool canRay = world && world->world;
	for (Spark& spark : sparks) {
		ofxParticle3D& particle = spark.particle;
		const ofVec3f p = particle.position;
		// The trail catches up only after a move longer than about 0.032 units (the square root of
		// 0.001), so a nearly still spark keeps an older tail and stays visible.
		if (p.squareDistance(spark.trailPos()) > kTrailMinSquared) {
			spark.trailPos() = p;
		}
		// Grounded by the last update's ray, and painted since.
		if (spark.bHitTerrain) {
			// Such a spark is erased at the end of this update, after drawIntoTerrain painted it.
			particle.bDead = true;
		}

		ofVec3f noise(ofSignedNoise(p.x * s, p.z * s, t), ofSignedNoise(p.y * s, p.x * s, t),
		              ofSignedNoise(p.x * s, p.y * s, t));
		particle.addForce(noise * kNoiseForce);
		particle.addForce(ofVec3f(0, kGravity, 0));
		particle.addDamping(kDamping);

		// The acceleration stays: the next update's damping replaces it.
		const ofVec3f a = particle.mass != 0 ? particle.acceleration / particle.mass : particle.acceleration;
		// The cap scales with mass: mass 0.1 allows at most 2.15 frames, so a long step with fm =
		// 5 advances velocity as if 2.15 frames passed; mass 0 uses 21.5.
		const float frames = std::min(fm, kMaxStepScale * (particle.mass != 0 ? particle.mass : 1));
		particle.velocity += a * frames;
		// Units per frame at 60 frames per second.
		particle.position += particle.velocity;

		// With lifespan 2 s and fm 1, age grows by 1/120 per update and reaches 1 after 120
		// updates, 2 seconds at 60 fps.
		spark.age += (1.0f / 60.0f) / spark.lifespan * fm;
		if (spark.age >= 1) {
			particle.bDead = true;
		}
		if (spark.age < kYoungAge) {
			// Until half its life the colour is reset each update, so the lerp below shows only
			// one 10% step toward endColor at 60 fps; after that the steps compound.
			spark.color = startColor;
		}
		spark.age = ofClamp(spark.age, 0, 1);
		spark.color.lerp(endColor, kColorLerp * dt * 60.0f);

		// Under the terrain, or under any other body close above, counts as grounded.
		if (canRay) {
			const ofVec3f& q = particle.position;
			// The ray runs 20 units straight up from the spark, so any hit means a body lies above
			// it.
			if (world->raycastTest(q, q + ofVec3f(0, kRayLength, 0), -1).hit) {
				spark.bHitTerrain = true;
			}
		}
	}
	sparks.erase(std::remove_if(sparks.begin(), sparks.end(), [](const Spark& spark) { return spark.isDead(); }),
	             sparks.end());
	keepNewest(sparks, maxSparks);
}

void SparkEmitter::rebuildMesh() {
	std::vector<ofVec3f>& vertices = sparkMesh.getVertices();
	std::vector<ofFloatColor>& colors = sparkMesh.getColors();
	// Two vertices per spark, head then trail, so OF_PRIMITIVE_LINES draws one segment per spark.
	vertices.resize(sparks.size() * 2);
	colors.resize(sparks.size() * 2);
	size_t v = 0;
	for (const Spark& spark : sparks) {
		const ofFloatColor c(spark.color);
		vertices[v] = spark.particle.position;
		colors[v++] = c;
		vertices[v] = spark.trailPos();
		colors[v++] = c;
	}
}

void SparkEmitter::updateSpheres(float fm, float dt) {
	const ofVec3f camera = CameraManager::__instance.getCamera()->getPosition();
	for (auto& ball : spheres) {
		ball->age = ofClamp(ball->age + (1.0f / 60.0f) / ball->lifespan * fm, 0, 1);
		if (ball->age < kSphereYoungAge) {
			ball->color = largeStartColor;
		}
		ball->color.lerp(largeEndColor, ball->colorLerpSpeed * dt * 60.0f);

		const ofVec3f q = ball->sphere->getPosition();
		// lastPos moves only after the sphere has travelled more than 0.3 units (the square root
		// of 0.09); prevPos keeps the point before that, giving the next stroke.
		if (q.squareDistance(ball->lastPos) > kSphereMoveSquared) {
			ball->bMoved = true;
			ball->prevPos = ball->lastPos;
			ball->lastPos = q;
		}
		// Spheres whose z is more than 5 below the camera's are culled.
		if (q.z < camera.z - kBehindCamera) {
			ball->bRemove = true;
		}
	}
	spheres.erase(std::remove_if(spheres.begin(), spheres.end(),
	                             [](const std::shared_ptr<SparkSphere>& ball) { return ball->bRemove; }),
	              spheres.end());
	keepNewest(spheres, maxSpheres);
}

void SparkEmitter::draw() {
	ofSetColor(240, 20, 60);
	ofSetLineWidth(lineWidth);
	sparkMesh.draw();
	ofSetLineWidth(1);
	for (auto& ball : spheres) {
		ofSetColor(ball->color);
		ball->sphere->draw();
	}
}

void SparkEmitter::drawIntoTerrain(float, float) {
	TerrainManager& terrain = TerrainManager::__instance;
	// Binding an unallocated canvas binds nothing: the strokes would land in the window.
	if (!terrain.getFbo()->isAllocated()) {
		return;
	}
	// Sphere strokes scale from 1 to 8 pixels as energy goes from 0.3 to 0.7.
	ofSetLineWidth(ofMap(avgBinEnergy(), 0.3f, 0.7f, 1, 8, true));
	ofVec2f a;
	ofVec2f b;
	for (auto& ball : spheres) {
		if (ball->bMoved && canvasPoint(terrain, ball->sphere->getPosition(), a) &&
		    canvasPoint(terrain, ball->prevPos, b) && a.squareDistance(b) < kMaxStrokeSquared) {
			ofSetColor(ball->color);
			ofLine(a.x, a.y, 0, b.x, b.y, 0);
		}
		// Cleared for every sphere, even those not painted, so each move gets at most one stroke.
		ball->bMoved = false;
	}

	ofSetLineWidth(lineWidth);
	for (const Spark& spark : sparks) {
		// Only sparks flagged by the last update's ray are painted, from head to trail.
		if (spark.bHitTerrain && canvasPoint(terrain, spark.particle.position, a) &&
		    canvasPoint(terrain, spark.trailPos(), b) && a.squareDistance(b) < kMaxStrokeSquared) {
			ofSetColor(spark.color);
			ofLine(a.x, a.y, b.x, b.y);
		}
	}
	ofSetLineWidth(1);
}

void SparkEmitter::addInCircle(int count, ofVec3f center, ofVec3f dir, float amount) {
	if (count <= 0) {
		return;
	}
	sparks.reserve(sparks.size() + static_cast<size_t>(count));
	for (int i = 0; i < count; ++i) {
		Spark spark;
		const float rx = ofRandom(-1, 1);
		const float rz = ofRandom(-1, 1);
		const ofVec3f position(center.x + rx, center.y, center.z + rz);
		// Horizontal, back towards the centre.
		const ofVec3f d = (center - position).getNormalized();
		const float spread = ofRandom(0.05f, 1.5f);
		const float speed = ofRandom(0.35f, 1);
		spark.particle = ofxParticle3D(position);
		// With amount 1 and dir zero, the speed is spread times speed, between 0.0175 and 1.5
		// units per frame.
		spark.particle.velocity = (d * spread * amount + dir * amount) * speed;
		// This mass also sets the step cap in updateSparks.
		spark.particle.mass = ofRandom(0.1f, 6.5f);
		spark.age = 0;
		spark.lifespan = ofRandom(0.2f, 3);
		sparks.push_back(spark);
	}
}

void SparkEmitter::setColors(ofColor first, ofColor second) {
	// The first colour is the end colour and the second the start colour; setLargeColors uses the
	// same order.
	endColor = first;
	startColor = second;
}

void SparkEmitter::setLargeColors(ofColor first, ofColor second) {
	largeEndColor = first;
	largeStartColor = second;
}

void SparkEmitter::addLargeSparks(int count, ofVec3f center, ofVec3f dir, float amount) {
	if (count <= 0 || !world || !world->world) {
		return;
	}
	for (int i = 0; i < count; ++i) {
		const float rx = ofRandom(-1, 1);
		const float rz = ofRandom(-1, 1);
		const ofVec3f start(center.x + rx, center.y, center.z + rz);
		const ofVec3f d = center - start;
		const float spread = ofRandom(0.5f, 1);
		const float strength = ofRandom(0.5f, 1.5f);
		// d is not normalised, so the inward push grows with the random offset, up to about 1.41
		// times amount * 6.
		const ofVec3f force = (d * spread * amount * 6 + dir * amount) * strength;
		const float mass = ofRandom(0.05f, 0.1f);
		// Heavier spheres are larger.
		const float radius = ofMap(mass, 0.05f, 0.1f, 0.1f, 0.3f, true);

		auto ball = std::make_shared<SparkSphere>();
		ball->sphere = std::make_shared<ofxBulletSphere>();
		// The centre is raised by the radius, so the sphere's bottom starts at center's height.
		ball->sphere->create(world->world, ofVec3f(start.x, start.y + radius, start.z), mass, radius);
		ball->sphere->add();
		if (!ball->sphere->bAdded) return; // a full world: the burst goes on with the spheres that fit
		ball->sphere->applyCentralForce(force);
		ball->age = 0;
		ball->lifespan = ofRandom(1, 3);
		// Both points start at the spawn point, so the first move is measured from there.
		ball->lastPos = start;
		ball->prevPos = start;
		spheres.push_back(ball);
	}
}
