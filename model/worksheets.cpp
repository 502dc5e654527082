#include "model/worksheets.h"

#include <algorithm>
#include <string>

#include "base/host_conversions.h"
#include "model/workbook.h"

namespace tarnwick {

TXLSWorkSheets::TXLSWorkSheets(TXLSWorkbook& workbook) : workbook_(workbook) {}

TXLSWorkSheets::~TXLSWorkSheets() = default;

IXLSWorksheet* TXLSWorkSheets::Item(int index) const {
  if (index < 1 || index > Count()) return nullptr;
  return items_[index - 1].get();
}

int TXLSWorkSheets::IndexOf(std::u16string_view name) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i]->Name() == name) return i + 1;
  return -1;
}

int32_t TXLSWorkSheets::SheetIdOf(std::u16string_view name) const {
  const int index = IndexOf(name);
  return index < 0 ? -1 : items_[index - 1]->SheetId();
}

int TXLSWorkSheets::IndexOfSheetId(int32_t sheetId) const {
  for (int i = 0; i < Count(); ++i)
    if (items_[i]->SheetId() == sheetId) return i + 1;
  return -1;
}

std::u16string TXLSWorkSheets::NameOfSheetId(int32_t sheetId) const {
  const int index = IndexOfSheetId(sheetId);
  return index < 0 ? std::u16string() : items_[index - 1]->Name();
}

IXLSWorksheet* TXLSWorkSheets::Add() {
  return InsertSheet(Count() + 1);
}

IXLSWorksheet* TXLSWorkSheets::Add(IXLSWorksheet* before, IXLSWorksheet* after) {
  return Add(before, after, 1);
}

IXLSWorksheet* TXLSWorkSheets::Add(IXLSWorksheet* before, IXLSWorksheet* after, int count) {
  return Add(before, after, count, TXLSVariant());
}

IXLSWorksheet* TXLSWorkSheets::Add(IXLSWorksheet* before, IXLSWorksheet* after, int count,
                                   const TXLSVariant& /*type*/) {
  int point = Count() + 1;
  if (before)
    point = before->Index();
  else if (after)
    point = after->Index() + 1;
  IXLSWorksheet* last = nullptr;
  for (int i = 0; i < count; ++i) last = InsertSheet(point + i);
  return last;
}

IXLSWorksheet* TXLSWorkSheets::AddBefore(int index) {
  return InsertSheet(index >= 1 && index <= Count() ? index : Count() + 1);
}

IXLSWorksheet* TXLSWorkSheets::AddBefore(std::u16string_view name) {
  return AddBefore(IndexOf(name));
}

IXLSWorksheet* TXLSWorkSheets::AddBefore(IXLSWorksheet* sheet) {
  return Add(sheet, nullptr);
}

IXLSWorksheet* TXLSWorkSheets::AddAfter(int index) {
  return InsertSheet(index >= 1 && index <= Count() ? index + 1 : Count() + 1);
}

IXLSWorksheet* TXLSWorkSheets::AddAfter(std::u16string_view name) {
  return AddAfter(IndexOf(name));
}

IXLSWorksheet* TXLSWorkSheets::AddAfter(IXLSWorksheet* sheet) {
  return Add(nullptr, sheet);
}

void TXLSWorkSheets::Delete(int index) {
  if (index < 1 || index > Count()) return;
  std::unique_ptr<IXLSWorksheet> sheet = std::move(items_[index - 1]);
  items_.erase(items_.begin() + (index - 1));
  for (int i = index - 1; i < Count(); ++i) items_[i]->SetIndex(static_cast<uint16_t>(i + 1));
  if (active_ == sheet.get()) {
    active_ = nullptr;
    if (Count() > 0) items_[0]->Activate();
  }
  // Formulas that referred to the sheet, or to a sheet range it was part of,
  // must not keep their cached values.
  workbook_.AdvanceRecalcStamp();
}

bool TXLSWorkSheets::CheckSheetName(std::u16string_view name, int exceptPosition) const {
  if (name.size() >= 32) return false;
  if (WideToAnsi(name).find_first_of("[]:*?/\\") != std::string::npos) return false;
  for (int i = 0; i < Count(); ++i)
    if (i + 1 != exceptPosition && items_[i]->Name() == name) return false;
  return true;
}

std::u16string TXLSWorkSheets::DefaultSheetName() const {
  const std::u16string& prefix = workbook_.SheetNamePrefix();
  for (int n = Count() + 1;; ++n) {
    std::u16string candidate = prefix + AnsiToWide(std::to_string(n));
    if (CheckSheetName(candidate, 0)) return candidate;
  }
}

IXLSWorksheet* TXLSWorkSheets::InsertSheet(int position) {
  // A Before or After sheet of another collection could name a position
  // beyond this one; such sheets go to the end.
  if (position < 1 || position > Count() + 1) position = Count() + 1;
  std::u16string name = DefaultSheetName();
  auto sheet = std::make_unique<IXLSWorksheet>(workbook_);
  sheet->SetSheetId(++next_sheet_id_);
  sheet->AssignName(std::move(name));
  IXLSWorksheet* added = sheet.get();
  items_.insert(items_.begin() + (position - 1), std::move(sheet));
  for (int i = position - 1; i < Count(); ++i) items_[i]->SetIndex(static_cast<uint16_t>(i + 1));
  if (Count() == 1) added->Activate();
  // A new sheet inside a 3-D range changes what that range sums.
  workbook_.AdvanceRecalcStamp();
  return added;
}

}  // namespace tarnwick
