/*
 * Covers ofParameter and ofParameterGroup: escaped names, handle semantics in which copies share
 * one value, the absence of clamping, change events and their re-entry guard, string forms and
 * type names. The Group fixture builds a "Dog" group holding speed and count, and its tests look
 * members up by name and index, nest the group in another and print it. Several expectations show
 * that a group keeps its own handles to the added values, so values are shared both ways but sets
 * made through the original object raise no group event.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "ofParameterGroup.h"

namespace {

TEST(Parameter, EscapedNameReplacesReservedCharacters) {
	const std::vector<std::pair<std::string, std::string>> cases = {
	        {"plain_name", "plain_name"},
	        {"low bin thresh", "low_bin_thresh"},
	        {"a<b>c", "a_b_c"},
	        {"{x}[y]", "_x__y_"},
	        {"f(a,b)", "f_a_b_"},
	        {"path/to\\x", "path_to_x"},
	        {"dots.and-dashes:colons", "dots.and-dashes:colons"},
	        {"", ""},
	};
	for (const auto& c : cases) {
		ofParameter<float> p(c.first, 0.0f);
		EXPECT_EQ(p.getEscapedName(), c.second) << c.first;
	}
	ofParameterGroup unnamed;
	// An unnamed group escapes to "group"; "Dog (main)" becomes "Dog__main_", with the space and
	// both brackets each turned into an underscore.
	EXPECT_EQ(unnamed.getEscapedName(), "group");
	unnamed.setName("Dog (main)");
	EXPECT_EQ(unnamed.getEscapedName(), "Dog__main_");
}

TEST(Parameter, CopiesShareOneValue) {
	ofParameter<float> a("speed", 1.0f, 0.0f, 2.0f);
	// Copy construction makes a second handle to the same value, name and range, so changes
	// through b show in a.
	ofParameter<float> b(a);
	b.set(1.5f);
	EXPECT_FLOAT_EQ(a.get(), 1.5f);
	b.setName("renamed");
	b.setMax(9.0f);
	EXPECT_EQ(a.getName(), "renamed");
	EXPECT_FLOAT_EQ(a.getMax(), 9.0f);

	// Assignment copies the value, it does not rebind.
	ofParameter<float> c("other", 0.0f);
	// Only the value 1.5 is copied into c, which keeps its own storage.
	c = a;
	c.set(3.0f);
	EXPECT_FLOAT_EQ(a.get(), 1.5f);

	ofParameter<float> d;
	// Rebinds d to a's storage, so the later assignment to d sets a.
	d.makeReferenceTo(a);
	d = 4.0f;
	EXPECT_FLOAT_EQ(a.get(), 4.0f);
}

TEST(Parameter, NeverClamps) {
	ofParameter<float> p;
	// The range is kept as metadata only; 5 stays 5 although max is 1.
	p.set("thresh", 5.0f, 0.0f, 1.0f);
	EXPECT_FLOAT_EQ(p.get(), 5.0f);
	p = -3.0f;
	EXPECT_FLOAT_EQ(p.get(), -3.0f);
	p += 10.0f;
	EXPECT_FLOAT_EQ(p.get(), 7.0f);
	EXPECT_FLOAT_EQ(p.getMin(), 0.0f);
	EXPECT_FLOAT_EQ(p.getMax(), 1.0f);

	ofParameter<int> i("count", 250, 10, 200);
	// 250 is already above max 200, and the increment gives 251.
	i++;
	EXPECT_EQ(i.get(), 251);
}

struct ChangeCounter {
	std::vector<float> seen;
	ofParameter<float>* target = nullptr;
	float reenterWith = 0.0f;
	void onChange(float& v) { seen.push_back(v); }
	void onChangeWithSender(const void* sender, float& v) {
		EXPECT_NE(sender, nullptr);
		seen.push_back(v);
	}
	void reenter(float& v) {
		seen.push_back(v);
		target->set(reenterWith);
	}
};

TEST(Parameter, EverySetFiresIncludingUnchangedValues) {
	ofParameter<float> p("x", 1.0f);
	ChangeCounter counter;
	p.addListener(&counter, &ChangeCounter::onChange);
	p.set(1.0f);
	p.set(1.0f);
	p = 2.0f;
	p += 1.0f;
	++p;
	p.set("x", 7.0f, 0.0f, 1.0f);
	// Every set fires, even one that does not change the value: 1 twice, the assignment 2, +=
	// gives 3, ++ gives 4, and the full set gives 7.
	EXPECT_EQ(counter.seen, (std::vector<float>{1.0f, 1.0f, 2.0f, 3.0f, 4.0f, 7.0f}));

	p.setMin(-1.0f); // metadata only
	p.disableEvents();
	p.set(8.0f);
	p.enableEvents();
	// setMin raises no event and disabled events suppress the set to 8, so the count stays 6 while
	// the value changes.
	EXPECT_EQ(counter.seen.size(), 6u);
	EXPECT_FLOAT_EQ(p.get(), 8.0f);

	p.removeListener(&counter, &ChangeCounter::onChange);
	p.set(9.0f);
	EXPECT_EQ(counter.seen.size(), 6u);

	ChangeCounter withSender;
	p.addListener(&withSender, &ChangeCounter::onChangeWithSender);
	p.set(10.0f);
	EXPECT_EQ(withSender.seen, (std::vector<float>{10.0f}));
}

TEST(Parameter, SetFromInsideAListenerStoresWithoutFiringAgain) {
	ofParameter<float> p("x", 0.0f);
	ChangeCounter counter;
	counter.target = &p;
	counter.reenterWith = 0.25f;
	p.addListener(&counter, &ChangeCounter::reenter);
	p.set(5.0f);
	// The listener's own set to 0.25 is stored but does not fire a second time.
	EXPECT_EQ(counter.seen, (std::vector<float>{5.0f}));
	EXPECT_FLOAT_EQ(p.get(), 0.25f);
	p.set(6.0f); // the guard is released again
	EXPECT_EQ(counter.seen, (std::vector<float>{5.0f, 6.0f}));
}

TEST(Parameter, StringFormsAndTypeNames) {
	ofParameter<float> f("f", 1.0f / 3.0f);
	// Floats print with six significant digits.
	EXPECT_EQ(f.toString(), "0.333333");
	f.fromString("2.5");
	EXPECT_FLOAT_EQ(f.get(), 2.5f);
	ofParameter<bool> b("b", true);
	EXPECT_EQ(b.toString(), "1");
	ofParameter<std::string> s("s", std::string());
	// For strings, fromString keeps the whole text, spaces included.
	s.fromString("two words");
	EXPECT_EQ(s.get(), "two words");
	ofParameter<ofColor> color("c", ofColor(1, 2, 3));
	// Colors print as "r, g, b, a" including alpha; vectors print their components the same way.
	EXPECT_EQ(color.toString(), "1, 2, 3, 255");
	color.fromString("4, 5, 6, 7");
	EXPECT_EQ(color.get(), ofColor(4, 5, 6, 7));
	ofParameter<ofVec3f> v("v", ofVec3f(1, 2, 3));
	EXPECT_EQ(v.toString(), "1, 2, 3");
	// The expected type strings have the Itanium-ABI mangled form.
	EXPECT_EQ(f.type(), "11ofParameterIfE");
	EXPECT_EQ(ofParameter<int>().type(), "11ofParameterIiE");
	EXPECT_EQ(ofParameterGroup().type(), "16ofParameterGroup");
}

struct GroupListener {
	std::vector<std::string> names;
	void onChanged(ofAbstractParameter& p) { names.push_back(p.getName()); }
};

class Group : public ::testing::Test {
protected:
	void SetUp() override {
		dog.setName("Dog");
		speed.set("speed", 1.0f, 0.0f, 5.0f);
		count.set("count", 3, 0, 10);
		// Positions follow add order: speed is 0 and count is 1.
		dog.add(speed, count);
	}
	ofParameterGroup dog;
	ofParameter<float> speed;
	ofParameter<int> count;
};

TEST_F(Group, AddStoresHandlesToTheSameValues) {
	EXPECT_EQ(dog.size(), 2);
	EXPECT_TRUE(dog.contains("speed"));
	EXPECT_FALSE(dog.contains("missing"));
	EXPECT_EQ(dog.getPosition("count"), 1);
	EXPECT_EQ(dog.getPosition("missing"), -1);
	EXPECT_EQ(dog.getName(0), "speed");
	EXPECT_EQ(dog.getType(1), "11ofParameterIiE");

	// The returned handle shares speed's value, so writing through it changes the fixture member.
	dog.getFloat("speed") = 2.0f;
	EXPECT_FLOAT_EQ(speed.get(), 2.0f);
	count = 7;
	EXPECT_EQ(dog.getInt(1).get(), 7);
	EXPECT_EQ(dog.get<int>("count").get(), 7);
	// Name and index lookups return the same stored object.
	EXPECT_EQ(&dog.get("count"), &dog[1]);
	EXPECT_EQ(&dog.front(), &dog.get(0));
	EXPECT_EQ(&dog.back(), &dog.get(1));

	// A copy of the group is another handle to the same list.
	ofParameterGroup copy = dog;
	ofParameter<bool> flag("flag", true);
	copy.add(flag);
	// The flag added through the copy shows up in dog, and clearing dog empties the copy, because
	// both refer to one list.
	EXPECT_EQ(dog.size(), 3);
	dog.clear();
	EXPECT_EQ(copy.size(), 0);
}

TEST_F(Group, LookupsByEscapedNameAndCollisions) {
	ofParameter<float> spaced("low thresh", 0.1f);
	ofParameter<float> underscored("low_thresh", 0.2f);
	dog.add(spaced, underscored);
	// Both names escape to "low_thresh"; both entries are kept by position, but the name lookup
	// resolves to the later one at index 3.
	EXPECT_EQ(dog.size(), 4);                                // both kept
	EXPECT_FLOAT_EQ(dog.getFloat("low thresh").get(), 0.2f); // the map points at the later one
	EXPECT_EQ(dog.getPosition("low thresh"), 3);
}

TEST_F(Group, MissingOrMistypedLookupsFailCleanly) {
	EXPECT_THROW(dog.get("missing"), std::out_of_range);
	EXPECT_THROW(dog.get(5), std::out_of_range);
	// A missing name or index throws out_of_range, and the wrong typed accessor throws bad_cast.
	EXPECT_THROW(dog.getFloat("count"), std::bad_cast);
	// getGroup on a member that is not a group returns an empty group instead of throwing.
	EXPECT_EQ(dog.getGroup("speed").size(), 0);
	EXPECT_EQ(dog.getGroup(0).size(), 0);
}

TEST_F(Group, ChangesReachEveryEnclosingGroupThroughStoredHandles) {
	ofParameterGroup root;
	root.setName("root");
	ofParameter<float> top("top", 0.0f);
	// root stores a handle to dog, which makes root an ancestor of dog's members.
	root.add(top, dog);

	GroupListener dogListener, rootListener;
	ofAddListener(dog.parameterChangedE, &dogListener, &GroupListener::onChanged);
	ofAddListener(root.parameterChangedE, &rootListener, &GroupListener::onChanged);

	dog.getFloat("speed").set(4.0f);
	root.getGroup("Dog").getInt("count").set(1);
	root.getFloat("top").set(1.0f);
	EXPECT_EQ(dogListener.names, (std::vector<std::string>{"speed", "count"}));
	// Each change through a stored handle reaches dog and root; top is only in root, so dog never
	// sees it.
	EXPECT_EQ(rootListener.names, (std::vector<std::string>{"speed", "count", "top"}));

	// The object passed to add() has no parent: setting it changes the value silently for groups.
	speed.set(0.5f);
	top.set(2.0f);
	EXPECT_FLOAT_EQ(dog.getFloat("speed").get(), 0.5f);
	// Setting speed and top directly changes the shared values but raises no group event, so root
	// still has three names.
	EXPECT_EQ(rootListener.names.size(), 3u);

	// Names run from the outermost group down to the parameter itself.
	EXPECT_EQ(dog.getFloat("speed").getGroupHierarchyNames(), (std::vector<std::string>{"root", "Dog", "speed"}));
}

TEST_F(Group, DumpListsNameValueLinesWithNestedGroupsIndented) {
	ofParameterGroup inner;
	inner.setName("inner");
	ofParameter<bool> flag("flag", true);
	inner.add(flag);
	dog.add(inner);
	std::ostringstream out;
	out << dog;
	// Each member prints as "name:value" on its own line; a nested group prints "name:" followed
	// by its members indented four spaces.
	EXPECT_EQ(out.str(), "speed:1\ncount:3\ninner:\n    flag:1\n");
}

} // namespace
