#pragma once
// Base of every control a panel shows. The panel lays controls out top to bottom and hands each
// its rectangle in window pixels when drawing and when the pointer acts on it.

#include <string>

#include "ofRectangle.h"

class ofxXmlSettings;

class ofxCpControl {
public:
	explicit ofxCpControl(std::string name);
	virtual ~ofxCpControl();
	ofxCpControl(const ofxCpControl&) = delete;
	ofxCpControl& operator=(const ofxCpControl&) = delete;

	const std::string& getName() const { return name; }

	// Height the control needs at the given width.
	virtual float getHeight(float width) const = 0;
	// hover: the pointer is over the control; active: the control holds the pointer.
	virtual void draw(const ofRectangle& r, bool hover, bool active) = 0;

	// True when the control takes the pointer until the button is released.
	virtual bool mousePressed(float x, float y, const ofRectangle& r);
	virtual void mouseDragged(float x, float y, const ofRectangle& r);
	virtual void mouseReleased(float x, float y, const ofRectangle& r);

	// Settings-file values; only sliders and toggles have one.
	virtual bool hasValue() const;
	virtual void readValue(ofxXmlSettings& doc, const std::string& path);
	virtual void writeValue(ofxXmlSettings& doc, const std::string& path) const;

	// Local layout rectangle, relative to the panel's top-left; set by the panel.
	ofRectangle bounds;

	// Text in the bitmap font with its cell's top at `top`.
	static void drawText(const std::string& text, float x, float top);
	// The text cut (with a trailing '~') to fit `width` pixels.
	static std::string fitText(const std::string& text, float width);
	static float textWidth(const std::string& text);

protected:
	std::string name;
};
