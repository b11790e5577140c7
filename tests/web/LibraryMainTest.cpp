// Tests of the module's start-up outside a library: the failure is written
// to the error file and kept for GetExtensionVersion; and of the error
// file's name.

#include <gtest/gtest.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "web/framework/IsapiApp.h"
#include "web/LibraryMain.h"

TEST(LibraryMain, ChangeFileExt)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/srv/bin/pricelevels-server", "/srv/bin/pricelevels-server.err"},
        {"/srv/bin/host.exe", "/srv/bin/host.err"},
        {"/srv/bin.d/host", "/srv/bin.d/host.err"},
        {"/srv/bin/host.tar.gz", "/srv/bin/host.tar.err"},
        {"host", "host.err"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(ChangeFileExt(path, ".err"), expected) << path;

    char exe[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    ASSERT_GT(n, 0);
    EXPECT_EQ(ErrorFileName(), ChangeFileExt(std::string(exe, static_cast<std::size_t>(n)), ".err"));
}

TEST(LibraryMain, StartOutsideALibraryFailsIntoTheErrorFile)
{
    const std::string file = ErrorFileName();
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
    EXPECT_EQ(text.str(), "Error: ISAPI version must be a library.\r\n"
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
    ModuleIsLibrary = false;
}
