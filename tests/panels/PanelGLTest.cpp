// Panels in a real window: pointer input injected through the window's callbacks, drawing read
// back from the frame. Also renders the screenshot a person can look at
// (KELVORY_UPDATE_SCREENSHOTS=1 copies it into tests/panels/screenshots/).

#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <limits>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>

#include "PanelTestSupport.h"
#include "ofAppRunner.h"
#include "ofBaseApp.h"
#include "ofEvents.h"
#include "ofGraphics.h"
#include "ofImage.h"
#include "ofUtils.h"
#include "ofParameterGroup.h"
#include "ofTestDriver.h"
#include "ofxControlPanel.h"

using panels_test::DataFolderTest;

namespace {

// Tests plug in through the three optional hooks and the optional panel, and every call is
// guarded, so any of them can be empty. In each frame, update runs before draw. The draw order
// (backdrop, then panel, then afterDraw) means pixels read in afterDraw show the panel over the
// backdrop.
class PanelApp : public ofBaseApp {
public:
	void update() override {
		if (panel) panel->update();
		// Runs after the panel's own update. A hook may reset the panel here, as the rebuild test
		// does, and the draw in the same frame then finds it null and skips it.
		if (onUpdate) onUpdate();
	}
	void draw() override {
		if (backdrop) backdrop();
		if (panel) panel->draw();
		if (afterDraw) afterDraw();
	}
	std::unique_ptr<ofxControlPanel> panel;
	std::function<void()> onUpdate, backdrop, afterDraw;
};

// A stand-in for the detector's spectrum view: bars in three colours.
class SpectrumView : public ofBaseDraws {
public:
	// The two-argument form draws at the fixed 200 × 200 size that getWidth and getHeight report.
	void draw(float x, float y) override { draw(x, y, getWidth(), getHeight()); }
	// Draws a grey box with a white plot area that stops 20 pixels above the bottom. On it go 56
	// bars coloured by index (0–9, 10–29, 30–55), then two 10-pixel strips along the bottom. It
	// sets drawn so a test can tell that the panel really called it.
	void draw(float x, float y, float w, float h) override {
		ofFill();
		ofSetColor(100);
		ofRect(x, y, w, h);
		ofSetColor(255);
		ofRect(x, y, w, h - 20);
		const ofColor bands[] = {ofColor(252, 30, 167), ofColor(145, 252, 30), ofColor(30, 201, 252)};
		for (int i = 0; i < 56; ++i) {
			// Heights lie between 0.15 and 0.95 of the plot area. For example, i = 0 gives sin 0 =
			// 0, so v = 0.15. The exp term shrinks later bars, to about 0.37 of their sine peak by
			// i = 40.
			const float v = 0.15f + 0.8f * std::fabs(std::sin(i * 0.37f)) * std::exp(-i / 40.f);
			ofSetColor(bands[i < 10 ? 0 : i < 30 ? 1 : 2], 200);
			// Each bar stands on the bottom of the plot area, because its top is at (h − 20)·(1 −
			// v) and its height is (h − 20)·v. The −1 in the width leaves a one-pixel gap between
			// bars.
			ofRect(x + i * w / 56, y + (h - 20) * (1 - v), w / 56 - 1, (h - 20) * v);
		}
		ofSetColor(252, 30, 167, 255);
		ofRect(x, y + h - 20, w / 3, 10);
		ofSetColor(210, 225, 36, 160);
		ofRect(x, y + h - 10, w, 10);
		drawn = true;
	}
	float getWidth() override { return 200; }
	float getHeight() override { return 200; }
	bool drawn = false;
};

// glReadPixels counts rows from the bottom, so y is flipped. Window row 0 reads GL row height − 1.
// Alpha is forced to 255 so colours compare on RGB alone. Called from afterDraw, it sees what the
// current frame has drawn.
ofColor pixelAt(int x, int y) {
	unsigned char rgba[4] = {};
	glReadPixels(x, ofGetHeight() - 1 - y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
	return ofColor(rgba[0], rgba[1], rgba[2], 255);
}

// The tests take grey 200 as the empty window, and any pixel the panel covers as something else.
// Alpha is not looked at.
bool isBackground(const ofColor& c) { return c.r == 200 && c.g == 200 && c.b == 200; }

// Every pointer event goes through the window's injected callbacks. press and release always use
// the left button with no modifier.
void moveTo(double x, double y) { ofInjectMouseMoved(x, y); }
void press() { ofInjectMousePressed(GLFW_MOUSE_BUTTON_LEFT); }
void release() { ofInjectMouseReleased(GLFW_MOUSE_BUTTON_LEFT); }
// The move comes first, so the press lands at p. The press and release come at the same spot,
// which makes this a click and not a drag.
void clickAt(const ofPoint& p) {
	moveTo(p.x, p.y);
	press();
	release();
}
// A point on a slider's bar at a fraction of its width.
ofPoint onBar(const ofRectangle& slider, float fraction) {
	// The point is 3 pixels above the control rectangle's bottom edge. With x = 100, width 200 and
	// fraction 0.25, it lands at x = 150.
	return ofPoint(slider.x + fraction * slider.width, slider.getBottom() - 3);
}

class PanelGL : public DataFolderTest {
protected:
	// After setup, the driver owns app. If no window can be made, ASSERT ends the test here.
	// Escape-quits is off so that injected keys cannot end the app, and TearDown turns it back on.
	void SetUp() override {
		DataFolderTest::SetUp();
		app = new PanelApp();
		ASSERT_TRUE(driver.setup(app)) << "no window";
		ofSetEscapeQuitsApp(false);
	}
	void TearDown() override {
		ofSetEscapeQuitsApp(true);
		driver.exit();
		DataFolderTest::TearDown();
	}
	// Each call replaces the app's panel with one at (100, 40) and 320 × 200. The drag test relies
	// on this position: its press at (130, 50) falls on the title bar.
	ofxControlPanel& makePanel(const std::string& title = "Dogs Settings") {
		app->panel = std::make_unique<ofxControlPanel>();
		app->panel->setup(title, 100, 40, 320, 200, true, false);
		return *app->panel;
	}
	// Runs exactly one update and one draw.
	void frame() { driver.runFrames(1); }

	ofTestDriver driver;
	// Never deleted here, because the driver frees it.
	PanelApp* app = nullptr; // owned by the driver
	// Its range is 0 to 10, so a point at a fraction f of the bar maps to 10·f. For example, 0.25
	// maps to 2.5.
	ofParameter<float> radius{"Flock Radius", 3, 0, 10};
	ofParameter<int> dogs{"Max Dogs", 7, 0, 100};
	// With no range there is nothing for a click to set, so a click at the bar's middle leaves 0.
	ofParameter<float> loose{"Unbounded", 0.f}; // no range: nothing to map the pointer onto
	ofParameter<bool> debug{"Show Debug", false};
	ofParameterGroup dog{"Dog", radius, dogs, loose, debug};
};

} // namespace

TEST_F(PanelGL, DraggingOnASliderSetsItsParameterWithinTheRange) {
	ofxControlPanel& panel = makePanel();
	panel.addGroup(dog);
	frame();

	const ofRectangle r = panel.getControlRect("Flock Radius");
	moveTo(onBar(r, 0.25f).x, onBar(r, 0.25f).y);
	press();
	EXPECT_NEAR(radius, 2.5f, 0.05f);
	// While the button is held only x counts. At 0.7 of the width the value is 7, even 30 pixels
	// above the slider.
	moveTo(onBar(r, 0.7f).x, r.y - 30); // off the slider, still held
	EXPECT_NEAR(radius, 7.f, 0.05f);
	// Past either end the value clamps to the range limits, 10 on the right and 0 on the left.
	moveTo(r.getRight() + 200, r.y);
	EXPECT_FLOAT_EQ(radius, 10.f);
	moveTo(r.x - 200, r.y);
	EXPECT_FLOAT_EQ(radius, 0.f);
	release();
	moveTo(onBar(r, 0.5f).x, onBar(r, 0.5f).y); // hovering changes nothing
	EXPECT_FLOAT_EQ(radius, 0.f);

	const ofRectangle ri = panel.getControlRect("Max Dogs");
	// 0.334 of the range 0 to 100 is 33.4, which rounds to 33.
	clickAt(onBar(ri, 0.334f));
	EXPECT_EQ(dogs, 33) << "ints round to the nearest";

	const ofRectangle ru = panel.getControlRect("Unbounded");
	clickAt(onBar(ru, 0.5f));
	EXPECT_EQ(loose, 0.f);

	const ofRectangle rt = panel.getControlRect("Show Debug");
	clickAt(rt.getCenter());
	EXPECT_TRUE(debug);
	clickAt(rt.getCenter());
	EXPECT_FALSE(debug);

	// Other buttons than the left one leave the sliders alone (control-click is the right one).
	moveTo(onBar(r, 0.9f).x, onBar(r, 0.9f).y);
	ofInjectMousePressed(GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_CONTROL);
	ofInjectMouseReleased(GLFW_MOUSE_BUTTON_LEFT, GLFW_MOD_CONTROL);
	EXPECT_FLOAT_EQ(radius, 0.f);
}

TEST_F(PanelGL, TheTitleBarDragsThePanel) {
	ofxControlPanel& panel = makePanel();
	panel.addGroup(dog);
	frame();
	const ofRectangle sliderBefore = panel.getControlRect("Flock Radius");
	// The press at (130, 50) is on the title bar of a panel at (100, 40). The total move of (+100,
	// +100) puts the panel at (200, 140) and moves the slider by the same amount.
	moveTo(130, 50);
	press();
	moveTo(180, 90);
	moveTo(230, 150);
	release();
	moveTo(400, 400);
	EXPECT_FLOAT_EQ(panel.getPosX(), 200);
	EXPECT_FLOAT_EQ(panel.getPosY(), 140);
	EXPECT_FLOAT_EQ(panel.getControlRect("Flock Radius").x, sliderBefore.x + 100);
	EXPECT_FLOAT_EQ(radius, 3) << "the drag reached no slider";

	frame();
	// (205, 150) lies inside the panel's new area, which starts at (200, 140).
	EXPECT_FALSE(isBackground(pixelAt(205, 150))) << "drawn at its new place";

	// Dragged past the window's edges, enough of the title bar stays inside to grab it again.
	moveTo(230, 150);
	press();
	moveTo(-900, -900);
	release();
	EXPECT_FLOAT_EQ(panel.getPosY(), 0);
	const float grip = panel.getTitleBarRect().getRight();
	EXPECT_GE(grip, 60);
	EXPECT_LT(panel.getMinimizeButtonRect().x, grip - 30);
	// The press goes 10 pixels left of the minimise button at y = 5, so it drags the title bar and
	// does not minimise.
	moveTo(panel.getMinimizeButtonRect().x - 10, 5);
	press();
	moveTo(5000, 5000);
	release();
	EXPECT_TRUE(panel.isVisible());
	EXPECT_FALSE(panel.isMinimized());
	EXPECT_GE(panel.getPosX(), ofGetWidth() - grip);
	EXPECT_LE(panel.getPosX(), ofGetWidth() - 60);
	EXPECT_LE(panel.getPosY(), ofGetHeight() - panel.getTitleBarRect().height);
}

// What a drag does with the position it reaches: from anywhere, even absurd numbers, the panel comes
// back with enough of the title bar inside to grab it; a position inside stays where it was.
TEST_F(PanelGL, BringingIntoTheWindowLeavesTheTitleBarGrabbableFromAnyPosition) {
	ofxControlPanel& panel = makePanel();
	panel.addGroup(dog);
	frame();
	const float w = float(ofGetWidth()), h = float(ofGetHeight());
	const float huge = ofToFloat("1e39"); // as a stored "1e39" reads back
	const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
	const struct {
		float x, y;
		bool unchanged;
	} cases[] = {
	        {250.5f, 30, true}, {0, 0, true},      {huge, huge, false},     {-huge, -5, false},
	        {inf, -inf, false}, {nan, nan, false}, {w + 10, h + 10, false},
	};
	// An inside position must come back exactly. Any other position, including infinite and NaN
	// ones, must end with at least 60 pixels of the title bar's width inside the window and its
	// whole height inside.
	for (const auto& c : cases) {
		SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
		panel.setPosition(c.x, c.y);
		panel.bringIntoWindow();
		if (c.unchanged) {
			EXPECT_FLOAT_EQ(panel.getPosX(), c.x);
			EXPECT_FLOAT_EQ(panel.getPosY(), c.y);
			continue;
		}
		const ofRectangle bar = panel.getTitleBarRect();
		EXPECT_GE(bar.getRight(), 60.f);
		EXPECT_LE(bar.x, w - 60.f);
		EXPECT_GE(bar.y, 0.f);
		EXPECT_LE(bar.getBottom(), h);
	}
}

TEST_F(PanelGL, MinimiseKeepsOnlyTheTitleBarAndHideRemovesThePanel) {
	ofxControlPanel& panel = makePanel();
	panel.addGroup(dog);
	bool checkPixels = false;
	ofColor title, body; // a pixel of the title bar, one of the controls' area below it
	app->afterDraw = [&] {
		if (!checkPixels) return;
		title = pixelAt(110, 50);
		body = pixelAt(110, 40 + 22 + 60);
	};
	frame();
	const ofRectangle slider = panel.getControlRect("Flock Radius");

	clickAt(panel.getMinimizeButtonRect().getCenter());
	EXPECT_TRUE(panel.isMinimized());
	// Minimised, the panel is only as tall as its title bar.
	EXPECT_FLOAT_EQ(panel.getHeight(), panel.getTitleBarRect().height);
	clickAt(onBar(slider, 0.9f));
	EXPECT_FLOAT_EQ(radius, 3) << "a minimised panel's sliders are out of reach";
	// Pixels are sampled only from here on. The frame drawn before minimising leaves title and
	// body unset.
	checkPixels = true;
	frame();
	EXPECT_FALSE(isBackground(title));
	EXPECT_TRUE(isBackground(body));

	clickAt(panel.getMinimizeButtonRect().getCenter());
	EXPECT_FALSE(panel.isMinimized());
	frame();
	EXPECT_FALSE(isBackground(body));

	const ofRectangle hideButton = panel.getHideButtonRect();
	clickAt(hideButton.getCenter());
	EXPECT_TRUE(panel.isHidden());
	EXPECT_FALSE(panel.isVisible());
	frame();
	EXPECT_TRUE(isBackground(title));
	EXPECT_TRUE(isBackground(body));
	// Hidden: presses where it was do nothing.
	clickAt(onBar(slider, 0.9f));
	// This press is at the old title bar spot. The panel is hidden, so it neither drags (x stays
	// 100) nor reaches the slider.
	moveTo(130, 50);
	press();
	moveTo(300, 300);
	release();
	EXPECT_FLOAT_EQ(radius, 3);
	EXPECT_FLOAT_EQ(panel.getPosX(), 100);

	panel.toggleView();
	EXPECT_TRUE(panel.isVisible());
	frame();
	EXPECT_FALSE(isBackground(title));
}

TEST_F(PanelGL, ClickingSaveWritesTheFile) {
	ofxControlPanel& panel = makePanel("Live FFT Settings");
	// The range is 0 to 0.3, so a click at half the bar gives 0.15.
	ofParameter<float> low("lowBinThresh", 0.0550008f, 0, 0.3f);
	panel.addSlider(low);
	panel.loadSettings("fftSettings.xml");
	frame();
	clickAt(onBar(panel.getControlRect("lowBinThresh"), 0.5f));
	EXPECT_NEAR(low, 0.15f, 0.002f);
	EXPECT_TRUE(filesInFolder().empty()) << "only the save button writes";

	testing::internal::CaptureStdout();
	clickAt(panel.getSaveButtonRect().getCenter());
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "saving settings!\n");
	EXPECT_EQ(readFile("fftSettings.xml"),
	          "<lowBinThresh>\n    <val_0>" + ofxCpSettingsFile::valueText(low.get()) + "</val_0>\n</lowBinThresh>\n");

	// A press that leaves the button before the release saves nothing.
	std::filesystem::remove(path("fftSettings.xml"));
	// The press is on the save button, but the release comes at (600, 600). No file appears, so
	// saving needs the release to happen over the button.
	moveTo(panel.getSaveButtonRect().getCenter().x, panel.getSaveButtonRect().getCenter().y);
	press();
	moveTo(600, 600);
	release();
	EXPECT_TRUE(filesInFolder().empty());
}

TEST_F(PanelGL, APanelDestroyedWhileTheAppRunsIsNeverCalledAgain) {
	// The listener count is taken before any panel exists. It must be back to this count once the
	// panel is destroyed, which shows that the panel removed its own mousePressed listener.
	const std::size_t pressedBefore = ofEvents().mousePressed.size();
	ofxControlPanel& panel = makePanel();
	panel.addGroup(dog);
	frame();
	const ofRectangle slider = panel.getControlRect("Flock Radius");
	const ofRectangle title = panel.getTitleBarRect();
	moveTo(onBar(slider, 0.5f).x, onBar(slider, 0.5f).y);
	// The press at 0.5 sets radius to 5. Every later release, click and key press comes after the
	// panel is gone, so none of them may change it.
	press(); // held across the rebuild

	// The program drops its panel in update and builds a new one, as a scene-list rebuild does.
	app->onUpdate = [&] {
		app->panel.reset();
		app->onUpdate = nullptr;
	};
	frame();
	EXPECT_EQ(ofEvents().mousePressed.size(), pressedBefore);
	moveTo(onBar(slider, 0.9f).x, onBar(slider, 0.9f).y);
	release();
	clickAt(title.getCenter());
	clickAt(onBar(slider, 0.2f));
	ofInjectKeyPressed(GLFW_KEY_D, 'd');
	ofInjectKeyReleased(GLFW_KEY_D);
	frame();
	EXPECT_FLOAT_EQ(radius, 5) << "only the press before the rebuild set it";
}

TEST_F(PanelGL, RendersADarkReadablePanel) {
	ofParameter<float> thresh("lowBinThresh", 0.183336f, 0, 0.3f);
	ofParameter<float> start("lowBinStart", 0, 0, 0.02f);
	ofParameter<float> end("lowBinEnd", 0.02f, 0, 0.08f);
	// 5000 lies outside the range 0 to 100. The panel must still draw it.
	ofParameter<float> far("Flock Pull To Avg Max Dist", 5000, 0, 100); // from a file, out of range
	ofParameter<int> width("tm_boundingWidth", 120, 10, 300);
	ofParameter<bool> debugOn("Show Debug", true);
	ofParameterGroup bands("Low Band", start, end, thresh);
	ofParameterGroup flock("Dog", radius, far, width, debugOn);
	SpectrumView spectrum;

	ofxControlPanel& panel = makePanel("Mp3 FFT Settings");
	// A second setup call, this time at (40, 30) and 300 × 420, follows the one makePanel made.
	panel.setup("Mp3 FFT Settings", 40, 30, 300, 420, true, false);
	panel.addDrawableRect("FFT Output", &spectrum, 280, 120);
	panel.addGroup(bands);
	panel.addGroup(flock);
	panel.addLabel("drag a bar to tune");

	// This panel is not owned by the app. afterDraw draws it after the main panel, so it appears
	// in the same shot with only its title bar.
	ofxControlPanel minimised;
	minimised.setup("Dogs Settings", 380, 30, 320, 600, true, false);
	minimised.addGroup(dog);
	minimised.setMinimized(true);

	ofImage shot;
	ofColor panelPixel, fillPixel;
	app->backdrop = [&] {
		ofBackground(24, 26, 32);
		ofFill();
		for (int i = 0; i < 6; ++i) {
			ofSetColor(ofColor::fromHsb(i * 40, 200, 230));
			ofCircle(60 + i * 130, 300 + (i % 2) * 120, 90);
		}
	};
	// panelPixel is taken 3 pixels inside the panel's left edge. fillPixel is taken near the
	// bottom-left of the lowBinThresh bar, whose value 0.183 of 0.3 fills about 61 percent, so the
	// sample lands in the filled part.
	app->afterDraw = [&] {
		minimised.draw();
		const ofRectangle r = panel.getControlRect("lowBinThresh");
		panelPixel = pixelAt(static_cast<int>(panel.getPosX()) + 3, 300);
		fillPixel = pixelAt(static_cast<int>(r.x) + 5, static_cast<int>(r.getBottom()) - 4);
		shot.grabScreen(0, 0, 720, 520);
	};
	// The first frame lays the controls out, so getControlRect is valid for the hover point. The
	// second frame then draws the hover, and its afterDraw overwrites the samples and the shot.
	frame();
	// Hover over one slider so its highlight shows.
	const ofRectangle hover = panel.getControlRect("lowBinEnd");
	moveTo(onBar(hover, 0.25f).x, onBar(hover, 0.25f).y);
	frame();

	EXPECT_TRUE(spectrum.drawn);
	EXPECT_LT(panelPixel.getBrightness(), 80) << "a dark panel";
	EXPECT_GT(fillPixel.b, 150) << "a filled slider bar";
	const std::string file = std::string(KELVORY_BINARY_DIR) + "/tests/panels/panel.png";
	shot.saveImage(file);
	EXPECT_TRUE(std::filesystem::exists(file));
	// The shot is copied only when the variable's first character is '1'.
	if (const char* update = std::getenv("KELVORY_UPDATE_SCREENSHOTS"); update && *update == '1') {
		std::filesystem::copy_file(file, std::string(KELVORY_SOURCE_DIR) + "/tests/panels/screenshots/panel.png",
		                           std::filesystem::copy_options::overwrite_existing);
	}
}
