/*
 * Holds the non-template parts of every parameter: escaping names for use as keys, building the
 * path of enclosing group names, and passing change notices on to the parent group.
 */
#include "ofParameter.h"

#include "ofParameterGroup.h"

std::string ofAbstractParameter::type() const { return typeid(*this).name(); }

std::string ofAbstractParameter::escape(const std::string& name) {
	std::string escaped = name;
	for (char& c : escaped) {
		switch (c) {
			case ' ':
			case '<':
			case '>':
			case '{':
			case '}':
			case '[':
			case ']':
			case ',':
			case '(':
			case ')':
			case '/':
			case '\\':
				c = '_';
				break;
			default:
				break;
		}
	}
	return escaped;
}

std::string ofAbstractParameter::getEscapedName() const { return escape(getName()); }

std::vector<std::string> ofAbstractParameter::getGroupHierarchyNames() const {
	std::vector<std::string> names;
	// Follows the parent links upward and inserts each name at the front, so the outermost group
	// comes first. An unnamed group appears as "group".
	for (auto group = parentGroup().lock(); group; group = group->parent.lock()) {
		names.insert(names.begin(), group->name.empty() ? std::string("group") : escape(group->name));
	}
	names.push_back(getEscapedName());
	return names;
}

void ofAbstractParameter::setParent(const std::shared_ptr<ofParameterGroupValue>& group) { parent = group; }

void ofAbstractParameter::notifyParent() {
	if (auto group = parentGroup().lock()) group->notifyChanged(*this);
}

std::ostream& operator<<(std::ostream& os, const ofAbstractParameter& p) { return os << p.toString(); }
