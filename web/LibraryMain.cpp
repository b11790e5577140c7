/*
 * Brings the module up and down around the web application, and turns a start-up exception into a
 * false result plus a logged text. Chart set-up and metrics come before the application starts,
 * and shutdown stops the application before freeing the metrics. The error file's name is derived
 * from the host executable's path.
 */
#include "web/LibraryMain.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>
#include <optional>

#include "chart/ChartDriver.h"
#include "chart/Metrics.h"
#include "foundation/Executable.h"
#include "web/FormMain.h"
#include "web/ServerController.h"
#include "web/framework/IsapiApp.h"

void LibraryMain()
{
    StartIsapiApplication<TformMain, TIWServerController>();
}

std::string ChangeFileExt(std::string_view path, std::string_view ext)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    std::string result(path);
    // A dot before the last slash belongs to a directory: "/opt/v1.2/host" has its dot at 7 but
    // its name at 10, so it becomes "/opt/v1.2/host.err".
    if (dot != std::string_view::npos && dot >= nameStart) result.resize(dot);
    result.append(ext);
    return result;
}

std::string ErrorFileName()
{
    const std::optional<std::string> exe = ExecutablePath();
    if (!exe || exe->empty()) return {};
    return ChangeFileExt(*exe, ".err");
}

void AppendStartupError(std::string_view message)
{
    const std::string file = ErrorFileName();
    if (file.empty()) return;
    const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return;
    std::string line = "Error: ";
    line.append(message);
    line.append("\r\n");
    // One write of the whole line, with O_APPEND, puts it at the file's current end.
    const ssize_t written = write(fd, line.data(), line.size());
    (void)written;
    close(fd);
}

bool ModuleStartup()
{
    ModuleStartupError.clear();
    try {
        InitChartModule();
        LoadMetrics();
        LibraryMain();
        return true;
    } catch (const std::exception& e) {
        ModuleStartupError = e.what();
    } catch (...) {
        ModuleStartupError = "Unknown error";
    }
    // An exception may carry an empty text; the failure still needs one.
    if (ModuleStartupError.empty()) ModuleStartupError = "Unknown error";
    AppendStartupError(ModuleStartupError);
    return false;
}

void ModuleShutdown()
{
    StopIsapiApplication();
    FreeMetrics();
}
