// Every way a read fails names its structure: the same small workbook,
// damaged one way per case, gives its code and its reason.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "hostile_support.h"
#include "support/cfb_writer.h"

namespace tarnwick::test {
namespace {

struct ReasonCase {
  const char* name;
  std::function<std::vector<uint8_t>()> file;
  int result;
  const char* reason;
};

BiffBuilder& Globals(BiffBuilder& b) {
  return b.Bof(biff::kBiff8, biff::kGlobals).BoundSheet(u"Sheet1");
}

const ReasonCase kReasonCases[] = {
    {"Sound", [] { return OneSheetFile([](BiffBuilder& b) { b.Number(0, 0, 15, 1); }); }, 1, ""},
    {"BodyCutShort",
     [] {
       BiffBuilder b;
       Globals(b).Eof().Bof(biff::kBiff8, biff::kWorksheet);
       std::vector<uint8_t> stream = b.Bytes();
       stream.insert(stream.end(), {0x03, 0x02, 14, 0, 0, 0});  // NUMBER header, 2 of 14 bytes
       return CfbWriter().AddStream("Workbook", stream).Build();
     },
     -1, "record body cut short by the end of the stream"},
    {"NoClosingEof",
     [] {
       BiffBuilder b;
       Globals(b).Eof().Bof(biff::kBiff8, biff::kWorksheet).Number(0, 0, 15, 1);
       return WorkbookFile(b);
     },
     100, "workbook stream ends inside a substream"},
    {"BofWithoutVersion",
     [] {
       BiffBuilder b;
       b.Bof(0x0400, biff::kGlobals).Eof();
       return WorkbookFile(b);
     },
     -1, "BOF before any BIFF version is known"},
    {"FontOfTheWrongLength",
     [] {
       BiffBuilder b;
       Globals(b).Record(biff::kFont, std::vector<uint8_t>(3, 0)).Eof();
       return WorkbookFile(b);
     },
     -1, "FONT record of the wrong length"},
    {"FilePassWithoutBody",
     [] {
       BiffBuilder b;
       Globals(b).Record(biff::kFilePass, std::vector<uint8_t>()).Eof();
       return WorkbookFile(b);
     },
     -4, "FILEPASS record without body"},
    {"FilePassOfAnotherMethod",
     [] {
       BiffBuilder b;
       Globals(b).Record(biff::kFilePass, Words({0, 0x1234, 0x5678})).Eof();
       return WorkbookFile(b);
     },
     -4, "FILEPASS method or password the default password does not open"},
    {"NoWorkbookStream",
     [] {
       BiffBuilder b;
       Globals(b).Eof();
       return CfbWriter().AddStream("Other", b.Bytes()).Build();
     },
     -3, "no Workbook or Book stream"},
    {"NoCompoundFile", [] { return std::vector<uint8_t>(600, 0); }, -2,
     "no compound file signature"},
};

class FailureReasons : public ::testing::TestWithParam<ReasonCase> {};

TEST_P(FailureReasons, NameTheirStructure) {
  const ReadOutcome outcome = ReadWorkbookBytes(GetParam().file());
  EXPECT_EQ(outcome.result, GetParam().result);
  EXPECT_EQ(outcome.reason, GetParam().reason);
}

INSTANTIATE_TEST_SUITE_P(Cases, FailureReasons, ::testing::ValuesIn(kReasonCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
