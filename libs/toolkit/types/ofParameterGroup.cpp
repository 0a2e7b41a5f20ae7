/*
 * Groups share an ofParameterGroupValue the way parameters share their value: copies are handles
 * to one list of stored references, one name index, one name and one parent link. add stores a new
 * handle that points back at this Value. A set through that stored handle reaches notifyChanged,
 * which fires this group's event and then each enclosing group's in turn. Lookup by name goes
 * through the escaped-name index, and lookup by position checks the range. get throws on a miss,
 * while getGroup logs and returns an empty group.
 */
#include "ofParameterGroup.h"

#include <sstream>
#include <stdexcept>

#include "ofLog.h"

void ofParameterGroupValue::notifyChanged(ofAbstractParameter& changed) {
	ofNotifyEvent(parameterChangedE, changed);
	// An expired parent ends the chain quietly.
	if (auto up = parent.lock()) up->notifyChanged(changed);
}

ofParameterGroup::ofParameterGroup() : obj(std::make_shared<ofParameterGroupValue>()) {
	// Done in every constructor and in operator=, so each handle's parameterChangedE is tied to
	// its current Value's event.
	parameterChangedE.shareListenersWith(obj->parameterChangedE);
}

ofParameterGroup::ofParameterGroup(const ofParameterGroup& other) : ofAbstractParameter(other), obj(other.obj) {
	parameterChangedE.shareListenersWith(obj->parameterChangedE);
}

ofParameterGroup& ofParameterGroup::operator=(const ofParameterGroup& other) {
	// Rebinds to the other's Value. This differs from ofParameter::operator=, which copies the
	// value.
	obj = other.obj;
	parameterChangedE.shareListenersWith(obj->parameterChangedE);
	return *this;
}

void ofParameterGroup::add(ofAbstractParameter& param) {
	// Stores a new handle, not the caller's object, so the caller's parameter can go out of scope
	// while its value stays in the group.
	auto stored = param.newReference();
	// For a plain parameter only the stored handle gets this group as its parent, so sets made
	// through the caller's own handle do not notify the group. A nested group keeps its parent in
	// its shared Value, so every handle to it does notify.
	stored->setParent(obj);
	obj->parameters.push_back(stored);
	// A later parameter with the same escaped name overwrites the index entry, so lookups find the
	// newest one while both stay in the list. For example, "a b" and "a_b" collide.
	obj->index[stored->getEscapedName()] = static_cast<int>(obj->parameters.size()) - 1;
}

void ofParameterGroup::clear() {
	obj->parameters.clear();
	obj->index.clear();
}

int ofParameterGroup::size() const { return static_cast<int>(obj->parameters.size()); }

// The name is escaped before lookup, so contains("a b") and contains("a_b") ask the same thing.
bool ofParameterGroup::contains(const std::string& name) const { return obj->index.count(escape(name)) > 0; }

int ofParameterGroup::getPosition(const std::string& name) const {
	auto it = obj->index.find(escape(name));
	return it == obj->index.end() ? -1 : it->second;
}

std::string ofParameterGroup::getName(int position) const { return get(position).getName(); }

std::string ofParameterGroup::getType(int position) const { return get(position).type(); }

const ofAbstractParameter& ofParameterGroup::get(const std::string& name) const {
	const int position = getPosition(name);
	// Logs and then throws std::out_of_range, whereas getGroup returns an empty group instead.
	if (position < 0) {
		ofLogError("ofParameterGroup") << "get(): no parameter \"" << name << "\" in group \"" << getName() << "\"";
		throw std::out_of_range("ofParameterGroup: no parameter " + name);
	}
	return *obj->parameters[position];
}

const ofAbstractParameter& ofParameterGroup::get(int position) const {
	if (position < 0 || position >= size()) {
		ofLogError("ofParameterGroup") << "get(): position " << position << " out of range in group \"" << getName()
		                               << "\"";
		throw std::out_of_range("ofParameterGroup: position out of range");
	}
	return *obj->parameters[position];
}

ofAbstractParameter& ofParameterGroup::get(const std::string& name) {
	// The non-const forms strip const from the result of the const lookup, reusing its checks and
	// its throw.
	return const_cast<ofAbstractParameter&>(static_cast<const ofParameterGroup&>(*this).get(name));
}

ofAbstractParameter& ofParameterGroup::get(int position) {
	return const_cast<ofAbstractParameter&>(static_cast<const ofParameterGroup&>(*this).get(position));
}

ofParameterGroup ofParameterGroup::getGroup(const std::string& name) const {
	const int position = getPosition(name);
	if (position < 0) {
		ofLogError("ofParameterGroup") << "getGroup(): no group \"" << name << "\" in group \"" << getName() << "\"";
		// The empty group returned on a miss has a fresh Value unrelated to this one, so changes
		// made to it go nowhere.
		return ofParameterGroup();
	}
	return getGroup(position);
}

ofParameterGroup ofParameterGroup::getGroup(int position) const {
	if (position >= 0 && position < size()) {
		// A stored group is a handle, so the copy returned shares its Value with the nested group.
		if (auto group = dynamic_cast<const ofParameterGroup*>(obj->parameters[position].get())) return *group;
	}
	ofLogError("ofParameterGroup") << "getGroup(): parameter " << position << " of group \"" << getName()
	                               << "\" is not a group";
	return ofParameterGroup();
}

std::string ofParameterGroup::getName() const { return obj->name; }

void ofParameterGroup::setName(const std::string& name) { obj->name = name; }

std::string ofParameterGroup::getEscapedName() const {
	// An unnamed group is keyed as "group", so two unnamed groups added to one parent share one
	// index entry.
	return obj->name.empty() ? std::string("group") : escape(obj->name);
}

std::string ofParameterGroup::toString() const {
	std::ostringstream out;
	out << *this;
	return out.str();
}

// Groups are not loaded from a string, so this does nothing.
void ofParameterGroup::fromString(const std::string&) {}

bool ofParameterGroup::isSerializable() const { return obj->serializable; }

void ofParameterGroup::setSerializable(bool serializable) { obj->serializable = serializable; }

std::shared_ptr<ofAbstractParameter> ofParameterGroup::newReference() const {
	return std::make_shared<ofParameterGroup>(*this);
}

void ofParameterGroup::setParent(const std::shared_ptr<ofParameterGroupValue>& group) { obj->parent = group; }

std::weak_ptr<ofParameterGroupValue> ofParameterGroup::parentGroup() const { return obj->parent; }

std::vector<std::shared_ptr<ofAbstractParameter>>::iterator ofParameterGroup::begin() {
	return obj->parameters.begin();
}
std::vector<std::shared_ptr<ofAbstractParameter>>::iterator ofParameterGroup::end() { return obj->parameters.end(); }
std::vector<std::shared_ptr<ofAbstractParameter>>::const_iterator ofParameterGroup::begin() const {
	return obj->parameters.begin();
}
std::vector<std::shared_ptr<ofAbstractParameter>>::const_iterator ofParameterGroup::end() const {
	return obj->parameters.end();
}

// Each nesting level is indented four more spaces. Parameters print as name:value, and groups
// print as name: followed by their members.
void ofParameterGroup::print(std::ostream& os, int indent) const {
	const std::string pad(static_cast<std::size_t>(indent), ' ');
	for (const auto& p : obj->parameters) {
		if (auto group = dynamic_cast<const ofParameterGroup*>(p.get())) {
			os << pad << group->getName() << ":\n";
			group->print(os, indent + 4);
		} else {
			os << pad << p->getName() << ":" << p->toString() << "\n";
		}
	}
}

std::ostream& operator<<(std::ostream& os, const ofParameterGroup& group) {
	group.print(os, 0);
	return os;
}
