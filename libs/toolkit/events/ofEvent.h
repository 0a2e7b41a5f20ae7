#pragma once
// Synchronous events with priorities.
//
// Listeners run in ascending priority; equal priorities in registration order. A registration is
// identified by (object, method, priority): adding an identical one first removes the old one, the
// same method at two priorities is two registrations. A bool listener returning true stops the
// remaining listeners. Notification walks a copy of the list, so listeners may add or remove
// listeners (themselves included) while being notified; a listener removed during a notification
// is not called afterwards. Adding, removing and notifying may happen on different threads (the
// audio callbacks notify from the audio thread); listeners run on the notifying thread.

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

enum ofEventOrder { OF_EVENT_ORDER_BEFORE_APP = 0, OF_EVENT_ORDER_APP = 100, OF_EVENT_ORDER_AFTER_APP = 200 };

// Who a registration is: the listening object, the bytes of the method pointer and the priority.
struct ofListenerIdentity {
	const void* object = nullptr;
	unsigned char method[2 * sizeof(void*)] = {};
	int priority = OF_EVENT_ORDER_AFTER_APP;

	template <typename Method>
	static ofListenerIdentity make(const void* object, Method method, int priority) {
		static_assert(sizeof(Method) <= sizeof(ofListenerIdentity::method), "method pointer too large");
		ofListenerIdentity id;
		id.object = object;
		std::memcpy(id.method, &method, sizeof(Method));
		id.priority = priority;
		return id;
	}

	bool operator==(const ofListenerIdentity& o) const {
		return object == o.object && priority == o.priority && std::memcmp(method, o.method, sizeof(method)) == 0;
	}
};

template <typename T>
class ofEvent {
public:
	// Returns true when the event counts as attended (stops propagation).
	using Callback = std::function<bool(const void* sender, T& args)>;

	ofEvent() = default;
	// Copying an object that owns events must not copy its listeners.
	ofEvent(const ofEvent&) {}
	ofEvent& operator=(const ofEvent&) { return *this; }

	// Makes this event another handle to other's listeners (shared objects with an event member).
	void shareListenersWith(const ofEvent& other) { state = other.state; }

	void add(const ofListenerIdentity& id, Callback callback) {
		auto entry = std::make_shared<Entry>(id, std::move(callback));
		std::lock_guard<std::mutex> lock(state->mutex);
		removeLocked(id);
		// After every registration of the same or lower priority.
		auto& listeners = state->listeners;
		auto at = std::upper_bound(listeners.begin(), listeners.end(), id.priority,
		                           [](int p, const std::shared_ptr<Entry>& e) { return p < e->id.priority; });
		listeners.insert(at, std::move(entry));
	}

	void remove(const ofListenerIdentity& id) {
		std::lock_guard<std::mutex> lock(state->mutex);
		removeLocked(id);
	}

	// Returns true when a listener attended the event.
	bool notify(const void* sender, T& args) {
		std::vector<std::shared_ptr<Entry>> snapshot;
		{
			std::lock_guard<std::mutex> lock(state->mutex);
			if (!state->enabled || state->listeners.empty()) return false;
			snapshot = state->listeners;
		}
		for (const auto& entry : snapshot) {
			if (!entry->alive) continue;
			if (entry->callback(sender, args)) return true;
		}
		return false;
	}

	void enable() {
		std::lock_guard<std::mutex> lock(state->mutex);
		state->enabled = true;
	}
	void disable() {
		std::lock_guard<std::mutex> lock(state->mutex);
		state->enabled = false;
	}
	bool isEnabled() const {
		std::lock_guard<std::mutex> lock(state->mutex);
		return state->enabled;
	}
	std::size_t size() const {
		std::lock_guard<std::mutex> lock(state->mutex);
		return state->listeners.size();
	}
	void clear() {
		std::lock_guard<std::mutex> lock(state->mutex);
		for (auto& e : state->listeners) e->alive = false;
		state->listeners.clear();
	}

private:
	struct Entry {
		Entry(const ofListenerIdentity& i, Callback c) : id(i), callback(std::move(c)) {}
		ofListenerIdentity id;
		Callback callback;
		std::atomic<bool> alive{true};
	};
	struct State {
		std::mutex mutex;
		std::vector<std::shared_ptr<Entry>> listeners;
		bool enabled = true;
	};

	void removeLocked(const ofListenerIdentity& id) {
		auto& listeners = state->listeners;
		for (auto it = listeners.begin(); it != listeners.end(); ++it) {
			if ((*it)->id == id) {
				(*it)->alive = false;
				listeners.erase(it);
				return;
			}
		}
	}

	std::shared_ptr<State> state = std::make_shared<State>();
};

namespace of_detail {
template <typename T, typename L>
typename ofEvent<T>::Callback bind(L* obj, void (L::*m)(T&)) {
	return [obj, m](const void*, T& a) {
		(obj->*m)(a);
		return false;
	};
}
template <typename T, typename L>
typename ofEvent<T>::Callback bind(L* obj, void (L::*m)(const void*, T&)) {
	return [obj, m](const void* s, T& a) {
		(obj->*m)(s, a);
		return false;
	};
}
template <typename T, typename L>
typename ofEvent<T>::Callback bind(L* obj, bool (L::*m)(T&)) {
	return [obj, m](const void*, T& a) { return (obj->*m)(a); };
}
template <typename T, typename L>
typename ofEvent<T>::Callback bind(L* obj, bool (L::*m)(const void*, T&)) {
	return [obj, m](const void* s, T& a) { return (obj->*m)(s, a); };
}
template <typename T>
typename ofEvent<T>::Callback bind(void (*f)(T&)) {
	return [f](const void*, T& a) {
		f(a);
		return false;
	};
}
template <typename T>
typename ofEvent<T>::Callback bind(void (*f)(const void*, T&)) {
	return [f](const void* s, T& a) {
		f(s, a);
		return false;
	};
}
template <typename T>
typename ofEvent<T>::Callback bind(bool (*f)(T&)) {
	return [f](const void*, T& a) { return f(a); };
}
template <typename T>
typename ofEvent<T>::Callback bind(bool (*f)(const void*, T&)) {
	return [f](const void* s, T& a) { return f(s, a); };
}
} // namespace of_detail

// Member listeners: void m(T&), void m(const void* sender, T&) and their bool forms. The method may
// belong to a base class of the listener.
template <typename T, typename L, typename C, typename R, typename... A>
void ofAddListener(ofEvent<T>& event, L* listener, R (C::*method)(A...), int priority = OF_EVENT_ORDER_AFTER_APP) {
	event.add(ofListenerIdentity::make(static_cast<C*>(listener), method, priority),
	          of_detail::bind<T>(static_cast<C*>(listener), method));
}

template <typename T, typename L, typename C, typename R, typename... A>
void ofRemoveListener(ofEvent<T>& event, L* listener, R (C::*method)(A...), int priority = OF_EVENT_ORDER_AFTER_APP) {
	event.remove(ofListenerIdentity::make(static_cast<C*>(listener), method, priority));
}

// Free-function listeners of the same shapes.
template <typename T, typename R, typename... A>
void ofAddListener(ofEvent<T>& event, R (*function)(A...), int priority = OF_EVENT_ORDER_AFTER_APP) {
	event.add(ofListenerIdentity::make(nullptr, function, priority), of_detail::bind<T>(function));
}

template <typename T, typename R, typename... A>
void ofRemoveListener(ofEvent<T>& event, R (*function)(A...), int priority = OF_EVENT_ORDER_AFTER_APP) {
	event.remove(ofListenerIdentity::make(nullptr, function, priority));
}

// Returns true when a bool listener attended the event.
template <typename T>
bool ofNotifyEvent(ofEvent<T>& event, T& args, const void* sender = nullptr) {
	return event.notify(sender, args);
}

template <typename T>
bool ofNotifyEvent(ofEvent<T>& event, const T& args, const void* sender = nullptr) {
	T copy(args);
	return event.notify(sender, copy);
}
