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
#include "web/LibraryMain.h"
#include "web/framework/IsapiApp.h"

// The C++ runtime's registration of exit handlers of one shared object
// (Itanium C++ ABI): the handler runs when that object is unloaded, or at
// process exit while it is still loaded.
extern "C" int __cxa_atexit(void (*handler)(void*), void* argument, void* dso);
extern "C" void* __dso_handle;

static void ModuleUnload(void*)
{
    ModuleShutdown();
}

__attribute__((constructor)) static void ModuleLoad()
{
    ModuleIsLibrary = true;
    ModuleStartup();
    __cxa_atexit(&ModuleUnload, nullptr, &__dso_handle);
}
