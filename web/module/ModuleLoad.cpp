// Load and unload steps of the shared module. Built only into the module,
// not into the web library, so that programs linking the web library start
// nothing by themselves.
//
// The load step is linked last, so that the loader runs it after every
// other static initialiser of the module. It registers the unload step with
// the module's exit handlers; handlers run in the reverse order of their
// registration, so the unload step runs before any static object of the
// module is destroyed, whether the module is unloaded or the process ends
// with the module still loaded.
#include <cstdlib>

#include "web/IsapiApp.h"
#include "web/LibraryMain.h"

static void ModuleUnload()
{
    ModuleShutdown();
}

__attribute__((constructor)) static void ModuleLoad()
{
    ModuleIsLibrary = true;
    ModuleStartup();
    std::atexit(&ModuleUnload);
}
