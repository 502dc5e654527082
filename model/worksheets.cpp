/*
 * Keeps the sheets in tab order together with three indexes over them: by name, by id, and the
 * numbers taken by default names. The Add variants come down to InsertSheet, which names, places,
 * renumbers and indexes a sheet; Delete undoes this. The name and id maps hold sheet pointers, not
 * positions, so after an insertion or removal only each sheet's own Index has to be brought up to
 * date. A sheet's name must change between UnindexName and IndexName, or the indexes fall out of
 * step with it.
 */
#include "model/worksheets.h"

#include <algorithm>
#include <iterator>
#include <string>

#include "base/host_conversions.h"
#include "model/workbook.h"

namespace tarnwick {

namespace {

// Runs of numbers: first -> last, maximal (no two runs touch).
using TNumberRuns = std::map<uint64_t, uint64_t>;

// Adds n so that runs stay maximal. With 1-3 and 5-5, adding 4 stretches the first run to 4, sees
// that the next begins at 5, and joins both into 1-5. A number already held changes nothing.
void AddNumber(TNumberRuns& runs, uint64_t n) {
  auto next = runs.upper_bound(n);
  if (next != runs.begin()) {
    const auto before = std::prev(next);
    if (before->second >= n) return;
    if (before->second + 1 == n) {
      before->second = n;
      if (next != runs.end() && next->first == n + 1) {
        before->second = next->second;
        runs.erase(next);
      }
      return;
    }
  }
  if (next != runs.end() && next->first == n + 1) {
    // A run is keyed by its first number, so growing it downwards means taking it out and entering
    // it again under n.
    const uint64_t last = next->second;
    runs.erase(next);
    runs.emplace(n, last);
    return;
  }
  runs.emplace(n, n);
}

void RemoveNumber(TNumberRuns& runs, uint64_t n) {
  auto run = runs.upper_bound(n);
  if (run == runs.begin()) return;
  --run;
  if (run->second < n) return;
  // Both ends are copied because erasing the run invalidates the iterator. Removing 3 from 1-5
  // leaves 1-2 and 4-5; removing an end leaves one run, and a run of one number vanishes.
  const uint64_t first = run->first;
  const uint64_t last = run->second;
  runs.erase(run);
  if (first < n) runs.emplace(first, n - 1);
  if (n < last) runs.emplace(n + 1, last);
}

// The least number at or above start that no run holds.
uint64_t FirstFree(const TNumberRuns& runs, uint64_t start) {
  // Only the last run beginning at or before start can hold it. As runs never touch, the number
  // after that run is free: with 1-3 and 5-5, start 2 gives 4.
  auto run = runs.upper_bound(start);
  if (run == runs.begin()) return start;
  --run;
  return run->second >= start ? run->second + 1 : start;
}

}  // namespace

TXLSWorkSheets::TXLSWorkSheets(TXLSWorkbook& workbook) : workbook_(workbook) {}

TXLSWorkSheets::~TXLSWorkSheets() = default;

IXLSWorksheet* TXLSWorkSheets::Item(int index) const {
  if (index < 1 || index > Count()) return nullptr;
  return items_[index - 1].get();
}

int TXLSWorkSheets::IndexOf(std::u16string_view name) const {
  const auto found = by_name_.find(std::u16string(name));
  return found == by_name_.end() ? -1 : found->second->Index();
}

int32_t TXLSWorkSheets::SheetIdOf(std::u16string_view name) const {
  const auto found = by_name_.find(std::u16string(name));
  return found == by_name_.end() ? -1 : found->second->SheetId();
}

int TXLSWorkSheets::IndexOfSheetId(int32_t sheetId) const {
  const auto found = by_id_.find(sheetId);
  return found == by_id_.end() ? -1 : found->second->Index();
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
  // before wins when both are given. Three sheets before the one at position 2 take positions 2, 3
  // and 4, and that sheet moves to 5.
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
  // An unknown name gives -1, which is outside 1..Count, so the new sheet goes to the end.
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
  // The local pointer keeps the sheet alive to the end of the method, since its name, id and
  // address are still needed below.
  std::unique_ptr<IXLSWorksheet> sheet = std::move(items_[index - 1]);
  items_.erase(items_.begin() + (index - 1));
  UnindexName(*sheet);
  by_id_.erase(sheet->SheetId());
  for (int i = index - 1; i < Count(); ++i) items_[i]->SetIndex(i + 1);
  if (active_ == sheet.get()) {
    active_ = nullptr;
    // Activate walks the collection by position, so it runs after the sheet has left items_ and
    // the rest are renumbered.
    if (Count() > 0) items_[0]->Activate();
  }
  // Formulas that referred to the sheet, or to a sheet range it was part of,
  // must not keep their cached values.
  workbook_.AdvanceRecalcStamp();
}

bool TXLSWorkSheets::CheckSheetName(std::u16string_view name, int exceptPosition) const {
  if (name.size() >= 32) return false;
  if (WideToAnsi(name).find_first_of("[]:*?/\\") != std::string::npos) return false;
  const auto found = by_name_.find(std::u16string(name));
  // A sheet at position 2 may be given its own name again; an exceptPosition of 0 exempts no
  // sheet.
  return found == by_name_.end() || found->second->Index() == exceptPosition;
}

std::u16string TXLSWorkSheets::DefaultSheetName() const {
  const std::u16string& prefix = workbook_.SheetNamePrefix();
  // The search starts at Count + 1, not at the lowest gap: with numbers 1, 2 and 4 taken by three
  // sheets it starts at 4 and gives 5, leaving 3 unused.
  for (uint64_t n = FirstFree(default_runs_, static_cast<uint64_t>(Count()) + 1);;
       n = FirstFree(default_runs_, n + 1)) {
    std::u16string candidate = prefix + AnsiToWide(std::to_string(n));
    if (CheckSheetName(candidate, 0)) return candidate;
  }
}

void TXLSWorkSheets::Rename(IXLSWorksheet& sheet, const std::u16string& name) {
  if (!CheckSheetName(name, sheet.Index())) return;
  // UnindexName looks the sheet up by its current name, so it must come before AssignName.
  UnindexName(sheet);
  sheet.AssignName(name);
  IndexName(sheet);
}

void TXLSWorkSheets::IndexName(IXLSWorksheet& sheet) {
  by_name_[sheet.Name()] = &sheet;
  if (const uint64_t n = DefaultNumberOf(sheet.Name())) AddNumber(default_runs_, n);
}

void TXLSWorkSheets::UnindexName(const IXLSWorksheet& sheet) {
  const auto found = by_name_.find(sheet.Name());
  if (found == by_name_.end() || found->second != &sheet) return;
  by_name_.erase(found);
  if (const uint64_t n = DefaultNumberOf(sheet.Name())) RemoveNumber(default_runs_, n);
}

uint64_t TXLSWorkSheets::DefaultNumberOf(std::u16string_view name) const {
  const std::u16string& prefix = workbook_.SheetNamePrefix();
  // A leading zero is refused because std::to_string never writes one for a positive number. At
  // most 18 digits keep n below 10^18, so the sum below cannot overflow.
  if (name.size() <= prefix.size() || name.size() > prefix.size() + 18 ||
      name.substr(0, prefix.size()) != prefix || name[prefix.size()] == u'0')
    return 0;
  uint64_t n = 0;
  for (char16_t c : name.substr(prefix.size())) {
    if (c < u'0' || c > u'9') return 0;
    n = n * 10 + static_cast<uint64_t>(c - u'0');
  }
  return n;
}

IXLSWorksheet* TXLSWorkSheets::InsertSheet(int position) {
  // A Before or After sheet of another collection could name a position
  // beyond this one; such sheets go to the end.
  if (position < 1 || position > Count() + 1) position = Count() + 1;
  // Chosen before the sheet is inserted, so Count does not include it yet and the search for a
  // first sheet's number starts at 1.
  std::u16string name = DefaultSheetName();
  auto sheet = std::make_unique<IXLSWorksheet>(workbook_);
  sheet->SetSheetId(++next_sheet_id_);
  sheet->AssignName(std::move(name));
  IXLSWorksheet* added = sheet.get();
  items_.insert(items_.begin() + (position - 1), std::move(sheet));
  // Sheets from the insertion point on have moved one place right; those before it keep their
  // positions.
  for (int i = position - 1; i < Count(); ++i) items_[i]->SetIndex(i + 1);
  IndexName(*added);
  by_id_[added->SheetId()] = added;
  if (Count() == 1) added->Activate();
  // A new sheet inside a 3-D range changes what that range sums.
  workbook_.AdvanceRecalcStamp();
  return added;
}

}  // namespace tarnwick
