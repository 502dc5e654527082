/*
 * Puts a test's bytes on disk only for the length of one OpenWorkbook call, since that function
 * takes a path and not a buffer.
 */
#include "support/open_bytes.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "open/workbook_open.h"

namespace tarnwick::test {

int OpenBytes(TXLSWorkbook& workbook, const std::vector<uint8_t>& bytes,
              std::string_view extension) {
  const std::string path = testing::TempDir() + "/open_bytes_" +
                           testing::UnitTest::GetInstance()->current_test_info()->name() + "." +
                           std::string(extension);
  {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // Each byte of the path becomes one UTF-16 unit, so the temporary folder and test name must be
  // ASCII.
  const int result = OpenWorkbook(workbook, std::u16string(path.begin(), path.end()));
  std::remove(path.c_str());
  return result;
}

}  // namespace tarnwick::test
