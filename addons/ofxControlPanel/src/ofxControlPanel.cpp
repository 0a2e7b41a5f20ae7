/*
 * Shows parameter controls in a movable panel drawn over the app. Controls stack vertically in
 * adding order through a lazy layout in panel-local coordinates, which toScreen offsets by the
 * panel position. Controls holding a value are also entered in a settings file under
 * group-qualified names, which the save and restore buttons write and reload. Mouse events,
 * registered after the app's listeners, route a press to the hide button, the minimise button, the
 * title bar or a control, and the grab this sets decides who receives drags until the left button
 * is released.
 */
#include "ofxControlPanel.h"

#include "ofConsoleLine.h"

#include "ofGLRenderer.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "ofAppRunner.h"
#include "ofGraphics.h"
#include "ofLight.h"
#include "ofLog.h"
#include "ofxCpButton.h"
#include "ofxCpDrawableRect.h"
#include "ofxCpLabel.h"
#include "ofxCpSlider.h"
#include "ofxCpTheme.h"
#include "ofxCpToggle.h"

#include <GL/gl.h>

namespace {

constexpr int kEventPriority = OF_EVENT_ORDER_AFTER_APP; // 200
constexpr int kLeftButton = 0;

// The escaped name of the group a parameter handle belongs to, or "" outside any group.
std::string groupOf(const ofAbstractParameter& parameter) {
	const auto names = parameter.getGroupHierarchyNames();
	// The last name is the parameter's own and the one before is its group: names {a, b, c} give
	// b, while a single name gives an empty string.
	return names.size() >= 2 ? names[names.size() - 2] : std::string();
}

} // namespace

// The buttons' actions capture this, so they live inside the panel and are destroyed with it.
ofxControlPanel::ofxControlPanel()
    : saveButton(std::make_unique<ofxCpButton>("save", [this] { saveSettings(); })),
      restoreButton(std::make_unique<ofxCpButton>("restore", [this] { restoreSettings(); })) {}

// Listeners added by setup are removed here so events never reach a destroyed panel.
ofxControlPanel::~ofxControlPanel() { listen(false); }

void ofxControlPanel::listen(bool on) {
	// Makes listen idempotent: calling setup twice adds no second set of listeners, and destroying
	// a panel that was never set up removes nothing.
	if (on == listening) return;
	listening = on;
	auto& events = ofEvents();
	if (on) {
		ofAddListener(events.mouseMoved, this, &ofxControlPanel::mouseMoved, kEventPriority);
		ofAddListener(events.mousePressed, this, &ofxControlPanel::mousePressed, kEventPriority);
		ofAddListener(events.mouseDragged, this, &ofxControlPanel::mouseDragged, kEventPriority);
		ofAddListener(events.mouseReleased, this, &ofxControlPanel::mouseReleased, kEventPriority);
		ofAddListener(events.keyPressed, this, &ofxControlPanel::keyPressed, kEventPriority);
	} else {
		ofRemoveListener(events.mouseMoved, this, &ofxControlPanel::mouseMoved, kEventPriority);
		ofRemoveListener(events.mousePressed, this, &ofxControlPanel::mousePressed, kEventPriority);
		ofRemoveListener(events.mouseDragged, this, &ofxControlPanel::mouseDragged, kEventPriority);
		ofRemoveListener(events.mouseReleased, this, &ofxControlPanel::mouseReleased, kEventPriority);
		ofRemoveListener(events.keyPressed, this, &ofxControlPanel::keyPressed, kEventPriority);
	}
}

void ofxControlPanel::setup(const std::string& panelTitle, float px, float py, float w, float h, bool saveRestore,
                            bool) {
	title = panelTitle;
	x = px;
	y = py;
	// The width floor fits the title buttons. bringIntoWindow relies on it: width >= grip keeps
	// its x bounds in order for std::clamp.
	width = std::max(w, 4 * ofxCpTheme::kTitleButtonSize + 2 * ofxCpTheme::kPadding);
	// A negative height becomes 0; layout treats it as a floor.
	minHeight = std::max(0.f, h);
	showSaveRestore = saveRestore;
	layoutDirty = true;
	listen(true);
}

void ofxControlPanel::addGroup(ofParameterGroup& group) {
	addControl(std::make_unique<ofxCpLabel>(group.getName(), ofxCpLabel::Style::Heading), std::string());
	// The heading gets no group and no settings entry; each parameter's key takes the group's
	// name.
	for (const auto& parameter : group) addParameter(*parameter, group.getName());
}

void ofxControlPanel::addParameter(ofAbstractParameter& parameter, const std::string& groupName) {
	// Dispatches by exact parameter type; parameters of any other type, nested groups included,
	// get no control.
	if (auto* f = dynamic_cast<ofParameter<float>*>(&parameter)) {
		addControl(std::make_unique<ofxCpSlider<float>>(*f), groupName);
	} else if (auto* i = dynamic_cast<ofParameter<int>*>(&parameter)) {
		addControl(std::make_unique<ofxCpSlider<int>>(*i), groupName);
	} else if (auto* b = dynamic_cast<ofParameter<bool>*>(&parameter)) {
		addControl(std::make_unique<ofxCpToggle>(*b), groupName);
	} else if (auto* s = dynamic_cast<ofParameter<std::string>*>(&parameter)) {
		addControl(std::make_unique<ofxCpLabel>(*s), groupName);
	}
}

void ofxControlPanel::addSlider(ofParameter<float>& parameter) {
	addControl(std::make_unique<ofxCpSlider<float>>(parameter), groupOf(parameter));
}

void ofxControlPanel::addSlider(ofParameter<int>& parameter) {
	addControl(std::make_unique<ofxCpSlider<int>>(parameter), groupOf(parameter));
}

void ofxControlPanel::addToggle(ofParameter<bool>& parameter) {
	addControl(std::make_unique<ofxCpToggle>(parameter), groupOf(parameter));
}

void ofxControlPanel::addLabel(const std::string& text) {
	addControl(std::make_unique<ofxCpLabel>(text), std::string());
}

void ofxControlPanel::addDrawableRect(const std::string& name, ofBaseDraws* drawable, float w, float h) {
	addControl(std::make_unique<ofxCpDrawableRect>(name, drawable, w, h), std::string());
}

void ofxControlPanel::addControl(std::unique_ptr<ofxCpControl> control, const std::string& groupName) {
	// Only controls holding a value get a settings entry. The settings keep a raw pointer to the
	// control, which the controls list owns.
	if (control->hasValue())
		settings.addEntry(ofxCpSettingsFile::xmlName(groupName, control->getName()), control.get());
	// Appending fixes the layout, draw and hit-test order.
	controls.push_back(std::move(control));
	layoutDirty = true;
}

void ofxControlPanel::loadSettings(const std::string& file) { settings.load(file); }

void ofxControlPanel::saveSettings() {
	ofConsoleLine() << "saving settings!";
	settings.save();
}

void ofxControlPanel::restoreSettings() {
	ofConsoleLine() << "restoring settings!";
	settings.load(settings.getFile());
}

const std::string& ofxControlPanel::getTitle() const { return title; }
const std::string& ofxControlPanel::getSettingsFile() const { return settings.getFile(); }
bool ofxControlPanel::isSettingsLoaded() const { return settings.isLoaded(); }

void ofxControlPanel::hide() {
	// Dropping the grab matters because drag events are not checked against hidden: a held title
	// bar would otherwise keep moving an invisible panel.
	hidden = true;
	grab = Grab::None;
	grabbed = nullptr;
}
void ofxControlPanel::show() { hidden = false; }
void ofxControlPanel::toggleView() { hidden ? show() : hide(); }
bool ofxControlPanel::isHidden() const { return hidden; }
bool ofxControlPanel::isVisible() const { return !hidden; }

void ofxControlPanel::setMinimized(bool m) {
	minimized = m;
	// Only a control grab is dropped, since controls are no longer drawn; a title drag carries on.
	if (m && grab == Grab::Control) {
		grab = Grab::None;
		grabbed = nullptr;
	}
}
bool ofxControlPanel::isMinimized() const { return minimized; }

void ofxControlPanel::setPosition(float px, float py) {
	x = px;
	y = py;
}
void ofxControlPanel::bringIntoWindow() {
	const float w = static_cast<float>(ofGetWidth()), h = static_cast<float>(ofGetHeight());
	// A window with no size yet leaves the position alone.
	if (w <= 0 || h <= 0) return;
	const float grip = 4 * ofxCpTheme::kTitleButtonSize + 2 * ofxCpTheme::kPadding; // beside the buttons
	// Non-finite coordinates become 0 first, since std::clamp passes a NaN straight through.
	const float px = std::isfinite(x) ? x : 0.f, py = std::isfinite(y) ? y : 0.f;
	// At least a grip-wide strip of the title bar stays on screen: x runs from grip - width to w -
	// grip, and y from 0 to h minus the title height. With grip 80, width 300 and a 1024-wide
	// window, x stays within -220 to 944.
	setPosition(std::clamp(px, grip - width, std::max(0.f, w - grip)),
	            std::clamp(py, 0.f, std::max(0.f, h - ofxCpTheme::kTitleHeight)));
}

float ofxControlPanel::getPosX() const { return x; }
float ofxControlPanel::getPosY() const { return y; }
float ofxControlPanel::getWidth() const { return width; }

float ofxControlPanel::getHeight() const {
	// Lays out first so contentHeight is current; when minimised, only the title bar counts.
	layout();
	return minimized ? ofxCpTheme::kTitleHeight : contentHeight;
}

// ---- layout ---------------------------------------------------------------------------------

void ofxControlPanel::layout() const {
	// Work is redone only after setup or addControl marks the layout dirty. The fields written
	// here are mutable so this const method can set them.
	if (!layoutDirty) return;
	const float inner = width - 2 * ofxCpTheme::kPadding;
	// Bounds are panel-local; toScreen adds the panel position.
	float top = ofxCpTheme::kTitleHeight + ofxCpTheme::kPadding;
	for (const auto& c : controls) {
		const float h = c->getHeight(inner);
		c->bounds.set(ofxCpTheme::kPadding, top, inner, h);
		// Every control is followed by spacing, so the branch below swaps the last gap for
		// padding. With title 24, padding 8, spacing 4 and controls 20 and 30 high, the tops are
		// 32 and 56, top ends at 90, and it becomes 94 without buttons.
		top += h + ofxCpTheme::kSpacing;
	}
	if (showSaveRestore) {
		top += 4;
		// The two buttons split the inner width around one spacing gap.
		const float half = (inner - ofxCpTheme::kSpacing) / 2;
		saveButton->bounds.set(ofxCpTheme::kPadding, top, half, ofxCpTheme::kButtonHeight);
		restoreButton->bounds.set(ofxCpTheme::kPadding + half + ofxCpTheme::kSpacing, top, half,
		                          ofxCpTheme::kButtonHeight);
		top += ofxCpTheme::kButtonHeight + ofxCpTheme::kPadding;
	} else {
		top += ofxCpTheme::kPadding - ofxCpTheme::kSpacing;
	}
	contentHeight = std::max(minHeight, top);
	layoutDirty = false;
}

ofRectangle ofxControlPanel::toScreen(const ofRectangle& local) const {
	return ofRectangle(x + local.x, y + local.y, local.width, local.height);
}

ofRectangle ofxControlPanel::getTitleBarRect() const {
	if (hidden) return ofRectangle();
	return ofRectangle(x, y, width, ofxCpTheme::kTitleHeight);
}

ofRectangle ofxControlPanel::getHideButtonRect() const {
	if (hidden) return ofRectangle();
	// The buttons are square, centred vertically in the title bar and inset by the same amount
	// from the right edge.
	const float s = ofxCpTheme::kTitleButtonSize, inset = (ofxCpTheme::kTitleHeight - s) / 2;
	return ofRectangle(x + width - inset - s, y + inset, s, s);
}

ofRectangle ofxControlPanel::getMinimizeButtonRect() const {
	if (hidden) return ofRectangle();
	const ofRectangle hideRect = getHideButtonRect();
	// The minimise button sits to the left of the hide button, 4 pixels apart.
	return ofRectangle(hideRect.x - 4 - hideRect.width, hideRect.y, hideRect.width, hideRect.height);
}

ofRectangle ofxControlPanel::getSaveButtonRect() const {
	if (hidden || minimized || !showSaveRestore) return ofRectangle();
	layout();
	return toScreen(saveButton->bounds);
}

ofRectangle ofxControlPanel::getRestoreButtonRect() const {
	if (hidden || minimized || !showSaveRestore) return ofRectangle();
	layout();
	return toScreen(restoreButton->bounds);
}

ofRectangle ofxControlPanel::getControlRect(const std::string& name) const {
	if (hidden || minimized) return ofRectangle();
	layout();
	for (const auto& c : controls) {
		if (c->getName() == name) return toScreen(c->bounds);
	}
	return ofRectangle();
}

// ---- frame ----------------------------------------------------------------------------------

void ofxControlPanel::update() { layout(); }

void ofxControlPanel::draw() {
	if (hidden) return;
	// Stored before the context check, so input counts as drawn even without a GL context.
	drawnFramePlusOne = ofGetFrameNum() + 1;
	layout();
	if (!ofGLIsContextAvailable()) return;

	// Drawn flat over whatever the frame left on: no depth test, no lighting.
	const bool depth = glIsEnabled(GL_DEPTH_TEST);
	// Depth test and lighting are remembered and turned back on at the end, leaving the app's 3D
	// state as it was found.
	const bool lit = ofGetLightingEnabled();
	if (depth) ofDisableDepthTest();
	if (lit) ofDisableLighting();
	ofPushStyle();
	ofEnableAlphaBlending();
	ofSetRectMode(OF_RECTMODE_CORNER);
	ofSetLineWidth(1);
	ofFill();

	const float h = getHeight();
	ofSetColor(ofxCpTheme::panel());
	ofRect(x, y, width, h);

	// Title bar with its two buttons.
	const bool titleActive = grab == Grab::Title;
	ofSetColor(titleActive ? ofxCpTheme::buttonHover() : ofxCpTheme::titleBar());
	ofRect(getTitleBarRect());
	const ofRectangle minRect = getMinimizeButtonRect(), hideRect = getHideButtonRect();
	ofSetColor(ofxCpTheme::titleText());
	// The title is cut to fit the space left of the minimise button.
	ofDrawBitmapString(ofxCpControl::fitText(title, minRect.x - x - 2 * ofxCpTheme::kPadding), x + ofxCpTheme::kPadding,
	                   y + (ofxCpTheme::kTitleHeight - ofxCpTheme::kTextHeight) / 2 + ofxCpTheme::kTextBaseline);
	for (const ofRectangle* r : {&minRect, &hideRect}) {
		// Hover uses the last pointer position stored by the mouse handlers.
		ofSetColor(r->inside(mouseX, mouseY) ? ofxCpTheme::buttonHover() : ofxCpTheme::button());
		ofRect(*r);
	}
	ofSetColor(ofxCpTheme::titleText());
	const float mid = minRect.y + minRect.height / 2;
	ofRect(minRect.x + 4, mid - 1, minRect.width - 8, 2); // "-": minimise, "+": open
	if (minimized) ofRect(minRect.x + minRect.width / 2 - 1, minRect.y + 4, 2, minRect.height - 8);
	ofSetLineWidth(2);
	ofLine(hideRect.x + 4, hideRect.y + 4, hideRect.getRight() - 4, hideRect.getBottom() - 4);
	ofLine(hideRect.getRight() - 4, hideRect.y + 4, hideRect.x + 4, hideRect.getBottom() - 4);
	ofSetLineWidth(1);

	if (!minimized) {
		auto drawControl = [&](ofxCpControl& c) {
			const ofRectangle r = toScreen(c.bounds);
			const bool active = grab == Grab::Control && grabbed == &c;
			// Hover lights up only when nothing is grabbed, so a drag does not light controls it
			// passes over; the grabbed control stays lit.
			const bool hover = (grab == Grab::None && r.inside(mouseX, mouseY)) || active;
			c.draw(r, hover, active);
		};
		for (const auto& c : controls) drawControl(*c);
		if (showSaveRestore) {
			drawControl(*saveButton);
			drawControl(*restoreButton);
		}
	}

	ofNoFill();
	ofSetColor(ofxCpTheme::border());
	// The half-pixel offset puts the one-pixel outline on pixel centres inside the panel.
	ofRect(x + 0.5f, y + 0.5f, width - 1, h - 1);
	ofPopStyle();
	if (lit) ofEnableLighting();
	if (depth) ofEnableDepthTest();
}

// ---- pointer --------------------------------------------------------------------------------

bool ofxControlPanel::drawnRecently() const {
	// Input arrives after the frame's draw, when the frame counter has already moved on.
	return drawnFramePlusOne != 0 && ofGetFrameNum() <= drawnFramePlusOne;
}

void ofxControlPanel::mouseMoved(ofMouseEventArgs& args) {
	mouseX = args.x;
	mouseY = args.y;
}

void ofxControlPanel::mousePressed(ofMouseEventArgs& args) {
	mouseX = args.x;
	mouseY = args.y;
	// The pointer is stored before the checks so hover stays current. Presses count only if the
	// panel was drawn in this frame or the one before: a draw at frame 10 stores 11, so a press at
	// frame 11 passes and one at 12 fails.
	if (hidden || args.button != kLeftButton || !drawnRecently()) return;
	layout();
	const float mx = args.x, my = args.y;
	// Both title buttons lie inside the title bar, so they are tested before it.
	if (getHideButtonRect().inside(mx, my)) {
		hide();
		return;
	}
	if (getMinimizeButtonRect().inside(mx, my)) {
		setMinimized(!minimized);
		return;
	}
	if (getTitleBarRect().inside(mx, my)) {
		grab = Grab::Title;
		// The offset keeps the pointer on the same title-bar spot while dragging.
		grabDx = mx - x;
		grabDy = my - y;
		return;
	}
	if (minimized) return;
	auto tryGrab = [&](ofxCpControl& c) {
		// Each control decides whether the press hits it. The first in layout order wins, with
		// save and restore tried last.
		if (!c.mousePressed(mx, my, toScreen(c.bounds))) return false;
		grab = Grab::Control;
		grabbed = &c;
		return true;
	};
	for (const auto& c : controls) {
		if (tryGrab(*c)) return;
	}
	if (showSaveRestore && (tryGrab(*saveButton) || tryGrab(*restoreButton))) return;
}

void ofxControlPanel::mouseDragged(ofMouseEventArgs& args) {
	mouseX = args.x;
	mouseY = args.y;
	if (grab == Grab::Title) {
		// The pointer may leave the window while held; keep enough of the title bar inside it to
		// grab again (the position is stored and comes back at the next start).
		setPosition(args.x - grabDx, args.y - grabDy);
		bringIntoWindow();
	} else if (grab == Grab::Control && grabbed) {
		// The grabbed control gets drags even after the pointer leaves its bounds.
		grabbed->mouseDragged(args.x, args.y, toScreen(grabbed->bounds));
	}
}

void ofxControlPanel::mouseReleased(ofMouseEventArgs& args) {
	mouseX = args.x;
	mouseY = args.y;
	// Releases of other buttons are ignored, so a left-button grab survives them.
	if (args.button != kLeftButton) return;
	ofxCpControl* released = grab == Grab::Control ? grabbed : nullptr;
	grab = Grab::None;
	grabbed = nullptr;
	// Last: a button's action may reload values or, through the program, change this panel.
	if (released) released->mouseReleased(args.x, args.y, toScreen(released->bounds));
}

// Keys reach the panel like the pointer does; no control takes keys.
void ofxControlPanel::keyPressed(ofKeyEventArgs&) {}
