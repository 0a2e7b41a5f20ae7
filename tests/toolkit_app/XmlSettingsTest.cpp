/*
 * Tests ofxXmlSettings: the text format it writes, how values and attributes are turned into text
 * and read back by type, colon-separated paths with a which index, push and pop, failed loads and
 * saves, buffers, and parameter groups. The fixture gives each test a fresh temporary directory.
 * The write and read helpers work on plain files in that directory, and saved() saves a document
 * to out.xml and returns the file's text. TearDown deletes the files and then the directory.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "ofxXmlSettings.h"

namespace {

class XmlSettings : public ::testing::Test {
protected:
	void SetUp() override {
		// mkdtemp overwrites the XXXXXX in place, so the pattern must be a writable array and not
		// a string literal.
		char pattern[] = "/tmp/kelvory-xml-XXXXXX";
		// An ASSERT in SetUp stops the test before it touches an unset directory.
		ASSERT_NE(mkdtemp(pattern), nullptr);
		dir = pattern;
	}
	void TearDown() override {
		// Only entries one level deep are removed, and rmdir needs an empty directory. A test that
		// makes a subdirectory therefore removes it itself, as the failed-save test does.
		for (const auto& name : listDir()) std::remove((dir + "/" + name).c_str());
		rmdir(dir.c_str());
	}

	std::string path(const std::string& name) const { return dir + "/" + name; }

	void write(const std::string& name, const std::string& text) const {
		// Binary mode writes and reads the bytes exactly, so line endings are compared as they
		// are.
		std::ofstream out(path(name), std::ios::binary);
		out << text;
	}

	std::string read(const std::string& name) const {
		std::ifstream in(path(name), std::ios::binary);
		std::stringstream s;
		s << in.rdbuf();
		return s.str();
	}

	// Each call overwrites out.xml, so one test can save the same document several times.
	std::string saved(ofxXmlSettings& xml) {
		EXPECT_TRUE(xml.saveFile(path("out.xml")));
		return read("out.xml");
	}

	// Names come back in readdir order, unsorted. The tests compare only lists with a single name.
	std::vector<std::string> listDir() const {
		std::vector<std::string> names;
		if (DIR* d = opendir(dir.c_str())) {
			while (dirent* e = readdir(d)) {
				const std::string n = e->d_name;
				if (n != "." && n != "..") names.push_back(n);
			}
			closedir(d);
		}
		return names;
	}

	std::string dir;
};

// "name" has no settings prefix, so it becomes a second top-level element. Children are indented
// four spaces, doubles get nine decimals, and < is escaped.
TEST_F(XmlSettings, WritesTheSettingsFileFormat) {
	ofxXmlSettings xml;
	xml.setValue("settings:width", 1024);
	xml.setValue("settings:scale", 0.5);
	xml.setValue("name", "a<b");
	EXPECT_EQ(saved(xml), "<settings>\n"
	                      "    <width>1024</width>\n"
	                      "    <scale>0.500000000</scale>\n"
	                      "</settings>\n"
	                      "<name>a&lt;b</name>\n");
}

TEST_F(XmlSettings, ValuesAreWrittenAsTheirTextForms) {
	struct Case {
		const char* what;
		std::function<void(ofxXmlSettings&)> set;
		const char* text;
	};
	// Each case gives a setter and the exact file it must produce. In the attributes case,
	// setAttribute writes a double with six decimals and addAttribute with nine. A value
	// containing double quotes is written in single quotes with &quot;.
	const std::vector<Case> cases = {
	        {"int", [](ofxXmlSettings& x) { x.setValue("v", -42); }, "<v>-42</v>\n"},
	        {"bool promotes to int", [](ofxXmlSettings& x) { x.setValue("v", true); }, "<v>1</v>\n"},
	        {"double", [](ofxXmlSettings& x) { x.setValue("v", 1.0 / 3.0); }, "<v>0.333333333</v>\n"},
	        {"float", [](ofxXmlSettings& x) { x.setValue("v", 0.1f); }, "<v>0.100000001</v>\n"},
	        {"negative zero", [](ofxXmlSettings& x) { x.setValue("v", -0.0); }, "<v>-0.000000000</v>\n"},
	        {"large", [](ofxXmlSettings& x) { x.setValue("v", 1e10); }, "<v>10000000000.000000000</v>\n"},
	        {"escaped", [](ofxXmlSettings& x) { x.setValue("v", "& < > \" '"); },
	         "<v>&amp; &lt; &gt; &quot; &apos;</v>\n"},
	        {"control byte", [](ofxXmlSettings& x) { x.setValue("v", "a\nb"); }, "<v>a&#x0A;b</v>\n"},
	        {"empty string", [](ofxXmlSettings& x) { x.setValue("v", ""); }, "<v></v>\n"},
	        {"added tag", [](ofxXmlSettings& x) { x.addTag("v"); }, "<v></v>\n"},
	        {"attributes",
	         [](ofxXmlSettings& x) {
		         x.addTag("v");
		         x.setAttribute("v", "d", 0.5, 0);
		         x.addAttribute("v", "e", 0.5, 0);
		         x.setAttribute("v", "i", 7, 0);
		         x.setAttribute("v", "q", std::string("say \"hi\""), 0);
	         },
	         "<v d=\"0.500000\" e=\"0.500000000\" i=\"7\" q='say &quot;hi&quot;'></v>\n"},
	};
	// Each case uses a new object, so one case's tags never leak into the next.
	for (const auto& c : cases) {
		ofxXmlSettings xml;
		c.set(xml);
		EXPECT_EQ(saved(xml), c.text) << c.what;
	}
}

TEST_F(XmlSettings, ReadsValuesBackByType) {
	write("in.xml", "<?xml version=\"1.0\" ?>\n"
	                "<i>12</i><f>1.5</f><s>  two   words </s><bad>abc</bad>\n"
	                "<empty></empty><selfclosed /><nested><x>1</x></nested>\n");
	ofxXmlSettings xml;
	ASSERT_TRUE(xml.loadFile(path("in.xml")));
	EXPECT_EQ(xml.getValue("i", 0), 12);
	EXPECT_EQ(xml.getValue("f", 0), 1); // int parse of "1.5"
	EXPECT_DOUBLE_EQ(xml.getValue("f", 0.0), 1.5);
	// The float default is printed through the double overload, which is why the expected value is
	// the exact 1.5.
	EXPECT_DOUBLE_EQ(xml.getValue("f", 0.0f), 1.5);       // a float default picks the double overload
	EXPECT_EQ(xml.getValue("s", "default"), "two words"); // white space condensed
	// Text that is not a number reads as 0, not as the default 5.
	EXPECT_EQ(xml.getValue("bad", 5), 0);
	// None of these has its own text, so every one of them returns the default, for both int and
	// string reads.
	for (const char* tag : {"empty", "selfclosed", "nested", "missing"}) {
		EXPECT_EQ(xml.getValue(tag, 9), 9) << tag;
		EXPECT_EQ(xml.getValue(tag, "d"), "d") << tag;
	}
	EXPECT_EQ(xml.getValue("nested:x", 0), 1);

	// In memory an empty string reads back as ""; after a save and reload, as the default.
	xml.setValue("i", "");
	EXPECT_EQ(xml.getValue("i", "d"), "");
	ASSERT_TRUE(xml.saveFile(path("in.xml")));
	ASSERT_TRUE(xml.loadFile(path("in.xml")));
	EXPECT_EQ(xml.getValue("i", "d"), "d");
	// The declaration that came with the file is kept.
	EXPECT_EQ(read("in.xml").rfind("<?xml version=\"1.0\" ?>\n", 0), 0u);
}

// The which index selects among elements matching the first path segment. Each later segment then
// takes the first match inside that element.
TEST_F(XmlSettings, WhichSelectsOnTheFirstSegmentOnly) {
	write("pts.xml", "<pt><x>1</x><x>2</x></pt>\n"
	                 "<pt><x>3</x></pt>\n");
	ofxXmlSettings xml;
	ASSERT_TRUE(xml.loadFile(path("pts.xml")));
	EXPECT_EQ(xml.getNumTags("pt"), 2);
	EXPECT_EQ(xml.getNumTags("pt:x"), 2); // counts pt
	EXPECT_EQ(xml.getValue("pt:x", 0, 0), 1);
	EXPECT_EQ(xml.getValue("pt:x", 0, 1), 3);
	EXPECT_FALSE(xml.tagExists("pt", 2));
	// A which of -1 is accepted and reports true here.
	EXPECT_TRUE(xml.tagExists("pt", -1));

	// Writing to which = 2 creates a third pt; the return is the count of pt minus one.
	EXPECT_EQ(xml.setValue("pt:x", 4, 5), 2);
	EXPECT_EQ(xml.getValue("pt:x", 0, 2), 4);
	// addValue returns the index of the new element: a fourth pt, index 3. addTag returns 0 for
	// the first "other".
	EXPECT_EQ(xml.addValue("pt", 9), 3);
	EXPECT_EQ(xml.addTag("other"), 0);

	xml.removeTag("pt", 0);
	// Removing pt 0 shifts the others down, so the former index 1, x = 3, is now index 0.
	EXPECT_EQ(xml.getValue("pt:x", 0, 0), 3);
}

TEST_F(XmlSettings, EmptyPathSegmentsAreIgnored) {
	// Leading, trailing and repeated colons are dropped, so every spelling writes and reads the
	// same element.
	for (const char* tag : {"panel:width", "panel::width", ":panel:width:", "::panel:::width"}) {
		ofxXmlSettings xml;
		xml.setValue(tag, 3);
		EXPECT_EQ(saved(xml), "<panel>\n    <width>3</width>\n</panel>\n") << tag;
		EXPECT_EQ(xml.getValue("panel:width", 0), 3) << tag;
		EXPECT_EQ(xml.getValue(tag, 0), 3) << tag;
	}
	ofxXmlSettings xml;
	// ":" has no segments at all, so setValue returns -1 and writes nothing.
	EXPECT_EQ(xml.setValue(":", 1), -1); // no segment, nothing written
	EXPECT_FALSE(xml.tagExists(""));
	EXPECT_EQ(xml.getValue("", 7), 7);
}

TEST_F(XmlSettings, SetValueReplacesEverythingInsideTheElement) {
	ofxXmlSettings xml;
	xml.setValue("panel:slider:value", 1);
	xml.setAttribute("panel", "name", std::string("p"), 0);
	// Setting a value on panel removes its slider child but keeps the attribute.
	xml.setValue("panel", 5);
	EXPECT_EQ(saved(xml), "<panel name=\"p\">5</panel>\n");
	// A missing inner segment is created under the last one that exists.
	xml.setValue("panel:extra", 2);
	// The new child goes after the text 5, on its own indented line.
	EXPECT_EQ(saved(xml), "<panel name=\"p\">5\n"
	                      "    <extra>2</extra>\n"
	                      "</panel>\n");
}

// The comment, the duplicate speed, the unknown element and the second top-level element all
// survive a load and save. Only the one changed value differs.
TEST_F(XmlSettings, KeepsForeignContentDuplicatesAndSeveralTopLevelElements) {
	const std::string text = "<!-- tuning -->\n"
	                         "<dog>\n"
	                         "    <speed>1.5</speed>\n"
	                         "    <speed>2.5</speed>\n"
	                         "    <unknown a=\"1\">\n"
	                         "        <deep />\n"
	                         "    </unknown>\n"
	                         "</dog>\n"
	                         "<terrain>\n"
	                         "    <width>120</width>\n"
	                         "</terrain>\n";
	write("in.xml", text);
	ofxXmlSettings xml;
	ASSERT_TRUE(xml.loadFile(path("in.xml")));
	EXPECT_EQ(xml.getValue("terrain:width", 0), 120);
	ASSERT_TRUE(xml.pushTag("dog"));
	// While dog is pushed, which = 1 selects the second speed, the one that was 2.5.
	xml.setValue("speed", 3.0, 1);
	xml.popTag();
	std::string expected = text;
	expected.replace(expected.find("2.5"), 3, "3.000000000");
	EXPECT_EQ(saved(xml), expected);
}

TEST_F(XmlSettings, PushAndPopMoveTheCurrentElement) {
	ofxXmlSettings xml;
	xml.addTag("a");
	xml.addTag("a");
	// The push succeeds and lands on the second a, which had no "ignored" child.
	ASSERT_TRUE(xml.pushTag("a:ignored", 1));
	EXPECT_EQ(xml.getPushLevel(), 1);
	xml.setValue("b", 1);
	ASSERT_TRUE(xml.pushTag("b"));
	EXPECT_EQ(xml.getPushLevel(), 2);
	// A failed push leaves the push level where it was.
	EXPECT_FALSE(xml.pushTag("nothing"));
	EXPECT_EQ(xml.getPushLevel(), 2);
	EXPECT_EQ(xml.popTag(), 1);
	EXPECT_EQ(xml.getValue("b", 0), 1);
	// clear() here empties only the second a. That element is then saved as <a />, while the
	// untouched first a stays <a></a>.
	xml.clear(); // empties the pushed element only
	EXPECT_EQ(xml.popTag(), 0);
	// Popping at level 0 stays at 0.
	EXPECT_EQ(xml.popTag(), 0);
	EXPECT_EQ(xml.getNumTags("a"), 2);
	EXPECT_EQ(saved(xml), "<a></a>\n<a />\n");
	// At level 0, clear() empties the whole document.
	xml.clear();
	EXPECT_EQ(xml.getNumTags("a"), 0);
}

TEST_F(XmlSettings, AttributesFollowThePathRules) {
	ofxXmlSettings xml;
	// A missing tag gives -1. On success setAttribute returns the which index, here 1.
	EXPECT_EQ(xml.setAttribute("missing", "x", 1, 0), -1);
	xml.addTag("item");
	xml.addTag("item");
	EXPECT_EQ(xml.setAttribute("item", "id", 7, 1), 1);
	EXPECT_EQ(xml.getAttribute("item", "id", -1, 1), 7);
	EXPECT_EQ(xml.getAttribute("item", "id", -1, 0), -1);
	xml.setAttribute("item", "name", std::string("abc"), 1);
	// Unlike getValue, which reads non-numbers as 0, getAttribute returns the default for a value
	// that is not a number.
	EXPECT_EQ(xml.getAttribute("item", "name", -1, 1), -1); // not a number
	EXPECT_EQ(xml.getAttribute("item", "name", std::string("d"), 1), "abc");
	EXPECT_DOUBLE_EQ(xml.getAttribute("item", "id", 0.0, 1), 7.0);
	EXPECT_TRUE(xml.attributeExists("item", "name", 1));
	EXPECT_EQ(xml.getNumAttributes("item", 1), 2);
	std::vector<std::string> names;
	EXPECT_TRUE(xml.getAttributeNames("item", names, 1));
	// Names are listed in the order the attributes were set.
	EXPECT_EQ(names, (std::vector<std::string>{"id", "name"}));
	xml.removeAttribute("item", "id", 1);
	EXPECT_FALSE(xml.attributeExists("item", "id", 1));
	xml.clearTagAttributes("item", 1);
	EXPECT_EQ(xml.getNumAttributes("item", 1), 0);
}

TEST_F(XmlSettings, MissingEmptyAndMalformedFiles) {
	ofxXmlSettings xml;
	xml.setValue("kept", 1);
	EXPECT_FALSE(xml.loadFile(path("missing.xml")));
	EXPECT_EQ(xml.getValue("kept", 0), 1); // a missing file keeps the document
	EXPECT_EQ(xml.getPushLevel(), 0);
	// ... and remembers the name, so the usual load-or-default-then-save works.
	ASSERT_TRUE(xml.saveFile());
	EXPECT_EQ(read("missing.xml"), "<kept>1</kept>\n");

	write("empty.xml", "");
	// An empty file fails to load and also drops the document loaded before it, unlike a missing
	// file.
	EXPECT_FALSE(xml.loadFile(path("empty.xml")));
	EXPECT_FALSE(xml.tagExists("kept"));

	xml.setValue("kept", 1);
	write("bad.xml", "<a><b>1</b>");
	// Malformed text behaves the same way: the load fails and the old content is gone.
	EXPECT_FALSE(xml.loadFile(path("bad.xml")));
	EXPECT_FALSE(xml.tagExists("kept"));
	xml.setValue("fresh", 2); // still usable
	EXPECT_EQ(xml.getValue("fresh", 0), 2);

	ofxXmlSettings unnamed;
	// A document with no remembered file name cannot save without a path.
	EXPECT_FALSE(unnamed.saveFile());
}

TEST_F(XmlSettings, FailedSaveLeavesTheOldFileWholeAndNoLeftovers) {
	write("settings.xml", "<old>1</old>\n");
	ofxXmlSettings xml;
	xml.setValue("new", 2);
	// A missing directory makes the save fail before anything is written.
	EXPECT_FALSE(xml.saveFile(path("nodir/settings.xml")));
	// A directory in the way: the rename fails after the content was written.
	mkdir(path("blocked.xml").c_str(), 0755);
	EXPECT_FALSE(xml.saveFile(path("blocked.xml")));
	rmdir(path("blocked.xml").c_str());
	EXPECT_EQ(read("settings.xml"), "<old>1</old>\n");
	// Neither failed save left a temporary file behind, and the old file is unchanged.
	EXPECT_EQ(listDir(), (std::vector<std::string>{"settings.xml"}));

	ASSERT_TRUE(xml.saveFile(path("settings.xml")));
	EXPECT_EQ(read("settings.xml"), "<new>2</new>\n");
	// A successful save replaces the file and also leaves exactly one entry.
	EXPECT_EQ(listDir(), (std::vector<std::string>{"settings.xml"}));
}

TEST_F(XmlSettings, BufferRoundTrip) {
	ofxXmlSettings xml;
	// A buffer may hold several top-level elements. The output is formatted exactly as saveFile
	// formats it.
	ASSERT_TRUE(xml.loadFromBuffer("<a><b>x</b></a><c>2</c>"));
	EXPECT_EQ(xml.getValue("a:b", ""), "x");
	std::string out;
	xml.copyXmlToString(out);
	EXPECT_EQ(out, "<a>\n    <b>x</b>\n</a>\n<c>2</c>\n");
	// An unclosed element is rejected.
	EXPECT_FALSE(xml.loadFromBuffer("<a>"));
}

TEST_F(XmlSettings, SerializesParameterGroups) {
	ofParameterGroup dog;
	dog.setName("Dog");
	ofParameter<float> speed("max speed", 1.0f / 3.0f, 0.0f, 1.0f);
	ofParameter<int> count("count", 12, 0, 100);
	ofParameter<bool> on("on", true);
	ofParameter<std::string> label("label", std::string("a b"));
	ofParameterGroup inner;
	inner.setName("inner");
	ofParameter<float> depth("depth", 2.0f);
	inner.add(depth);
	dog.add(speed, count, on, label, inner);

	ofxXmlSettings xml;
	xml.serialize(dog);
	// The group name becomes the root element and the space in "max speed" becomes an underscore.
	// Floats are written with six significant digits, a bool as 1, and a nested group as a nested
	// element.
	EXPECT_EQ(saved(xml), "<Dog>\n"
	                      "    <max_speed>0.333333</max_speed>\n"
	                      "    <count>12</count>\n"
	                      "    <on>1</on>\n"
	                      "    <label>a b</label>\n"
	                      "    <inner>\n"
	                      "        <depth>2</depth>\n"
	                      "    </inner>\n"
	                      "</Dog>\n");

	write("in.xml", "<Dog><max_speed>7.5</max_speed><on>0</on><label>x y</label><inner><depth>4</depth></inner></Dog>");
	ofxXmlSettings in;
	ASSERT_TRUE(in.loadFile(path("in.xml")));
	in.deserialize(dog);
	// The value 7.5 is accepted although the parameter's maximum is 1.
	EXPECT_FLOAT_EQ(speed.get(), 7.5f); // no clamping to the max
	EXPECT_EQ(count.get(), 12);         // missing tag: left alone
	EXPECT_FALSE(on.get());
	EXPECT_EQ(label.get(), "x y");
	EXPECT_FLOAT_EQ(depth.get(), 4.0f);
	// deserialize leaves the push level back at 0.
	EXPECT_EQ(in.getPushLevel(), 0);
}

} // namespace
