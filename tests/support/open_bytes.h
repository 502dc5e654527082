// Opening a workbook built in a test through OpenWorkbook, as every caller
// opens a file.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tarnwick {
class TXLSWorkbook;
}

namespace tarnwick::test {

// Writes bytes to a file of the running test's own (ctest runs a binary's
// tests side by side), named with extension, opens it and removes it.
// Returns OpenWorkbook's code.
int OpenBytes(TXLSWorkbook& workbook, const std::vector<uint8_t>& bytes,
              std::string_view extension);

}  // namespace tarnwick::test
