// Load and unload steps of the shared module: the loader runs them when it
// maps and unmaps the library. Built only into the module, not into the web
// library, so that programs linking the web library start nothing by
// themselves.
#include "web/IsapiApp.h"
#include "web/LibraryMain.h"

__attribute__((constructor)) static void ModuleLoad()
{
    ModuleIsLibrary = true;
    ModuleStartup();
}

__attribute__((destructor)) static void ModuleUnload()
{
    ModuleShutdown();
}
