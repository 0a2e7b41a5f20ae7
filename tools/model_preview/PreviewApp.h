#pragma once

#include <string>
#include <vector>

#include "ofBaseApp.h"
#include "ofColor.h"
#include "ofPixels.h"

class PreviewModel;

// Renders each model from two turntable angles into PNGs, then ends the program; the exit status
// is 1 when a model fails to load or a picture comes out blank.
class PreviewApp : public ofBaseApp {
public:
	struct Options {
		std::vector<std::string> models;
		std::string outputDir;
		int frame = 4;  // animated models are shown at this frame of their animation
		int size = 512; // square pictures
	};

	explicit PreviewApp(Options options);
	void setup() override;

	// A picture is blank when almost every pixel is the background.
	static bool isBlank(const ofPixels& pixels, const ofColor& background);

private:
	bool renderModel(const std::string& path);
	ofPixels renderView(PreviewModel& model, float turnDegrees);

	Options options_;
};
