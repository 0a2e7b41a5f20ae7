#!/usr/bin/env python3
"""Writes data/app_settings.xml, the application settings a first start reads: both tuning panels
hidden, so a new user sees the show rather than the workbench. The positions are the ones the
program uses without the file. Developer mode still shows the panels ("d" and "g"), and the program
writes this file anew at every exit, so a user's own panel states win from then on. Run from anywhere:
    python3 tools/assets/make_app_settings.py
"""
import os

WINDOW_WIDTH, WINDOW_HEIGHT = 1400, 868

# (name, value, why); the program writes them sorted by name, and so does this script.
SETTINGS = [
    ("AppPanelX", 10.0, "the scene panel's place without a file"),
    ("AppPanelY", 10.0, ""),
    ("FFTPanelX", WINDOW_WIDTH - 310.0, "the detector panels' place without a file: window width - 310"),
    ("FFTPanelY", 10.0, ""),
    ("bAppPanelHidden", 1, "the scene panel and the flock's debug views stay out of the show"),
    ("bAppPanelMin", 0, ""),
    ("bFFTPanelHidden", 1, "the beat detector's panel too"),
    ("bFFTPanelMin", 0, ""),
    ("bLaunchAtStartup", 0, "copies of the user defaults' registered values (written, never read)"),
    ("bUseLiveAudio", 0, ""),
]


def text(value):
    # As the program writes them: integers in plain decimal, floats with 20 digits after the point.
    return "%.20f" % value if isinstance(value, float) else "%d" % value


def main():
    assert [s[0] for s in SETTINGS] == sorted(s[0] for s in SETTINGS)
    root = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
    out = os.path.join(root, "data", "app_settings.xml")
    lines = ['<window x="10" y="10" width="%d" height="%d" />' % (WINDOW_WIDTH, WINDOW_HEIGHT)]
    for name, value, why in SETTINGS:
        if why:
            lines.append("<!-- %s -->" % why)
        lines.append('<setting name="%s" value="%s" />' % (name, text(value)))
    with open(out, "w") as f:
        f.write("\n".join(lines) + "\n")
    print("wrote", out)


if __name__ == "__main__":
    main()
