// How a panel takes part in the core events: when it listens, in which order, and that a panel
// that is gone is never called again (a panel is rebuilt with every scene list).

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ofEvents.h"
#include "ofParameterGroup.h"
#include "ofxControlPanel.h"

namespace {

struct ListenerCounts {
	std::size_t moved, pressed, dragged, released, keys;
	static ListenerCounts now() {
		auto& e = ofEvents();
		return {e.mouseMoved.size(), e.mousePressed.size(), e.mouseDragged.size(), e.mouseReleased.size(),
		        e.keyPressed.size()};
	}
	bool operator==(const ListenerCounts& o) const {
		return moved == o.moved && pressed == o.pressed && dragged == o.dragged && released == o.released &&
		       keys == o.keys;
	}
};

// Records whether the panel was still visible when a listener at `priority` saw the press.
struct Witness {
	Witness(const ofxControlPanel& panel, int priority) : panel(panel), priority(priority) {
		ofAddListener(ofEvents().mousePressed, this, &Witness::pressed, priority);
	}
	~Witness() { ofRemoveListener(ofEvents().mousePressed, this, &Witness::pressed, priority); }
	void pressed(ofMouseEventArgs&) { sawVisible.push_back(panel.isVisible()); }
	const ofxControlPanel& panel;
	int priority;
	std::vector<bool> sawVisible;
};

} // namespace

TEST(PanelEvents, ListensFromSetupUntilDestroyed) {
	const ListenerCounts before = ListenerCounts::now();
	{
		ofxControlPanel panel;
		EXPECT_TRUE(ListenerCounts::now() == before) << "not before setup";
		panel.setup("Live FFT Settings", 10, 10, 300, 420, true, false);
		panel.setup("Live FFT Settings", 20, 10, 300, 420, true, false);
		const ListenerCounts during = ListenerCounts::now();
		EXPECT_EQ(during.moved, before.moved + 1);
		EXPECT_EQ(during.pressed, before.pressed + 1);
		EXPECT_EQ(during.dragged, before.dragged + 1);
		EXPECT_EQ(during.released, before.released + 1);
		EXPECT_EQ(during.keys, before.keys + 1);
	}
	EXPECT_TRUE(ListenerCounts::now() == before);
}

TEST(PanelEvents, RunsAtPriority200) {
	ofxControlPanel panel;
	panel.setup("Dogs Settings", 10, 20, 320, 600, true, false);
	Witness before(panel, 199), after(panel, 201);
	const ofRectangle hide = panel.getHideButtonRect();
	panel.draw();
	ofNotifyMousePressed(hide.getCenter().x, hide.getCenter().y, 0);
	ofNotifyMouseReleased(hide.getCenter().x, hide.getCenter().y, 0);
	EXPECT_EQ(before.sawVisible, std::vector<bool>{true});
	EXPECT_EQ(after.sawVisible, std::vector<bool>{false});
}

TEST(PanelEvents, APanelThatIsNotOnScreenTakesNoPress) {
	// Two panels at one place, only one drawn (the current detector's): a click reaches that one.
	ofxControlPanel shown, notShown;
	shown.setup("Mp3 FFT Settings", 10, 20, 300, 420, true, false);
	notShown.setup("Live FFT Settings", 10, 20, 300, 420, true, false);
	const ofRectangle hide = shown.getHideButtonRect();
	ofSetFrameNum(100);
	shown.draw();
	ofSetFrameNum(101);
	ofNotifyMousePressed(hide.getCenter().x, hide.getCenter().y, 0);
	ofNotifyMouseReleased(hide.getCenter().x, hide.getCenter().y, 0);
	EXPECT_TRUE(shown.isHidden());
	EXPECT_TRUE(notShown.isVisible());

	// Drawn long ago is not on screen either.
	shown.show();
	ofSetFrameNum(200);
	ofNotifyMousePressed(hide.getCenter().x, hide.getCenter().y, 0);
	ofNotifyMouseReleased(hide.getCenter().x, hide.getCenter().y, 0);
	EXPECT_TRUE(shown.isVisible());
	ofSetFrameNum(0);
}

TEST(PanelEvents, ARebuiltPanelLeavesNoListenerOfTheOldOneBehind) {
	ofParameter<float> radius("Flock Radius", 3, 1, 10);
	ofParameterGroup dog("Dog", radius);
	const ListenerCounts before = ListenerCounts::now();
	std::shared_ptr<ofxControlPanel> gui;
	for (int rebuild = 0; rebuild < 3; ++rebuild) {
		gui = std::make_shared<ofxControlPanel>();
		gui->setup("Dogs Settings", 10, 20, 320, 600, true, false);
		gui->addGroup(dog);
	}
	const ofRectangle bar = gui->getControlRect("Flock Radius");
	gui.reset();
	EXPECT_TRUE(ListenerCounts::now() == before);
	// Events after the panel is gone reach nothing of it (ASan would report a stale call).
	ofNotifyMouseMoved(bar.x + 5, bar.getBottom() - 2);
	ofNotifyMousePressed(bar.x + 5, bar.getBottom() - 2, 0);
	ofNotifyMouseDragged(bar.getRight() - 5, bar.getBottom() - 2, 0);
	ofNotifyMouseReleased(bar.getRight() - 5, bar.getBottom() - 2, 0);
	ofNotifyKeyPressed('d');
	EXPECT_FLOAT_EQ(radius, 3);
}
