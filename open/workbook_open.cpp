// Opening a workbook file through the workbook reader.
#include "open/workbook_open.h"

#include "base/host_conversions.h"
#include "model/workbook.h"
#include "reader/workbook_reader.h"

namespace tarnwick {

int OpenWorkbook(TXLSWorkbook& workbook, const std::u16string& fileName) {
  int format = 0;
  const int result = ReadWorkbookFile(workbook, fileName, format);
  if (result == kReadOk) {
    workbook.SetFileFormat(format);
    workbook.SetLoadedFormat(format);
    workbook.SetFileName(WideToAnsi(fileName));
  }
  return result;
}

}  // namespace tarnwick
