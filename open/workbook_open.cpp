// Opening a workbook file through the workbook reader.
#include "open/workbook_open.h"

#include "base/host_conversions.h"
#include "model/workbook.h"
#include "reader/workbook_reader.h"

namespace tarnwick {

int OpenWorkbook(TXLSWorkbook& workbook, const std::u16string& fileName, const char** reason) {
  int format = 0;
  const TReadResult result = ReadWorkbookFile(workbook, fileName, format);
  if (reason) *reason = result.Reason();
  if (result.Ok()) {
    workbook.SetFileFormat(format);
    workbook.SetLoadedFormat(format);
    workbook.SetFileName(WideToAnsi(fileName));
  }
  return ReadCodeNumber(result.Code());
}

}  // namespace tarnwick
