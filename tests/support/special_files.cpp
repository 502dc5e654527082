/*
 * Makes file system objects for tests. A failed call is reported as a test failure and the path is
 * returned all the same, so the test runs on; TempFolder removes whatever was made inside it.
 */
#include "support/special_files.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace tarnwick::test {

TempFolder::TempFolder() {
  std::string pattern = (std::filesystem::temp_directory_path() / "tarnwick-test-XXXXXX").string();
  // mkdtemp fills in the X's in place. On failure path_ stays empty, and the destructor then
  // removes nothing.
  if (mkdtemp(pattern.data())) path_ = pattern;
  EXPECT_FALSE(path_.empty());
}

TempFolder::~TempFolder() {
  std::error_code error;
  if (!path_.empty()) std::filesystem::remove_all(path_, error);
}

std::string MakeFifo(const std::string& path) {
  EXPECT_EQ(mkfifo(path.c_str(), 0600), 0) << path;
  return path;
}

std::string MakeFolder(const std::string& path) {
  EXPECT_TRUE(std::filesystem::create_directory(path)) << path;
  return path;
}

std::string MakeSparseFile(const std::string& path, uint64_t size,
                           const std::vector<uint8_t>& head) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  EXPECT_GE(fd, 0) << path;
  if (fd < 0) return path;
  EXPECT_EQ(::write(fd, head.data(), head.size()), static_cast<ssize_t>(head.size()));
  // Growing the file past head leaves a hole that reads as zeros.
  EXPECT_EQ(::ftruncate(fd, static_cast<off_t>(size)), 0);
  ::close(fd);
  return path;
}

}  // namespace tarnwick::test
