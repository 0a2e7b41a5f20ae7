#pragma once
// A line of text: a plain label, a group's heading, or a string parameter shown as "name: value".

#include "ofParameter.h"
#include "ofxCpControl.h"

class ofxCpLabel : public ofxCpControl {
public:
	enum class Style { Plain, Heading };
	explicit ofxCpLabel(const std::string& text, Style style = Style::Plain);
	explicit ofxCpLabel(const ofParameter<std::string>& parameter);

	float getHeight(float width) const override;
	void draw(const ofRectangle& r, bool hover, bool active) override;

	std::string getText() const;

private:
	Style style;
	bool showsParameter = false;
	ofParameter<std::string> parameter;
};
