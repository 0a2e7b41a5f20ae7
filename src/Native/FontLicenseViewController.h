#pragma once
// The font-licence window: the licence text of the head scene's font, read from the data folder.
#include "GtkBuilderFile.h"

#include <memory>
#include <string>

class FontLicenseViewController {
public:
	// Null when the window's builder file cannot be loaded.
	static std::unique_ptr<FontLicenseViewController> create(const std::string& uiPath, const std::string& licensePath);

	// Shows the window and brings it to the front.
	void present();
	GtkWindow* window() const { return windowWidget; }
	// What the window shows.
	std::string text() const;

	static const char* const missingText;

private:
	FontLicenseViewController() = default;

	GtkBuilderFile view;
	GtkWindow* windowWidget = nullptr;
	GtkTextView* textView = nullptr;
};
