/*
 * Builds the font-licence window from a GtkBuilder file and fills its text view with the licence
 * file's bytes. The constructor is private, so create is the only way to get a controller. A
 * missing or empty licence file is replaced by missingText. The text is repaired to UTF-8 before
 * it reaches the buffer, and text() reads back exactly what the window shows.
 */
#include "FontLicenseViewController.h"
#include "ProgramLog.h"

#include <fstream>
#include <iostream>
#include <sstream>

const char* const FontLicenseViewController::missingText =
        "The licence text of the font Geo.otf is missing from this installation.";

std::unique_ptr<FontLicenseViewController> FontLicenseViewController::create(const std::string& uiPath,
                                                                             const std::string& licensePath) {
	std::unique_ptr<FontLicenseViewController> controller(new FontLicenseViewController);
	// Null returns free the half-built controller through the unique_ptr.
	if (!controller->view.load(uiPath)) {
		return nullptr;
	}
	controller->windowWidget = GTK_WINDOW(controller->view.object("fontLicenseWindow", GTK_TYPE_WINDOW));
	controller->textView = GTK_TEXT_VIEW(controller->view.object("licenseText", GTK_TYPE_TEXT_VIEW));
	if (!controller->windowWidget || !controller->textView) {
		ProgramLog(ProgramLog::To::System)
		        << "FontLicenseViewController :: create : " << uiPath << " lacks its window or text view";
		return nullptr;
	}
	// Closing hides the window: it is made once and shown again on the next click.
	g_signal_connect(controller->windowWidget, "delete-event", G_CALLBACK(gtk_widget_hide_on_delete), nullptr);

	std::ifstream file(licensePath, std::ios::binary);
	std::ostringstream content;
	// A file that cannot be opened leaves content empty, and the empty-text check below handles it
	// like an empty file.
	if (file) {
		content << file.rdbuf();
	}
	std::string text = content.str();
	if (text.empty()) {
		ProgramLog(ProgramLog::To::System)
		        << "FontLicenseViewController :: create : no licence text at " << licensePath;
		text = missingText;
	}
	// gtk_text_buffer_set_text needs valid UTF-8, so invalid bytes are replaced first; the copy is
	// freed once the buffer holds the text.
	gchar* valid = g_utf8_make_valid(text.c_str(), gssize(text.size()));
	gtk_text_buffer_set_text(gtk_text_view_get_buffer(controller->textView), valid, -1);
	g_free(valid);
	return controller;
}

void FontLicenseViewController::present() {
	gtk_widget_show_all(GTK_WIDGET(windowWidget));
	gtk_window_present(windowWidget);
}

std::string FontLicenseViewController::text() const {
	GtkTextBuffer* buffer = gtk_text_view_get_buffer(textView);
	GtkTextIter start, end;
	gtk_text_buffer_get_bounds(buffer, &start, &end);
	gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
	std::string out = text ? text : "";
	g_free(text);
	return out;
}
