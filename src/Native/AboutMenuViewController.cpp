/*
 * Wires the About window: each of six buttons opens its link through the system URI opener, and
 * the version label shows the build's version. The link table and the handler table share one
 * order, so index i ties button, handler and link together.
 */
#include "AboutMenuViewController.h"

#include "GtkMemberSignal.h"
#include "ProgramLog.h"
#include "UriOpener.h"

#ifndef KELVORY_VERSION
#define KELVORY_VERSION "(null)"
#endif

// Order must match the handlers table in the constructor and the indices in the click methods.
const AboutMenuViewController::Link AboutMenuViewController::links[6] = {
        {"corlanveyButton", "https://corlanvey.example/"},
        {"briskoButton", "https://brisko.example/"},
        {"openFrameworksButton", "https://openframeworks.cc/"},
        {"bulletPhysicsButton", "https://pybullet.org/"},
        {"moreInfoButton", "https://mossfen.example/kelvory"},
        {"contactButton", "mailto:contact@mossfen.example?subject=Kelvory"},
};

namespace {

// index must be 0..5.
void open(int index) { UriOpener::open(AboutMenuViewController::links[index].uri); }

} // namespace

AboutMenuViewController::AboutMenuViewController(GtkBuilderFile& view) : view(view) {
	versionLabel = GTK_LABEL(view.object("versionLabel", GTK_TYPE_LABEL));
	static const GtkMemberSignal<AboutMenuViewController>::Method handlers[6] = {
	        &AboutMenuViewController::corlanveyClicked,      &AboutMenuViewController::briskoClicked,
	        &AboutMenuViewController::openFrameworksClicked, &AboutMenuViewController::bulletPhysicsClicked,
	        &AboutMenuViewController::moreInfoClicked,       &AboutMenuViewController::contactClicked,
	};
	// Connects each button named in the link table to the handler at the same index.
	for (int i = 0; i < 6; ++i) {
		connectMember(view.object(links[i].buttonId, GTK_TYPE_BUTTON), "clicked", handlers[i], this);
	}
}

// A build without the version macro shows a fixed fallback text.
std::string AboutMenuViewController::version() { return KELVORY_VERSION; }

void AboutMenuViewController::awakeFromNib() {
	const std::string text = "Version " + version();
	// Skipped when the builder file gives no label.
	if (versionLabel) {
		gtk_label_set_text(versionLabel, text.c_str());
	}
	ProgramLog(ProgramLog::To::System) << "version = " << version();
}

void AboutMenuViewController::corlanveyClicked() { open(0); }
void AboutMenuViewController::briskoClicked() { open(1); }
void AboutMenuViewController::openFrameworksClicked() { open(2); }
void AboutMenuViewController::bulletPhysicsClicked() { open(3); }
void AboutMenuViewController::moreInfoClicked() { open(4); }
void AboutMenuViewController::contactClicked() { open(5); }
