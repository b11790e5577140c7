// Tests of the module's start-up outside a library: the failure is written
// to the error file and kept for GetExtensionVersion; and of the error
// file's name.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "foundation/Executable.h"
#include "web/LibraryMain.h"
#include "web/framework/IsapiApp.h"

// Start-up is steered through the global ModuleIsLibrary, which the tests set by hand. When it is
// false, ModuleStartup fails, IWServer stays null and the message goes to ModuleStartupError and
// the error file; when true, a server exists until ModuleShutdown. This state belongs to the
// process, so both start tests end by shutting down.
TEST(LibraryMain, ChangeFileExt)
{
    // Only a dot in the last path component counts, and only the last one there: "bin.d/host"
    // gains an extension, "host.tar.gz" loses just ".gz".
    const std::pair<const char*, const char*> cases[] = {
        {"/srv/bin/pricelevels-server", "/srv/bin/pricelevels-server.err"},
        {"/srv/bin/host.exe", "/srv/bin/host.err"},
        {"/srv/bin.d/host", "/srv/bin.d/host.err"},
        {"/srv/bin/host.tar.gz", "/srv/bin/host.tar.err"},
        {"host", "host.err"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ChangeFileExt(path, ".err"), expected) << path;

    const std::optional<std::string> exe = ExecutablePath();
    ASSERT_TRUE(exe && !exe->empty());
    EXPECT_EQ(ErrorFileName(), ChangeFileExt(*exe, ".err"));
}

TEST(LibraryMain, StartOutsideALibraryFailsIntoTheErrorFile)
{
    const std::string file = ErrorFileName();
    // Failures append, so lines left by an earlier run would break the exact comparison below.
    std::remove(file.c_str());
    ModuleIsLibrary = false;
    EXPECT_FALSE(ModuleStartup());
    EXPECT_EQ(ModuleStartupError, "ISAPI version must be a library.");
    EXPECT_EQ(IWServer(), nullptr);

    THseVersionInfo v{};
    EXPECT_EQ(GetExtensionVersion(&v), 0);
    EXPECT_STREQ(v.lpszExtensionDesc, "ISAPI version must be a library.");

    // A second failure appends its line.
    EXPECT_FALSE(ModuleStartup());
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(),
              "Error: ISAPI version must be a library.\r\n"
              "Error: ISAPI version must be a library.\r\n");
    std::remove(file.c_str());
    ModuleShutdown();
}

TEST(LibraryMain, StartInsideALibraryStartsTheFramework)
{
    ModuleIsLibrary = true;
    ASSERT_TRUE(ModuleStartup()) << ModuleStartupError;
    ASSERT_NE(IWServer(), nullptr);
    EXPECT_EQ(IWServer()->Controller().AppName, "MyIWApp");
    THseVersionInfo v{};
    EXPECT_EQ(GetExtensionVersion(&v), 1);
    ModuleShutdown();
    EXPECT_EQ(IWServer(), nullptr);
    // Puts the flag back to false for tests that run later.
    ModuleIsLibrary = false;
}
