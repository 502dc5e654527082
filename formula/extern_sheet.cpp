// The external sheet table of 3-D references.
#include "formula/extern_sheet.h"

#include <string>
#include <utility>

#include "base/hash_decimal_key.h"

namespace tarnwick {

namespace {

// Keeps numbered pairs of sheet ids and turns them back into current positions and names. Register
// stores a pair both in the hash, by number, and in range_index_, by the key built here, which is
// how a repeated range gets its old number back. Lookups go through Item and ask the callbacks
// again each time. The save index calls rely on the order PrepareSave last built, so it must run
// before them.
std::u16string RangeKey(int32_t firstId, int32_t lastId) {
  const std::string key = std::to_string(firstId) + ":" + std::to_string(lastId);
  return std::u16string(key.begin(), key.end());
}

}  // namespace

TXLSExternSheet::TXLSExternSheet(SheetIdOfFunc sheetIdOf, IndexOfSheetIdFunc indexOfSheetId,
                                 SheetNameAtFunc sheetNameAt)
    : sheet_id_of_(std::move(sheetIdOf)),
      index_of_sheet_id_(std::move(indexOfSheetId)),
      sheet_name_at_(std::move(sheetNameAt)) {}

// The static_casts on what Find and FindOrAdd return rely on entries being made here.
std::unique_ptr<THashEntry> TXLSExternSheet::CreateEntry() const {
  return std::make_unique<TXLSExternSheetItem>();
}

int32_t TXLSExternSheet::SheetIdOf(const std::u16string& name) const {
  return sheet_id_of_ ? sheet_id_of_(name) : -1;
}

int32_t TXLSExternSheet::IndexOfSheetId(int32_t sheetId) const {
  return index_of_sheet_id_ ? index_of_sheet_id_(sheetId) : -1;
}

std::u16string TXLSExternSheet::SheetNameAt(int32_t position) const {
  return sheet_name_at_ ? sheet_name_at_(position) : std::u16string();
}

const TXLSExternSheetItem* TXLSExternSheet::Item(int32_t number) const {
  // Refused before the cast, which would turn -1 into the key 4294967295.
  if (number <= 0) return nullptr;
  return static_cast<const TXLSExternSheetItem*>(Find(TDecimalKey(static_cast<uint32_t>(number))));
}

int32_t TXLSExternSheet::Register(int32_t number, const std::u16string& firstName,
                                  const std::u16string& lastName) {
  int32_t firstId = SheetIdOf(firstName);
  // Both names are resolved before anything is stored, so a failure leaves the table unchanged.
  if (firstId <= 0) return -1;
  int32_t lastId = firstId;
  if (!lastName.empty() && lastName != firstName) {
    lastId = SheetIdOf(lastName);
    if (lastId <= 0) return -1;
  }
  // Ids 7 and 3 become 3 and 7, so that a range named from either end has the one key "3:7".
  if (lastId < firstId) std::swap(firstId, lastId);
  const std::u16string key = RangeKey(firstId, lastId);
  if (number <= 0) {
    const int32_t known = range_index_.GetValue(key);
    if (known > 0) return known;
    number = ++highest_;
  } else if (highest_ < number) {
    // Keeps new numbers clear of given ones: after an entry stored under 9, the next new one is
    // 10.
    highest_ = number;
  }
  auto* item =
      static_cast<TXLSExternSheetItem*>(FindOrAdd(TDecimalKey(static_cast<uint32_t>(number))));
  item->FirstSheetId = firstId;
  item->LastSheetId = lastId;
  range_index_.SetValue(key, number);
  return number;
}

int32_t TXLSExternSheet::FindOrAddByNames(const std::u16string& firstName,
                                          const std::u16string& lastName) {
  // The -1 makes Register reuse the range's number or take a new one.
  return Register(-1, firstName, lastName);
}

int32_t TXLSExternSheet::RegisterAt(int32_t number, int32_t firstPosition, int32_t lastPosition) {
  return Register(number, SheetNameAt(firstPosition), SheetNameAt(lastPosition));
}

int32_t TXLSExternSheet::FindOrAddByPositions(int32_t firstPosition, int32_t lastPosition) {
  return RegisterAt(-1, firstPosition, lastPosition);
}

int32_t TXLSExternSheet::GetSheetRange(int32_t number, int32_t& first, int32_t& last) const {
  const TXLSExternSheetItem* item = Item(number);
  if (!item) return -1;
  const int32_t a = IndexOfSheetId(item->FirstSheetId);
  const int32_t b = item->LastSheetId == item->FirstSheetId ? a : IndexOfSheetId(item->LastSheetId);
  if (a <= 0 || b <= 0) return -1;
  // Id order need not be sheet order: ids 3 and 7 now at positions 4 and 2 give first 2 and last
  // 4.
  first = a < b ? a : b;
  last = a < b ? b : a;
  return 1;
}

int32_t TXLSExternSheet::GetSheetText(int32_t number, std::u16string& text) const {
  int32_t first = 0;
  int32_t last = 0;
  if (GetSheetRange(number, first, last) != 1) return -1;
  const std::u16string firstName = SheetNameAt(first);
  if (firstName.empty()) return -1;
  std::u16string result = u"'" + firstName + u"'";
  if (last != first) {
    const std::u16string lastName = SheetNameAt(last);
    if (lastName.empty()) return -1;
    result += u":'" + lastName + u"'";
  }
  // Assigned only once both names are known, so a failure leaves the caller's text as it was.
  text = std::move(result);
  return 1;
}

void TXLSExternSheet::PrepareSave() {
  save_order_.clear();
  for (const std::string& key : Keys()) {
    const int32_t number = static_cast<int32_t>(std::stoul(key));
    // The key comes from Keys(), so this finds an entry and adds none; it is used because Item
    // gives only a const pointer.
    auto* item =
        static_cast<TXLSExternSheetItem*>(FindOrAdd(TDecimalKey(static_cast<uint32_t>(number))));
    int32_t first = 0;
    int32_t last = 0;
    if (GetSheetRange(number, first, last) == 1) {
      item->FirstPosition = first;
      item->LastPosition = last;
      save_order_.push_back(number);
      // Taken after the push, so the first entry saved gets 1.
      item->SaveIndex = static_cast<int32_t>(save_order_.size());
    } else {
      // Wipes what an earlier PrepareSave set while the sheets still existed.
      item->FirstPosition = -1;
      item->LastPosition = -1;
      item->SaveIndex = -1;
    }
  }
}

int32_t TXLSExternSheet::GetSaveIndex(int32_t number) const {
  const TXLSExternSheetItem* item = Item(number);
  return item ? item->SaveIndex : -1;
}

int32_t TXLSExternSheet::GetSheetRangeBySaveIndex(int32_t saveIndex, int32_t& first,
                                                  int32_t& last) const {
  if (saveIndex < 1 || static_cast<size_t>(saveIndex) > save_order_.size()) return -1;
  // Only the entry number is remembered; the range is looked up anew and fails if a sheet has gone
  // since PrepareSave.
  return GetSheetRange(save_order_[static_cast<size_t>(saveIndex) - 1], first, last);
}

}  // namespace tarnwick
