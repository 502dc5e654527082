// The workbook's external sheet table: numbered entries naming the first and
// last sheet of the 3-D references in formulas.
//
// Entries hold sheet ids, which never change, so a reference keeps its
// sheets when they are moved or renamed and stops resolving when one of them
// is deleted; positions and names are looked up through the three sheet
// callbacks at every use. Entry numbers are 1-based and are the table's keys
// as decimal text.
//
// Beside the entries, the table keeps the names of a BIFF workbook's NAME
// records in record order, which name tokens refer to by their 1-based
// number (a call of a function .xls has no id for goes through one).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/hash.h"
#include "base/hash_tables.h"

namespace tarnwick {

struct TXLSExternSheetItem : THashEntry {
  int32_t FirstSheetId = 0;  // FirstSheetId <= LastSheetId
  int32_t LastSheetId = 0;
  int32_t SaveIndex = -1;  // 1-based place in the save order, set by PrepareSave
  int32_t FirstPosition = -1;
  int32_t LastPosition = -1;
};

class TXLSExternSheet : public THash {
 public:
  // Id of the sheet with a name, or -1.
  using SheetIdOfFunc = std::function<int32_t(const std::u16string& name)>;
  // 1-based position of the sheet with an id, or -1.
  using IndexOfSheetIdFunc = std::function<int32_t(int32_t sheetId)>;
  // Name of the sheet at a 1-based position, or the empty string.
  using SheetNameAtFunc = std::function<std::u16string(int32_t position)>;

  // Callbacks left empty answer -1 or the empty string.
  TXLSExternSheet(SheetIdOfFunc sheetIdOf = {}, IndexOfSheetIdFunc indexOfSheetId = {},
                  SheetNameAtFunc sheetNameAt = {});

  // Stores the sheet range firstName..lastName (lastName empty or equal: one
  // sheet; ids ordered) under number, or, when number <= 0, under the entry
  // that already holds that range or a new number above the highest one.
  // Returns the entry number, or -1 when a name is no sheet.
  int32_t Register(int32_t number, const std::u16string& firstName, const std::u16string& lastName);
  int32_t FindOrAddByNames(const std::u16string& firstName, const std::u16string& lastName);
  // Register with the names of the sheets at 1-based positions.
  int32_t RegisterAt(int32_t number, int32_t firstPosition, int32_t lastPosition);
  int32_t FindOrAddByPositions(int32_t firstPosition, int32_t lastPosition);

  // 1 with the current positions of the entry's sheets (first <= last), or
  // -1 when there is no such entry or one of its sheets is gone.
  int32_t GetSheetRange(int32_t number, int32_t& first, int32_t& last) const;
  // 1 with 'First' or 'First':'Last' (names always quoted), or -1.
  int32_t GetSheetText(int32_t number, std::u16string& text) const;

  // Saving: PrepareSave numbers the resolvable entries in Keys() order.
  void PrepareSave();
  // The entry's SaveIndex, or -1 when there is no entry.
  int32_t GetSaveIndex(int32_t number) const;
  // GetSheetRange of the entry at a 1-based place of the save order.
  int32_t GetSheetRangeBySaveIndex(int32_t saveIndex, int32_t& first, int32_t& last) const;

  int32_t HighestNumber() const { return highest_; }

  // Appends the name of the next NAME record.
  void AddName(std::string name) { names_.push_back(std::move(name)); }
  // The name numbered number (1-based), or nullptr.
  const std::string* NameAt(int32_t number) const {
    return number >= 1 && static_cast<size_t>(number) <= names_.size()
               ? &names_[static_cast<size_t>(number) - 1]
               : nullptr;
  }

 protected:
  std::unique_ptr<THashEntry> CreateEntry() const override;

 private:
  const TXLSExternSheetItem* Item(int32_t number) const;
  int32_t SheetIdOf(const std::u16string& name) const;
  int32_t IndexOfSheetId(int32_t sheetId) const;
  std::u16string SheetNameAt(int32_t position) const;

  std::vector<int32_t> save_order_;
  std::vector<std::string> names_;
  int32_t highest_ = 0;
  THashInteger range_index_;  // "firstId:lastId" -> entry number
  SheetIdOfFunc sheet_id_of_;
  IndexOfSheetIdFunc index_of_sheet_id_;
  SheetNameAtFunc sheet_name_at_;
};

}  // namespace tarnwick
