// Handlers of the operations and conversion folders that are not written yet.
// Each engineer deletes a handler's stub from this file in the same commit
// that defines the handler in its own folder; when none is left, delete this
// file and its line in src/app/CMakeLists.txt.
#include "orvomain.h"

// operations
void OrvoMain::bbNew_Pressed() {}
void OrvoMain::bbAdd_Pressed() {}
void OrvoMain::bbDelete_Pressed() {}
void OrvoMain::bbExtract_Pressed() {}
void OrvoMain::lbViewer_DropObject(const QMimeData *) {}
bool OrvoMain::lbViewer_DragRow(int) { return false; }
void OrvoMain::lbViewer_DoublePressed() {}
void OrvoMain::tmUIupdate_Action() {}
void OrvoMain::thAdd_Run() {}
void OrvoMain::thExtract_Run() {}
void OrvoMain::deletetemp() {}
void OrvoMain::stopJobs() {}

// conversion
void OrvoMain::convert2zip() {}
bool OrvoMain::ToolsConverttoZip() { return true; }
bool OrvoMain::ToolsConverttoLHa() { return true; }
void OrvoMain::thZippit_Run() {}
void OrvoMain::thLHAit_Run() {}
