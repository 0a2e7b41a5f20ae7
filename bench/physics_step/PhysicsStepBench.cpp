// One physics step of a busy dog scene: 60 spark spheres, 200 word boxes and 60 kinematic
// capsules over a terrain of triangle-mesh chunks, at 1 and at 6 sub-steps per update.
//
// Each benchmark iteration is one frame (capsules moved, a few props thrown again, then the world
// updated). Besides Google Benchmark's own statistics over the repetitions, every run reports the
// median and the 95th percentile of its single frames as the counters p50_us and p95_us.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>
#include <vector>

#include "AppPhysicsWorld.h"
#include "BenchStats.h"
#include "ofxBulletBox.h"
#include "ofxBulletCapsule.h"
#include "ofxBulletSphere.h"
#include "ofxBulletTriMeshShape.h"
#include "ofxBulletWorldRigid.h"

namespace {

const int kSpheres = 60;
const int kBoxes = 200;
const int kCapsules = 60;
const int kChunks = 10;
const int kRowsPerChunk = 5;
const int kColumns = 40;
const float kTile = 2;

// Deterministic pseudo-random numbers in [lo, hi).
struct Lcg {
	unsigned state = 12345;
	float next(float lo, float hi) {
		state = state * 1664525u + 1013904223u;
		return lo + (hi - lo) * static_cast<float>(state >> 8) / static_cast<float>(1u << 24);
	}
};

float groundHeight(float x, float z) { return 1.5f * std::sin(x * 0.15f) * std::cos(z * 0.11f); }

class Scene {
public:
	Scene() {
		buildGround();
		for (int i = 0; i < kSpheres; ++i) {
			auto s = std::make_shared<ofxBulletSphere>();
			const float mass = rng.next(0.05f, 0.1f);
			s->create(physics->world, dropPoint(), mass, 0.1f + (mass - 0.05f) * 4);
			s->add();
			spheres.push_back(s);
		}
		for (int i = 0; i < kBoxes; ++i) {
			auto b = std::make_shared<ofxBulletBox>();
			const float w = rng.next(0.2f, 0.6f);
			b->create(physics->world, dropPoint(), rng.next(0.05f, 0.12f), w, rng.next(0.2f, 0.8f), w);
			b->add();
			boxes.push_back(b);
		}
		for (int i = 0; i < kCapsules; ++i) {
			auto c = std::make_shared<ofxBulletCapsule>();
			c->create(physics->world, ofVec3f(0, 0, 0), 0, 0.4f, 0.7f);
			c->add();
			c->enableKinematic();
			c->setActivationState(DISABLE_DEACTIVATION);
			capsules.push_back(c);
		}
		for (int i = 0; i < 60; ++i) frame(1.0f / 60, 6); // let the props land
	}

	void frame(float timeStep, int maxSubSteps) {
		time += timeStep;
		// The flock runs in a loose circle; every capsule is moved by hand as the dogs move theirs.
		for (int i = 0; i < kCapsules; ++i) {
			const float a = time * 0.5f + i * 0.1f;
			const float x = 20 * std::cos(a) + (i % 6) - 3;
			const float z = 50 + 20 * std::sin(a) + (i / 6) - 5;
			btTransform t = capsules[i]->getRigidBody()->getWorldTransform();
			t.setOrigin(btVector3(x, groundHeight(x, z) + 0.7f, z));
			capsules[i]->getRigidBody()->setCenterOfMassTransform(t);
		}
		// New sparks and word boxes keep arriving; reuse the oldest instead of making new ones.
		rethrow(*spheres[next % kSpheres]);
		rethrow(*boxes[next % kBoxes]);
		++next;
		physics->update(timeStep, maxSubSteps);
	}

private:
	void buildGround() {
		for (int chunk = 0; chunk < kChunks; ++chunk) {
			ofMesh mesh;
			for (int row = 0; row < kRowsPerChunk; ++row) {
				const float z0 = (chunk * kRowsPerChunk + row) * kTile;
				for (int col = 0; col < kColumns; ++col) {
					const float x0 = (col - kColumns / 2) * kTile;
					const ofVec3f a(x0, groundHeight(x0, z0), z0);
					const ofVec3f b(x0 + kTile, groundHeight(x0 + kTile, z0), z0);
					const ofVec3f c(x0 + kTile, groundHeight(x0 + kTile, z0 + kTile), z0 + kTile);
					const ofVec3f d(x0, groundHeight(x0, z0 + kTile), z0 + kTile);
					for (const ofVec3f& v : {a, d, c, a, c, b}) mesh.addVertex(v);
				}
			}
			mesh.setupIndicesAuto();
			auto shape = std::make_shared<ofxBulletTriMeshShape>();
			shape->create(physics->world, mesh, ofVec3f(0, 0, 0), 0, ofVec3f(), ofVec3f());
			shape->add();
			shape->enableKinematic();
			ground.push_back(shape);
		}
	}

	ofVec3f dropPoint() { return ofVec3f(rng.next(-25, 25), rng.next(3, 10), rng.next(25, 75)); }

	void rethrow(ofxBulletBaseShape& shape) {
		btRigidBody* body = shape.getRigidBody();
		const ofVec3f p = dropPoint();
		btTransform t = body->getWorldTransform();
		t.setOrigin(btVector3(p.x, p.y, p.z));
		body->setCenterOfMassTransform(t);
		body->setLinearVelocity(btVector3(rng.next(-3, 3), rng.next(2, 6), rng.next(-3, 3)));
		body->activate(true);
	}

	// The program's world, destroyed after the props as the program does.
	std::shared_ptr<ofxBulletWorldRigid> physics = AppPhysicsWorld::create();
	std::vector<std::shared_ptr<ofxBulletTriMeshShape>> ground;
	std::vector<std::shared_ptr<ofxBulletSphere>> spheres;
	std::vector<std::shared_ptr<ofxBulletBox>> boxes;
	std::vector<std::shared_ptr<ofxBulletCapsule>> capsules;
	Lcg rng;
	float time = 0;
	int next = 0;
};

double percentile(const std::vector<double>& samples, double p) { return BenchStats::nearestPercentile(samples, p); }

// range(0) = sub-steps per update; the frame time is long enough to use all of them.
void BM_PhysicsStep(benchmark::State& state) {
	const int subSteps = static_cast<int>(state.range(0));
	const float timeStep = subSteps / 60.0f;
	// The world's teardown lines would mix with the report.
	std::stringstream quiet;
	auto* console = std::cout.rdbuf(quiet.rdbuf());
	auto scene = std::make_unique<Scene>();
	std::vector<double> frameMicros;
	frameMicros.reserve(1024);
	for (auto _ : state) {
		const auto start = std::chrono::steady_clock::now();
		scene->frame(timeStep, subSteps);
		frameMicros.push_back(
		        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
	}
	scene.reset();
	std::cout.rdbuf(console);
	state.counters["p50_us"] = percentile(frameMicros, 0.5);
	state.counters["p95_us"] = percentile(frameMicros, 0.95);
}

double p95(const std::vector<double>& v) { return percentile(v, 0.95); }

BENCHMARK(BM_PhysicsStep)
        ->Arg(1)
        ->Arg(6)
        ->Iterations(300)
        ->Repetitions(5)
        ->ComputeStatistics("p95", p95)
        ->Unit(benchmark::kMicrosecond);

} // namespace
