// The GTK windows under a private X server: the builder files' ids and widget types, the actions
// driven through the widgets' signals, the menu, the font-licence window, and screenshots of the
// settings window and its About page (written next to the test binary for a person to look at).
#include "ScriptedDevice.h"
#include "AboutMenuViewController.h"
#include "AudioDeviceManager.h"
#include "AudioObjectFunctions.h"
#include "AudioRoutingHandlers.h"
#include "GtkRuntime.h"
#include "LiveDetectorDouble.h"
#include "MainMenuController.h"
#include "ScriptedAudioBackend.h"
#include "TestSupport.h"
#include "SoundMenuViewController.h"
#include "UriOpener.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

using testing::ElementsAre;
using testing::UnorderedElementsAreArray;

namespace fs = std::filesystem;

namespace {

// Device ids for the scripted backend. The menus use each id in decimal as the entry id, so kMic
// is "10" and kTwinB is "21" in the tests below.
constexpr AudioObjectID kMic = 10, kSpeakers = 11, kLoopOut = 13, kLoopIn = 14, kTwinA = 20, kTwinB = 21, kMarkup = 22,
                        kLatin1 = 23;
// The system's default output device, read after the loopback input is chosen to see that the
// routing moved it to kLoopOut.
const AudioObjectPropertyAddress kDefaultOut{kAudioHardwarePropertyDefaultOutputDevice, kAudioObjectPropertyScopeGlobal,
                                             0};
// The input-side volume of a device, where both the slider and the load's own volume write end up.
const AudioObjectPropertyAddress kMicVolume{kAudioDevicePropertyVolumeScalar, kAudioObjectPropertyScopeInput, 0};
// A name containing markup and printf conversions. It stays intact only if it is never parsed as
// markup or used as a format string.
const char* const kMarkupName = "<b>Loud</b> & 100% %s %n";

// Every device here has a volume control, at half.
ScriptedAudioDevice device(AudioObjectID id, const std::string& name, std::uint32_t in, std::uint32_t out) {
	// The last two arguments are input and output channel counts: 2, 0 makes an input device and
	// 0, 2 an output device.
	ScriptedAudioDevice d = kelvory_test::scriptedDevice(id, name, in, out);
	d.masterVolume = 0.5f;
	return d;
}

// Runs GTK's loop until `done` holds; false when the deadline passed first.
template <typename Done>
bool pumpUntil(Done done) {
	// GTK's queue is processed before every check of the condition, and waitUntil supplies the
	// deadline.
	return kelvory_test::waitUntil([&] {
		GtkRuntime::pump();
		return done();
	});
}

// Handles all that GTK has pending (a window shown, closed or released).
void settle() {
	// The result is ignored, so reaching the deadline just ends the wait.
	pumpUntil([] { return !gtk_events_pending(); });
}

bool visible(GtkWindow* window) { return gtk_widget_get_visible(GTK_WIDGET(window)); }
bool mapped(GtkWindow* window) { return gtk_widget_get_mapped(GTK_WIDGET(window)); }

class NativeWindows : public testing::Test {
protected:
	// GTK is started once for the whole suite, and a failed start stops every test in it.
	static void SetUpTestSuite() { ASSERT_TRUE(GtkRuntime::start()) << "needs an X display"; }

	void SetUp() override {
		// A folder for each process, holding copies of both builder files, so tests can add or
		// delete files next to them, as the licence test does with GeoLicense.txt.
		folder = fs::temp_directory_path() / ("kelvory-native-" + std::to_string(::getpid()));
		fs::create_directories(folder);
		for (const char* file : {"SoundMenuView.ui", "FontLicenseWindow.ui"}) {
			fs::copy_file(fs::path(KELVORY_DATA_DIR) / file, folder / file, fs::copy_options::overwrite_existing);
		}
		backend = std::make_shared<ScriptedAudioBackend>();
		// The loopback input is marked as the monitor of kLoopOut. This pairing is what makes
		// choosing it move the system output to kLoopOut.
		auto loopIn = device(kLoopIn, "Monitor of Soundflower (2ch)", 2, 0);
		loopIn.monitorOf = kLoopOut;
		// Two inputs named "USB Audio" check that entries are told apart by id, and the last two
		// names check how names are displayed.
		for (const auto& d : {device(kMic, "Built-in Microphone", 2, 0), device(kSpeakers, "Speakers", 0, 2),
		                      device(kLoopOut, "Soundflower (2ch)", 0, 2), loopIn, device(kTwinA, "USB Audio", 2, 0),
		                      device(kTwinB, "USB Audio", 2, 0), device(kMarkup, kMarkupName, 2, 0),
		                      device(kLatin1, "Caf\xe9 Mic", 2, 0)}) {
			backend->addDevice(d);
		}
		// The defaults are the microphone as input and the speakers as output, so loading picks
		// kMic.
		backend->setDefaultDevice(true, kMic);
		backend->setDefaultDevice(false, kSpeakers);
		AudioDeviceManager::setBackend(backend);
		// The opener records each address and reports success, so clicking a link never reaches
		// the desktop.
		UriOpener::setOpener([this](const std::string& uri) {
			opened.push_back(uri);
			return true;
		});
		// The handlers drive the double; the double is declared before them and so is destroyed
		// after them.
		handlers = std::make_unique<AudioRoutingHandlers>(detector);
	}

	void TearDown() override {
		// The controller goes first, then pending GTK work is drained so its windows are released,
		// then the handlers. A fresh empty backend replaces the scripted one so the next test
		// starts with no devices.
		controller.reset();
		settle();
		handlers.reset();
		UriOpener::setOpener(nullptr);
		AudioDeviceManager::setBackend(std::make_shared<ScriptedAudioBackend>());
		fs::remove_all(folder);
	}

	SoundMenuViewController& load() {
		// The callbacks record each source chosen and count replays. The handlers are pointed at
		// the controller's router before the view is loaded.
		controller = SoundMenuViewController::create(
		        folder.string() + "/", *handlers,
		        {[this](InputType source) { sources.push_back(source); }, [this] { ++replays; }});
		EXPECT_TRUE(controller);
		handlers->setRouter(&controller->router());
		EXPECT_TRUE(controller->loadView());
		return *controller;
	}

	// Looks up any builder id as a plain widget; the first test checks the exact types.
	GtkWidget* widget(const char* id) { return controller->view().widget(id, GTK_TYPE_WIDGET); }

	fs::path folder;
	std::shared_ptr<ScriptedAudioBackend> backend;
	LiveDetectorDouble detector;
	std::unique_ptr<AudioRoutingHandlers> handlers;
	std::unique_ptr<SoundMenuViewController> controller;
	std::vector<std::string> opened;
	std::vector<InputType> sources;
	int replays = 0;
};

struct WidgetId {
	const char* id;
	GType type;
};

TEST_F(NativeWindows, EveryIdOfTheBuilderFilesExistsWithItsWidgetType) {
	// Every id in SoundMenuView.ui with the type it must have. Any id added to the file but not to
	// this table fails the ids() comparison below.
	const std::vector<WidgetId> settings = {
	        {"soundMenuWindow", GTK_TYPE_WINDOW},
	        {"inputVolumeAdjustment", GTK_TYPE_ADJUSTMENT},
	        {"rootBox", GTK_TYPE_BOX},
	        {"mainMenuBar", GTK_TYPE_MENU_BAR},
	        {"settingsNotebook", GTK_TYPE_NOTEBOOK},
	        {"audioPage", GTK_TYPE_GRID},
	        {"audioTab", GTK_TYPE_LABEL},
	        {"inputLabel", GTK_TYPE_LABEL},
	        {"mInputDevices", GTK_TYPE_COMBO_BOX_TEXT},
	        {"volumeLabel", GTK_TYPE_LABEL},
	        {"inputVolumeSlider", GTK_TYPE_SCALE},
	        {"outputLabel", GTK_TYPE_LABEL},
	        {"mOutputDevices", GTK_TYPE_COMBO_BOX_TEXT},
	        {"launchCheckBox", GTK_TYPE_CHECK_BUTTON},
	        {"audioSourceButton", GTK_TYPE_BUTTON},
	        {"replayButton", GTK_TYPE_BUTTON},
	        {"timeText", GTK_TYPE_LABEL},
	        {"linkBox", GTK_TYPE_BUTTON_BOX},
	        {"albumSiteButton", GTK_TYPE_BUTTON},
	        {"corlanveySiteButton", GTK_TYPE_BUTTON},
	        {"halvaneSiteButton", GTK_TYPE_BUTTON},
	        {"installSoundFlowerButton", GTK_TYPE_BUTTON},
	        {"fontLicenseButton", GTK_TYPE_BUTTON},
	        {"aboutPage", GTK_TYPE_BOX},
	        {"aboutTab", GTK_TYPE_LABEL},
	        {"aboutTitle", GTK_TYPE_LABEL},
	        {"versionLabel", GTK_TYPE_LABEL},
	        {"corlanveyButton", GTK_TYPE_BUTTON},
	        {"briskoButton", GTK_TYPE_BUTTON},
	        {"openFrameworksButton", GTK_TYPE_BUTTON},
	        {"bulletPhysicsButton", GTK_TYPE_BUTTON},
	        {"moreInfoButton", GTK_TYPE_BUTTON},
	        {"contactButton", GTK_TYPE_BUTTON},
	};
	const std::vector<WidgetId> license = {
	        {"fontLicenseWindow", GTK_TYPE_WINDOW},
	        {"licenseScroll", GTK_TYPE_SCROLLED_WINDOW},
	        {"licenseText", GTK_TYPE_TEXT_VIEW},
	};
	const std::pair<const char*, const std::vector<WidgetId>*> files[] = {{"SoundMenuView.ui", &settings},
	                                                                      {"FontLicenseWindow.ui", &license}};
	// For each file, every listed id must exist with its type, and then the file's full set of ids
	// must equal the list, in any order.
	for (const auto& [file, expected] : files) {
		SCOPED_TRACE(file);
		GtkBuilderFile builder;
		ASSERT_TRUE(builder.load((folder / file).string()));
		std::vector<std::string> names;
		for (const WidgetId& w : *expected) {
			EXPECT_NE(builder.object(w.id, w.type), nullptr) << w.id << " as " << g_type_name(w.type);
			names.push_back(w.id);
		}
		EXPECT_THAT(builder.ids(), UnorderedElementsAreArray(names)) << "an id the table does not know";
	}
	// A file that is absent fails to load and then returns null for any lookup.
	GtkBuilderFile missing;
	EXPECT_FALSE(missing.load((folder / "NoSuchView.ui").string()));
	EXPECT_EQ(missing.object("soundMenuWindow", GTK_TYPE_WINDOW), nullptr);
}

TEST_F(NativeWindows, DeviceMenusKeepIdsShowNamesLiterallyAndFillingFiresNothing) {
	SoundMenuViewController& c = load();
	// Loading chose the default input once; filling the menus and showing the volume called nothing.
	EXPECT_EQ(backend->writtenValues<float>(kMic, kMicVolume).size(), 1u) << "only the load's own volume write";
	EXPECT_EQ(c.router().inputDeviceID, kMic);
	auto* inputs = GTK_COMBO_BOX(widget("mInputDevices"));
	EXPECT_STREQ(gtk_combo_box_get_active_id(inputs), "10");

	// Two devices of one name: the entry carries its own id.
	ASSERT_TRUE(gtk_combo_box_set_active_id(inputs, "21"));
	EXPECT_EQ(c.router().inputDeviceID, kTwinB);
	ASSERT_TRUE(gtk_combo_box_set_active_id(inputs, "20"));
	EXPECT_EQ(c.router().inputDeviceID, kTwinA);

	// Markup and format characters are shown as they are, and the device is still found.
	ASSERT_TRUE(gtk_combo_box_set_active_id(inputs, "22"));
	// The returned text is a new copy and must be freed with g_free.
	gchar* shown = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(inputs));
	EXPECT_STREQ(shown, kMarkupName);
	g_free(shown);
	EXPECT_EQ(detector.openInput(), kMarkupName);

	// A name that is not UTF-8 is made displayable; the input opens on the raw name.
	ASSERT_TRUE(gtk_combo_box_set_active_id(inputs, "23"));
	shown = gtk_combo_box_text_get_active_text(GTK_COMBO_BOX_TEXT(inputs));
	// The menu shows a repaired text while the detector opens the original bytes, so display and
	// lookup use different strings.
	EXPECT_STREQ(shown, "Caf\xef\xbf\xbd Mic");
	g_free(shown);
	EXPECT_EQ(detector.openInput(), "Caf\xe9 Mic");

	// Loopback devices: no loopback output is offered; the loopback input routes.
	auto* outputs = GTK_COMBO_BOX(widget("mOutputDevices"));
	// set_active_id returns false when no entry has that id, which means the loopback output is
	// not listed.
	EXPECT_FALSE(gtk_combo_box_set_active_id(outputs, "13"));
	ASSERT_TRUE(gtk_combo_box_set_active_id(inputs, "14"));
	// Choosing the loopback input makes kLoopOut the system output and opens the pass-through on
	// the previous default output, Speakers.
	EXPECT_EQ(backend->value<AudioObjectID>(kAudioObjectSystemObject, kDefaultOut), kLoopOut);
	EXPECT_EQ(detector.openPassThrough(), "Speakers");
}

TEST_F(NativeWindows, AnInputThatGoesAwayIsNoLongerShownChosenAndIsChosenAgainFromTheMenu) {
	SoundMenuViewController& c = load();
	auto* inputs = GTK_COMBO_BOX(widget("mInputDevices"));
	ASSERT_TRUE(gtk_combo_box_set_active_id(inputs, "14"));
	ASSERT_EQ(detector.openPassThrough(), "Speakers");

	// Both halves of the loopback pair are removed. The per-frame checkInputDevice must then close
	// both streams, clear the selection and drop the volume listener.
	backend->removeDevice(kLoopIn);
	backend->removeDevice(kLoopOut);
	c.checkInputDevice();
	EXPECT_EQ(detector.openInput(), "");
	EXPECT_EQ(detector.openPassThrough(), "");
	EXPECT_EQ(gtk_combo_box_get_active_id(inputs), nullptr) << "nothing shown as chosen";
	// The entry is removed from the menu, not only unselected.
	EXPECT_FALSE(gtk_combo_box_set_active_id(inputs, "14")) << "the vanished device is not offered";
	EXPECT_FALSE(c.router().hasVolumeListener());

	// The user chooses again.
	ASSERT_TRUE(gtk_combo_box_set_active_id(inputs, "10"));
	EXPECT_EQ(detector.openInput(), "Built-in Microphone");
	EXPECT_STREQ(gtk_combo_box_get_active_id(inputs), "10");
}

TEST_F(NativeWindows, ControlsActThroughTheirSignals) {
	SoundMenuViewController& c = load();

	// Setting the value fires the slider's value-changed signal, which writes the microphone's
	// volume through the backend.
	gtk_range_set_value(GTK_RANGE(widget("inputVolumeSlider")), 0.25);
	EXPECT_FLOAT_EQ(backend->value<float>(kMic, kMicVolume), 0.25f);

	// The source button names the source a click switches to.
	c.setAudioButton(true);
	// With live input selected, the button offers the track and replay is disabled. Each click
	// flips the source, toggles replay and the device menu, and reports the new source: first
	// AlbumTrack, then LiveInput.
	EXPECT_STREQ(gtk_button_get_label(GTK_BUTTON(widget("audioSourceButton"))), "Listen to Track");
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("replayButton")));
	gtk_button_clicked(GTK_BUTTON(widget("audioSourceButton")));
	EXPECT_FALSE(c.isLiveAudioSelected());
	EXPECT_TRUE(gtk_widget_get_sensitive(widget("replayButton")));
	EXPECT_FALSE(gtk_widget_get_sensitive(widget("mInputDevices")));
	gtk_button_clicked(GTK_BUTTON(widget("audioSourceButton")));
	EXPECT_TRUE(c.isLiveAudioSelected());
	EXPECT_THAT(sources, ElementsAre(InputType::AlbumTrack, InputType::LiveInput));

	gtk_button_clicked(GTK_BUTTON(widget("replayButton")));
	EXPECT_EQ(replays, 1);

	c.checkLaunchBox(true);
	EXPECT_TRUE(c.isLaunchBoxSelected());
	c.checkLaunchBox(false);
	EXPECT_FALSE(c.isLaunchBoxSelected());

	c.setSongTimeString("1 : 23 | 3 : 48");
	EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("timeText"))), "1 : 23 | 3 : 48");

	// Links open through the opener, never a shell; About's six and the page's four.
	for (const auto& link : SoundMenuViewController::links) {
		gtk_button_clicked(GTK_BUTTON(widget(link.buttonId)));
	}
	for (const auto& link : AboutMenuViewController::links) {
		gtk_button_clicked(GTK_BUTTON(widget(link.buttonId)));
	}
	ASSERT_EQ(opened.size(), 10u);
	EXPECT_EQ(opened[0], SoundMenuViewController::links[0].uri);
	EXPECT_EQ(opened[9].rfind("mailto:", 0), 0u) << "contact is a mail link";
	// The label is "Version " followed by version(), and version() is non-empty so the label is
	// more than the prefix.
	EXPECT_STREQ(gtk_label_get_text(GTK_LABEL(widget("versionLabel"))),
	             ("Version " + AboutMenuViewController::version()).c_str());
	EXPECT_FALSE(AboutMenuViewController::version().empty());
}

TEST_F(NativeWindows, ClosingTheWindowHidesIt) {
	SoundMenuViewController& c = load();
	// Showing a window maps it later, so the test waits for the map and then drains the remaining
	// events before checking visibility.
	c.showWindow();
	EXPECT_TRUE(pumpUntil([&] { return mapped(c.window()); }));
	settle();
	EXPECT_TRUE(visible(c.window()));
	// Closing only hides the window, so the same window can be shown again.
	gtk_window_close(c.window());
	EXPECT_TRUE(pumpUntil([&] { return !visible(c.window()); })) << "closing hides it";
	settle();
	EXPECT_FALSE(visible(c.window()));
	c.showWindow();
	EXPECT_TRUE(pumpUntil([&] { return mapped(c.window()); }));
	settle();
	EXPECT_TRUE(visible(c.window()));
}

TEST_F(NativeWindows, TheFontLicenceWindowIsMadeOnceAndShowsTheLicenceOrSaysItIsMissing) {
	// Runs once with the licence file and once without it, resetting the controller at the end of
	// each pass so the next load builds a new one.
	for (const bool present : {true, false}) {
		SCOPED_TRACE(present ? "licence present" : "licence missing");
		if (present) {
			// The markup line checks that the file is inserted as plain text.
			std::ofstream(folder / "GeoLicense.txt") << "SIL OPEN FONT LICENSE Version 1.1\n<b>not markup</b>\n";
		} else {
			fs::remove(folder / "GeoLicense.txt");
		}
		SoundMenuViewController& c = load();
		EXPECT_EQ(c.licenseViewController(), nullptr) << "made on first use";
		gtk_button_clicked(GTK_BUTTON(widget("fontLicenseButton")));
		FontLicenseViewController* first = c.licenseViewController();
		ASSERT_NE(first, nullptr);
		gtk_window_close(first->window());
		EXPECT_TRUE(pumpUntil([&] { return !visible(first->window()); })) << "closing hides it";
		// A second click reuses the same controller and shows its window again.
		gtk_button_clicked(GTK_BUTTON(widget("fontLicenseButton")));
		EXPECT_EQ(c.licenseViewController(), first);
		EXPECT_TRUE(gtk_widget_get_visible(GTK_WIDGET(first->window())));
		EXPECT_EQ(first->text(), present ? "SIL OPEN FONT LICENSE Version 1.1\n<b>not markup</b>\n"
		                                 : FontLicenseViewController::missingText);
		controller.reset();
		settle();
	}
}

TEST_F(NativeWindows, OneMenuOfThreeCommandsWithControlKeys) {
	std::vector<std::string> titles;
	std::vector<char> keys;
	// A null title marks a separator, written as "-", and key 0 means the item has no shortcut.
	for (const auto& e : MainMenuController::commands()) {
		titles.push_back(e.title ? e.title : "-");
		keys.push_back(e.key);
	}
	EXPECT_THAT(titles, ElementsAre("-", "Audio Settings", "-", "Enter Full Screen", "-", "Quit"));
	EXPECT_THAT(keys, ElementsAre(0, 'a', 0, 'f', 0, 'q'));

	using C = MainMenuController::Command;
	// 'A' maps like 'a'. Unknown letters and 0x1FF, a value beyond the char range, give None.
	const std::pair<int, C> keyTable[] = {{'a', C::AudioSettings}, {'A', C::AudioSettings}, {'f', C::FullScreen},
	                                      {'q', C::Quit},          {'x', C::None},          {0x1FF, C::None}};
	for (const auto& [key, command] : keyTable) {
		EXPECT_EQ(MainMenuController::commandForKey(key), command) << key;
	}

	SoundMenuViewController& c = load();
	std::vector<std::string> ran;
	MainMenuController menu(
	        {[&] { ran.push_back("audio"); }, [&] { ran.push_back("full"); }, [&] { ran.push_back("quit"); }});
	GtkMenuShell* bar = c.menuBar();
	// An extra item stands in for one from the builder file, and install must leave exactly one
	// top-level item.
	gtk_menu_shell_append(bar, gtk_menu_item_new_with_label("from the file"));
	menu.install(bar, c.window());
	GList* top = gtk_container_get_children(GTK_CONTAINER(bar));
	ASSERT_EQ(g_list_length(top), 1u) << "exactly one top-level item, any other replaced";
	GtkWidget* submenu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(top->data));
	g_list_free(top);
	ASSERT_NE(submenu, nullptr);
	std::vector<std::string> shown;
	GList* items = gtk_container_get_children(GTK_CONTAINER(submenu));
	for (GList* it = items; it; it = it->next) {
		// The labels are read back in order, with separators as "-", and must equal the command
		// table.
		shown.push_back(GTK_IS_SEPARATOR_MENU_ITEM(it->data) ? "-" : gtk_menu_item_get_label(GTK_MENU_ITEM(it->data)));
	}
	g_list_free(items);
	EXPECT_EQ(shown, titles);

	c.showWindow();
	ASSERT_TRUE(pumpUntil([&] { return mapped(c.window()); }));
	// Each Ctrl accelerator is fired on the mapped window and returns true when handled. The
	// callbacks then run in the order a, f, q.
	for (guint key : {GDK_KEY_a, GDK_KEY_f, GDK_KEY_q}) {
		EXPECT_TRUE(gtk_accel_groups_activate(G_OBJECT(c.window()), key, GDK_CONTROL_MASK));
	}
	EXPECT_THAT(ran, ElementsAre("audio", "full", "quit"));
}

// Draws the window into an image of its own and writes it as a PNG next to the test; true when the
// image is not blank. Drawn rather than read back from the screen: the suites share one X server
// without a compositor, and another test's window lying over this one would be read instead.
bool screenshot(GtkWindow* window, const std::string& path) {
	GtkWidget* widget = GTK_WIDGET(window);
	const int w = gtk_widget_get_allocated_width(widget);
	const int h = gtk_widget_get_allocated_height(widget);
	// Drawing needs a realized widget larger than 1×1; otherwise the function returns false so
	// pumpUntil tries again.
	if (!gtk_widget_get_realized(widget) || w <= 1 || h <= 1) {
		return false;
	}
	// RGB24 uses 32 bits per pixel with the top byte unused, which is why pixels are masked with
	// 0xffffff and the byte stride is divided by 4.
	cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, w, h);
	cairo_t* cr = cairo_create(surface);
	gtk_widget_draw(widget, cr);
	cairo_destroy(cr);
	cairo_surface_flush(surface);
	const bool saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
	const auto* pixels = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(surface));
	const int stride = cairo_image_surface_get_stride(surface) / 4;
	// The image counts as varied at the first pixel that differs from the top-left one, so a
	// one-colour image is reported as blank even after it is saved.
	bool varied = false;
	for (int y = 0; y < h && !varied; ++y) {
		for (int x = 0; x < w && !varied; ++x) {
			varied = (pixels[y * stride + x] & 0xffffff) != (pixels[0] & 0xffffff);
		}
	}
	cairo_surface_destroy(surface);
	return saved && varied;
}

// A loaded machine may take a while to map and draw the window.
bool screenshotWhenDrawn(GtkWindow* window, const std::string& path) {
	// Each attempt draws and writes the PNG again, until the image is not blank or the deadline
	// passes.
	return pumpUntil([&] { return screenshot(window, path); });
}

TEST_F(NativeWindows, ScreenshotsOfTheSettingsWindowAndTheAboutPage) {
	SoundMenuViewController& c = load();
	// The menu has empty callbacks and is installed only so the shot shows the menu bar.
	MainMenuController menu({});
	menu.install(c.menuBar(), c.window());
	c.setAudioButton(true);
	c.showWindow();
	ASSERT_TRUE(pumpUntil([&] { return mapped(c.window()); }));
	settle();
	EXPECT_TRUE(screenshotWhenDrawn(c.window(), "settings-window.png"));
	GtkNotebook* notebook = GTK_NOTEBOOK(widget("settingsNotebook"));
	// Page 1 is the About page. The test waits until it is mapped and has a width before drawing
	// it.
	gtk_notebook_set_current_page(notebook, 1);
	GtkWidget* about = gtk_notebook_get_nth_page(notebook, 1);
	ASSERT_TRUE(pumpUntil([&] { return gtk_widget_get_mapped(about) && gtk_widget_get_allocated_width(about) > 1; }));
	settle();
	EXPECT_TRUE(screenshotWhenDrawn(c.window(), "about-page.png"));
}

} // namespace

// An address the desktop cannot open is ignored: no line, no crash.
TEST(UriOpenerWithoutHandler, AnAddressNoHandlerTakesIsIgnoredSilently) {
	// With no opener set, the address goes to the desktop. That scheme has no handler, so open
	// returns false and nothing reaches stdout or stderr.
	UriOpener::setOpener(nullptr);
	testing::internal::CaptureStdout();
	testing::internal::CaptureStderr();
	EXPECT_FALSE(UriOpener::open("kelvory-no-such-scheme:nowhere"));
	const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
	EXPECT_EQ(log, "");
}
