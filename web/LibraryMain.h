#pragma once
// The module's start and end: the units' start-up steps in order, then the
// library's main block, which starts the web application with the calculator
// form and the server controller; at unload the reverse.

#include <string>
#include <string_view>

// The library's main block: starts the web application with the form class
// TformMain and the server-controller class TIWServerController.
void LibraryMain();

// Module load: InitChartModule, LoadMetrics, then LibraryMain. A failure
// stops the steps after it: "Error: " + the failure's text + CR LF is
// appended to the error file (ErrorFileName), the text is kept in
// ModuleStartupError (web/framework/IsapiApp.h), and the result is false.
bool ModuleStartup();

// Module unload: stops the web application (its timeout thread, the
// remaining sessions and forms), then FreeMetrics.
void ModuleShutdown();

// The host program's executable path (ExecutablePath) with its extension
// replaced by ".err" (added when it has none); empty when the path cannot be
// read, and then no error file is written.
std::string ErrorFileName();

// path with the extension of its file name replaced by ext (added when the
// file name has no extension).
std::string ChangeFileExt(std::string_view path, std::string_view ext);

// Appends "Error: " + message + CR LF to the error file; failures to write
// are ignored.
void AppendStartupError(std::string_view message);
