/*
 * Exercises ofEvent listener handling and the shared core input events built on it. Most tests
 * drive a local ofEvent<int> through ofAddListener, ofNotifyEvent and ofRemoveListener. Recorder
 * appends "name:detail" strings to one shared log, so the order of calls can be compared exactly.
 * Mutator edits the listener list while a notification is running. The CoreInput fixture hooks the
 * process-wide ofEvents() key and mouse events and feeds them through the ofNotify* functions,
 * then checks both the delivered arguments and the pressed and position state read afterwards.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ofEvents.h"

namespace {

// Every instance writes to the same log through the pointer and tags its entries with its name, so
// one vector records the interleaved calls of several listeners.
struct Recorder {
	std::vector<std::string>* log;
	std::string name;
	void onInt(int& v) { log->push_back(name + ":" + std::to_string(v)); }
	void onIntOther(int&) { log->push_back(name + ":other"); }
	// Logs ":self" only when the notifier passed this object as sender; any other sender,
	// including a notification with none, logs ":sender".
	void onSender(const void* sender, int&) { log->push_back(name + (sender == this ? ":self" : ":sender")); }
	// Returning true marks the event as handled, which the propagation test uses to stop later
	// listeners.
	bool attend(int&) {
		log->push_back(name + ":attend");
		return true;
	}
	bool pass(int&) {
		log->push_back(name + ":pass");
		return false;
	}
};

// Derived adds nothing, so registering &Base::onEvent on a Derived object checks that a base-class
// member pointer is accepted.
struct Base {
	int calls = 0;
	void onEvent(int&) { ++calls; }
};
struct Derived : Base {};

TEST(Event, ListenersRunInAscendingPriorityThenRegistrationOrder) {
	std::vector<std::string> log;
	Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"}, d{&log, "d"}, e{&log, "e"};
	ofEvent<int> event;
	ofAddListener(event, &a, &Recorder::onInt); // default: after the app
	ofAddListener(event, &b, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP);
	ofAddListener(event, &c, &Recorder::onInt, OF_EVENT_ORDER_APP);
	ofAddListener(event, &d, &Recorder::onInt, OF_EVENT_ORDER_AFTER_APP);
	ofAddListener(event, &e, &Recorder::onInt, OF_EVENT_ORDER_BEFORE_APP);
	int v = 7;
	ofNotifyEvent(event, v);
	// Priority sorts first: b and e (before app), then c (app), then a and d in the order they
	// were added, which shows that the default priority lands in the after-app group.
	EXPECT_EQ(log, (std::vector<std::string>{"b:7", "e:7", "c:7", "a:7", "d:7"}));
}

TEST(Event, IdentityIsObjectMethodAndPriority) {
	std::vector<std::string> log;
	Recorder a{&log, "a"}, b{&log, "b"};
	ofEvent<int> event;
	ofAddListener(event, &a, &Recorder::onInt);
	ofAddListener(event, &b, &Recorder::onInt);
	// Re-adding moves a to the end of its priority group instead of duplicating it.
	ofAddListener(event, &a, &Recorder::onInt);
	// Another method of the same object and the same method at another priority are new listeners.
	ofAddListener(event, &a, &Recorder::onIntOther);
	// At app priority this runs ahead of the default group, which by now holds b, the re-added a
	// and a:other.
	ofAddListener(event, &a, &Recorder::onInt, OF_EVENT_ORDER_APP);
	int v = 1;
	ofNotifyEvent(event, v);
	EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:1", "a:other"}));

	// Removal needs the same priority; a different one is a silent no-op.
	ofRemoveListener(event, &b, &Recorder::onInt, OF_EVENT_ORDER_APP);
	// Matches only a's default-priority entry and leaves the app one; b's removal was ignored, so
	// three entries remain.
	ofRemoveListener(event, &a, &Recorder::onInt);
	EXPECT_EQ(event.size(), 3u);
	log.clear();
	ofNotifyEvent(event, v);
	EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "a:other"}));
}

TEST(Event, BoolListenerReturningTrueStopsPropagation) {
	std::vector<std::string> log;
	Recorder a{&log, "a"}, b{&log, "b"}, c{&log, "c"};
	ofEvent<int> event;
	ofAddListener(event, &a, &Recorder::pass, OF_EVENT_ORDER_BEFORE_APP);
	ofAddListener(event, &b, &Recorder::attend, OF_EVENT_ORDER_APP);
	ofAddListener(event, &c, &Recorder::onInt);
	int v = 0;
	// a returns false so propagation continues; b returns true, so c is skipped and notify reports
	// the event as handled.
	EXPECT_TRUE(ofNotifyEvent(event, v));
	EXPECT_EQ(log, (std::vector<std::string>{"a:pass", "b:attend"}));

	ofRemoveListener(event, &b, &Recorder::attend, OF_EVENT_ORDER_APP);
	log.clear();
	// With no listener claiming the event, every listener runs and notify returns false.
	EXPECT_FALSE(ofNotifyEvent(event, v));
	EXPECT_EQ(log, (std::vector<std::string>{"a:pass", "c:0"}));
}

TEST(Event, SenderReachesTwoArgumentListeners) {
	std::vector<std::string> log;
	Recorder a{&log, "a"};
	ofEvent<int> event;
	ofAddListener(event, &a, &Recorder::onSender);
	int v = 0;
	// The sender is forwarded to two-argument listeners; the second call passes none, so onSender
	// sees a pointer other than a.
	ofNotifyEvent(event, v, &a);
	ofNotifyEvent(event, v);
	EXPECT_EQ(log, (std::vector<std::string>{"a:self", "a:sender"}));
}

TEST(Event, MethodOfABaseClassCanBeAddedAndRemoved) {
	Derived d;
	ofEvent<int> event;
	ofAddListener(event, &d, &Base::onEvent);
	int v = 0;
	ofNotifyEvent(event, v);
	ofRemoveListener(event, &d, &Base::onEvent);
	ofNotifyEvent(event, v);
	// Only one call: removal with the base-class member pointer finds the entry that was added
	// with it.
	EXPECT_EQ(d.calls, 1);
}

// Listeners that change the listener list while being notified.
struct Mutator {
	// Both pointers are borrowed, so the event and the Recorder must outlive every notification
	// that can reach these methods.
	ofEvent<int>* event;
	Recorder* other;
	std::vector<std::string>* log;
	void addOther(int&) {
		log->push_back("addOther");
		ofAddListener(*event, other, &Recorder::onInt);
	}
	void removeOther(int&) {
		log->push_back("removeOther");
		ofRemoveListener(*event, other, &Recorder::onInt);
	}
	void removeSelf(int&) {
		log->push_back("removeSelf");
		ofRemoveListener(*event, this, &Mutator::removeSelf);
	}
};

TEST(Event, ListenersMayChangeTheListWhileBeingNotified) {
	std::vector<std::string> log;
	ofEvent<int> event;
	Recorder late{&log, "late"};
	Mutator m{&event, &late, &log};

	// Added during a notification: called from the next one on.
	ofAddListener(event, &m, &Mutator::addOther);
	int v = 1;
	ofNotifyEvent(event, v);
	// late was added during this notification and is not called in it, even though its default
	// priority sorts after addOther.
	EXPECT_EQ(log, (std::vector<std::string>{"addOther"}));
	ofRemoveListener(event, &m, &Mutator::addOther);
	log.clear();
	ofNotifyEvent(event, v);
	EXPECT_EQ(log, (std::vector<std::string>{"late:1"}));

	// Removed during a notification before its turn: not called any more (it may be gone).
	ofAddListener(event, &m, &Mutator::removeOther, OF_EVENT_ORDER_BEFORE_APP);
	log.clear();
	ofNotifyEvent(event, v);
	// removeOther runs before app, ahead of late in the after-app group, and removes late before
	// its turn.
	EXPECT_EQ(log, (std::vector<std::string>{"removeOther"}));

	// Removing itself.
	ofRemoveListener(event, &m, &Mutator::removeOther, OF_EVENT_ORDER_BEFORE_APP);
	ofAddListener(event, &m, &Mutator::removeSelf);
	log.clear();
	ofNotifyEvent(event, v);
	ofNotifyEvent(event, v);
	EXPECT_EQ(log, (std::vector<std::string>{"removeSelf"}));
	// Two notifications give one entry: removeSelf ran once and took itself out, and the other
	// entries were already removed.
	EXPECT_EQ(event.size(), 0u);
}

TEST(Event, DisabledEventCallsNobody) {
	std::vector<std::string> log;
	Recorder a{&log, "a"};
	ofEvent<int> event;
	ofAddListener(event, &a, &Recorder::onInt);
	// The listener stays registered while the event is disabled; enable restores delivery without
	// adding it again.
	event.disable();
	int v = 3;
	ofNotifyEvent(event, v);
	EXPECT_TRUE(log.empty());
	event.enable();
	ofNotifyEvent(event, v);
	EXPECT_EQ(log, (std::vector<std::string>{"a:3"}));
}

TEST(Event, CopyingAnOwnerDoesNotCopyListeners) {
	std::vector<std::string> log;
	Recorder a{&log, "a"};
	ofEvent<int> event;
	ofAddListener(event, &a, &Recorder::onInt);
	// The copy starts with no listeners, so notifying it reaches nobody while the original keeps
	// a.
	ofEvent<int> copy(event);
	int v = 1;
	ofNotifyEvent(copy, v);
	EXPECT_TRUE(log.empty());
}

// Core events and the input state behind them.
class CoreInput : public ::testing::Test {
protected:
	void SetUp() override {
		// ofEvents() and the input state are process-wide, so each test starts from a reset state
		// and TearDown removes every listener added here; one left behind would point at a
		// destroyed fixture in the next test.
		ofResetInputState();
		ofAddListener(ofEvents().keyPressed, this, &CoreInput::pressed);
		ofAddListener(ofEvents().keyReleased, this, &CoreInput::released);
		ofAddListener(ofEvents().mouseDragged, this, &CoreInput::mouse);
		ofAddListener(ofEvents().mouseMoved, this, &CoreInput::mouse);
		ofAddListener(ofEvents().mousePressed, this, &CoreInput::mouse);
		ofAddListener(ofEvents().mouseReleased, this, &CoreInput::mouse);
	}
	void TearDown() override {
		ofRemoveListener(ofEvents().keyPressed, this, &CoreInput::pressed);
		ofRemoveListener(ofEvents().keyReleased, this, &CoreInput::released);
		ofRemoveListener(ofEvents().mouseDragged, this, &CoreInput::mouse);
		ofRemoveListener(ofEvents().mouseMoved, this, &CoreInput::mouse);
		ofRemoveListener(ofEvents().mousePressed, this, &CoreInput::mouse);
		ofRemoveListener(ofEvents().mouseReleased, this, &CoreInput::mouse);
		ofResetInputState();
	}
	void pressed(ofKeyEventArgs& e) { keys.push_back(e.key); }
	// Releases are stored negated so one vector shows presses and releases in order, e.g. 'A' then
	// -'A'.
	void released(ofKeyEventArgs& e) { keys.push_back(-e.key); }
	void mouse(ofMouseEventArgs& e) {
		mice.push_back(e);
		// Reading the previous position inside the listener shows what the shared state holds when
		// the event is delivered.
		previousAtEvent.push_back({ofGetPreviousMouseX(), ofGetPreviousMouseY()});
	}

	std::vector<int> keys;
	std::vector<ofMouseEventArgs> mice;
	std::vector<std::pair<int, int>> previousAtEvent;
};

TEST_F(CoreInput, ModifierFiresGenericThenSpecificAndReleaseMirrorsIt) {
	ofNotifyKeyPressed(OF_KEY_LEFT_SHIFT);
	EXPECT_TRUE(ofGetKeyPressed(OF_KEY_SHIFT));
	EXPECT_TRUE(ofGetKeyPressed(OF_KEY_LEFT_SHIFT));
	ofNotifyKeyPressed('A');
	ofNotifyKeyReleased('A');
	ofNotifyKeyReleased(OF_KEY_LEFT_SHIFT);
	// One press of left shift fires keyPressed twice, generic OF_KEY_SHIFT first, then
	// OF_KEY_LEFT_SHIFT; the release fires keyReleased in the same order.
	EXPECT_EQ(keys, (std::vector<int>{OF_KEY_SHIFT, OF_KEY_LEFT_SHIFT, 'A', -'A', -OF_KEY_SHIFT, -OF_KEY_LEFT_SHIFT}));
	EXPECT_FALSE(ofGetKeyPressed());
}

TEST_F(CoreInput, PressedKeysAreExactValues) {
	ofNotifyKeyPressed('a');
	EXPECT_TRUE(ofGetKeyPressed());
	EXPECT_TRUE(ofGetKeyPressed('a'));
	// Pressed state is kept per exact key value, so 'a' does not make 'A' count as pressed.
	EXPECT_FALSE(ofGetKeyPressed('A'));
	ofNotifyKeyPressed('a'); // auto-repeat: pressed again, no release in between
	ofNotifyKeyReleased('a');
	EXPECT_FALSE(ofGetKeyPressed('a'));
	EXPECT_EQ(keys, (std::vector<int>{'a', 'a', -'a'}));
}

TEST_F(CoreInput, EveryMouseEventShiftsCurrentIntoPrevious) {
	ofNotifyMouseMoved(10.7f, 20.2f);
	ofNotifyMousePressed(10.7f, 20.2f, OF_MOUSE_BUTTON_RIGHT);
	EXPECT_TRUE(ofGetMousePressed());
	EXPECT_TRUE(ofGetMousePressed(OF_MOUSE_BUTTON_RIGHT));
	EXPECT_FALSE(ofGetMousePressed(OF_MOUSE_BUTTON_LEFT));
	ofNotifyMouseDragged(30.0f, 40.0f, OF_MOUSE_BUTTON_RIGHT);
	ofNotifyMouseReleased(30.0f, 40.0f, OF_MOUSE_BUTTON_RIGHT);
	EXPECT_FALSE(ofGetMousePressed());

	ASSERT_EQ(mice.size(), 4u);
	EXPECT_EQ(mice[0].type, ofMouseEventArgs::Moved);
	EXPECT_FLOAT_EQ(mice[0].x, 10.7f); // events carry float coordinates
	EXPECT_EQ(mice[2].type, ofMouseEventArgs::Dragged);
	EXPECT_EQ(mice[2].button, OF_MOUSE_BUTTON_RIGHT);
	// Positions are truncated to ints, and the previous position is shifted before listeners run:
	// the move sees (0,0) after reset, the press sees the move's (10,20), the drag sees (10,20)
	// from the press and the release sees the drag's (30,40).
	EXPECT_EQ(previousAtEvent, (std::vector<std::pair<int, int>>{{0, 0}, {10, 20}, {10, 20}, {30, 40}}));
	EXPECT_EQ(ofGetMouseX(), 30);
	EXPECT_EQ(ofGetMouseY(), 40);
}

TEST_F(CoreInput, SeamsSetStateWithoutEvents) {
	ofSetMousePosition(5, 6);
	ofSetMousePressedState(OF_MOUSE_BUTTON_MIDDLE, true);
	ofSetKeyPressedState(OF_KEY_UP, true);
	EXPECT_EQ(ofGetMouseX(), 5);
	EXPECT_EQ(ofGetMouseY(), 6);
	EXPECT_TRUE(ofGetMousePressed(OF_MOUSE_BUTTON_MIDDLE));
	EXPECT_TRUE(ofGetKeyPressed(OF_KEY_UP));
	// These setters change state only; no listener is called.
	EXPECT_TRUE(keys.empty());
	EXPECT_TRUE(mice.empty());
}

} // namespace
