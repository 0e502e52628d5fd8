#pragma once

// The program's accessible interfaces, where Qt's own don't serve a screen reader: the one-
// line fields (whose word search hangs in Qt 6.4 on Japanese text), the memo editor (whose
// words, sentences and lines Qt 6.4 gets wrong, or at the wrong offset), the two windows (drawn
// without the window system's frame, they would be exposed as bare panes rather than as
// windows with their captions) and the message boxes (exposed as alerts, which a screen
// reader reads in full when they open, as it does Qt's own message boxes).
namespace AccessibleFactory {

// Installs the interfaces once; a widget whose interface was made before keeps Qt's.
void install();

} // namespace AccessibleFactory
