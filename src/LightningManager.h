#pragma once

#include <memory>
#include <vector>

#include "LightningStrike.h"
#include "ofColor.h"
#include "ofVec3f.h"

// The live lightning beams of the dog scene, in the order added. Main thread only.
class DoggieTuvo;

class LightningManager {
public:
	// The beam a new dog gets: at its position, in its feet colour.
	void add(std::shared_ptr<DoggieTuvo> dog);
	// A beam straight up from a foot position, 0.6 wide at full strength, in the given colour.
	void add(ofVec3f position, ofColor color);
	// Updates every beam, then erases the faded ones.
	void update(float dt);
	void draw();
	void drawIntoTerrain(float width, float height);

	static bool shouldRemoveStrike(const std::shared_ptr<LightningStrike>& strike);

	std::vector<std::shared_ptr<LightningStrike>> strikes;
};
