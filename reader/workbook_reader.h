// The workbook reader: reads one workbook file (a BIFF8 or BIFF5/7 workbook
// stream inside a compound document) into one workbook object. It follows
// the substream structure of the stream (the workbook globals, then one
// substream per sheet, each from its BOF to its EOF record), handles the
// globals records itself (sheet list, format tables, shared strings,
// external sheets, protection, palette, window settings, date system) and
// hands worksheet substreams to the worksheet records' handlers.
//
// A reader lives for one read only. Every handler reads only the bytes its
// record holds: a record shorter than the fixed fields its handler reads is
// passed over, and counts read from a record are bounded by the entries the
// body actually holds.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/blob_array.h"
#include "base/byte_source.h"
#include "model/cell_sink.h"
#include "model/read_result.h"
#include "model/string_table.h"
#include "reader/note_tracker.h"
#include "reader/record_loop.h"
#include "reader/shared_formulas.h"
#include "reader/sst_reader.h"

namespace tarnwick {

class IXLSWorksheet;
class TCompoundFile;
class TRC4Decryptor;
struct TXLSProtect;
class TXLSWorkbook;
class TXLSCellHeap;
struct TXLSCellRef;
class TXLSVariant;

// Substream states.
inline constexpr int kStateOutside = 0;
inline constexpr int kStateGlobals = 1;
inline constexpr int kStateWorksheet = 2;

// The key of a hyperlink's cell range (0-based, inclusive).
inline uint64_t HyperlinkRangeKey(uint16_t firstRow, uint16_t lastRow, uint16_t firstCol,
                                  uint16_t lastCol) {
  return uint64_t{firstRow} | uint64_t{lastRow} << 16 | uint64_t{firstCol} << 32 |
         uint64_t{lastCol} << 48;
}

class TXLSReader final : public IRecordGroupDispatcher {
 public:
  // workbook must outlive the reader.
  explicit TXLSReader(TXLSWorkbook& workbook);
  ~TXLSReader() override;
  TXLSReader(const TXLSReader&) = delete;
  TXLSReader& operator=(const TXLSReader&) = delete;

  // The whole read of a file: NoCompoundFile or NoWorkbookStream leave the
  // workbook untouched; otherwise the workbook is reset and filled, and on
  // success it keeps the file's macro project.
  TReadResult Open(const std::u16string& fileName);
  // The same from the bytes of a compound document in memory.
  TReadResult OpenBuffer(std::vector<uint8_t> bytes);
  // Resets the workbook and reads a bare workbook stream (no compound
  // document, no macro project).
  TReadResult ReadStream(TByteSource& stream);

  // 1 (BIFF5/7) when the BIFF version is below 0x600, else 2 (BIFF8).
  int FileFormat() const { return biff_version_ < 0x600 ? 1 : 2; }
  uint16_t BiffVersion() const { return biff_version_; }

  // The substream state machine, called by the record loop for each group.
  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override;
  int SubstreamState() const override { return state_; }
  // The cell and row records of a sheet, read by ReadCellOrRow, while they
  // need not be seen as groups: a worksheet substream with its sheet, not
  // decrypted, outside a nested substream, no comment being tracked.
  int DispatchRecords(TXLSRecordStream& stream, TXLSBlob& body, uint16_t& id,
                      uint16_t& length) override;

 private:
  TReadResult ReadAll(TCompoundFile& root);
  // The state machine itself, for the groups DispatchGroup does not hand
  // to the worksheet's records at once.
  TReadResult RouteGroup(uint16_t id, TXLSBlobArray& group);
  TReadResult ReadBOF(const TXLSBlobArray& group);
  void FinishRead();

  // Workbook globals (globals_reader.cpp).
  TReadResult ReadGlobals(uint16_t id, TXLSBlobArray& group);
  TReadResult ReadFilePass(const TXLSBlob* body);
  void ReadDateMode(const TXLSBlob& body);
  void ReadProtect(const TXLSBlob& body);
  void ReadPassword(const TXLSBlob& body);
  void ReadExternSheet(const TXLSBlob& body);
  TReadResult ReadFont(const TXLSBlob& body);
  void ReadWindow1(const TXLSBlob& body);
  void ReadBoundSheet(const TXLSBlob& body);
  void ReadPalette(const TXLSBlob& body);
  void ReadXF(const TXLSBlob& body);
  void ReadSST(const TXLSBlobArray& group);
  void ReadStyle(const TXLSBlob& body);
  void ReadFormat(const TXLSBlob& body);
  // The protection of the current substream, or nullptr (a worksheet
  // substream without a sheet).
  TXLSProtect* CurrentProtection();

  // Worksheet substreams (worksheet_reader.cpp).
  TReadResult ReadWorksheet(uint16_t id, TXLSBlobArray& group);
  void ReadNestedBOF(const TXLSBlobArray& group);
  // The tracker's step, then ReadSheetCell.
  void TrackAndRead(uint16_t id, const TXLSBlobArray& group);
  // One record of the sheet (body at position 0 of group): the cell and row
  // records to ReadCellOrRow, the others to ReadSheetRecord.
  void ReadSheetCell(uint16_t id, const TXLSBlobArray& group, const TXLSBlob& body,
                     IXLSWorksheet& sheet);
  // The records whose body alone is read, the cells (numbers, shared
  // strings, formulas, blanks) and the rows: kReadOk; 0 for any other
  // record, which it passes by.
  int ReadCellOrRow(uint16_t id, const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadSheetRecord(uint16_t id, const TXLSBlobArray& group, IXLSWorksheet& sheet);
  // One decoder per cell record: each reads its fields through the body
  // and stores its cells through cells_.
  void ReadFormula(const TXLSBlob& body);
  void ReadSharedFormula(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadArrayFormula(const TXLSBlob& body, IXLSWorksheet& sheet);
  // A copy of the array formula whose top-left cell is firstRow, firstCol
  // for the cell at row, col of its range, charged as shared cells are;
  // nullptr when there is no such array, the cell lies outside it or the
  // charge is refused. streamRead: the bytes of the stream read so far.
  std::unique_ptr<TXLSCompiledFormula> ArrayCellFormula(int firstRow, int firstCol, int row,
                                                        int col, uint64_t streamRead);
  void ReadNumber(const TXLSBlob& body);
  void ReadRK(const TXLSBlob& body);
  void ReadMulRK(const TXLSBlob& body);
  void ReadBlank(const TXLSBlob& body);
  void ReadMulBlank(const TXLSBlob& body);
  void ReadLabel(const TXLSBlobArray& group);
  // STRING: the text result of the FORMULA record before it.
  void ReadFormulaString(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadRString(const TXLSBlob& body);
  void ReadLabelSST(const TXLSBlob& body);
  void StoreText(int row, int col, std::u16string_view text, int xf);
  void ReadRow(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadColInfo(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadMergedCells(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadNote(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadWindow2(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadSelection(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadPane(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadSetup(const TXLSBlob& body, IXLSWorksheet& sheet);
  void ReadHeaderFooter(const TXLSBlob& body, bool header, IXLSWorksheet& sheet);
  void ReadPageBreaks(const TXLSBlob& body, bool horizontal, IXLSWorksheet& sheet);
  void ReadHyperlink(const TXLSBlobArray& group, IXLSWorksheet& sheet);
  void ReadHyperlinkTooltip(const TXLSBlob& body, IXLSWorksheet& sheet);
  bool Biff8() const { return biff_version_ >= 0x600; }

  TXLSWorkbook& workbook_;
  uint16_t biff_version_ = 0;
  int state_ = kStateOutside;
  TXLSSharedStrings shared_strings_;  // SST index k at position k + 1
  // Where each SST string's last LABELSST cell went in the workbook's
  // string table, by SST index, one for each completed string: repeated
  // texts are then referenced without a lookup.
  std::vector<TXLSStringHint> string_hints_;
  // The formula cell whose text result the next STRING record holds, or -1.
  int string_row_ = -1;
  int string_col_ = -1;
  uint32_t strings_completed_ = 0;
  uint32_t strings_announced_ = 0;
  // A cell value was stored during this read: the recalculation stamp
  // advances once when the read ends.
  bool cells_stored_ = false;
  uint16_t active_tab_ = 0;
  uint16_t first_visible_tab_ = 0;
  bool frozen_panes_ = false;
  bool fit_to_page_ = false;
  // Worksheet BOF records read so far: the 1-based position of the sheet
  // being read. Wider than a sheet position, so that it never wraps back
  // onto an earlier sheet.
  uint32_t sheet_counter_ = 0;
  // The sheet of the worksheet substream being read (found at its BOF),
  // nullptr for a substream beyond the sheet list.
  IXLSWorksheet* sheet_ = nullptr;
  // Where the cells of sheet_ go, while it is read: made at its BOF,
  // finished at its EOF or at the end of the stream.
  std::optional<TXLSCellSink> cells_;
  // A substream (an embedded chart) is open inside the current worksheet.
  // Such substreams do not nest further; a BOF repeated inside one (as
  // some producers write charts) opens nothing, and its first EOF closes it.
  bool in_nested_substream_ = false;
  TXLSNoteTracker notes_;
  TXLSSharedFormulas shared_formulas_;
  // The array formulas of the current sheet by the key of their top-left
  // cell (row * 256 + column): the range and the formula its cells copy.
  struct TArrayFormula {
    int LastRow;
    int LastCol;
    uint32_t TokenBytes;
    std::unique_ptr<TXLSCompiledFormula> Formula;
  };
  std::unordered_map<uint32_t, TArrayFormula> array_formulas_;
  // The position in the current sheet's hyperlinks of the latest link of
  // each cell range (HyperlinkRangeKey), which a tooltip joins.
  std::unordered_map<uint64_t, size_t> latest_links_;
  // Set by a FILEPASS that the default password opens: decrypts every
  // group dispatched after it.
  std::unique_ptr<TRC4Decryptor> decryptor_;
};

// Reads the file into the workbook with a new reader; on success sets
// fileFormat to the reader's FileFormat, on a failure the workbook's read
// report to its reason. Returns the read's result.
TReadResult ReadWorkbookFile(TXLSWorkbook& workbook, const std::u16string& fileName,
                             int& fileFormat);
// The same for the bytes of a compound document held in memory.
TReadResult ReadWorkbookBuffer(TXLSWorkbook& workbook, std::vector<uint8_t> bytes, int& fileFormat);

}  // namespace tarnwick
