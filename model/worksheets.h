// The workbook's sheet collection: the sheets in tab order (positions are
// 1-based), the active sheet, and the sheet ids, which are handed out 1,
// 2, 3, ... in order of creation and never reused or changed. Name
// comparisons are exact, code unit by code unit.
//
// The collection is not counted (the workbook owns it) and owns its sheets.
// Lookups by name and by id, and the choice of a default name, cost the
// same however many sheets there are: a workbook may name tens of thousands.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/variant.h"
#include "base/xls_object.h"
#include "model/worksheet.h"

namespace tarnwick {

class TXLSWorkbook;

class IXLSWorkSheets : public TXLSObject {
 public:
  // The sheet at the position, or nullptr outside 1..Count.
  virtual IXLSWorksheet* Item(int index) const = 0;
  // Position of the first sheet with exactly that name, or -1.
  virtual int IndexOf(std::u16string_view name) const = 0;
  // SheetId of that sheet, or -1.
  virtual int32_t SheetIdOf(std::u16string_view name) const = 0;
  // Position of the sheet with that id, or -1.
  virtual int IndexOfSheetId(int32_t sheetId) const = 0;
  // Its name, or the empty string.
  virtual std::u16string NameOfSheetId(int32_t sheetId) const = 0;
  virtual int Count() const = 0;

  // A new sheet at the end.
  virtual IXLSWorksheet* Add() = 0;
  // count new sheets before Before (when given), else after After (when
  // given), else at the end, in order of creation; the last one, or nullptr
  // when count < 1. The type is accepted and ignored.
  virtual IXLSWorksheet* Add(IXLSWorksheet* before, IXLSWorksheet* after) = 0;
  virtual IXLSWorksheet* Add(IXLSWorksheet* before, IXLSWorksheet* after, int count) = 0;
  virtual IXLSWorksheet* Add(IXLSWorksheet* before, IXLSWorksheet* after, int count,
                             const TXLSVariant& type) = 0;
  // A new sheet before (after) the position; at the end when the position
  // is outside 1..Count.
  virtual IXLSWorksheet* AddBefore(int index) = 0;
  virtual IXLSWorksheet* AddBefore(std::u16string_view name) = 0;
  virtual IXLSWorksheet* AddBefore(IXLSWorksheet* sheet) = 0;
  virtual IXLSWorksheet* AddAfter(int index) = 0;
  virtual IXLSWorksheet* AddAfter(std::u16string_view name) = 0;
  virtual IXLSWorksheet* AddAfter(IXLSWorksheet* sheet) = 0;
  // Removes and destroys the sheet at the position; nothing outside
  // 1..Count. When it was active, the sheet then at position 1 becomes
  // active (none when no sheet is left).
  virtual void Delete(int index) = 0;
};

class TXLSWorkSheets final : public IXLSWorkSheets {
 public:
  explicit TXLSWorkSheets(TXLSWorkbook& workbook);
  ~TXLSWorkSheets() override;

  IXLSWorksheet* Item(int index) const override;
  int IndexOf(std::u16string_view name) const override;
  int32_t SheetIdOf(std::u16string_view name) const override;
  int IndexOfSheetId(int32_t sheetId) const override;
  std::u16string NameOfSheetId(int32_t sheetId) const override;
  int Count() const override { return static_cast<int>(items_.size()); }

  IXLSWorksheet* Add() override;
  IXLSWorksheet* Add(IXLSWorksheet* before, IXLSWorksheet* after) override;
  IXLSWorksheet* Add(IXLSWorksheet* before, IXLSWorksheet* after, int count) override;
  IXLSWorksheet* Add(IXLSWorksheet* before, IXLSWorksheet* after, int count,
                     const TXLSVariant& type) override;
  IXLSWorksheet* AddBefore(int index) override;
  IXLSWorksheet* AddBefore(std::u16string_view name) override;
  IXLSWorksheet* AddBefore(IXLSWorksheet* sheet) override;
  IXLSWorksheet* AddAfter(int index) override;
  IXLSWorksheet* AddAfter(std::u16string_view name) override;
  IXLSWorksheet* AddAfter(IXLSWorksheet* sheet) override;
  void Delete(int index) override;

  // Passes when the name has fewer than 32 code units, its 8-bit form holds
  // none of [ ] : * ? / \, and no sheet at another position than
  // exceptPosition has exactly this name.
  bool CheckSheetName(std::u16string_view name, int exceptPosition) const;
  // The prefix followed by Count + 1, counting up until the name passes.
  std::u16string DefaultSheetName() const;
  // Gives sheet, a sheet of this collection, the name when CheckSheetName
  // passes it for the sheet's position; otherwise the sheet keeps its name.
  void Rename(IXLSWorksheet& sheet, const std::u16string& name);
  // A new sheet at the position (1..Count + 1) with the next id and the
  // default name; the first sheet of the collection becomes active.
  IXLSWorksheet* InsertSheet(int position);

  TXLSWorkbook& Workbook() const { return workbook_; }
  IXLSWorksheet* ActiveSheet() const { return active_; }
  void SetActiveSheet(IXLSWorksheet* sheet) { active_ = sheet; }
  int32_t NextSheetId() const { return next_sheet_id_; }

 private:
  // Enter the sheet's current name into the indexes, or take it out.
  void IndexName(IXLSWorksheet& sheet);
  void UnindexName(const IXLSWorksheet& sheet);
  // n when name is the prefix followed by n in decimal (no leading zero,
  // n >= 1, at most 18 digits), else 0.
  uint64_t DefaultNumberOf(std::u16string_view name) const;

  TXLSWorkbook& workbook_;
  std::vector<std::unique_ptr<IXLSWorksheet>> items_;
  IXLSWorksheet* active_ = nullptr;
  int32_t next_sheet_id_ = 0;
  // Every sheet under its name (names are unique within the collection)
  // and under its id.
  std::unordered_map<std::u16string, IXLSWorksheet*> by_name_;
  std::unordered_map<int32_t, IXLSWorksheet*> by_id_;
  // The numbers n whose default name "prefix n" a sheet has, as maximal
  // runs first -> last, so that the first free number at or above any
  // start is found in one step.
  std::map<uint64_t, uint64_t> default_runs_;
};

}  // namespace tarnwick
