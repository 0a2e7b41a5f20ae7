#pragma once

#include <memory>
#include <string>
#include <vector>

#include "WordBox.h"
#include "ofRectangle.h"
#include "ofVec3f.h"
#include "ofxBulletWorldRigid.h"
#include "ofxXmlSettings.h"

// Lyric words as piles of physics boxes: "words.svg" holds one group of rectangles per word, and
// every rectangle of a word becomes a box built upright in front of the camera, which falls onto
// the terrain. Each update lets boxes the camera has passed go and keeps the newest 200. Main thread
// only.
class WordSmith {
public:
	// One group of the drawing: its id and its rectangles in drawing units (y down).
	struct Word {
		std::string id;
		std::vector<ofRectangle> rects;
	};

	static constexpr int kMaxBoxes = 200;

	void setup(std::shared_ptr<ofxBulletWorldRigid> world);
	// Reads the drawing once: the groups of the first "svg" element and their rectangles, a
	// missing attribute read as 0. A missing or unreadable file leaves no words.
	void load(std::string file);
	// Builds the boxes of every group whose id contains name (any letter case) at pos, scaled
	// from drawing units by scale: all of them, or those a full world has room for.
	void addWord(std::string name, std::string text, ofVec3f pos, float scale);
	void update(float dt);
	void draw();

	const std::vector<Word>& getWords() const { return words; }

	std::shared_ptr<ofxBulletWorldRigid> world;
	std::vector<std::shared_ptr<WordBox>> boxes;
	ofxXmlSettings svgDoc;

private:
	void readWords();
	// Keeps the newest 200 boxes; the erased ones leave the world.
	void eraseOldestSurplus();

	std::vector<Word> words;
};
