#pragma once
// The About page of the settings window: the program's version and six link buttons.
#include "GtkBuilderFile.h"

#include <string>

class AboutMenuViewController {
public:
	// The link buttons' ids and the addresses they open, in the page's order.
	struct Link {
		const char* buttonId;
		const char* uri;
	};
	static const Link links[6];

	// Wires the page's widgets in `view`, which must outlive this controller.
	explicit AboutMenuViewController(GtkBuilderFile& view);

	// Shows "Version <version>" in the version label.
	void awakeFromNib();
	static std::string version();

	void corlanveyClicked();
	void briskoClicked();
	void openFrameworksClicked();
	void bulletPhysicsClicked();
	void moreInfoClicked();
	void contactClicked();

private:
	[[maybe_unused]] GtkBuilderFile& view;
	GtkLabel* versionLabel = nullptr;
};
