/*
 * Each ofParameter handle holds a shared_ptr to a Value that carries the name, value, limits,
 * change event and flags. Copies made by the copy constructor or by newReference therefore read
 * and write the same state, while operator= copies only the value. ofAbstractParameter supplies
 * the type-erased interface that a group stores, and the parent link through which set() reports
 * changes. Limits default to the numeric range for arithmetic types and to default-constructed
 * values for other types.
 */
#pragma once
// A named value with min/max metadata and a change event. Copies are handles to one shared value.
// Values are never clamped; every set fires the change event (no change detection), then tells the
// group the handle belongs to. A set from inside a change listener stores the value silently.

#include <iostream>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "ofEvent.h"
#include "ofUtils.h"

template <typename T>
class ofParameter;
class ofParameterGroup;
struct ofParameterGroupValue;

class ofAbstractParameter {
public:
	virtual ~ofAbstractParameter() = default;

	virtual std::string getName() const = 0;
	virtual void setName(const std::string& name) = 0;
	virtual std::string toString() const = 0;
	virtual void fromString(const std::string& str) = 0;
	virtual bool isSerializable() const = 0;
	// Another handle to the same value (what a group stores).
	virtual std::shared_ptr<ofAbstractParameter> newReference() const = 0;

	// The mangled type name, e.g. "12ofParameterIfE".
	virtual std::string type() const;
	// The name with " <>{}[],()/\" each replaced by '_'.
	virtual std::string getEscapedName() const;
	// Escaped names of the enclosing groups, outermost first, then this one's.
	std::vector<std::string> getGroupHierarchyNames() const;

	template <typename T>
	ofParameter<T>& cast() {
		// The cast is on a reference, so a wrong T throws std::bad_cast.
		return dynamic_cast<ofParameter<T>&>(*this);
	}
	template <typename T>
	const ofParameter<T>& cast() const {
		return dynamic_cast<const ofParameter<T>&>(*this);
	}

	// Groups keep their parent with their shared value; parameters per handle.
	virtual void setParent(const std::shared_ptr<ofParameterGroupValue>& group);

	static std::string escape(const std::string& name);

protected:
	virtual std::weak_ptr<ofParameterGroupValue> parentGroup() const { return parent; }
	void notifyParent();

	// The parent is kept per handle, not per value. Two handles to one value can sit in different
	// groups, and each notifies only its own group.
	std::weak_ptr<ofParameterGroupValue> parent;
};

std::ostream& operator<<(std::ostream& os, const ofAbstractParameter& p);

namespace of_detail {
// Arithmetic types get lowest() and max() as their default limits, for example about -3.4e38 to
// 3.4e38 for float. Any other type gets T() for both.
template <typename T, bool = std::is_arithmetic<T>::value>
struct ParameterLimits {
	static T min() { return T(); }
	static T max() { return T(); }
};
template <typename T>
struct ParameterLimits<T, true> {
	static T min() { return std::numeric_limits<T>::lowest(); }
	static T max() { return std::numeric_limits<T>::max(); }
};

template <typename T>
void parseInto(const std::string& s, T& value) {
	std::istringstream in(s);
	in >> value;
}
// Strings take the whole text, spaces included, instead of stopping at the first blank.
inline void parseInto(const std::string& s, std::string& value) { value = s; }
} // namespace of_detail

template <typename T>
class ofParameter : public ofAbstractParameter {
public:
	ofParameter() : obj(std::make_shared<Value>()) {}
	ofParameter(const T& v) : obj(std::make_shared<Value>(std::string(), v)) {}
	ofParameter(const std::string& name, const T& v) : obj(std::make_shared<Value>(name, v)) {}
	ofParameter(const std::string& name, const T& v, const T& min, const T& max)
	    : obj(std::make_shared<Value>(name, v, min, max)) {}
	// Shares the Value and also copies the source handle's parent link.
	ofParameter(const ofParameter& other) : ofAbstractParameter(other), obj(other.obj) {}

	// Assigning copies the value (and fires), it does not rebind the handle.
	ofParameter& operator=(const ofParameter& other) {
		set(other.get());
		return *this;
	}
	ofParameter& operator=(const T& v) {
		set(v);
		return *this;
	}

	const T& get() const { return obj->value; }
	const T* operator->() const { return &obj->value; }
	operator const T&() const { return obj->value; }

	void set(const T& v) {
		// Stops endless recursion when a listener writes back to its own parameter. inNotify lives
		// in the shared Value, so during the notify a write through any handle to it is silenced.
		if (obj->inNotify) {
			obj->value = v;
			return;
		}
		obj->value = v;
		// With events disabled, neither the listeners nor the group are told.
		if (!obj->eventsEnabled) return;
		NotifyGuard guard(*obj);
		// Listeners receive a reference to the stored value, with this handle as the sender.
		ofNotifyEvent(obj->changedE, obj->value, this);
		// The group hears after the value's own listeners, while inNotify is still set. Group
		// listeners that write this same value are therefore silenced too.
		notifyParent();
	}
	void set(const std::string& name, const T& v) {
		setName(name);
		set(v);
	}
	// The limits are set after the value, so the event fires before the new limits are in place.
	void set(const std::string& name, const T& v, const T& min, const T& max) {
		setName(name);
		set(v);
		setMin(min);
		setMax(max);
	}

	void setMin(const T& min) { obj->min = min; }
	void setMax(const T& max) { obj->max = max; }
	const T& getMin() const { return obj->min; }
	const T& getMax() const { return obj->max; }

	std::string getName() const override { return obj->name; }
	void setName(const std::string& name) override { obj->name = name; }
	std::string toString() const override { return ofToString(obj->value); }
	// Always ends in set(), so loading from a string fires the change event even when the value is
	// unchanged.
	void fromString(const std::string& str) override {
		T v = obj->value;
		of_detail::parseInto(str, v);
		set(v);
	}
	bool isSerializable() const override { return obj->serializable; }
	void setSerializable(bool serializable) { obj->serializable = serializable; }
	std::shared_ptr<ofAbstractParameter> newReference() const override {
		return std::make_shared<ofParameter<T>>(*this);
	}

	// Rebinds this handle to the other's Value. Listeners added earlier stay on the old Value's
	// event.
	void makeReferenceTo(const ofParameter<T>& other) { obj = other.obj; }

	void enableEvents() { obj->eventsEnabled = true; }
	void disableEvents() { obj->eventsEnabled = false; }

	template <typename L, typename M>
	void addListener(L* listener, M method, int priority = OF_EVENT_ORDER_AFTER_APP) {
		ofAddListener(obj->changedE, listener, method, priority);
	}
	template <typename L, typename M>
	void removeListener(L* listener, M method, int priority = OF_EVENT_ORDER_AFTER_APP) {
		ofRemoveListener(obj->changedE, listener, method, priority);
	}
	// The change event itself, for ofAddListener(param.changedEvent(), ...).
	ofEvent<T>& changedEvent() { return obj->changedE; }

	// Each compound operator computes from the current value and goes through set(), so each one
	// fires once. T must support the operator with U.
	template <typename U>
	ofParameter& operator+=(const U& v) {
		set(obj->value + v);
		return *this;
	}
	template <typename U>
	ofParameter& operator-=(const U& v) {
		set(obj->value - v);
		return *this;
	}
	template <typename U>
	ofParameter& operator*=(const U& v) {
		set(obj->value * v);
		return *this;
	}
	template <typename U>
	ofParameter& operator/=(const U& v) {
		set(obj->value / v);
		return *this;
	}
	template <typename U>
	ofParameter& operator%=(const U& v) {
		set(obj->value % v);
		return *this;
	}
	template <typename U>
	ofParameter& operator&=(const U& v) {
		set(obj->value & v);
		return *this;
	}
	template <typename U>
	ofParameter& operator|=(const U& v) {
		set(obj->value | v);
		return *this;
	}
	template <typename U>
	ofParameter& operator^=(const U& v) {
		set(obj->value ^ v);
		return *this;
	}
	template <typename U>
	ofParameter& operator<<=(const U& v) {
		set(obj->value << v);
		return *this;
	}
	template <typename U>
	ofParameter& operator>>=(const U& v) {
		set(obj->value >> v);
		return *this;
	}

	// Increments a copy and then sets it, so ++ fires the event like any other set.
	ofParameter& operator++() {
		T v = obj->value;
		set(++v);
		return *this;
	}
	T operator++(int) {
		T before = obj->value;
		++*this;
		return before;
	}
	ofParameter& operator--() {
		T v = obj->value;
		set(--v);
		return *this;
	}
	T operator--(int) {
		T before = obj->value;
		--*this;
		return before;
	}

private:
	// All the state a handle points at. eventsEnabled and serializable are shared by every handle,
	// so disableEvents through one handle silences them all.
	struct Value {
		Value() : value(), min(of_detail::ParameterLimits<T>::min()), max(of_detail::ParameterLimits<T>::max()) {}
		Value(const std::string& n, const T& v)
		    : name(n), value(v), min(of_detail::ParameterLimits<T>::min()), max(of_detail::ParameterLimits<T>::max()) {}
		Value(const std::string& n, const T& v, const T& mn, const T& mx) : name(n), value(v), min(mn), max(mx) {}
		std::string name;
		T value;
		T min;
		T max;
		ofEvent<T> changedE;
		bool inNotify = false;
		bool eventsEnabled = true;
		bool serializable = true;
	};
	// Clears the re-entrancy flag even when a listener throws.
	struct NotifyGuard {
		explicit NotifyGuard(Value& v) : value(v) { value.inNotify = true; }
		~NotifyGuard() { value.inNotify = false; }
		Value& value;
	};

	std::shared_ptr<Value> obj;
};
