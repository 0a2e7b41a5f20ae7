// The settings-file format of the tuning panels: element paths, value texts, what loading reads
// and what the save button writes. Saves go through the panel's own "save" button, pressed with
// core mouse events (no window needed).

#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <string>

#include "PanelTestSupport.h"
#include "ofEvents.h"
#include "ofParameterGroup.h"
#include "ofxControlPanel.h"

using panels_test::DataFolderTest;

namespace {

// A panel takes presses only while it is on screen: draw it first (without a GL context the draw
// only notes the frame).
void click(ofxControlPanel& panel, const ofRectangle& r) {
	// ASSERT in a void helper returns early, so a zero-width rectangle from a panel that has no
	// such button never produces a click at a meaningless point.
	ASSERT_GT(r.width, 0) << "nothing to click";
	panel.draw();
	const float cx = r.x + r.width / 2, cy = r.y + r.height / 2;
	// Press and release at the same centre point count as one click on the button under it.
	ofNotifyMousePressed(cx, cy, 0);
	ofNotifyMouseReleased(cx, cy, 0);
}

void setupPanel(ofxControlPanel& panel) { panel.setup("Test Settings", 10, 10, 300, 100, true, false); }

// The save button prints a line to stdout. Returning the captured text lets a test confirm the
// click really triggered a save and not just a file check.
std::string pressSave(ofxControlPanel& panel) {
	testing::internal::CaptureStdout();
	click(panel, panel.getSaveButtonRect());
	return testing::internal::GetCapturedStdout();
}

// An empty subclass gives these TEST_Fs their own suite name while inheriting the fresh folder and
// the log recorder.
class PanelFileTest : public DataFolderTest {};

} // namespace

// Each case registers one control, either directly or inside a named group. The case saves through
// the button, compares the exact text, then reloads. Each character outside letters, digits and
// underscore becomes one underscore: "Low (dB)/s" gives "Low" + "_" (space) + "_" (open paren) +
// "dB" + "_" (close paren) + "_" (slash) + "s" = "Low__dB__s". Floats are written with six
// significant digits, so 1000000 becomes "1e+06".
TEST_F(PanelFileTest, EachValueIsWrittenAtItsEscapedPathAndReadBack) {
	enum Kind { Float, Int, Bool };
	struct Case {
		const char* group;
		const char* name;
		Kind kind;
		double value;
		const char* expected;
	};
	const Case cases[] = {
	        {"", "lowBinStart", Float, 0.1234567, "<lowBinStart>\n    <val_0>0.123457</val_0>\n</lowBinStart>\n"},
	        {"", "big", Float, 1000000, "<big>\n    <val_0>1e+06</val_0>\n</big>\n"},
	        {"", "whole", Float, 12, "<whole>\n    <val_0>12</val_0>\n</whole>\n"},
	        {"", "tiny", Float, -0.000012345678, "<tiny>\n    <val_0>-1.23457e-05</val_0>\n</tiny>\n"},
	        {"", "Low (dB)/s", Float, 0.5, "<Low__dB__s>\n    <val_0>0.5</val_0>\n</Low__dB__s>\n"},
	        {"My Group", "Low (dB)/s", Float, 0.5,
	         "<My_Group>\n    <Low__dB__s>\n        <val_0>0.5</val_0>\n    </Low__dB__s>\n</My_Group>\n"},
	        {"a{b}", "x<y>[z],w\\v", Int, -42,
	         "<a_b_>\n    <x_y__z__w_v>\n        <val_0>-42</val_0>\n    </x_y__z__w_v>\n</a_b_>\n"},
	        {"", "tm_boundingWidth", Int, 120, "<tm_boundingWidth>\n    <val_0>120</val_0>\n</tm_boundingWidth>\n"},
	        {"", "on", Bool, 1, "<on>\n    <val_0>1</val_0>\n</on>\n"},
	        {"", "off", Bool, 0, "<off>\n    <val_0>0</val_0>\n</off>\n"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(std::string(c.group) + " / " + c.name);
		const std::string file = "case.xml";
		// Each case starts with no file, so the save writes only this case's element.
		std::filesystem::remove(path(file));
		ofParameter<float> f(c.name, static_cast<float>(c.value), -1e9f, 1e9f);
		ofParameter<int> i(c.name, static_cast<int>(c.value), -1000, 1000);
		ofParameter<bool> b(c.name, c.value != 0);
		// Only the parameter matching the case's kind is added to the group; the other two stay
		// unregistered.
		ofAbstractParameter& p = c.kind == Float ? static_cast<ofAbstractParameter&>(f)
		                         : c.kind == Int ? static_cast<ofAbstractParameter&>(i)
		                                         : static_cast<ofAbstractParameter&>(b);
		ofParameterGroup group;
		group.setName(c.group);
		group.add(p);

		ofxControlPanel panel;
		setupPanel(panel);
		// An empty group name means the control is added at top level, with no enclosing group
		// element.
		if (*c.group) {
			panel.addGroup(group);
		} else if (c.kind == Float) {
			panel.addSlider(f);
		} else if (c.kind == Int) {
			panel.addSlider(i);
		} else {
			panel.addToggle(b);
		}
		// Loading a file that does not exist changes no values but makes it the save target, so
		// the button writes case.xml.
		panel.loadSettings(file);
		EXPECT_EQ(pressSave(panel), "saving settings!\n");
		EXPECT_EQ(readFile(file), c.expected);

		// Loading brings back what the file says, 6 significant digits for floats.
		f = 77.f;
		// Every value is moved away from what was saved (the bool to its opposite), so the reload
		// must visibly bring it back.
		i = 77;
		b = c.value == 0;
		panel.loadSettings(file);
		switch (c.kind) {
			case Float:
				// The expected float is rounded through the same six-digit text: 0.1234567 gives
				// "0.123457", then 0.123457f.
				EXPECT_FLOAT_EQ(f.get(), std::stof(ofToString(static_cast<float>(c.value))));
				break;
			case Int:
				EXPECT_EQ(i.get(), static_cast<int>(c.value));
				break;
			case Bool:
				EXPECT_EQ(b.get(), c.value != 0);
				break;
		}
	}
	// No case, including the escaped names, logs an error.
	EXPECT_TRUE(channel->errors().empty());
}

// Top-level controls and groups appear in the order they were added. The string parameter "Note"
// gets no element, and the nested names are escaped too, for example "Flock Radius" becomes
// Flock_Radius.
TEST_F(PanelFileTest, GroupMembersShareTheirGroupElementInTheOrderAdded) {
	ofParameter<float> radius("Flock Radius", 3, 1, 10);
	ofParameter<int> dogs("Max Dogs", 7, 0, 60);
	ofParameter<bool> debug("Show Debug", true);
	ofParameter<std::string> note("Note", "labels have no entry");
	ofParameterGroup dog("Dog", radius, dogs, debug, note);
	ofParameter<int> width("tm_boundingWidth", 120, 10, 300);
	ofParameterGroup terrain("Terrain", width);
	ofParameter<float> loose("ampThresh", 0.0277807f, 0, 0.4f);

	ofxControlPanel panel;
	setupPanel(panel);
	panel.addSlider(loose);
	panel.addGroup(dog);
	panel.addGroup(terrain);
	pressSave(panel);
	// No load was ever done, so the save goes to the kit's default file.
	EXPECT_EQ(readFile(ofxCpSettingsFile::kDefaultFile),
	          "<ampThresh>\n    <val_0>0.0277807</val_0>\n</ampThresh>\n"
	          "<Dog>\n"
	          "    <Flock_Radius>\n        <val_0>3</val_0>\n    </Flock_Radius>\n"
	          "    <Max_Dogs>\n        <val_0>7</val_0>\n    </Max_Dogs>\n"
	          "    <Show_Debug>\n        <val_0>1</val_0>\n    </Show_Debug>\n"
	          "</Dog>\n"
	          "<Terrain>\n    <tm_boundingWidth>\n        <val_0>120</val_0>\n    </tm_boundingWidth>\n</Terrain>\n");
}

TEST_F(PanelFileTest, LoadingChangesOnlyTheValuesTheFileHolds) {
	ofParameter<float> radius("Flock Radius", 3, 1, 10);
	ofParameter<float> low("Flock Low Thresh", 0.2f, 0, 1);
	ofParameter<float> high("Flock High Thresh", 0.6f, 0, 1);
	ofParameterGroup dog("Dog", radius, low, high);
	// Flock_Low_Thresh sits at top level, outside Dog, and Flock_High_Thresh has an empty val_0.
	// Of the three, only Flock_Radius should change.
	writeFile("settings.xml", "<Dog>\n    <Flock_Radius>\n        <val_0>5.5</val_0>\n    </Flock_Radius>\n"
	                          "    <Flock_High_Thresh><val_0></val_0></Flock_High_Thresh>\n</Dog>\n"
	                          "<Flock_Low_Thresh><val_0>0.9</val_0></Flock_Low_Thresh>\n");

	ofxControlPanel panel;
	setupPanel(panel);
	panel.addGroup(dog);
	panel.loadSettings("settings.xml");
	EXPECT_FLOAT_EQ(radius, 5.5f);
	EXPECT_FLOAT_EQ(low, 0.2f) << "an element outside the group is not the group's";
	EXPECT_FLOAT_EQ(high, 0.6f) << "an element without text keeps the value";
	EXPECT_TRUE(channel->errors().empty());
}

// Values are read without clamping. Int text is converted through a floating value and truncated
// toward zero ("7.9" gives 7, "-7.9" gives -7), and out-of-range ints saturate to INT_MIN or
// INT_MAX. For bools, any nonzero reading, including "0.5", counts as true.
TEST_F(PanelFileTest, ValuesAreTakenAsReadNeverClampedToTheRange) {
	enum Kind { Float, Int, Bool };
	struct Case {
		Kind kind;
		const char* text;
		double expected;
	};
	const Case cases[] = {
	        {Float, "5000", 5000},                      // the slider ends at 100
	        {Float, "-3.25", -3.25},                    // and starts at 0
	        {Float, "1e+06", 1e6},   {Float, "abc", 0}, // whatever the number conversion gives
	        {Float, "nan", 0},       {Float, "inf", 0},
	        {Float, "-inf", 0},      {Float, "1e39", 3.402823466e38}, // beyond float: the conversion's largest
	        {Int, "5000", 5000},     {Int, "7.9", 7},                 // truncated
	        {Int, "-7.9", -7},       {Int, "1e3", 1000},
	        {Int, "nan", 0},         {Int, "1e12", INT_MAX}, // beyond int: the nearest end, not undefined behaviour
	        {Int, "-1e12", INT_MIN}, {Bool, "2", 1},
	        {Bool, "0", 0},          {Bool, "0.5", 1},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		writeFile("values.xml", std::string("<v>\n    <val_0>") + c.text + "</val_0>\n</v>\n");
		ofParameter<float> f("v", 50, 0, 100);
		ofParameter<int> i("v", 50, 0, 100);
		// The bool starts opposite to the expected result, so the load has to flip it.
		ofParameter<bool> b("v", c.expected == 0);
		ofxControlPanel panel;
		setupPanel(panel);
		switch (c.kind) {
			case Float:
				panel.addSlider(f);
				break;
			case Int:
				panel.addSlider(i);
				break;
			case Bool:
				panel.addToggle(b);
				break;
		}
		panel.loadSettings("values.xml");
		switch (c.kind) {
			case Float:
				EXPECT_FLOAT_EQ(f.get(), static_cast<float>(c.expected));
				break;
			case Int:
				EXPECT_EQ(i.get(), static_cast<int>(c.expected));
				break;
			case Bool:
				EXPECT_EQ(b.get(), c.expected != 0);
				break;
		}
	}
	EXPECT_TRUE(channel->lines.empty()) << "nothing is reported: " << channel->lines.front().message;
}

// The save edits the loaded document in place. The declaration, the comment, attributes, unknown
// children such as <comment> and Dog's <Other> all survive. The new Flock_Radius element is
// appended after Other inside the existing Dog element.
TEST_F(PanelFileTest, SavingKeepsEverythingElseTheLoadedFileHeld) {
	const std::string original =
	        "<?xml version=\"1.0\" ?>\n"
	        "<!-- tuned by hand -->\n"
	        "<first note=\"kept\">text</first>\n"
	        "<lowBinStart>\n    <val_0>0.5</val_0>\n    <comment>keep me</comment>\n</lowBinStart>\n"
	        "<Dog>\n    <Other>\n        <val_0>9</val_0>\n    </Other>\n</Dog>\n"
	        "<last />\n";
	writeFile("fftSettings.xml", original);
	ofParameter<float> start("lowBinStart", 0, 0, 0.02f);
	ofParameter<float> radius("Flock Radius", 3, 1, 10);
	ofParameterGroup dog("Dog", radius);

	ofxControlPanel panel;
	setupPanel(panel);
	panel.addSlider(start);
	panel.addGroup(dog);
	panel.loadSettings("fftSettings.xml");
	EXPECT_FLOAT_EQ(start, 0.5f);
	// Loading a file that holds a value never rewrites the file.
	EXPECT_EQ(readFile("fftSettings.xml"), original) << "loading never writes";

	start = 0.25f;
	radius = 4;
	pressSave(panel);
	EXPECT_EQ(readFile("fftSettings.xml"),
	          "<?xml version=\"1.0\" ?>\n"
	          "<!-- tuned by hand -->\n"
	          "<first note=\"kept\">text</first>\n"
	          "<lowBinStart>\n    <val_0>0.25</val_0>\n    <comment>keep me</comment>\n</lowBinStart>\n"
	          "<Dog>\n    <Other>\n        <val_0>9</val_0>\n    </Other>\n"
	          "    <Flock_Radius>\n        <val_0>4</val_0>\n    </Flock_Radius>\n</Dog>\n"
	          "<last />\n");
	// The save leaves no temporary or backup file beside the settings file.
	EXPECT_EQ(filesInFolder(), std::vector<std::string>{"fftSettings.xml"}) << "nothing left beside it";
}

// The second case collides only after escaping: "a b" and "a/b" both become a_b. One error is
// logged when the group is added; after that, only the first control of the pair is read from and
// written to the file.
TEST_F(PanelFileTest, ASecondControlWithATakenFileNameIsShownButNeitherLoadedNorSaved) {
	struct Case {
		const char* first;
		const char* second;
		const char* xmlName;
	};
	// Same name in one group; and two names that escape alike.
	const Case cases[] = {{"Flock Radius", "Flock Radius", "Dog:Flock_Radius"}, {"a b", "a/b", "Dog:a_b"}};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.xmlName);
		channel->lines.clear();
		std::filesystem::remove(path("settings.xml"));
		ofParameter<float> one(c.first, 3, 0, 10), two(c.second, 2, 0, 10);
		ofParameterGroup dog("Dog", one, two);
		ofxControlPanel panel, reference;
		setupPanel(panel);
		panel.addGroup(dog);

		const auto errors = channel->errors();
		ASSERT_EQ(errors.size(), 1u);
		EXPECT_EQ(errors[0].message,
		          std::string("ofxControlPanel::add*: duplicate xmlName '") + c.xmlName + "', not adding\n");

		// Shown: the panel is as tall as one with two distinct sliders.
		ofParameter<float> p1("p1", 0, 0, 1), p2("p2", 0, 0, 1);
		ofParameterGroup distinct("Dog", p1, p2);
		setupPanel(reference);
		reference.addGroup(distinct);
		// Equal heights show that the duplicate still got a row on screen.
		EXPECT_EQ(panel.getHeight(), reference.getHeight());

		// Skipping the first four characters ("Dog:") leaves the element name. The substr pieces
		// below build its closing tag, such as "</Flock_Radius>".
		const std::string element = std::string("<") + (c.xmlName + 4) + ">";
		writeFile("settings.xml",
		          "<Dog>" + element + "<val_0>9</val_0>" + element.substr(0, 1) + "/" + element.substr(1) + "</Dog>");
		panel.loadSettings("settings.xml");
		EXPECT_FLOAT_EQ(one, 9);
		EXPECT_FLOAT_EQ(two, 2) << "the duplicate is not loaded";
		one = 5;
		two = 6;
		pressSave(panel);
		// The saved file holds only the first control's 5; the duplicate's 6 is written nowhere.
		EXPECT_EQ(readFile("settings.xml"),
		          "<Dog>\n    " + element + "\n        <val_0>5</val_0>\n    </" + element.substr(1) + "\n</Dog>\n");
	}
}

// Loading reports nothing; a save after it keeps the unreadable file aside instead of replacing it.
TEST_F(PanelFileTest, AnUnreadableFileKeepsTheValuesSilentlyAndIsNeverLost) {
	struct Case {
		const char* what;
		bool exists;
		std::string content;
	};
	// The cases cover a missing file, empty and blank text, text cut off after a value or inside a
	// tag, mismatched tags, and raw binary bytes.
	const Case cases[] = {
	        {"missing", false, ""},
	        {"empty", true, ""},
	        {"blank", true, "  \n\n"},
	        {"truncated after a value", true, "<lowBinStart>\n    <val_0>0.9</val_0>\n"},
	        {"truncated in a tag", true, "<lowBinStart>\n    <val_0>0.9</va"},
	        {"mismatched tags", true, "<lowBinStart><val_0>0.9</wrong></lowBinStart>"},
	        {"not XML", true, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16)},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		channel->lines.clear();
		// Files from the previous case, including any .unreadable copy, are removed so each case
		// starts from an empty folder.
		for (const std::string& name : filesInFolder()) std::filesystem::remove(path(name));
		if (c.exists) writeFile("fftSettings.xml", c.content);
		// The value 0.3 lies above the range's 0.02 end and stays as it is; the unclamped value is
		// what the save writes later.
		ofParameter<float> start("lowBinStart", 0.3f, 0, 0.02f);
		ofxControlPanel panel;
		setupPanel(panel);
		panel.addSlider(start);
		testing::internal::CaptureStdout();
		panel.loadSettings("fftSettings.xml");
		// update runs as well, so nothing is printed for the failed load even on the following
		// frame.
		panel.update();
		EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
		EXPECT_FLOAT_EQ(start, 0.3f);
		EXPECT_TRUE(channel->lines.empty()) << channel->lines.front().message;
		if (!c.exists) {
			EXPECT_TRUE(filesInFolder().empty()) << "a missing file is not created";
			continue;
		}
		EXPECT_EQ(readFile("fftSettings.xml"), c.content);
		EXPECT_EQ(filesInFolder(), std::vector<std::string>{"fftSettings.xml"});

		pressSave(panel);
		EXPECT_EQ(readFile("fftSettings.xml"), "<lowBinStart>\n    <val_0>0.3</val_0>\n</lowBinStart>\n");
		// An empty file has no content to keep, so the copy is checked only for nonempty content.
		if (!c.content.empty()) {
			EXPECT_EQ(readFile("fftSettings.xml.unreadable"), c.content) << "kept aside before the save";
		}
	}
}

TEST_F(PanelFileTest, SaveAndRestoreUseTheFileOfTheLastLoad) {
	ofParameter<float> start("lowBinStart", 0.01f, 0, 0.02f);
	ofxControlPanel panel;
	setupPanel(panel);
	panel.addSlider(start);

	// Never loaded: the kit's own file name.
	EXPECT_EQ(pressSave(panel), "saving settings!\n");
	// The panel was never loaded, so the save uses the kit's default name.
	EXPECT_EQ(readFile("controlPanelSettings.xml"), "<lowBinStart>\n    <val_0>0.01</val_0>\n</lowBinStart>\n");

	// A missing file: loading creates nothing, saving creates it.
	panel.loadSettings("mp3Settings.xml");
	// Loading the missing file creates nothing but makes it the save target for the next press.
	EXPECT_EQ(filesInFolder(), std::vector<std::string>{"controlPanelSettings.xml"});
	start = 0.015f;
	pressSave(panel);
	EXPECT_EQ(readFile("mp3Settings.xml"), "<lowBinStart>\n    <val_0>0.015</val_0>\n</lowBinStart>\n");

	// Restore reads the file again, as it is now.
	writeFile("mp3Settings.xml", "<lowBinStart><val_0>0.005</val_0></lowBinStart>");
	// Restore reads the file as it is on disk now, so it picks up the text written just above
	// rather than the value saved earlier.
	testing::internal::CaptureStdout();
	click(panel, panel.getRestoreButtonRect());
	EXPECT_EQ(testing::internal::GetCapturedStdout(), "restoring settings!\n");
	EXPECT_FLOAT_EQ(start, 0.005f);
	// Restoring leaves the folder as it was and creates no file.
	EXPECT_EQ(filesInFolder(), (std::vector<std::string>{"controlPanelSettings.xml", "mp3Settings.xml"}));
}
