/*
 * Checks that the system data path is a non-empty folder path ending in a slash and that the
 * default grid path is built on it.
 */
#include "paths/install_paths.h"

#include <string>

#include <gtest/gtest.h>

namespace quillon {
namespace {

TEST(SystemPath, IsTheDataFolderBesideTheExecutablesFolder) {
    const std::string path = GetSystemPath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.back(), '/');
    EXPECT_NE(path.rfind("/share/quillon/"), std::string::npos) << path;
    EXPECT_EQ(DefaultGridPath(), path + "Zarnscr.dat");
}

}  // namespace
}  // namespace quillon
