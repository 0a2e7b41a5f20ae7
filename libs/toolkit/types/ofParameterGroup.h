#pragma once
// An ordered, named collection of parameter handles. Copies of a group share one list, one name
// and one parameterChangedE. Changes of any direct or nested child fire parameterChangedE of every
// enclosing group, innermost first. Only the handles the group stores know their group: setting
// the ofParameter object that was passed to add() does not reach the group.

#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "ofColor.h"
#include "ofParameter.h"
#include "ofVec2f.h"
#include "ofVec3f.h"
#include "ofVec4f.h"

struct ofParameterGroupValue {
	std::string name;
	std::vector<std::shared_ptr<ofAbstractParameter>> parameters;
	std::map<std::string, int> index; // escaped name -> position (the later one on collisions)
	bool serializable = true;
	ofEvent<ofAbstractParameter> parameterChangedE;
	std::weak_ptr<ofParameterGroupValue> parent;

	// Fires here, then in every enclosing group.
	void notifyChanged(ofAbstractParameter& changed);
};

class ofParameterGroup : public ofAbstractParameter {
public:
	ofParameterGroup();
	ofParameterGroup(const ofParameterGroup& other);
	ofParameterGroup& operator=(const ofParameterGroup& other);

	template <typename... Rest>
	ofParameterGroup(const std::string& name, ofAbstractParameter& first, Rest&... rest) : ofParameterGroup() {
		setName(name);
		add(first, rest...);
	}

	void add(ofAbstractParameter& param);
	template <typename... Rest>
	void add(ofAbstractParameter& first, ofAbstractParameter& second, Rest&... rest) {
		add(first);
		add(second, rest...);
	}

	void clear();
	int size() const;
	bool contains(const std::string& name) const;
	int getPosition(const std::string& name) const; // -1 when absent
	std::string getName(int position) const;
	std::string getType(int position) const;

	// A missing name or position logs an error and throws std::out_of_range; a wrong type throws
	// std::bad_cast.
	ofAbstractParameter& get(const std::string& name);
	ofAbstractParameter& get(int position);
	const ofAbstractParameter& get(const std::string& name) const;
	const ofAbstractParameter& get(int position) const;
	ofAbstractParameter& operator[](const std::string& name) { return get(name); }
	ofAbstractParameter& operator[](int position) { return get(position); }
	ofAbstractParameter& front() { return get(0); }
	ofAbstractParameter& back() { return get(size() - 1); }

	template <typename T>
	ofParameter<T>& get(const std::string& name) {
		return get(name).cast<T>();
	}
	template <typename T>
	ofParameter<T>& get(int position) {
		return get(position).cast<T>();
	}

	ofParameter<bool>& getBool(const std::string& name) { return get<bool>(name); }
	ofParameter<int>& getInt(const std::string& name) { return get<int>(name); }
	ofParameter<float>& getFloat(const std::string& name) { return get<float>(name); }
	ofParameter<char>& getChar(const std::string& name) { return get<char>(name); }
	ofParameter<std::string>& getString(const std::string& name) { return get<std::string>(name); }
	ofParameter<ofVec2f>& getVec2f(const std::string& name) { return get<ofVec2f>(name); }
	ofParameter<ofVec3f>& getVec3f(const std::string& name) { return get<ofVec3f>(name); }
	ofParameter<ofVec4f>& getVec4f(const std::string& name) { return get<ofVec4f>(name); }
	ofParameter<ofVec3f>& getPoint(const std::string& name) { return get<ofVec3f>(name); }
	ofParameter<ofColor>& getColor(const std::string& name) { return get<ofColor>(name); }
	ofParameter<ofShortColor>& getShortColor(const std::string& name) { return get<ofShortColor>(name); }
	ofParameter<ofFloatColor>& getFloatColor(const std::string& name) { return get<ofFloatColor>(name); }

	ofParameter<bool>& getBool(int pos) { return get<bool>(pos); }
	ofParameter<int>& getInt(int pos) { return get<int>(pos); }
	ofParameter<float>& getFloat(int pos) { return get<float>(pos); }
	ofParameter<char>& getChar(int pos) { return get<char>(pos); }
	ofParameter<std::string>& getString(int pos) { return get<std::string>(pos); }
	ofParameter<ofVec2f>& getVec2f(int pos) { return get<ofVec2f>(pos); }
	ofParameter<ofVec3f>& getVec3f(int pos) { return get<ofVec3f>(pos); }
	ofParameter<ofVec4f>& getVec4f(int pos) { return get<ofVec4f>(pos); }
	ofParameter<ofVec3f>& getPoint(int pos) { return get<ofVec3f>(pos); }
	ofParameter<ofColor>& getColor(int pos) { return get<ofColor>(pos); }
	ofParameter<ofShortColor>& getShortColor(int pos) { return get<ofShortColor>(pos); }
	ofParameter<ofFloatColor>& getFloatColor(int pos) { return get<ofFloatColor>(pos); }

	// Another handle to the nested group; a missing name or a non-group logs an error and gives an
	// empty group.
	ofParameterGroup getGroup(const std::string& name) const;
	ofParameterGroup getGroup(int position) const;

	std::string getName() const override;
	void setName(const std::string& name) override;
	std::string getEscapedName() const override; // "group" when unnamed
	std::string toString() const override;       // the operator<< dump
	void fromString(const std::string& str) override;
	bool isSerializable() const override;
	void setSerializable(bool serializable);
	std::shared_ptr<ofAbstractParameter> newReference() const override;
	void setParent(const std::shared_ptr<ofParameterGroupValue>& group) override;

	std::vector<std::shared_ptr<ofAbstractParameter>>::iterator begin();
	std::vector<std::shared_ptr<ofAbstractParameter>>::iterator end();
	std::vector<std::shared_ptr<ofAbstractParameter>>::const_iterator begin() const;
	std::vector<std::shared_ptr<ofAbstractParameter>>::const_iterator end() const;

	ofEvent<ofAbstractParameter> parameterChangedE;

protected:
	std::weak_ptr<ofParameterGroupValue> parentGroup() const override;

private:
	friend std::ostream& operator<<(std::ostream& os, const ofParameterGroup& group);
	void print(std::ostream& os, int indent) const;

	std::shared_ptr<ofParameterGroupValue> obj;
};

// One "name:value" line per parameter; nested groups as "name:" followed by their children
// indented by four more spaces.
std::ostream& operator<<(std::ostream& os, const ofParameterGroup& group);
