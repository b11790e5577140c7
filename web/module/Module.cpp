// The module: the web library and the engine's libraries linked into one
// shared library that exports GetExtensionVersion, HttpExtensionProc and
// TerminateExtension (web/framework/IsapiApp.h); its load and unload steps are in
// ModuleLoad.cpp.
#include "web/framework/IsapiApp.h"
