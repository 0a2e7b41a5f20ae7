// Every file the program reads, given what careless users and broken disks leave at its path: the
// program must neither crash nor hang, must fall back to its defaults with one line naming the file
// and the fault, and must never replace or lose what it could not read.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "SongManager.h"
#include "TestSupport.h"
#include "UserDefaults.h"
#include "Utils.h"
#include "ofLog.h"
#include "ofxControlPanel.h"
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

class BadFilesTest : public testing::Test {
protected:
	void SetUp() override {
		dir = fs::temp_directory_path() / ("kelvory-badfiles-" + std::to_string(::getpid()));
		fs::remove_all(dir);
		fs::create_directories(dir);
		kd::Utils::settings.clear();
	}
	void TearDown() override {
		std::error_code ignored;
		fs::permissions(dir, fs::perms::owner_all, ignored);
		fs::remove_all(dir, ignored);
	}
	std::string at(const std::string& name) const { return (dir / name).string(); }
	static void write(const std::string& path, const std::string& text) {
		std::ofstream(path, std::ios::binary) << text;
	}

	fs::path dir;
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
	        {"an unquoted value", "<a x=1></a>", "cannot be read"},
	        {"attribute-stuffed",
	         "<a " + repeat("b=\"\" ", 1) +
	                 [] {
		                 std::string s;
		                 for (int i = 0; i < 300; ++i) s += "a" + std::to_string(i) + "=\"\" ";
		                 return s;
	                 }() +
	                 "/>",
	         "attributes"},
	        {"a bracket in a declaration value", "<?xml version=\">" + nested(limit + 5) + "\"?>", "declaration"},
	        {"a broken UTF-8 lead byte before a quote", decl + "<a x=\"\xF0\"></a>\"/>", "UTF-8"},
	        {"the same bytes without a declaration", "<a x=\"\xF0\"></a>", nullptr},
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

// The program's readers, one row per kind of bad path. Each reader must fall back to its defaults,
// log one line naming the file and what is wrong with it, and leave the path as it found it.
TEST_F(BadFilesTest, EveryReaderRefusesABadPathWithOneLineAndLeavesItAlone) {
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
	const std::string big = "<setting name=\"a\" value=\"" + std::string(5u << 20, 'x') + "\"/>";
	const Case cases[] = {
	        {"nested 40,000 deep", [](const std::string& p) { write(p, nested(40000)); }, "nest deeper", false},
	        {"an element with thousands of attributes",
	         [](const std::string& p) {
		         std::string s = "<setting";
		         for (int i = 0; i < 20000; ++i) s += " a" + std::to_string(i) + "=\"1\"";
		         write(p, s + "/>");
	         },
	         "attributes", false},
	        {"larger than any such file", [&](const std::string& p) { write(p, big); }, "larger than", false},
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
			const std::string content =
			        before == fs::file_type::regular ? kelvory_test::readTextFile(path) : std::string();

			testing::internal::CaptureStdout();
			testing::internal::CaptureStderr();
			EXPECT_FALSE(r.load(path));
			std::cout.flush();
			std::fflush(nullptr);
			const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
			int named = 0;
			std::size_t lineStart = 0;
			while (lineStart < log.size()) {
				const std::size_t end = std::min(log.find('\n', lineStart), log.size());
				const std::string line = log.substr(lineStart, end - lineStart);
				if (line.find(path) != std::string::npos && line.find(c.reason) != std::string::npos) ++named;
				lineStart = end + 1;
			}
			EXPECT_EQ(named, 1) << log;
			EXPECT_EQ(fs::symlink_status(path).type(), before);
			if (before == fs::file_type::regular) {
				fs::permissions(path, fs::perms::owner_read, ignored);
				EXPECT_TRUE(kelvory_test::readTextFile(path) == content);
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
	        {"larger than any such file", [](const std::string& p) { write(p, std::string(2u << 20, '#')); }, false},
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
