// Handlers of the operations and conversion folders that are not written yet.
// Each engineer deletes a handler's stub from this file in the same commit
// that defines the handler in its own folder; when none is left, delete this
// file and its line in src/app/CMakeLists.txt.
#include "orvomain.h"

// conversion
void OrvoMain::convert2zip() {}
bool OrvoMain::ToolsConverttoZip() { return true; }
bool OrvoMain::ToolsConverttoLHa() { return true; }
void OrvoMain::thZippit_Run() {}
void OrvoMain::thLHAit_Run() {}
