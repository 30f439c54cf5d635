#pragma once

// A folder of a test's own for the files it writes, and reading them back.

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <unistd.h>

#include <gtest/gtest.h>

namespace quillon::test {

// The whole of a file's bytes ("" when it cannot be read).
inline std::string ReadAll(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A fixture whose every test starts in a fresh, empty folder under the
// temporary folder, named prefix-PID-TEST (so tests running side by side, even
// from two processes, never share one), and removed with all it holds after
// the test, read-only parts included. A fixture that overrides SetUp or
// TearDown calls these first.
class FolderTest : public ::testing::Test {
protected:
    explicit FolderTest(std::string prefix) : prefix_(std::move(prefix)) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        dir_ = fs::temp_directory_path() / (prefix_ + "-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        namespace fs = std::filesystem;
        std::error_code ignored;
        fs::permissions(dir_, fs::perms::owner_all, fs::perm_options::add, ignored);
        fs::remove_all(dir_, ignored);
    }

    // name inside the folder.
    std::string Path(const std::string &name) const { return (dir_ / name).string(); }
    // Writes bytes as the file name inside the folder.
    void Write(const std::string &name, const std::string &bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }

    std::filesystem::path dir_;

private:
    std::string prefix_;
};

}  // namespace quillon::test
