#pragma once
// The audio-settings window: input and output device menus, the input volume, the launch box, the
// source and replay buttons, the play time, link buttons, the font-licence window and the About
// page; the device choices go through the loopback router. GTK, main thread only. Widgets that
// code changes (menus, slider, box) never call their handlers for those changes.
#include "AboutMenuViewController.h"
#include "FontLicenseViewController.h"
#include "GtkBuilderFile.h"
#include "LoopbackRouter.h"

#include "InputType.h"

#include <functional>
#include <memory>
#include <string>

class SoundMenuViewController {
public:
	struct AppActions {
		std::function<void(InputType source)> onInputTypeChange;
		std::function<void()> replaySongButtonClicked;
	};

	static const char* const audioSourceStrLive;
	static const char* const audioSourceStrSong;

	// The link buttons of the audio page and what they open.
	struct Link {
		const char* buttonId;
		const char* uri;
	};
	static const Link links[4];

	// The controller of "SoundMenuView.ui" in `dataFolder` (a path ending in a slash); null when
	// GTK does not run. Its view loads with loadView().
	static std::unique_ptr<SoundMenuViewController> create(const std::string& dataFolder, AudioRoutingTarget& app,
	                                                       AppActions actions);
	// Loads the view and runs awakeFromNib, which opens the live input on the system's default
	// input. False when the file cannot be loaded: the widgets stay null and the controller
	// answers without them.
	bool loadView() { return awakeFromNib(); }
	~SoundMenuViewController();
	SoundMenuViewController(const SoundMenuViewController&) = delete;
	SoundMenuViewController& operator=(const SoundMenuViewController&) = delete;

	GtkWindow* window() const { return windowWidget; }
	GtkMenuShell* menuBar() const;
	GtkBuilderFile& view() { return builder; }
	LoopbackRouter& router() { return loopback; }

	void showWindow();
	void hideWindow();
	// Puts the window's lower-left corner at (x, bottom) in screen pixels (y down).
	void placeLowerLeftAt(int x, int bottom);

	void checkLaunchBox(bool on);
	bool isLaunchBoxSelected() const;
	void setAudioButton(bool live);
	bool isLiveAudioSelected() const;
	void setSongTimeString(const std::string& text);
	void setSongPositionSlider(float) {} // the window shows the play time as text only
	float getSongPositionSliderValue() const { return 0; }

	// Once a frame: when the chosen input went away, live input stops and the input menu shows
	// the devices there are now, none of them chosen.
	void checkInputDevice();
	void removeAudioOutputVolumeListeners() { loopback.removeAudioOutputVolumeListeners(); }
	void setToInitAudioDevices() { loopback.setToInitAudioDevices(); }
	unsigned long getCurrentOutputDeviceId() const { return loopback.getCurrentOutputDeviceId(); }

	// The actions, as the widgets' signals call them.
	void inputDeviceSelected();
	void outputDeviceSelected();
	void inputVolumeSliderChanged();
	void audioSourceClicked();
	void replayButtonClicked();
	void fontLicenseClicked();
	void openLink(int index);

	FontLicenseViewController* licenseViewController() const { return license.get(); }

	// What a device menu shows for a device name: valid UTF-8, as plain text.
	static std::string displayName(const std::string& name);

private:
	SoundMenuViewController(const std::string& dataFolder, AudioRoutingTarget& app, AppActions actions);
	[[nodiscard]] bool awakeFromNib();
	void updateAudioGui();
	void fillDeviceMenu(GtkComboBoxText* menu, const std::vector<AudioDevice>& devices, unsigned long selected);
	static unsigned long selectedId(GtkComboBox* menu);

	std::string dataFolder;
	AppActions actions;
	LoopbackRouter loopback;
	GtkBuilderFile builder;
	std::unique_ptr<AboutMenuViewController> about;
	std::unique_ptr<FontLicenseViewController> license;
	bool updatingFromCode = false;
	std::string shownTime;
	// Without the launch box or the source button, the choices last given, so that the exit saves
	// what the user had rather than what missing widgets would read as.
	bool launchChoice = false;
	bool liveChoice = true;

	GtkWindow* windowWidget = nullptr;
	GtkComboBoxText* mInputDevices = nullptr;
	GtkComboBoxText* mOutputDevices = nullptr;
	GtkRange* inputVolumeSlider = nullptr;
	GtkToggleButton* launchCheckBox = nullptr;
	GtkButton* audioSourceButton = nullptr;
	GtkButton* replayButton = nullptr;
	GtkLabel* timeText = nullptr;
};
