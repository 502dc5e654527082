// Every input a fuzz target once failed on, fed again through the same code
// path (fuzz/fuzz_inputs.h): each must now return normally, which under the
// sanitizers also means without a bad memory access or undefined behaviour.
// The fixture workbooks go through the workbook and compound (or package)
// paths too, so the paths themselves stay exercised on valid files.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "support/fixtures.h"

namespace tarnwick::fuzz {
namespace {

namespace fs = std::filesystem;

using Path = void (*)(std::span<const uint8_t>);

struct Target {
  const char* name;
  Path run;
};

const Target kTargets[] = {
    {"workbook", RunWorkbookInput},
    {"compound", RunCompoundInput},
    {"package", RunPackageInput},
    {"worksheet", RunWorksheetInput},
    {"content", RunContentInput},
    {"formula", RunFormulaInput},
    {"ooxml_formula", RunOoxmlFormulaInput},
    {"settings", RunSettingsInput},
};

std::vector<uint8_t> ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The files of a folder in name order; none when it does not exist.
std::vector<fs::path> FilesIn(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(folder, error)) {
    if (entry.is_regular_file() && entry.path().filename().string()[0] != '.')
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

class FuzzReplay : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, EveryRegressionInputReturnsNormally) {
  const fs::path folder = fs::path(TARNWICK_FUZZ_REGRESSIONS) / GetParam().name;
  for (const fs::path& file : FilesIn(folder)) {
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> bytes = ReadFile(file);
    GetParam().run(bytes);
  }
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, ::testing::ValuesIn(kTargets),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FuzzReplayFixtures, FixtureWorkbooksGoThroughTheWorkbookAndCompoundPaths) {
  const std::vector<fs::path> files = FilesIn(test::FixturePath(""));
  size_t workbooks = 0;
  for (const fs::path& file : files) {
    if (file.extension() != ".xls") continue;
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> bytes = ReadFile(file);
    RunWorkbookInput(bytes);
    RunCompoundInput(bytes);
    ++workbooks;
  }
  EXPECT_GT(workbooks, 10u);
}

TEST(FuzzReplayFixtures, XlsxFixturesGoThroughTheWorkbookAndPackagePaths) {
  size_t packages = 0;
  for (const fs::path& file : FilesIn(test::FixturePath(""))) {
    if (file.extension() != ".xlsx") continue;
    SCOPED_TRACE(file.string());
    const std::vector<uint8_t> bytes = ReadFile(file);
    RunWorkbookInput(bytes);
    RunPackageInput(bytes);
    ++packages;
  }
  EXPECT_GT(packages, 10u);
}

}  // namespace
}  // namespace tarnwick::fuzz
