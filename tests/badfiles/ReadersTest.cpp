// Every file the program reads, given what careless users and broken disks leave at its path: the
// program must neither crash nor hang, must fall back to its defaults with one line naming the file
// and the fault, and must never replace or lose what it could not read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "BadFilesFixture.h"
#include "SongManager.h"
#include "TestSupport.h"
#include "UserDefaults.h"
#include "WordSmith.h"
#include "AppPhysicsWorld.h"
#include "Utils.h"
#include "ofImage.h"
#include "ofLog.h"
#include "ofSafeFile.h"
#include "ofTrueTypeFont.h"
#include "ofUtils.h"
#include "ofParameterGroup.h"
#include "ofxControlPanel.h"
#include "ofxCpSettingsFile.h"
#include "ofxXmlBounds.h"
#include "ofxXmlSettings.h"

namespace fs = std::filesystem;

namespace {

std::string repeat(const std::string& s, int n) {
	std::string out;
	out.reserve(s.size() * std::size_t(n));
	for (int i = 0; i < n; ++i) out += s;
	return out;
}

std::string nested(int depth) { return repeat("<setting>", depth) + repeat("</setting>", depth); }

// Depth of what TinyXML built, counted without recursion.
int depthOf(const TiXmlNode* root) {
	int deepest = 0;
	std::vector<std::pair<const TiXmlNode*, int>> todo{{root, 0}};
	while (!todo.empty()) {
		const auto [node, depth] = todo.back();
		todo.pop_back();
		deepest = std::max(deepest, depth);
		for (const TiXmlNode* c = node->FirstChild(); c; c = c->NextSibling()) todo.push_back({c, depth + 1});
	}
	return deepest;
}

class BadFilesTest : public kelvory_test::ScratchFolderTest {
protected:
	BadFilesTest() : ScratchFolderTest("kelvory-badfiles-") {}
};

} // namespace

// The pass in front of TinyXML: what it lets through never nests deeper than its bound in the
// document TinyXML builds, and what TinyXML could read deeper it refuses.
TEST(XmlBoundsTest, RefusesWhatTinyXmlWouldNestTooDeepAndLetsRealFilesThrough) {
	const int limit = ofxXmlBounds::kMaxDepth;
	struct Case {
		const char* what;
		std::string text;
		const char* refusal; // null: accepted
	};
	const std::string decl = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
	const Case cases[] = {
	        {"a settings file", "<window x=\"1\" />\n<setting name=\"a\" value=\"1\"></setting>\n", nullptr},
	        {"a panel file", "<Dog>\n    <Flock_Radius>\n        <val_0>3</val_0>\n    </Flock_Radius>\n</Dog>\n",
	         nullptr},
	        {"with a declaration", decl + "<a>\xC3\xA9</a>", nullptr},
	        {"nesting at the limit", nested(limit), nullptr},
	        {"one level more", nested(limit + 1), "nest deeper"},
	        {"40,000 levels", nested(40000), "nest deeper"},
	        {"40,000 levels never closed", repeat("<a>", 40000), "nest deeper"},
	        {"many siblings", repeat("<a/>", 50000), nullptr},
	        {"nesting inside comments", "<a><!--" + repeat("<a>", 1000) + "--></a>", nullptr},
	        {"nesting inside CDATA", "<a><![CDATA[" + repeat("<a>", 1000) + "]]></a>", nullptr},
	        {"closers hidden in quoted values", repeat("<a x=\"</a>\" y='/>'>", limit + 1), "nest deeper"},
	        {"values without quotes", "<a x=1 y=a<b z=></a>", nullptr},
	        {"openers hidden in values without quotes", repeat("<a x=<a y=<b>", limit + 1), "nest deeper"},
	        {"a bracket in a declaration value", "<?xml version=\">" + nested(limit + 5) + "\"?>", "declaration"},
	        {"a broken UTF-8 lead byte before a quote", decl + "<a x=\"\xF0\"></a>\"/>", "UTF-8"},
	        {"the same bytes without a declaration", "<a x=\"\xF0\"></a>", nullptr},
	        {"the same bytes declared ISO-8859-1",
	         "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a x=\"\xF0\"></a>\"/><b>caf\xE9</b>", nullptr},
	        // TinyXML reads UTF-8 after a declaration of no encoding, or one beginning "utf8" in any
	        // case, also after an element; and from a byte-order mark whatever a declaration says.
	        {"a declaration of no encoding", "<?xml version=\"1.0\"?><a x=\"\xF0\"></a>\"/>", "UTF-8"},
	        {"a declaration of utf8", "<?xml encoding=\"utf8\"?><a x=\"\xF0\"></a>\"/>", "UTF-8"},
	        {"a UTF-8 declaration after an element", "<a/>" + decl + "<b x=\"\xF0\"></b>\"/>", "UTF-8"},
	        {"a byte-order mark", "\xEF\xBB\xBF<?xml encoding=\"latin1\"?><a x=\"\xF0\"></a>\"/>", "UTF-8"},
	        {"a lead byte at the very end", decl + "<a>\xF0", "UTF-8"},
	        {"names of byte 0x7F nest like any other", repeat("<\x7F>", limit + 1), "nest deeper"},
	        {"text after a NUL is not read", std::string("<a/>\0", 5) + nested(limit + 1), nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string why = ofxXmlBounds::check(c.text);
		if (c.refusal) {
			EXPECT_NE(why.find(c.refusal), std::string::npos) << why;
			continue;
		}
		EXPECT_EQ(why, "");
		ofxXmlSettings xml;
		xml.loadFromBuffer(c.text);
		EXPECT_LE(depthOf(&xml.doc), limit + 1);
	}
}

// Values without quotes: TinyXML reads them up to white space, "/" or ">" and fails only on a
// quote inside. The pass in front of it must let through all it reads, so a file reads the same
// with the pass as with TinyXML alone.
TEST(XmlBoundsTest, ValuesWithoutQuotesReadAsTinyXmlReadsThem) {
	struct Case {
		const char* text;
		const char* values; // the first element's attributes as TinyXML gives them; null: TinyXML fails
	};
	const Case cases[] = {
	        {"<event type=lyric min=0 sec=15 label=ember/>", "type=lyric min=0 sec=15 label=ember"},
	        {"<a x=1></a>", "x=1"},
	        {"<a x=1\ty=2\nz=3\v/>", "x=1 y=2 z=3"},
	        {"<a x= y=/>", "x=y="}, // white space after "=" is skipped
	        {"<a x=>text</a>", "x="},
	        {"<a x=a<b=c&amp;?/>", "x=a<b=c&amp;?"},
	        {"<a x=caf\xC3\xA9/>", "x=caf\xC3\xA9"},
	        {"<?xml version=1.0 encoding=UTF-8?><a x=1/>", "x=1"},
	        {"<a x=\"1\" y=2 z='3'/>", "x=1 y=2 z=3"},
	        {"<a x=a'b/>", nullptr},
	        {"<a x=ab\"/>", nullptr},
	        {"<a x=1/2/>", nullptr},
	        {"<a x=1 x=2/>", nullptr},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.text);
		TiXmlDocument alone;
		alone.Parse(c.text);
		ASSERT_EQ(!alone.Error(), c.values != nullptr) << alone.ErrorDesc();
		ofxXmlSettings xml;
		ASSERT_EQ(xml.loadFromBuffer(c.text), c.values != nullptr) << xml.getLoadError();
		if (!c.values) continue;
		std::string values;
		for (const TiXmlAttribute* a = xml.doc.RootElement()->FirstAttribute(); a; a = a->Next()) {
			values += (values.empty() ? "" : " ") + a->NameTStr() + "=" + a->ValueStr();
		}
		EXPECT_EQ(values, c.values);
	}
}

// TinyXML checks each new attribute against every earlier one of its element, comparing names.
// Up to hundreds of attributes that costs less than reading them; beyond, the pass stops a file
// once the check would take about a second.
TEST(XmlBoundsTest, AttributesAreBoundedWhereCheckingTheirNamesWouldTakeAboutASecond) {
	// One element of n attributes named a0, a1, ... (or with names of a given length, all alike
	// up to their last characters, which is the dearest comparison).
	const auto element = [](int n, std::size_t nameLength = 0) {
		std::string s = "<a";
		for (int i = 0; i < n; ++i) {
			std::string name = "a" + std::to_string(i);
			if (name.size() < nameLength) name.insert(1, nameLength - name.size(), 'p');
			s += " " + name + "=\"\"";
		}
		return s + "/>\n";
	};
	struct Case {
		const char* what;
		std::string text;
		bool refused;
	};
	const Case cases[] = {
	        {"a thousand attributes", element(1000), false},
	        {"five thousand attributes", element(5000), false},
	        {"ten thousand elements of 256 attributes", repeat(element(256), 10000), false},
	        {"forty thousand attributes", element(40000), true},
	        {"a hundred elements of 5000 attributes", repeat(element(5000), 100), true},
	        {"2000 attributes with names of 16 KiB", element(2000, 16384), true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string why = ofxXmlBounds::check(c.text);
		if (c.refused) {
			EXPECT_NE(why.find("attributes"), std::string::npos) << why;
		} else {
			EXPECT_EQ(why, "");
		}
	}
}

// The program's readers, one row per kind of bad path. Each reader must fall back to its defaults
// and leave the path as it found it; the XML reader itself reports nothing (the app settings' own
// warning names the file).
TEST_F(BadFilesTest, EveryReaderRefusesABadPathQuietlyAndLeavesItAlone) {
	struct Reader {
		const char* file;
		std::function<bool(const std::string&)> load; // true when anything was read
	};
	const Reader readers[] = {
	        {"app_settings.xml",
	         [](const std::string& p) {
		         kd::Utils::loadAppSettings(p);
		         return !kd::Utils::settings.empty();
	         }},
	        {"events.xml",
	         [](const std::string& p) {
		         SongManager songs;
		         songs.load(p);
		         return !songs.events.empty();
	         }},
	        {"fftSettings.xml",
	         [](const std::string& p) {
		         ofParameter<float> start("setting", 0.3f, 0, 1);
		         ofxControlPanel panel;
		         panel.setup("Live FFT Settings", 10, 10, 300, 420, true, false);
		         panel.addSlider(start);
		         panel.loadSettings(p);
		         return start != 0.3f;
	         }},
	};
	struct Case {
		const char* what;
		std::function<void(const std::string&)> make;
		const char* reason;
		bool needsNonRoot;
	};
	const Case cases[] = {
	        {"nested 40,000 deep", [](const std::string& p) { write(p, nested(40000)); }, "nest deeper", false},
	        {"an element with thousands of attributes",
	         [](const std::string& p) {
		         std::string s = "<setting";
		         for (int i = 0; i < 20000; ++i) s += " a" + std::to_string(i) + "=\"1\"";
		         write(p, s + "/>");
	         },
	         "attributes", false},
	        // Thousands of times any such file (its tail a hole, so it costs no disk).
	        {"past the reader's bound",
	         [](const std::string& p) {
		         write(p, "<setting name=\"a\" value=\"1\"/>");
		         fs::resize_file(p, ofxXmlSettings::kMaxFileBytes + 1);
	         },
	         "larger than", false},
	        {"a folder", [](const std::string& p) { fs::create_directory(p); }, "folder", false},
	        {"a named pipe", [](const std::string& p) { ::mkfifo(p.c_str(), 0600); }, "not a regular file", false},
	        {"a dangling link", [](const std::string& p) { fs::create_symlink(p + ".gone", p); }, "link to nothing",
	         false},
	        {"unreadable",
	         [](const std::string& p) {
		         write(p, "<setting name=\"a\" value=\"1\"/>");
		         fs::permissions(p, fs::perms::none);
	         },
	         "Permission denied", true},
	};
	for (const Reader& r : readers) {
		for (const Case& c : cases) {
			SCOPED_TRACE(std::string(r.file) + ": " + c.what);
			if (c.needsNonRoot && ::geteuid() == 0) continue; // root reads everything
			const std::string path = at(r.file);
			std::error_code ignored;
			fs::remove_all(path, ignored);
			fs::remove(path, ignored);
			c.make(path);
			const auto before = fs::symlink_status(path).type();
			const bool small = before == fs::file_type::regular && fs::file_size(path) < (1u << 20);
			const std::uintmax_t size = before == fs::file_type::regular ? fs::file_size(path) : 0;
			const std::string content = small ? kelvory_test::readTextFile(path) : std::string();

			testing::internal::CaptureStdout();
			testing::internal::CaptureStderr();
			EXPECT_FALSE(r.load(path));
			std::cout.flush();
			std::fflush(nullptr);
			const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
			EXPECT_EQ(log.find(c.reason), std::string::npos) << log;
			if (std::string(r.file) == "app_settings.xml") {
				EXPECT_NE(log.find("kd::Utils :: loadAppSettings : unable to load " + path), std::string::npos) << log;
			}
			if (std::string(r.file) == "fftSettings.xml") {
				EXPECT_EQ(log, "");
			}
			EXPECT_EQ(fs::symlink_status(path).type(), before);
			if (before == fs::file_type::regular) {
				fs::permissions(path, fs::perms::owner_read, ignored);
				EXPECT_EQ(fs::file_size(path), size);
				if (small) {
					EXPECT_TRUE(kelvory_test::readTextFile(path) == content);
				}
			}
			fs::remove_all(path, ignored);
		}
	}
}

// What the app settings do at exit after such a start: a file that could not be read is kept
// aside before the new one is written; links are written through; a path that cannot take a file
// fails with one line and stays as it was.
TEST_F(BadFilesTest, SavingAppSettingsNeverLosesWhatWasThere) {
	struct Case {
		const char* what;
		std::function<void(const std::string&)> make;
		bool saves;
		const char* logged;
	};
	const std::string target = at("elsewhere/real.xml");
	const Case cases[] = {
	        {"malformed", [](const std::string& p) { write(p, "<setting name=\"AppPanelX\" value=\"5\""); }, true,
	         "kept the unreadable"},
	        {"nested 40,000 deep", [](const std::string& p) { write(p, nested(40000)); }, true, "kept the unreadable"},
	        {"a link to a good file",
	         [&](const std::string& p) {
		         fs::create_directories(fs::path(target).parent_path());
		         write(target, "<setting name=\"AppPanelX\" value=\"5\"/>");
		         fs::create_symlink(target, p);
	         },
	         true, nullptr},
	        {"a dangling link",
	         [&](const std::string& p) {
		         fs::create_directories(fs::path(target).parent_path());
		         fs::create_symlink(target, p);
	         },
	         true, nullptr},
	        {"a folder", [](const std::string& p) { fs::create_directory(p); }, false, "could not write"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string path = at("app_settings.xml");
		std::error_code ignored;
		fs::remove_all(dir, ignored);
		fs::create_directories(dir);
		c.make(path);
		const bool wasLink = fs::is_symlink(path);
		const std::string before = fs::is_regular_file(path) ? kelvory_test::readTextFile(path) : "";

		testing::internal::CaptureStdout();
		testing::internal::CaptureStderr();
		kd::Utils::loadAppSettings(path);
		kd::Utils::addAppSetting("FFTPanelX", 20);
		EXPECT_EQ(kd::Utils::saveAppSettings(path), c.saves);
		const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();

		if (c.logged) {
			EXPECT_NE(log.find(c.logged), std::string::npos) << log;
		}
		if (!c.saves) {
			EXPECT_TRUE(fs::is_directory(path));
			continue;
		}
		EXPECT_EQ(fs::is_symlink(path), wasLink);
		const std::string written = kelvory_test::readTextFile(path);
		EXPECT_NE(written.find("<setting name=\"FFTPanelX\" value=\"20\""), std::string::npos) << written;
		if (wasLink) {
			EXPECT_EQ(kelvory_test::readTextFile(target), written);
		}
		if (!before.empty() && !wasLink && c.logged) {
			EXPECT_EQ(kelvory_test::readTextFile(path + ".unreadable"), before);
		}
		if (wasLink && !before.empty()) {
			EXPECT_NE(written.find("AppPanelX"), std::string::npos) << "a good file keeps its entries";
		}
	}
}

TEST_F(BadFilesTest, UserDefaultsThatCannotBeReadAreNotReplaced) {
	struct Case {
		const char* what;
		std::function<void(const std::string&)> make;
		bool needsNonRoot;
	};
	const Case cases[] = {
	        {"a folder", [](const std::string& p) { fs::create_directories(p); }, false},
	        // Thousands of times any such file (its tail a hole, so it costs no disk).
	        {"past the reader's bound",
	         [](const std::string& p) {
		         write(p, "[defaults]\nUD_B_KV_UseLiveAudioInput=bool:true\n");
		         fs::resize_file(p, ofSafeFile::kMaxReadBytes + 1);
	         },
	         false},
	        {"unreadable",
	         [](const std::string& p) {
		         write(p, "[defaults]\nUD_B_KV_UseLiveAudioInput=bool:true\n");
		         fs::permissions(p, fs::perms::none);
	         },
	         true},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		if (c.needsNonRoot && ::geteuid() == 0) continue;
		const std::string path = at("kelvory/user-defaults.conf");
		std::error_code ignored;
		fs::remove_all(path, ignored);
		fs::create_directories(fs::path(path).parent_path());
		c.make(path);
		const bool wasFile = fs::is_regular_file(path);
		const auto size = wasFile ? fs::file_size(path) : 0;

		testing::internal::CaptureStdout();
		{
			UserDefaults defaults(path);
			defaults.setBool(false, "UD_B_KV_UseLiveAudioInput");
			EXPECT_FALSE(defaults.synchronize());
		}
		const std::string log = testing::internal::GetCapturedStdout();
		EXPECT_NE(log.find("not replacing " + path), std::string::npos) << log;
		EXPECT_EQ(fs::is_regular_file(path), wasFile);
		if (wasFile) {
			EXPECT_EQ(fs::file_size(path), size);
		}
	}
}

namespace {

using kelvory_test::linesWith;
using kelvory_test::logOf;

// A PNG of signature, header and end only: what a lying header costs before a pixel is read.
std::string pngClaiming(std::uint32_t width, std::uint32_t height) {
	const auto crc = [](const std::string& bytes) {
		std::uint32_t c = 0xFFFFFFFFu;
		for (unsigned char b : bytes) {
			c ^= b;
			for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
		}
		return c ^ 0xFFFFFFFFu;
	};
	const auto be32 = [](std::uint32_t v) { return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)}; };
	const auto chunk = [&](const std::string& type, const std::string& data) {
		return be32(std::uint32_t(data.size())) + type + data + be32(crc(type + data));
	};
	const std::string header = be32(width) + be32(height) + std::string{8, 6, 0, 0, 0}; // 8-bit RGBA
	return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", std::string(12, '\0')) +
	       chunk("IEND", "");
}

} // namespace

// Values of a panel file are taken as the reader converts them, outside their slider's range too,
// without a word; what the panel writes reads back exactly.
TEST_F(BadFilesTest, PanelValuesAreTakenAsReadAndSavedBackExactly) {
	struct Case {
		const char* what;
		const char* width; // Terrain:tm_boundingWidth, int 10..300, 120 before
		const char* gain;  // gain, float 0..1, 0.3 before
		int wantWidth;
		float wantGain;
	};
	const Case cases[] = {
	        {"a negative bounding width", "-5", "0.25", -5, 0.25f},
	        {"a bounding width of 1e9", "1e9", "1", 1000000000, 1.0f},
	        {"NaN and infinity", "nan", "inf", 0, 0.0f},
	        {"negative infinity, a number too large for a float", "-inf", "1e39", 0, 3.402823466e38f},
	        {"values inside the range", "300", "0.123457", 300, 0.123457f},
	        {"not a number at all", "12", "wide", 12, 0.0f},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string path = at("settings.xml");
		write(path, std::string("<Terrain><tm_boundingWidth><val_0>") + c.width +
		                    "</val_0></tm_boundingWidth></Terrain>\n<gain><val_0>" + c.gain + "</val_0></gain>\n");
		ofParameterGroup terrain;
		terrain.setName("Terrain");
		ofParameter<int> width;
		width.set("tm_boundingWidth", 120, 10, 300);
		terrain.add(width);
		ofParameter<float> gain("gain", 0.3f, 0, 1);
		ofxControlPanel panel;
		panel.setup("Dogs Settings", 10, 10, 300, 420, true, false);
		panel.addGroup(terrain);
		panel.addSlider(gain);
		EXPECT_EQ(logOf([&] { panel.loadSettings(path); }), "");
		EXPECT_EQ(width.get(), c.wantWidth);
		EXPECT_FLOAT_EQ(gain.get(), c.wantGain);
		const int savedWidth = width.get();
		const float savedGain = gain.get();
		write(path, "<Terrain><tm_boundingWidth><val_0>" + ofxCpSettingsFile::valueText(savedWidth) +
		                    "</val_0></tm_boundingWidth></Terrain>\n<gain><val_0>" +
		                    ofxCpSettingsFile::valueText(savedGain) + "</val_0></gain>\n");
		width = 77;
		gain = 0.5f;
		EXPECT_EQ(logOf([&] { panel.loadSettings(path); }), "");
		EXPECT_EQ(width.get(), savedWidth);
		EXPECT_NEAR(gain.get(), savedGain, std::fabs(savedGain) * 1e-5f);
	}
}

// A PNG header claims any size in a few bytes: sizes no texture could take are refused before a
// pixel is allocated, with one line naming the file and the size it claims.
TEST_F(BadFilesTest, ImagesWhoseHeaderClaimsTooMuchAreRefusedBeforeAllocating) {
	struct Case {
		std::uint32_t width, height;
		bool refused;
	};
	const Case cases[] = {
	        {100000, 100000, true}, {20000, 20000, true}, {16384, 16384, true}, // the last: 1 GiB
	        {100000, 1, true},      {1, 100000, true},    {4, 4, false},
	};
	for (const Case& c : cases) {
		const std::string claimed = std::to_string(c.width) + " x " + std::to_string(c.height);
		SCOPED_TRACE(claimed);
		const std::string path = at("eye.png");
		write(path, pngClaiming(c.width, c.height));
		ofPixels pixels;
		bool loaded = false;
		const std::string log = logOf([&] { loaded = ofLoadImage(pixels, path); });
		EXPECT_FALSE(loaded);
		if (!c.refused) {
			EXPECT_EQ(linesWith(log, {"claims"}), 0) << log; // its rows are damaged, not its size
			continue;
		}
		EXPECT_FALSE(pixels.isAllocated());
		EXPECT_EQ(linesWith(log, {path, "claims " + claimed}), 1) << log;
	}
}

// The timeline: more events than any song is cut with one line saying how many were left out;
// anything else it holds is read or skipped without a word.
TEST_F(BadFilesTest, TimelineBeyondAnySongIsCutWithOneLineAndNothingElseIsReported) {
	const std::string lyric = "<event type=\"lyric\" min=\"0\" sec=\"1\"><value>w</value></event>\n";
	struct Case {
		const char* what;
		std::string text;
		std::size_t kept;
		std::vector<std::string> line; // the parts of the one line, or none
	};
	const Case cases[] = {
	        {"200,000 elements, half of them empty",
	         repeat("<event type=\"lyric\"/>\n<event/>\n", 100000),
	         std::size_t(SongManager::kMaxEvents / 2),
	         {"holds 200000 events", "left out 195000"}},
	        {"an event before the song starts",
	         lyric + "<event type=\"lyric\" min=\"0\" sec=\"-3\"><value>w</value></event>\n",
	         2,
	         {}},
	        {"an unknown type", lyric + "<event type=\"Lyric\" min=\"0\" sec=\"2\"/>\n", 1, {}},
	        {"camera shots 99 and -7",
	         "<event type=\"cameraShot\" sec=\"1\"><value>99</value></event>\n"
	         "<event type=\"cameraShot\" sec=\"2\"><value>-7</value></event>\n"
	         "<event type=\"cameraShot\" sec=\"3\"><value>5</value></event>\n",
	         3,
	         {}},
	        {"a real timeline", repeat(lyric, 60), 60, {}},
	        // Read as given: the words they bring are bounded where they are built.
	        {"200 lyric events at one time", repeat(lyric, 200), 200, {}},
	        {"5,000 lyric events at one time", repeat(lyric, 5000), 5000, {}},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string path = at("events.xml");
		write(path, c.text);
		SongManager songs;
		const std::string log = logOf([&] { songs.load(path); });
		EXPECT_EQ(songs.events.size(), c.kept);
		if (c.line.empty()) {
			EXPECT_EQ(log, "");
			continue;
		}
		std::vector<std::string> withFile = c.line;
		withFile.push_back(path);
		EXPECT_EQ(linesWith(log, withFile), 1) << log.substr(0, 2000);
		EXPECT_EQ(linesWith(log, {"SongManager"}), 1) << log.substr(0, 2000);
	}
}

// A file in a one-byte encoding, declared so, is read byte for byte as TinyXML reads it.
TEST_F(BadFilesTest, FilesDeclaredInAnotherEncodingAreRead) {
	const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n";

	const std::string events = at("events.xml");
	write(events, latin1 + "<event type=\"lyric\" min=\"0\" sec=\"1\"><value>caf\xE9</value></event>\n");
	SongManager songs;
	EXPECT_EQ(logOf([&] { songs.load(events); }), "");
	ASSERT_EQ(songs.events.size(), 1u);
	EXPECT_EQ(songs.events[0].text, "caf\xE9");

	const std::string settings = at("app_settings.xml");
	write(settings, latin1 + "<setting name=\"AppPanelX\" value=\"250\"></setting>\n"
	                         "<setting name=\"caf\xE9\" value=\"cr\xE8me\"></setting>\n");
	std::string log = logOf([&] { EXPECT_TRUE(kd::Utils::loadAppSettings(settings)); });
	EXPECT_EQ(log.find("unable to load"), std::string::npos) << log;
	EXPECT_EQ(kd::Utils::getAppSettingI("AppPanelX", 10), 250);
	EXPECT_EQ(kd::Utils::settings["caf\xE9"], "cr\xE8me");
	kd::Utils::addAppSetting("FFTPanelX", 20);
	log = logOf([&] { EXPECT_TRUE(kd::Utils::saveAppSettings(settings)); });
	EXPECT_EQ(log, "");
	EXPECT_FALSE(fs::exists(settings + ".unreadable"));
	EXPECT_NE(kelvory_test::readTextFile(settings).find("cr\xE8me"), std::string::npos);
}

// Attributes whose values have no quotes are read by each reader as TinyXML reads them; nothing
// is reported, and the application settings are rewritten in place.
TEST_F(BadFilesTest, ValuesWithoutQuotesAreRead) {
	const std::string events = at("events.xml");
	write(events, "<event type=lyric min=0 sec=15 label=ember><value>ember</value></event>\n"
	              "<event type=\"cameraShot\" min=\"0\" sec=\"20\"><value>1</value></event>\n");
	SongManager songs;
	EXPECT_EQ(logOf([&] { songs.load(events); }), "");
	ASSERT_EQ(songs.events.size(), 2u);
	EXPECT_FLOAT_EQ(songs.events[0].time, 15);
	EXPECT_EQ(songs.events[0].label, "ember");
	EXPECT_EQ(songs.events[0].text, "ember");

	const std::string settings = at("app_settings.xml");
	write(settings, "<window x=10 y=20/>\n<setting name=AppPanelX value=250.5/>\n");
	std::string log = logOf([&] { EXPECT_TRUE(kd::Utils::loadAppSettings(settings)); });
	EXPECT_EQ(log, "");
	EXPECT_FLOAT_EQ(kd::Utils::getAppSettingF("AppPanelX", 10), 250.5f);
	log = logOf([&] { EXPECT_TRUE(kd::Utils::saveAppSettings(settings)); });
	EXPECT_EQ(log, "");
	EXPECT_FALSE(fs::exists(settings + ".unreadable"));

	const std::string panelFile = at("fftSettings.xml");
	write(panelFile, "<gain unit=dB><val_0>0.75</val_0></gain>\n");
	ofParameter<float> gain("gain", 0.3f, 0, 1);
	ofxControlPanel panel;
	panel.setup("Live FFT Settings", 10, 10, 300, 420, true, false);
	panel.addSlider(gain);
	EXPECT_EQ(logOf([&] { panel.loadSettings(panelFile); }), "");
	EXPECT_FLOAT_EQ(gain.get(), 0.75f);

	const std::string drawing = at("words.svg");
	write(drawing, "<svg><g id=ember><rect x=10 y=20 width=8 height=12.5/></g></svg>\n");
	auto world = AppPhysicsWorld::create();
	WordSmith smith;
	smith.setup(world);
	smith.load(drawing);
	ASSERT_EQ(smith.getWords().size(), 1u);
	EXPECT_EQ(smith.getWords()[0].id, "ember");
	ASSERT_EQ(smith.getWords()[0].rects.size(), 1u);
	EXPECT_FLOAT_EQ(smith.getWords()[0].rects[0].height, 12.5f);
}

// User defaults with lines the program could not read: the file is kept aside before the values
// are written, so nothing in it is lost.
TEST_F(BadFilesTest, UserDefaultsWithUnreadableLinesAreKeptAside) {
	const std::string path = at("kelvory/user-defaults.conf");
	fs::create_directories(fs::path(path).parent_path());
	const std::string original = "[defaults]\nUD_B_KV_UseLiveAudioInput=bool:true\nsomeone's "
	                             "note\nUD_X=int:12abc\nUD_B_KV_LaunchAtStartup=bool:"
	                             "false\n";
	write(path, original);
	std::string log = logOf([&] {
		UserDefaults defaults(path);
		EXPECT_TRUE(defaults.boolForKey("UD_B_KV_UseLiveAudioInput"));
		defaults.setBool(true, "UD_B_KV_LaunchAtStartup");
		EXPECT_TRUE(defaults.synchronize());
		EXPECT_TRUE(defaults.synchronize()); // kept once, not at every write
	});
	EXPECT_EQ(kelvory_test::readTextFile(path + ".unreadable"), original);
	EXPECT_FALSE(fs::exists(path + ".unreadable-2"));
	EXPECT_EQ(linesWith(log, {"kept " + path, path + ".unreadable"}), 1) << log;
	const std::string written = kelvory_test::readTextFile(path);
	EXPECT_NE(written.find("UD_B_KV_LaunchAtStartup=bool:true"), std::string::npos) << written;
	EXPECT_NE(written.find("UD_B_KV_UseLiveAudioInput=bool:true"), std::string::npos) << written;

	// A clean file is rewritten in place, with nothing kept.
	log = logOf([&] { EXPECT_TRUE(UserDefaults(path).synchronize()); });
	EXPECT_EQ(linesWith(log, {"kept"}), 0) << log;
	EXPECT_FALSE(fs::exists(path + ".unreadable-2"));
}

// The font loader tells a missing font from one that is there but cannot be read as a font.
TEST_F(BadFilesTest, FontsThatAreMissingOrNotFontsAreToldApart) {
	struct Case {
		const char* what;
		std::function<void(const std::string&)> make;
		const char* reason;
	};
	const Case cases[] = {
	        {"missing", [](const std::string&) {}, "couldn't find font"},
	        {"1 KB of zeros", [](const std::string& p) { write(p, std::string(1024, '\0')); }, "not a font file"},
	        {"a picture", [](const std::string& p) { write(p, pngClaiming(4, 4)); }, "not a font file"},
	        {"an empty file", [](const std::string& p) { write(p, ""); }, "couldn't read font"},
	};
	for (const Case& c : cases) {
		SCOPED_TRACE(c.what);
		const std::string path = at("Geo-broken.otf");
		std::error_code ignored;
		fs::remove(path, ignored);
		c.make(path);
		ofTrueTypeFont font;
		bool loaded = true;
		const std::string log = logOf([&] { loaded = font.loadFont(path, 20); });
		EXPECT_FALSE(loaded);
		EXPECT_EQ(linesWith(log, {"Geo-broken.otf", c.reason}), 1) << log;
		EXPECT_EQ(linesWith(log, {"ofTrueTypeFont"}), 1) << log;
	}
}
