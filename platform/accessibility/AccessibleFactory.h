#pragma once

#include <QtGlobal>

class QAccessibleInterface;
class QObject;
struct QMetaObject;

// The program's accessible interfaces, where Qt's own don't serve a screen reader: the one-
// line fields (whose word search hangs in Qt 6.4 on Japanese text), the memo editor (whose
// words, sentences and lines Qt 6.4 gets wrong, or at the wrong offset), the two windows (drawn
// without the window system's frame, they would be exposed as bare panes rather than as
// windows with their captions) and the message boxes (exposed as alerts, which a screen
// reader reads in full when they open, as it does Qt's own message boxes).
//
// This layer knows Qt's widgets only: it gives the one-line fields their interface itself,
// and each layer that owns a widget of its own adds that widget's entry (the editor, the
// windows, the boxes), by the widget's meta-object rather than by its class name.
namespace AccessibleFactory {

// Makes the interface of an object of the entry's type, or returns null to leave the object
// to the entries of its base classes and to Qt.
using Creator = QAccessibleInterface *(*)(QObject *object);

// Installs the factory once; a widget whose interface was made before keeps Qt's.
void install();

// Installs the factory and gives objects of the type, and of the types derived from it that
// have no entry of their own, the interface the creator makes. An entry added again for the
// same type replaces the first. Only on the thread of the application object.
void add(const QMetaObject &type, Creator creator);

} // namespace AccessibleFactory
