/*
 * Routes open calls to an installed opener when one is set, and otherwise to GIO's default handler
 * for the address.
 */
#include "UriOpener.h"

#include <gio/gio.h>

#include <utility>

namespace {

UriOpener::Opener& installed() {
	static UriOpener::Opener opener;
	return opener;
}

bool openWithDesktop(const std::string& uri) {
	// An address the desktop cannot open is ignored.
	GError* error = nullptr;
	if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) {
		g_clear_error(&error);
		return false;
	}
	return true;
}

} // namespace

bool UriOpener::open(const std::string& uri) {
	// An empty std::function tests false, so setting a null opener restores the desktop path.
	if (installed()) {
		return installed()(uri);
	}
	return openWithDesktop(uri);
}

void UriOpener::setOpener(Opener opener) { installed() = std::move(opener); }
