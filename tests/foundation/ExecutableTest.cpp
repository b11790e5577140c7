// The executable's path: the whole absolute path of this test program.

#include "foundation/Executable.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(ExecutablePath, IsThisProgramWhole)
{
    const std::optional<std::string> path = ExecutablePath();
    ASSERT_TRUE(path.has_value());
    ASSERT_FALSE(path->empty());
    EXPECT_EQ(path->front(), '/');
    EXPECT_EQ(path->substr(path->rfind('/') + 1), "foundation_tests");
    struct stat s {};
    EXPECT_EQ(stat(path->c_str(), &s), 0) << *path;
}
