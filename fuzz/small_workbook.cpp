/*
 * Fills a new workbook with formulas that depend on one another within and across sheets, naming
 * the sheets first so that the names the formulas use already exist.
 */
#include "fuzz/small_workbook.h"

#include "model/range.h"
#include "model/worksheet.h"
#include "model/worksheets.h"

namespace tarnwick::fuzz {

TXLSRef<TXLSWorkbook> SmallWorkbook() {
  TXLSRef<TXLSWorkbook> book(new TXLSWorkbook);
  IXLSWorksheet& first = *book->Worksheets().Add();
  IXLSWorksheet& second = *book->Worksheets().Add();
  IXLSWorksheet& third = *book->Worksheets().Add();
  first.SetName(u"Sheet1");
  second.SetName(u"Sheet2");
  third.SetName(u"My Sheet");
  auto put = [](IXLSWorksheet& sheet, int row, int col, const TXLSVariant& value) {
    sheet.Cells()->Item(row, col)->SetValue(value);
  };
  put(first, 1, 1, TXLSVariant::Double(1));
  put(first, 2, 1, TXLSVariant::Double(2.5));
  put(first, 3, 1, TXLSVariant::Wide(u"'text"));
  put(first, 4, 1, TXLSVariant::Wide(u"'2"));
  put(first, 5, 1, TXLSVariant::Date(45366.5));
  put(first, 1, 2, TXLSVariant::Wide(u"=A1+A2"));
  put(first, 2, 2, TXLSVariant::Wide(u"=SUM(A1:A5;C1)"));
  // Starts a chain from C1: with C1 = 3, B3 is 6, B4 is 6 + -7 = -1, and B5 takes B4.
  put(first, 3, 2, TXLSVariant::Wide(u"=C1*2"));
  put(first, 4, 2, TXLSVariant::Wide(u"=B3+Sheet2!A1"));
  // With C1 not above 0 this reads 'My Sheet'!B2, whose sum covers this cell too: a circular
  // reference.
  put(first, 5, 2, TXLSVariant::Wide(u"=IF(C1>0;B4;'My Sheet'!B2)"));
  put(second, 1, 1, TXLSVariant::Double(-7));
  put(second, 2, 1, TXLSVariant::Wide(u"=Sheet1!C1&\"x\""));
  put(third, 2, 2, TXLSVariant::Wide(u"=SUM(Sheet1:Sheet2!A1:C5)"));
  return book;
}

}  // namespace tarnwick::fuzz
