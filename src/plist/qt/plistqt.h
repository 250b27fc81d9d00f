// The Qt side of the property-list store: the system clipboard for Dump and
// a message box for the failure reports of a document with `debug` set. The
// window and control bindings are plistDict members (plistdict.h) defined in
// plistbindings.cpp of this library.
#pragma once

namespace orvo::plistqt {

// Dump reads and writes the text of QGuiApplication::clipboard().
void useSystemClipboard();
// Failure reports of debugging documents open a warning QMessageBox.
void useMessageBoxes();

}  // namespace orvo::plistqt
