/*
 * Owns the dog scene's lightning beams. It creates each beam pointing up, updates and draws them
 * in the order added, and drops each beam once it has flagged itself removed.
 */
#include "LightningManager.h"

#include <algorithm>

#include "DoggieTuvo.h"

namespace {

constexpr float kMaxWidth = 0.6f;

} // namespace

void LightningManager::add(std::shared_ptr<DoggieTuvo> dog) {
	if (dog) add(dog->getPosition(), dog->getFeetColor());
}

void LightningManager::add(ofVec3f position, ofColor color) {
	auto strike = std::make_shared<LightningStrike>();
	strike->setup(ofVec3f(0, 1, 0), position, kMaxWidth, color);
	strikes.push_back(strike);
}

void LightningManager::update(float dt) {
	for (auto& strike : strikes) {
		strike->update(dt);
	}
	// Erases after the update loop, so a beam that fades this frame goes the same frame.
	strikes.erase(std::remove_if(strikes.begin(), strikes.end(), shouldRemoveStrike), strikes.end());
}

void LightningManager::draw() {
	for (auto& strike : strikes) {
		strike->draw();
	}
}

void LightningManager::drawIntoTerrain(float width, float height) {
	for (auto& strike : strikes) {
		strike->drawIntoTerrain(width, height);
	}
}

bool LightningManager::shouldRemoveStrike(const std::shared_ptr<LightningStrike>& strike) { return strike->bRemove; }
