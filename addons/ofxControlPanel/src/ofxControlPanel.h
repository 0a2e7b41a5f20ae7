#pragma once
// A tuning panel: a draggable window of labels, sliders, toggles and drawable views bound to the
// program's own ofParameter objects, with a title bar (minimise and hide controls) and optional
// "save" and "restore" buttons. Its values live in an XML settings file:
//
//   - every slider and toggle has a file name: the parameter's name with each of
//     ' ' < > { } [ ] , ( ) / \ replaced by '_', prefixed by its group's escaped name and ':'
//     when it belongs to a named group ("Dog:Flock_Radius");
//   - its value sits at file name + ":val_0", each ':' opening a nested element; floats in the
//     default stream format (6 significant digits), ints in decimal, bools 1 or 0;
//   - a second control with a file name already taken is shown but neither loaded nor saved
//     ("ofxControlPanel::add*: duplicate xmlName '%s', not adding" is logged).
//
// loadSettings(file) reads every entry with the parameter's current value as the default (ints
// truncated, nothing clamped to the slider range). A missing, empty or malformed file changes
// nothing and says nothing. Only the "save" button writes: into the document of the last load
// (foreign elements kept), atomically, to the file of the last load ("controlPanelSettings.xml"
// before any), keeping a file that load could not read aside first. "restore" loads that file again.
//
// The panel listens to the core mouse and key events (priority 200) from setup() until it is
// destroyed, so it is not copyable. Sliders keep handles to the parameters' shared values, so a
// parameter that goes away before the panel leaves nothing dangling.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ofBaseDraws.h"
#include "ofEvents.h"
#include "ofParameter.h"
#include "ofParameterGroup.h"
#include "ofRectangle.h"
#include "ofxCpSettingsFile.h"

class ofxCpControl;
class ofxCpButton;

class ofxControlPanel {
public:
	ofxControlPanel();
	~ofxControlPanel();
	ofxControlPanel(const ofxControlPanel&) = delete;
	ofxControlPanel& operator=(const ofxControlPanel&) = delete;

	// Places the panel (window pixels; the height is a minimum, the panel grows to fit its
	// controls) and starts listening to mouse and key events. The kit has a single page, which is
	// never locked: lockFirstPage is accepted for callers and has no effect.
	void setup(const std::string& title, float x, float y, float width, float height, bool showSaveRestore = true,
	           bool lockFirstPage = false);

	// A label with the group's name, then per parameter in the group's order: a slider for each
	// float and int, a toggle for each bool, a label for each string; other kinds are skipped.
	void addGroup(ofParameterGroup& group);
	void addSlider(ofParameter<float>& parameter);
	void addSlider(ofParameter<int>& parameter);
	void addToggle(ofParameter<bool>& parameter);
	void addLabel(const std::string& text);
	// Draws `drawable` (not owned; null draws nothing) at width x height under its name.
	void addDrawableRect(const std::string& name, ofBaseDraws* drawable, float width, float height);

	void loadSettings(const std::string& file);

	void update();
	void draw();

	void hide();
	void show();
	void toggleView();
	bool isHidden() const;
	bool isVisible() const;

	void setMinimized(bool minimized);
	bool isMinimized() const;

	void setPosition(float x, float y);
	// Moves the panel so that enough of its title bar lies inside the window to grab it; a drag
	// does this, so the pointer leaving the window never loses the panel. Nothing without a window.
	void bringIntoWindow();
	float getPosX() const;
	float getPosY() const;
	float getWidth() const;
	float getHeight() const; // as drawn now: the title bar alone while minimised

	const std::string& getTitle() const;
	// The file "save" and "restore" use.
	const std::string& getSettingsFile() const;
	// True once loadSettings ran (whatever it found).
	bool isSettingsLoaded() const;

	// Where things are on screen (window pixels, y down); empty rectangles when not shown. For
	// placing the pointer in tests.
	ofRectangle getTitleBarRect() const;
	ofRectangle getMinimizeButtonRect() const;
	ofRectangle getHideButtonRect() const;
	ofRectangle getSaveButtonRect() const;
	ofRectangle getRestoreButtonRect() const;
	// The first control shown under this name (label text, parameter name or view name).
	ofRectangle getControlRect(const std::string& name) const;

private:
	void addControl(std::unique_ptr<ofxCpControl> control, const std::string& groupName);
	void addParameter(ofAbstractParameter& parameter, const std::string& groupName);
	void saveSettings();
	void restoreSettings();
	void layout() const;
	ofRectangle controlsArea() const;
	ofRectangle toScreen(const ofRectangle& local) const;

	void mouseMoved(ofMouseEventArgs& args);
	void mousePressed(ofMouseEventArgs& args);
	void mouseDragged(ofMouseEventArgs& args);
	void mouseReleased(ofMouseEventArgs& args);
	void keyPressed(ofKeyEventArgs& args);
	void listen(bool on);
	bool drawnRecently() const;

	std::string title;
	float x = 0, y = 0, width = 300, minHeight = 0;
	bool hidden = false;
	bool minimized = false;
	bool showSaveRestore = true;
	bool listening = false;

	std::vector<std::unique_ptr<ofxCpControl>> controls;
	std::unique_ptr<ofxCpButton> saveButton;
	std::unique_ptr<ofxCpButton> restoreButton;
	ofxCpSettingsFile settings;

	// Pointer state: what the pressed button grabbed, and where the pointer is.
	enum class Grab { None, Title, Control };
	Grab grab = Grab::None;
	ofxCpControl* grabbed = nullptr;
	float grabDx = 0, grabDy = 0;
	float mouseX = -1, mouseY = -1;
	// Frame number of the last draw, plus one; 0 = never drawn. A panel takes presses only while
	// it is on screen, so one that is set up but not drawn (the other detector's) stays out of the way.
	uint64_t drawnFramePlusOne = 0;

	// Local rectangles (relative to the panel's top-left), recomputed when controls change.
	mutable bool layoutDirty = true;
	mutable float contentHeight = 0;
};
