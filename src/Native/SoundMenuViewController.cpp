/*
 * Drives the audio-settings window. create checks that GTK runs. loadView loads the builder file,
 * looks up each widget, wires its signals to member handlers and hands device work to the
 * LoopbackRouter. updatingFromCode is raised around every change the code makes to a menu, the
 * slider or the launch box, so the handlers return early and only user changes reach the router.
 * Any widget pointer may be null when the file lacks it. Methods check for that, and the launch
 * and source answers then fall back to launchChoice and liveChoice.
 */
#include "SoundMenuViewController.h"

#include "AudioDeviceManager.h"
#include "GtkMemberSignal.h"
#include "GtkRuntime.h"
#include "InputType.h"
#include "ProgramLog.h"
#include "UriOpener.h"

#include <cstdlib>
#include <utility>

const char* const SoundMenuViewController::audioSourceStrLive = "Live Input";
const char* const SoundMenuViewController::audioSourceStrSong = "Listen to Track";

// The array order gives each button its index, which awakeFromNib stores on the button and
// onLinkClicked reads back.
const SoundMenuViewController::Link SoundMenuViewController::links[4] = {
        {"albumSiteButton", "https://halvane.example/emberlit"},
        {"corlanveySiteButton", "https://corlanvey.example/"},
        {"halvaneSiteButton", "https://halvane.example/"},
        {"installSoundFlowerButton",
         "https://www.freedesktop.org/wiki/Software/PulseAudio/Documentation/User/Modules/#module-null-sink"},
};

namespace {

void onLinkClicked(GtkButton* button, gpointer self) {
	// Reads the index that awakeFromNib attached to the button; openLink ignores anything outside
	// 0..3.
	const int index = GPOINTER_TO_INT(g_object_get_data(G_OBJECT(button), "kelvory-link"));
	static_cast<SoundMenuViewController*>(self)->openLink(index);
}

} // namespace

std::unique_ptr<SoundMenuViewController> SoundMenuViewController::create(const std::string& dataFolder,
                                                                         AudioRoutingTarget& app, AppActions actions) {
	// Without a running GTK no widget can be built, so the caller gets null instead of a
	// controller.
	if (!GtkRuntime::start()) {
		return nullptr;
	}
	return std::unique_ptr<SoundMenuViewController>(new SoundMenuViewController(dataFolder, app, std::move(actions)));
}

SoundMenuViewController::SoundMenuViewController(const std::string& dataFolder, AudioRoutingTarget& app,
                                                 AppActions actions)
    : dataFolder(dataFolder), actions(std::move(actions)), loopback(app) {}

SoundMenuViewController::~SoundMenuViewController() {
	// Called first, while every member, the builder's widgets included, still exists.
	loopback.removeAudioOutputVolumeListeners();
	// The licence window and the About page go before the builder file that holds their widgets.
	license.reset();
	about.reset();
}

std::string SoundMenuViewController::displayName(const std::string& name) {
	// Invalid UTF-8 bytes in device names and time texts are replaced, since GTK labels and combo
	// entries take UTF-8.
	gchar* valid = g_utf8_make_valid(name.c_str(), gssize(name.size()));
	std::string out = valid;
	g_free(valid);
	return out;
}

bool SoundMenuViewController::awakeFromNib() {
	// The file name is appended directly, so dataFolder must end in a slash: "data/" gives
	// "data/SoundMenuView.ui".
	if (!builder.load(dataFolder + "SoundMenuView.ui")) {
		return false;
	}
	windowWidget = GTK_WINDOW(builder.object("soundMenuWindow", GTK_TYPE_WINDOW));
	mInputDevices = GTK_COMBO_BOX_TEXT(builder.object("mInputDevices", GTK_TYPE_COMBO_BOX_TEXT));
	mOutputDevices = GTK_COMBO_BOX_TEXT(builder.object("mOutputDevices", GTK_TYPE_COMBO_BOX_TEXT));
	inputVolumeSlider = GTK_RANGE(builder.object("inputVolumeSlider", GTK_TYPE_RANGE));
	launchCheckBox = GTK_TOGGLE_BUTTON(builder.object("launchCheckBox", GTK_TYPE_CHECK_BUTTON));
	audioSourceButton = GTK_BUTTON(builder.object("audioSourceButton", GTK_TYPE_BUTTON));
	replayButton = GTK_BUTTON(builder.object("replayButton", GTK_TYPE_BUTTON));
	timeText = GTK_LABEL(builder.object("timeText", GTK_TYPE_LABEL));

	// Closing hides the window; the menu's "Audio Settings" shows it again.
	if (windowWidget) {
		g_signal_connect(windowWidget, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);
	}

	connectMember(mInputDevices, "changed", &SoundMenuViewController::inputDeviceSelected, this);
	connectMember(mOutputDevices, "changed", &SoundMenuViewController::outputDeviceSelected, this);
	connectMember(inputVolumeSlider, "value-changed", &SoundMenuViewController::inputVolumeSliderChanged, this);
	connectMember(audioSourceButton, "clicked", &SoundMenuViewController::audioSourceClicked, this);
	connectMember(replayButton, "clicked", &SoundMenuViewController::replayButtonClicked, this);
	connectMember(GTK_BUTTON(builder.object("fontLicenseButton", GTK_TYPE_BUTTON)), "clicked",
	              &SoundMenuViewController::fontLicenseClicked, this);
	// Buttons missing from the file are skipped; each one found carries its links index as object
	// data under "kelvory-link".
	for (int i = 0; i < 4; ++i) {
		GObject* button = builder.object(links[i].buttonId, GTK_TYPE_BUTTON);
		if (!button) {
			continue;
		}
		g_object_set_data(button, "kelvory-link", GINT_TO_POINTER(i));
		g_signal_connect(button, "clicked", G_CALLBACK(onLinkClicked), this);
	}

	// The About page's widgets live in this same builder file, so the page is built from builder
	// and the destructor resets it before builder goes.
	about = std::make_unique<AboutMenuViewController>(builder);
	about->awakeFromNib();

	// The router calls this to show a volume; the flag stops the slider's value-changed handler
	// from sending that value back to the router.
	loopback.onInputVolumeShown = [this](float volume) {
		if (!inputVolumeSlider) {
			return;
		}
		updatingFromCode = true;
		gtk_range_set_value(inputVolumeSlider, volume);
		updatingFromCode = false;
	};
	// On failure the menus stay empty and no device or volume is applied.
	if (!loopback.loadDevices()) {
		// The device layer has said there is no sound server; the window works without devices.
		return true;
	}
	// Shows the current input's volume through the same callback the router uses later.
	if (loopback.onInputVolumeShown) {
		loopback.onInputVolumeShown(AudioDeviceManager::getDeviceVolume(loopback.inputDeviceID, true));
	}
	fillDeviceMenu(mInputDevices, loopback.inputDeviceList, loopback.inputDeviceID);
	fillDeviceMenu(mOutputDevices, loopback.outputDeviceList, loopback.outputDeviceID);
	// Filling the menus under updatingFromCode raised no handler, so the chosen input is applied
	// here directly.
	loopback.changeInputDevice(loopback.inputDeviceID);
	return true;
}

void SoundMenuViewController::fillDeviceMenu(GtkComboBoxText* menu, const std::vector<AudioDevice>& devices,
                                             unsigned long selected) {
	if (!menu) {
		return;
	}
	// Both remove_all and set_active_id emit "changed"; the flag keeps the selection handlers from
	// acting on them.
	updatingFromCode = true;
	gtk_combo_box_text_remove_all(menu);
	// Each entry keeps its device's id, so two devices of one name still pick the right one.
	for (const AudioDevice& device : devices) {
		const std::string id = std::to_string(device.id);
		gtk_combo_box_text_append(menu, id.c_str(), displayName(device.getName()).c_str());
	}
	// An id that is not in the list leaves no entry chosen, as after the chosen input went away.
	gtk_combo_box_set_active_id(GTK_COMBO_BOX(menu), std::to_string(selected).c_str());
	updatingFromCode = false;
}

void SoundMenuViewController::checkInputDevice() {
	// The menu is refilled only when the router reports a change, not on every frame.
	if (loopback.checkInputDevice()) {
		fillDeviceMenu(mInputDevices, loopback.inputDeviceList, loopback.inputDeviceID);
	}
}

unsigned long SoundMenuViewController::selectedId(GtkComboBox* menu) {
	const char* id = menu ? gtk_combo_box_get_active_id(menu) : nullptr;
	if (!id) {
		// A menu with nothing chosen reads as kNoDevice, which the selection handlers ignore.
		return LoopbackRouter::kNoDevice;
	}
	// fillDeviceMenu stores the ids as decimal strings, so parsing in base 10 returns the device
	// id.
	return std::strtoul(id, nullptr, 10);
}

GtkMenuShell* SoundMenuViewController::menuBar() const {
	return GTK_MENU_SHELL(builder.object("mainMenuBar", GTK_TYPE_MENU_BAR));
}

void SoundMenuViewController::showWindow() {
	if (!windowWidget) {
		return;
	}
	gtk_widget_show(GTK_WIDGET(windowWidget));
	gtk_window_present(windowWidget);
}

void SoundMenuViewController::hideWindow() {
	if (windowWidget) {
		gtk_widget_hide(GTK_WIDGET(windowWidget));
	}
}

void SoundMenuViewController::placeLowerLeftAt(int x, int bottom) {
	if (!windowWidget) {
		return;
	}
	int height = 0;
	// The natural height stands in for the window's height; with y growing downward, bottom 900
	// and height 300 put the top at y 600.
	gtk_widget_get_preferred_height(GTK_WIDGET(windowWidget), nullptr, &height);
	gtk_window_move(windowWidget, x, bottom - height);
}

void SoundMenuViewController::checkLaunchBox(bool on) {
	// Kept even without the widget, so isLaunchBoxSelected still returns the last choice.
	launchChoice = on;
	if (!launchCheckBox) {
		return;
	}
	updatingFromCode = true;
	gtk_toggle_button_set_active(launchCheckBox, on);
	updatingFromCode = false;
}

bool SoundMenuViewController::isLaunchBoxSelected() const {
	return launchCheckBox ? gtk_toggle_button_get_active(launchCheckBox) : launchChoice;
}

void SoundMenuViewController::setAudioButton(bool live) {
	liveChoice = live;
	if (audioSourceButton) {
		// The label names the other source, the one a click switches to: live input shows
		// audioSourceStrSong.
		gtk_button_set_label(audioSourceButton, live ? audioSourceStrSong : audioSourceStrLive);
	}
	updateAudioGui();
}

bool SoundMenuViewController::isLiveAudioSelected() const {
	if (!audioSourceButton) {
		return liveChoice;
	}
	const char* title = gtk_button_get_label(audioSourceButton);
	// Because the label names the other source, any label except the live-input text, including no
	// label, means live input is on.
	return title == nullptr || std::string(title) != audioSourceStrLive;
}

void SoundMenuViewController::updateAudioGui() {
	const bool live = isLiveAudioSelected();
	if (replayButton) {
		// Replay applies only to the track, and the device controls only to live input.
		gtk_widget_set_sensitive(GTK_WIDGET(replayButton), !live);
	}
	for (GtkWidget* control : {GTK_WIDGET(mInputDevices), GTK_WIDGET(inputVolumeSlider), GTK_WIDGET(mOutputDevices)}) {
		if (control) {
			gtk_widget_set_sensitive(control, live);
		}
	}
}

void SoundMenuViewController::setSongTimeString(const std::string& text) {
	// Called every frame: only a new text costs a relayout.
	if (timeText && text != shownTime) {
		shownTime = text;
		gtk_label_set_text(timeText, displayName(text).c_str());
	}
}

void SoundMenuViewController::inputDeviceSelected() {
	if (updatingFromCode) {
		return;
	}
	const unsigned long id = selectedId(GTK_COMBO_BOX(mInputDevices));
	// Ignores an empty selection and a reselection of the current device.
	if (id != LoopbackRouter::kNoDevice && id != loopback.inputDeviceID) {
		loopback.changeInputDevice(id);
	}
}

void SoundMenuViewController::outputDeviceSelected() {
	if (updatingFromCode) {
		return;
	}
	const unsigned long id = selectedId(GTK_COMBO_BOX(mOutputDevices));
	if (id != LoopbackRouter::kNoDevice && id != loopback.outputDeviceID) {
		loopback.changeOutputDevice(id);
	}
}

void SoundMenuViewController::inputVolumeSliderChanged() {
	if (updatingFromCode || !inputVolumeSlider) {
		return;
	}
	loopback.setInputVolume(float(gtk_range_get_value(inputVolumeSlider)));
}

void SoundMenuViewController::audioSourceClicked() {
	if (!audioSourceButton) {
		return;
	}
	// The label is toggled first and the source is then read back from it, so the label and the
	// reported source always agree.
	const std::string title = gtk_button_get_label(audioSourceButton) ? gtk_button_get_label(audioSourceButton) : "";
	gtk_button_set_label(audioSourceButton, title == audioSourceStrLive ? audioSourceStrSong : audioSourceStrLive);
	const bool live = isLiveAudioSelected();
	updateAudioGui();
	ProgramLog(ProgramLog::To::System) << ProgramLog::format("audioSourceClicked, %s live input: %i",
	                                                         gtk_button_get_label(audioSourceButton), live ? 1 : 0);
	if (actions.onInputTypeChange) {
		actions.onInputTypeChange(live ? InputType::LiveInput : InputType::AlbumTrack);
	}
}

void SoundMenuViewController::replayButtonClicked() {
	if (actions.replaySongButtonClicked) {
		actions.replaySongButtonClicked();
	}
}

void SoundMenuViewController::fontLicenseClicked() {
	// The licence window is created on the first click and kept; when creation fails license stays
	// null, and the next click tries again.
	if (!license) {
		ProgramLog(ProgramLog::To::System) << "trying to view the font license";
		license = FontLicenseViewController::create(dataFolder + "FontLicenseWindow.ui", dataFolder + "GeoLicense.txt");
		if (!license) {
			return;
		}
	}
	license->present();
}

void SoundMenuViewController::openLink(int index) {
	if (index >= 0 && index < 4) {
		UriOpener::open(links[index].uri);
	}
}
