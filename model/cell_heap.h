// A sheet's cell store: a sparse table addressed by (row, column) with a
// fixed depth of four steps (row block by the row's top 10 bits, its block
// column by column >> 4, the row's column block there by the low 6 bits of
// the row, the cell by the low 4 bits of the column), no hashing and no
// search. Blocks are allocated on first use and freed with the store; a
// lookup never allocates. The table of row blocks covers the rows up to
// the last row block taken (none in an empty store), and a lookup tests the
// row against it as it tests the column against the sheet; within it,
// absent blocks are one shared empty block of each kind, so a lookup
// follows three pointers from the table without testing any of them. A
// store of a few cells so takes about a kilobyte, whatever rows they lie
// in.
//
// Column blocks of 16 columns hold the cells themselves and a bit per
// column that has one, and each row has a bit per column block it has, so
// visiting a rectangle costs its rows and cells rather than its width. A
// block of 16 suits the usual sheet, whose rows are narrow: a row of 16
// cells takes one block of 264 bytes, and reading along it reads those
// bytes and no others. A cell is constructed in its block when it is
// created, and blocks never move, so the address of a cell never changes.
//
// The store also keeps the bounding box of every cell ever created, the
// sheet's merged areas and the cells' comments.
#pragma once

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <memory>
#include <new>
#include <unordered_map>
#include <vector>

#include "base/key_list.h"
#include "model/cell_ref.h"
#include "model/merged_areas.h"

namespace tarnwick {

class IXLSWorksheet;

class TXLSCellHeap {
  struct ColumnBlock;

 public:
  explicit TXLSCellHeap(IXLSWorksheet& worksheet);
  TXLSCellHeap(const TXLSCellHeap&) = delete;
  TXLSCellHeap& operator=(const TXLSCellHeap&) = delete;
  // Releases the shared-string reference of every string cell unless the
  // workbook's string table goes with the store, then frees every cell
  // (with its formula and comment) and every block.
  ~TXLSCellHeap();
  // Called by the workbook when it destroys the string table right after
  // the store: the destructor then gives no string references back.
  void GoesWithStringTable() { release_strings_ = false; }
  // Called whenever a cell of the store is given a formula: until then the
  // destructor has no formulas to look for.
  void NoteFormula() { holds_formulas_ = true; }
  // NoteFormula for a cell of this store whose place is known: the
  // destructor then looks at the blocks marked so, not at every cell.
  void NoteFormula(const TXLSCellRef& cell) { MarkFormula(BlockOf(cell.Row, cell.Col), cell.Col); }

  IXLSWorksheet& Worksheet() const { return worksheet_; }

  // The cell at the position, or nullptr; never allocates. Positions
  // outside the sheet have no cell.
  TXLSCellRef* GetCell(int row, int col) const {
    if (static_cast<unsigned>(row) >= covered_rows_ || static_cast<unsigned>(col) > MaxCol)
      return nullptr;
    return BlockOf(row, col).Cell(col & kBlockMask);
  }
  // Where a reader or a sink last found a column block: the next lookup in
  // the same row and block column takes the block from it without the
  // table's three steps. It keeps only blocks that exist, which never move
  // and live as long as the store, so it never goes stale; one serves one
  // store.
  class TReadCursor {
    friend class TXLSCellHeap;
    uint32_t key_ = ~uint32_t{0};  // (row << 4) | block column of block_
    ColumnBlock* block_ = nullptr;
  };
  // GetCell through the cursor, giving with it the cell `ahead` columns on
  // when that lies in the same column block (else nullptr): a look ahead for
  // a reader going along a row, which costs no second block lookup. The
  // position's types keep it in the sheet. The block's mask is shifted to
  // the slot once for both cells; a slot past the block has no bit in the
  // 32-bit mask, so it needs no test of its own; ahead is at most 16.
  TXLSCellRef* GetCell(uint16_t row, uint8_t col, int ahead, const TXLSCellRef*& next,
                       TReadCursor& cursor) const {
    const uint32_t key = ((uint32_t{row} << 8) | col) >> kBlockBits;
    ColumnBlock* block = cursor.block_;
    if (key != cursor.key_) {
      block = &BlockOrEmpty(row, col);
      // An absent block may be taken later: only a block that exists is kept.
      if (block != &no_columns_) {
        cursor.key_ = key;
        cursor.block_ = block;
      }
    }
    const unsigned slot = col & kBlockMask;
    const uint32_t bits = block->present >> slot;
    TXLSCellRef* here = &block->cells[slot];
    next = (bits >> ahead) & 1 ? here + ahead : nullptr;
    return bits & 1 ? here : nullptr;
  }
  // The 16 cells of the column block holding the position, with the mask of
  // those that exist (bit c: cells[c]); a read of a stretch of one block
  // whose cells all exist walks them in place. Cells whose bit is clear are
  // not to be read. The position's types keep it in the sheet.
  const TXLSCellRef* BlockCells(uint16_t row, uint8_t col, uint32_t& present) const {
    const ColumnBlock& block = BlockOrEmpty(row, col);
    present = block.present;
    return block.cells;
  }
  // The cell at the position, created with every missing block when absent.
  // A new cell takes the effective XF of its position (the column's, else
  // the row's) and counts a use of it, grows the bounding box, and is
  // flagged when it falls inside a merged area. Requires 0 <= row <= MaxRow
  // and 0 <= col <= MaxCol.
  TXLSCellRef& GetOrCreateCell(int row, int col) {
    ColumnBlock& cols = BlockOrEmpty(row, col);
    TXLSCellRef* cell = cols.Cell(col & kBlockMask);
    return cell ? *cell : CreateCell(cols, row, col);
  }
  // The cell at the position (created when absent) given xf as its own XF:
  // the cell, the XF uses and the effective XF are what GetOrCreateCell and
  // then IXLSWorksheet::SetCellXF give, but a new cell counts one use of xf
  // only. Same requirements as GetOrCreateCell.
  TXLSCellRef& GetOrCreateCellWithXF(int row, int col, int xf) {
    ColumnBlock& cols = BlockOrEmpty(row, col);
    TXLSCellRef* cell = cols.Cell(col & kBlockMask);
    if (!cell) return CreateCellWithXF(cols, row, col, xf);
    SetOwnXF(*cell, xf);
    return *cell;
  }
  // The cell a file reader's store makes where nothing else needs a look
  // (see TXLSCellSink): when the position has no cell and the sheet no
  // merged areas, a new cell there with xf as its own XF, a blank with no
  // flags, whose use of xf the caller counts; otherwise nullptr, with
  // nothing changed. cursor keeps the position's column block (taken when
  // absent; a cell is made in it then at once or by the general creation)
  // for the next cell in it. Requires 0 <= row <= MaxRow and
  // 0 <= col <= MaxCol.
  TXLSCellRef* TryNewCell(int row, int col, int xf, TReadCursor& cursor);
  // TryNewCell for count (1..16) neighbours of a row from column first,
  // left to right, when they lie in one column block, none of them exists
  // and the sheet has no merged areas: cell i is made with xfOf(i) and
  // handed to store(cell, valueOf(i), i), valueOf(i) taken before the cell
  // is made. Otherwise false, with nothing changed but cursor. Requires
  // 0 <= row <= MaxRow, 0 <= first and first + count - 1 <= MaxCol.
  template <typename XFOf, typename ValueOf, typename Store>
  bool TryNewCells(int row, int first, int count, TReadCursor& cursor, XFOf&& xfOf,
                   ValueOf&& valueOf, Store&& store);
  // Gives the cell its own XF, moving the use from the cell's own XF, or
  // from nothing when it had none.
  void SetOwnXF(TXLSCellRef& cell, int xf) {
    xf_table_.MoveUse(cell.XF > 0 ? cell.XF : 0, xf);
    cell.XF = xf;
  }

  // The bounding box of every cell ever created (blank ones included);
  // RowCount and ColCount are 0 while the store is empty. It never shrinks.
  int FirstRow() const { return BoxEmpty() ? 0 : first_row_; }
  int LastRow() const { return BoxEmpty() ? 0 : last_row_; }
  int RowCount() const { return BoxEmpty() ? 0 : last_row_ - first_row_ + 1; }
  int FirstCol() const { return BoxEmpty() ? 0 : first_col_; }
  int LastCol() const { return BoxEmpty() ? 0 : last_col_; }
  int ColCount() const { return BoxEmpty() ? 0 : last_col_ - first_col_ + 1; }
  // Grows the bounding box over a rectangle as though its cells had been
  // created; used for merged areas, whose covered cells are not created.
  void IncludeInBox(int firstRow, int firstCol, int lastRow, int lastCol);

  // Number of cells created.
  uint32_t CellCount() const { return cell_count_; }

  // Visits the existing cells inside the rectangle (clipped to the sheet),
  // rows ascending and, within a row, columns ascending. Stops at the first
  // visit that returns something other than 1 and returns that; 1 when all
  // returned 1 or there was nothing to visit. Cost follows the blocks and
  // cells that exist, not the area. visit is any callable taking
  // TXLSCellRef& and returning int; a cell it creates further on in the
  // rectangle is visited too.
  template <typename Visit>
  int VisitCells(int firstRow, int firstCol, int lastRow, int lastCol, Visit&& visit) const;
  // VisitCells of the rectangle of one row, without its steps over rows.
  template <typename Visit>
  int VisitRowCells(int row, int firstCol, int lastCol, Visit&& visit) const;
  // VisitCells and VisitRowCells for a visit that creates no cells (a read
  // of values): each row's and block's masks are read once, not again after
  // every visit.
  template <typename Visit>
  int VisitCellsReadOnly(int firstRow, int firstCol, int lastRow, int lastCol, Visit&& visit) const;
  template <typename Visit>
  int VisitRowCellsReadOnly(int row, int firstCol, int lastCol, Visit&& visit) const;

  // The comment of the position, or nullptr.
  TXLSComment* ExistingComment(int row, int col) const;
  // The comment of the position's cell, created (with the cell) when absent.
  TXLSComment& Comment(int row, int col);
  void ClearComment(int row, int col);

  TXLSMergedAreas& MergedAreas() { return merged_; }
  const TXLSMergedAreas& MergedAreas() const { return merged_; }

 private:
  static constexpr int kBlockBits = 4;
  static constexpr int kBlockColumns = 1 << kBlockBits;
  static constexpr int kBlockMask = kBlockColumns - 1;
  static constexpr int kBlocksPerRow = (MaxCol + 1) / kBlockColumns;
  // A row block holds 64 rows: a store of a few cells takes small tables.
  static constexpr int kRowBlockBits = 6;
  static constexpr int kRowBlockRows = 1 << kRowBlockBits;
  static constexpr int kRowBlockMask = kRowBlockRows - 1;
  static constexpr int kRowBlocks = (MaxRow + 1) >> kRowBlockBits;
  // Slabs grow from one block to kSlabBlocks, doubling: a sheet of a few
  // cells takes a few blocks, not a whole slab.
  static constexpr int kSlabBlocks = 64;
  static constexpr int SlabCapacity(size_t slab) { return slab < 6 ? 1 << slab : kSlabBlocks; }
  // Blocks of one kind, default-initialised in slabs of SlabCapacity; the
  // last slab has used of its capacity taken (none of none before the
  // first).
  template <typename Block>
  struct TSlabs {
    Block* Take() {
      if (used == capacity) {
        capacity = SlabCapacity(slabs.size());
        slabs.push_back(std::make_unique_for_overwrite<Block[]>(static_cast<size_t>(capacity)));
        used = 0;
      }
      return &slabs.back()[used++];
    }
    std::vector<std::unique_ptr<Block[]>> slabs;
    int used = 0;
    int capacity = 0;
  };
  // How many blocks ahead of the one whose formulas it frees the destructor
  // fetches a block's masks, and its marked cells.
  static constexpr size_t kFetchMasks = 48;
  static constexpr size_t kFetchCells = 32;

  // The cells of 16 columns of one row. Only those whose bit is set in
  // present are constructed: a new block needs its masks cleared and no
  // more. The store destroys the cells that need it.
  struct ColumnBlock {
    ColumnBlock() {}  // NOLINT: the cells stay unconstructed
    ~ColumnBlock() {}
    TXLSCellRef* Cell(int slot) { return (present >> slot) & 1 ? &cells[slot] : nullptr; }

    uint32_t present = 0;  // bit c set: cells[c] exists
    // Bit c set: cells[c] was given a formula through NoteFormula(cell), and
    // may hold it still.
    uint32_t formulas = 0;
    union {
      TXLSCellRef cells[kBlockColumns];
    };
  };
  // The column blocks of one block column over the rows of a row block,
  // absent ones the shared empty block: going down the rows of a sheet a
  // few blocks wide reads few cache lines, and a block column nothing uses
  // takes no room.
  struct BlockColumn {
    std::array<ColumnBlock*, kRowBlockRows> rows;
  };
  // The block columns of a row block, absent ones the shared empty one. Bit
  // b of a row's taken mask is set when its block b exists, so a visit
  // skips absent blocks without looking at them.
  struct RowBlock {
    std::array<BlockColumn*, kBlocksPerRow> columns;
    std::array<uint32_t, kRowBlockRows> taken;
  };
  static_assert(kBlocksPerRow <= 32, "a row's taken mask has a bit per column block");
  // The blocks that stand for absent ones: nothing is ever stored in them.
  // A new block column or row block starts as a copy of the empty one,
  // which costs less than filling it.
  static ColumnBlock no_columns_;
  static BlockColumn no_block_column_;
  static RowBlock no_rows_;
  static constexpr BlockColumn EmptyBlockColumn() {
    BlockColumn empty;
    empty.rows.fill(&no_columns_);
    return empty;
  }
  static constexpr RowBlock EmptyRowBlock() {
    RowBlock empty;
    empty.columns.fill(&no_block_column_);
    empty.taken.fill(0);
    return empty;
  }

  // The column block of a position in a row the table covers, the shared
  // empty one when absent.
  ColumnBlock& BlockOf(unsigned row, unsigned col) const {
    return *row_blocks_[row >> kRowBlockBits]
                ->columns[col >> kBlockBits]
                ->rows[row & kRowBlockMask];
  }
  // BlockOf for any position in the sheet.
  ColumnBlock& BlockOrEmpty(unsigned row, unsigned col) const {
    return row < covered_rows_ ? BlockOf(row, col) : no_columns_;
  }
  // Grows the table of row blocks to cover the row (in the sheet, past the
  // rows covered): at least to the row's block, and to twice the blocks
  // covered, so that a read going down the sheet grows it a few times.
  void CoverRow(int row);
  // The column block of a position in a row the table covers, created with
  // its row block: BlockOf gave the shared empty one.
  ColumnBlock& TakeBlock(int row, int col);
  // The destructor's part when only the formulas of marked cells are to be
  // freed.
  void FreeMarkedFormulas();
  // TakeBlock for any row of the sheet, making what it needs first: the
  // table's rows, the row block, the block column, a new slab.
  ColumnBlock& MakeRoomAndTakeBlock(int row, int col);
  // A new cell with the XF in cols, the block BlockOf gave; the caller
  // counts the XF's use. A new block is taken, and the merge flags are
  // set, out of line; the usual creation calls nothing.
  TXLSCellRef& NewCell(ColumnBlock& cols, int row, int col, int xf);
  // NewCell without the merge flags.
  TXLSCellRef& NewPlainCell(ColumnBlock& cols, int row, int col, int xf);
  // Marks the cell of column col in its block as a formula's, for the close.
  void MarkFormula(ColumnBlock& cols, int col) {
    cols.formulas |= uint32_t{1} << (col & kBlockMask);
    marked_formulas_ = true;
  }
  // Points cursor at the position's column block, taken when absent.
  void CursorTakesBlock(int row, int col, uint32_t key, TReadCursor& cursor);
  // Constructs the cell in its slot of a taken block, with its bit and the
  // bounding box; the caller counts it.
  TXLSCellRef& PlaceCell(ColumnBlock& cols, int row, int col, int xf);
  // PlaceCell without the bit, which the caller sets.
  TXLSCellRef& ConstructCell(TXLSCellRef& slot, int row, int col, int xf);
  // Grows the box over the column of a new cell.
  void IncludeCol(int col);
  // ConstructCell of a column the box holds.
  static TXLSCellRef& MakeCell(TXLSCellRef& slot, int row, int col, int xf);
  // NewPlainCell when the position's block is still to be taken.
  TXLSCellRef& NewPlainCellInNewBlock(int row, int col, int xf);
  TXLSCellRef& CreateCell(ColumnBlock& cols, int row, int col);
  // Taking the inherited XF with its use and then moving that use to xf
  // leaves the table as a single move from nothing to xf does.
  TXLSCellRef& CreateCellWithXF(ColumnBlock& cols, int row, int col, int xf) {
    xf_table_.TakeUse(xf);
    return NewCell(cols, row, col, xf);
  }
  // Sets the merge flags of a new cell inside a merged area.
  TXLSCellRef& FlagMerged(TXLSCellRef& cell);
  // Empty until the first cell or IncludeInBox: the box starts inverted.
  // A row enters it with its first column block, a column with its cell.
  bool BoxEmpty() const { return last_row_ < first_row_; }
  void GrowRows(int row) {
    first_row_ = std::min(first_row_, row);
    last_row_ = std::max(last_row_, row);
  }
  void GrowCols(int col) {
    first_col_ = std::min(first_col_, col);
    last_col_ = std::max(last_col_, col);
  }
  // The bits of the column block with this number whose columns lie in
  // firstCol..lastCol.
  static uint64_t ColumnMask(int block, int firstCol, int lastCol) {
    const int base = block << kBlockBits;
    const int left = std::max(firstCol - base, 0);
    const int right = std::min(lastCol - base, kBlockMask);
    return (~uint64_t{0} << left) & (~uint64_t{0} >> (63 - right));
  }
  // The visit of one row of rows from column firstCol to lastCol, both in
  // the sheet (VisitCells' inner steps); growing: the visit may create
  // cells, whose masks are read again after each visit.
  template <bool growing, typename Visit>
  static int VisitRow(const RowBlock& rows, int row, int firstCol, int lastCol, Visit& visit);
  template <bool growing, typename Visit>
  int VisitArea(int firstRow, int firstCol, int lastRow, int lastCol, Visit& visit) const;
  template <bool growing, typename Visit>
  int VisitOneRow(int row, int firstCol, int lastCol, Visit& visit) const;
  static uint32_t Key(int row, int col) { return (static_cast<uint32_t>(row) << 8) | col; }

  IXLSWorksheet& worksheet_;
  TXLSKeyList& xf_table_;  // the workbook's XF table
  // The row blocks of the first covered_rows_ rows (a multiple of
  // kRowBlockRows), no_rows_ where absent.
  std::unique_ptr<RowBlock*[]> row_blocks_;
  uint32_t covered_rows_ = 0;
  // Every block the tables point to, in the order taken.
  TSlabs<RowBlock> row_block_slabs_;
  TSlabs<BlockColumn> block_column_slabs_;
  TSlabs<ColumnBlock> blocks_;
  uint32_t cell_count_ = 0;
  bool release_strings_ = true;
  bool holds_formulas_ = false;   // any cell may hold a formula (see NoteFormula)
  bool marked_formulas_ = false;  // a cell marked in its block may hold one
  int first_row_ = INT_MAX, last_row_ = INT_MIN;
  int first_col_ = INT_MAX, last_col_ = INT_MIN;
  // Set for a column once a cell of it lies in the box, so that a new cell
  // tests one flag for the box.
  std::array<bool, MaxCol + 1> col_in_box_{};
  TXLSMergedAreas merged_;
  std::unordered_map<uint32_t, std::unique_ptr<TXLSComment>> comments_;
};

}  // namespace tarnwick

#include "model/cell_heap_inline.h"
