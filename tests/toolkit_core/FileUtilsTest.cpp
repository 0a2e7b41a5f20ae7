/*
 * Tests the toolkit's file utilities: data-path resolution, path-string helpers, directory
 * creation, listing and removal, file reading and writing, and buffer round trips. The DataFolder
 * fixture gives each test a new scratch folder and makes it the data root, so the relative names
 * the tests use resolve inside it. Its TearDown puts the global data-path state back to <exe
 * dir>/data/ before the folder is deleted. Calls that log are wrapped in ConsoleCapture, and the
 * test compares the captured standard output and standard error text.
 */
#include "CoreTestSupport.h"

#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The suite's executable sits in the build tree's tests/toolkit_core folder.
const std::string kExeDir = std::string(KELVORY_BINARY_DIR) + "/tests/toolkit_core/";

// A scratch folder used as the data root; restores the default root afterwards.
class DataFolder : public ::testing::Test {
protected:
	void SetUp() override {
		// The process id in the folder name keeps two runs of the suite at the same time from
		// sharing a folder.
		root = fs::path(::testing::TempDir()) / ("kelvory_core_files_" + std::to_string(getpid()));
		// Clears anything left over from an earlier run before the folder is created again empty.
		fs::remove_all(root);
		fs::create_directories(root);
		ofSetDataPathRoot(root.string() + "/");
	}
	void TearDown() override {
		// The data-path switch and root are process-wide, so both are reset here; otherwise later
		// tests would resolve names against a deleted folder.
		ofEnableDataPath();
		ofSetDataPathRoot(kExeDir + "data/");
		fs::remove_all(root);
	}
	// Gives the absolute path the toolkit should resolve a relative name to, so results can be
	// checked directly with std::filesystem.
	std::string under(const std::string& rel) const { return (root / rel).string(); }
	fs::path root;
};

} // namespace

TEST(DataPath, ExecutableDirectoryAndDefaultRoot) {
	// Both sides are made canonical because the same folder can be spelled differently, for
	// example through a symlink.
	EXPECT_EQ(fs::canonical(ofFilePath::getCurrentExeDir()), fs::canonical(kExeDir));
	EXPECT_EQ(ofFilePath::getCurrentExeDir().back(), '/');
	// The default root is <exe dir>/data/, whatever the working directory.
	fs::path cwd = fs::current_path();
	fs::current_path(::testing::TempDir());
	EXPECT_EQ(ofToDataPath("x.png"), ofFilePath::getCurrentExeDir() + "data/x.png");
	fs::current_path(cwd);
}

TEST(DataPath, RelativeRootResolvesAgainstTheExecutableDirectory) {
	std::string exeDir = ofFilePath::getCurrentExeDir();
	// exeDir ends in '/', so the first parent_path only drops the empty last element. For
	// "/b/tests/toolkit_core/" this gives "/b/tests/", which is where "../Resources/" must land.
	std::string parent = fs::path(exeDir).parent_path().parent_path().string() + "/";
	struct Case {
		std::string root, path, expected;
	} cases[] = {
	        {"rel/", "a.txt", exeDir + "rel/a.txt"},
	        {"rel", "a.txt", exeDir + "rel/a.txt"},
	        {"../Resources/", "fonts/b.ttf", parent + "Resources/fonts/b.ttf"},
	        {"/abs/root/", "c.xml", "/abs/root/c.xml"},
	        {"/abs/root/", "", "/abs/root/"},
	        // Absolute input is never prefixed, even when asked for an absolute path.
	        {"rel/", "/etc/hosts", "/etc/hosts"},
	        // Input that already starts with the root text is not prefixed again.
	        {"../Resources/", "../Resources/d.png", parent + "Resources/d.png"},
	        {"/abs/root/", "/abs/root/e.png", "/abs/root/e.png"},
	};
	// Each case checks that the plain form and the absolute form give the same string.
	for (const Case& c : cases) {
		SCOPED_TRACE("root " + c.root + " path " + c.path);
		ofSetDataPathRoot(c.root);
		EXPECT_EQ(ofToDataPath(c.path), c.expected);
		EXPECT_EQ(ofToDataPath(c.path, true), c.expected);
	}
	// Puts back the default root, because this test changes the global root without a fixture.
	ofSetDataPathRoot(exeDir + "data/");
}

TEST(DataPath, DisabledLeavesPathsAlone) {
	ofDisableDataPath();
	EXPECT_EQ(ofToDataPath("x.png"), "x.png");
	EXPECT_EQ(ofToDataPath("x.png", true), "x.png");
	ofEnableDataPath();
	// After re-enabling, the name is prefixed with the root again.
	EXPECT_NE(ofToDataPath("x.png"), "x.png");
}

TEST(FilePath, NameHelpers) {
	// Only the text after the last dot counts, so "tar.gz" gives "gz".
	EXPECT_EQ(ofFilePath::getFileExt("dir/file.tar.gz"), "gz");
	EXPECT_EQ(ofFilePath::getFileExt("noext"), "");
	EXPECT_EQ(ofFilePath::removeExt("dir/file.png"), "dir/file");
	EXPECT_EQ(ofFilePath::getBaseName("/a/b/file.png"), "file");
	EXPECT_EQ(ofFilePath::getFileName("/a/b/file.png", false), "file.png");
	EXPECT_EQ(ofFilePath::getEnclosingDirectory("/a/b/file.png", false), "/a/b/");
	EXPECT_EQ(ofFilePath::addTrailingSlash("/a/b"), "/a/b/");
	EXPECT_EQ(ofFilePath::removeTrailingSlash("/a/b/"), "/a/b");
	EXPECT_EQ(ofFilePath::addLeadingSlash("a"), "/a");
	EXPECT_EQ(ofFilePath::join("/a", "b.txt"), "/a/b.txt");
	EXPECT_TRUE(ofFilePath::isAbsolute("/a"));
	EXPECT_FALSE(ofFilePath::isAbsolute("a"));
}

TEST_F(DataFolder, CreateDirectoryIsNonRecursiveByDefault) {
	{
		ConsoleCapture capture;
		// Without recursion the call fails because the parent "missing" does not exist. The error
		// goes only to stderr, and rfind(..., 0) == 0 checks that the text starts with the
		// message.
		EXPECT_FALSE(ofDirectory::createDirectory("missing/child"));
		auto [out, err] = capture.take();
		EXPECT_EQ(out, "");
		EXPECT_EQ(err.rfind("[ error ] ofDirectory: createDirectory(): couldn't create directory \"" +
		                            under("missing/child") + "\"",
		                    0),
		          0u)
		        << err;
	}
	EXPECT_FALSE(fs::exists(under("missing")));

	// The extra arguments let it create the missing parent as well.
	EXPECT_TRUE(ofDirectory::createDirectory("missing/child", true, true));
	EXPECT_TRUE(fs::is_directory(under("missing/child")));

	ConsoleCapture capture;
	// An existing directory counts as success, with exactly one warning line on stdout.
	EXPECT_TRUE(ofDirectory::createDirectory("missing/child"));
	auto [out, err] = capture.take();
	EXPECT_EQ(out, "[warning] ofDirectory: createDirectory(): directory already exists: \"" + under("missing/child") +
	                       "\"\n");
}

TEST_F(DataFolder, ExistenceEmptinessAndRemoval) {
	fs::create_directories(under("full/inner"));
	std::ofstream(under("full/file.txt")) << "x";
	fs::create_directories(under("empty"));

	EXPECT_TRUE(ofDirectory::doesDirectoryExist("full"));
	EXPECT_TRUE(ofDirectory::doesDirectoryExist("full/file.txt")); // anything at the path counts
	EXPECT_FALSE(ofDirectory::doesDirectoryExist("nothing"));
	EXPECT_TRUE(ofDirectory::doesDirectoryExist(under("empty"), false));

	EXPECT_TRUE(ofDirectory::isDirectoryEmpty("empty"));
	EXPECT_FALSE(ofDirectory::isDirectoryEmpty("full"));
	// A path that does not exist is reported as not empty.
	EXPECT_FALSE(ofDirectory::isDirectoryEmpty("nothing"));

	{
		ConsoleCapture capture;
		EXPECT_FALSE(ofDirectory::removeDirectory("full", false));
		capture.take();
	}
	EXPECT_TRUE(fs::exists(under("full/file.txt")));
	EXPECT_TRUE(ofDirectory::removeDirectory("full", true));
	EXPECT_FALSE(fs::exists(under("full")));
	EXPECT_TRUE(ofDirectory::removeDirectory("empty", false));
}

TEST_F(DataFolder, ListDirSortsFiltersAndSkipsHidden) {
	fs::create_directories(under("imgs"));
	for (const char* name : {"b.png", "a.PNG", "c.jpg", ".hidden.png", "notes.txt"})
		std::ofstream(under(std::string("imgs/") + name));
	ofDirectory dir("imgs");
	// Five files exist, but ".hidden.png" is skipped. The rest come back sorted: a.PNG, b.png,
	// c.jpg, notes.txt.
	EXPECT_EQ(dir.listDir(), 4);
	EXPECT_EQ(dir.getName(0), "a.PNG");
	EXPECT_EQ(dir.getName(3), "notes.txt");

	ofDirectory pngs;
	// The extension filter ignores case, so a.PNG and b.png both pass and c.jpg and notes.txt do
	// not.
	pngs.allowExt("png");
	EXPECT_EQ(pngs.listDir("imgs"), 2);
	EXPECT_EQ(pngs.getName(0), "a.PNG");
	EXPECT_EQ(pngs.getName(1), "b.png");
	// getPath keeps the relative form given to listDir, while getFile gives the resolved absolute
	// path.
	EXPECT_EQ(pngs.getPath(1), "imgs/b.png");
	EXPECT_EQ(pngs.getFile(1).path(), under("imgs/b.png"));

	ofDirectory hidden("imgs");
	hidden.setShowHidden(true);
	EXPECT_EQ(hidden.listDir(), 5);
}

TEST_F(DataFolder, BuffersRoundTripThroughFiles) {
	ofBuffer text("line one\r\nline two\nlast");
	EXPECT_TRUE(ofBufferToFile("buf.txt", text));
	ofBuffer back = ofBufferFromFile("buf.txt");
	EXPECT_EQ(back.getText(), "line one\r\nline two\nlast");
	// 23 bytes = "line one"(8) + "\r\n"(2) + "line two"(8) + "\n"(1) + "last"(4). getFirstLine
	// strips the "\r\n".
	EXPECT_EQ(back.size(), 23);
	EXPECT_EQ(back.getFirstLine(), "line one");
	EXPECT_EQ(back.getNextLine(), "line two");
	EXPECT_FALSE(back.isLastLine());
	EXPECT_EQ(back.getNextLine(), "last");
	EXPECT_TRUE(back.isLastLine());
	// Past the last line, getNextLine returns an empty string.
	EXPECT_EQ(back.getNextLine(), "");

	// The explicit length keeps the embedded NUL; the file is written and read with the binary
	// flag and compared byte for byte.
	std::string binary("a\0b\xff", 4);
	ofBuffer raw(binary.data(), unsigned(binary.size()));
	EXPECT_TRUE(ofBufferToFile("raw.bin", raw, true));
	EXPECT_EQ(ofBufferFromFile("raw.bin", true).getText(), binary);

	ConsoleCapture capture;
	ofBuffer missing = ofBufferFromFile("nope.txt");
	auto [out, err] = capture.take();
	// A missing file gives an empty buffer and an error on stderr.
	EXPECT_EQ(missing.size(), 0);
	EXPECT_NE(err.find("[ error ] ofBuffer:"), std::string::npos);
}

TEST_F(DataFolder, FileWritingCreatesTheEnclosingDirectory) {
	{
		// Opening for writing creates the missing "deep/er" folders. The inner scope closes the
		// file so its content is on disk before the checks.
		ofFile file("deep/er/settings.xml", ofFile::WriteOnly);
		ASSERT_TRUE(file.is_open());
		file << "<xml/>";
	}
	EXPECT_TRUE(ofFile::doesFileExist("deep/er/settings.xml"));
	EXPECT_FALSE(ofFile::doesFileExist("deep/er/other.xml"));
	ofFile file("deep/er/settings.xml");
	EXPECT_EQ(file.getExtension(), "xml");
	EXPECT_EQ(file.getFileName(), "settings.xml");
	EXPECT_EQ(file.getBaseName(), "settings");
	// Six bytes, the length of "<xml/>".
	EXPECT_EQ(file.getSize(), 6u);
	EXPECT_EQ(file.readToBuffer().getText(), "<xml/>");
	std::string word;
	// Streaming out of the file stops at whitespace; the content has none, so the whole text comes
	// back.
	file >> word;
	EXPECT_EQ(word, "<xml/>");

	ofFile appended("deep/er/settings.xml", ofFile::Append);
	appended << "!";
	appended.close();
	EXPECT_EQ(ofBufferFromFile("deep/er/settings.xml").getText(), "<xml/>!");
}

TEST_F(DataFolder, CopyAndMoveRespectOverwrite) {
	std::ofstream(under("src.txt")) << "new";
	std::ofstream(under("dst.txt")) << "old";
	{
		ConsoleCapture capture;
		EXPECT_FALSE(ofFile::copyFromTo("src.txt", "dst.txt"));
		auto [out, err] = capture.take();
		EXPECT_NE(out.find("[warning] ofFile: copyFromTo(): destination file"), std::string::npos);
	}
	EXPECT_EQ(ofBufferFromFile("dst.txt").getText(), "old");
	// With the extra flags the destination is replaced.
	EXPECT_TRUE(ofFile::copyFromTo("src.txt", "dst.txt", true, true));
	EXPECT_EQ(ofBufferFromFile("dst.txt").getText(), "new");

	// Into a directory: the file keeps its name, and the ofFile follows it.
	fs::create_directories(under("moved"));
	ofFile file("src.txt");
	EXPECT_TRUE(file.moveTo("moved"));
	EXPECT_EQ(file.path(), under("moved/src.txt"));
	EXPECT_FALSE(fs::exists(under("src.txt")));
	EXPECT_EQ(ofBufferFromFile("moved/src.txt").getText(), "new");

	ConsoleCapture capture;
	// A missing source makes the move fail, with an error on stderr.
	EXPECT_FALSE(ofFile::moveFromTo("absent.txt", "x.txt"));
	auto [out, err] = capture.take();
	EXPECT_NE(err.find("[ error ] ofFile: moveFromTo(): source file"), std::string::npos);
}
