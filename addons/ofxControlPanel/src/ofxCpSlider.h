#pragma once
// A slider bound to a float or int parameter: its name and value on one line, a bar under them.
// Pressing or dragging on the bar sets the value from the pointer's place between the
// parameter's min and max (ints rounded). Values from a file are taken as they are, also outside
// the range; the bar then shows the nearest end.

#include "ofParameter.h"
#include "ofxCpControl.h"

template <typename T>
class ofxCpSlider : public ofxCpControl {
public:
	explicit ofxCpSlider(const ofParameter<T>& parameter);

	float getHeight(float width) const override;
	void draw(const ofRectangle& r, bool hover, bool active) override;

	bool mousePressed(float x, float y, const ofRectangle& r) override;
	void mouseDragged(float x, float y, const ofRectangle& r) override;

	bool hasValue() const override { return true; }
	void readValue(ofxXmlSettings& doc, const std::string& path) override;
	void writeValue(ofxXmlSettings& doc, const std::string& path) const override;

	// The bar within the control's rectangle.
	static ofRectangle barRect(const ofRectangle& r);
	// The bar's filled fraction for a value, 0..1 (0 for an empty or broken range).
	static float fraction(T value, T min, T max);
	// The value at a fraction of the range, ints rounded to the nearest.
	static T valueAt(float fraction, T min, T max);

private:
	void setFromPointer(float x, const ofRectangle& r);

	ofParameter<T> parameter; // a handle to the program's value
};

extern template class ofxCpSlider<float>;
extern template class ofxCpSlider<int>;
