#include "WordSmith.h"

#include <algorithm>
#include <cmath>

#include "CameraManager.h"
#include "ofGraphics.h"
#include "ofMath.h"
#include "ofUtils.h"
#include "ProgramLog.h"

namespace {
constexpr float kBehindCamera = 5.0f;
} // namespace

void WordSmith::setup(std::shared_ptr<ofxBulletWorldRigid> aWorld) { world = std::move(aWorld); }

void WordSmith::load(std::string file) {
	// A missing or unreadable drawing leaves the document empty: no words.
	svgDoc.clear();
	svgDoc.loadFile(file);
	readWords();
}

void WordSmith::readWords() {
	words.clear();
	if (!svgDoc.tagExists("svg") || !svgDoc.pushTag("svg")) return;
	const int groups = svgDoc.getNumTags("g");
	for (int i = 0; i < groups; ++i) {
		Word word;
		word.id = svgDoc.getAttribute("g", "id", std::string(), i);
		if (!svgDoc.pushTag("g", i)) continue;
		const int count = svgDoc.getNumTags("rect");
		for (int j = 0; j < count; ++j) {
			// A missing attribute reads as 0.
			word.rects.emplace_back(static_cast<float>(svgDoc.getAttribute("rect", "x", 0.0, j)),
			                        static_cast<float>(svgDoc.getAttribute("rect", "y", 0.0, j)),
			                        static_cast<float>(svgDoc.getAttribute("rect", "width", 0.0, j)),
			                        static_cast<float>(svgDoc.getAttribute("rect", "height", 0.0, j)));
		}
		svgDoc.popTag();
		words.push_back(std::move(word));
	}
	svgDoc.popTag();
}

void WordSmith::addWord(std::string name, std::string text, ofVec3f pos, float scale) {
	ProgramLog() << "WordSmith :: addWord : about to add word " << text;

	// Rectangles as centre and size, scaled.
	std::vector<ofRectangle> kept;
	const std::string needle = ofToLower(name);
	for (const Word& word : words) {
		const std::string id = ofToLower(word.id);
		if (id.empty() || !ofIsStringInString(id, needle)) {
			continue;
		}
		for (const ofRectangle& r : word.rects) {
			const float x = r.x * scale;
			const float y = r.y * scale;
			const float w = r.width * scale;
			const float h = r.height * scale;
			kept.emplace_back(x + w * 0.5f, y + h * 0.5f, w, h);
		}
	}
	if (kept.empty() || !world || !world->world) {
		return;
	}

	// Each rectangle spans from its stored centre over its size here.
	ofRectangle bounds = kept.front();
	for (const ofRectangle& r : kept) {
		bounds.growToInclude(r);
	}
	// The bottom edge of the drawing (y grows downward there).
	const ofVec3f anchor(bounds.getCenter().x, bounds.getCenter().y + 0.5f * bounds.height, 0);

	// Words that arrive in one frame: the boxes the next update would erase unseen go now, before
	// the world steps them in one pile (whose contacts grow with the square of its size). Words
	// seconds apart never find more than the newest 200 here. The new word is built whole, and
	// keeps every box until the next update.
	eraseOldestSurplus();

	boxes.reserve(boxes.size() + kept.size());
	for (const ofRectangle& r : kept) {
		// Subtracting x mirrors the word so it reads from a camera looking along +z; subtracting y
		// stands it upright above pos.
		const ofVec3f at(anchor.x - r.x + pos.x, anchor.y - r.y + pos.y, pos.z);
		auto wordBox = std::make_shared<WordBox>();
		wordBox->box = std::make_shared<ofxBulletBox>();
		wordBox->box->create(world->world, at, ofRandom(0.05f, 0.12f), r.width, r.height, r.width);
		wordBox->box->add();
		if (!wordBox->box->bAdded) break; // a full world: the word falls with the boxes that fit
		boxes.push_back(wordBox);
	}
}

void WordSmith::update(float) {
	const ofVec3f camera = CameraManager::__instance.getCamera()->getPosition();
	for (auto& wordBox : boxes) {
		if (wordBox->box->getPosition().z < camera.z - kBehindCamera) {
			wordBox->bRemove = true;
		}
	}
	boxes.erase(std::remove_if(boxes.begin(), boxes.end(),
	                           [](const std::shared_ptr<WordBox>& wordBox) { return wordBox->bRemove; }),
	            boxes.end());
	eraseOldestSurplus();
}

void WordSmith::eraseOldestSurplus() {
	if (boxes.size() > static_cast<size_t>(kMaxBoxes)) {
		boxes.erase(boxes.begin(), boxes.begin() + (boxes.size() - kMaxBoxes));
	}
}

void WordSmith::draw() {
	for (auto& wordBox : boxes) {
		ofSetColor(255, 255, 255);
		wordBox->box->draw();
	}
}
