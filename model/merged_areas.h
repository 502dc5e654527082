// The merged areas of one sheet: disjoint rectangles, each with its top-left
// cell as master. Kept as rectangles rather than on every covered cell so
// that merging a huge area costs in proportion to the cells that exist, not
// to its size; the cells that do exist carry the Merged and MergeMaster
// flags for the read path.
//
// Lookups go through buckets of 256 rows by 128 columns (the store's own
// blocks), so finding the area of a position scans only the areas that
// touch its bucket.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace tarnwick {

// 0-based, inclusive bounds.
struct TXLSMergedArea {
  int FirstRow = 0;
  int FirstCol = 0;
  int LastRow = 0;
  int LastCol = 0;

  int Rows() const { return LastRow - FirstRow + 1; }
  int Cols() const { return LastCol - FirstCol + 1; }
  bool Contains(int row, int col) const {
    return row >= FirstRow && row <= LastRow && col >= FirstCol && col <= LastCol;
  }
  bool Intersects(const TXLSMergedArea& other) const {
    return other.FirstRow <= LastRow && other.LastRow >= FirstRow && other.FirstCol <= LastCol &&
           other.LastCol >= FirstCol;
  }
  bool operator==(const TXLSMergedArea&) const = default;
};

class TXLSMergedAreas {
 public:
  TXLSMergedAreas();
  ~TXLSMergedAreas();

  bool Empty() const { return live_ == 0; }
  int Count() const { return live_; }

  // The area holding the position, or nullptr.
  const TXLSMergedArea* Find(int row, int col) const;
  // Every area intersecting the rectangle (inclusive bounds, already within
  // the sheet), each once.
  std::vector<TXLSMergedArea> Intersecting(const TXLSMergedArea& rect) const;

  // Adds an area; the caller has removed every area it intersects.
  void Add(const TXLSMergedArea& area);
  // Removes the area equal to this one; nothing when there is none.
  void Remove(const TXLSMergedArea& area);
  void Clear();

 private:
  static int BucketOf(int row, int col) { return (row >> 8) * 2 + (col >> 7); }
  template <typename Visit>
  void ForBuckets(const TXLSMergedArea& rect, Visit visit) const;

  std::vector<TXLSMergedArea> areas_;  // slots; removed ones are in free_
  std::vector<int32_t> free_;
  int live_ = 0;
  // 512 buckets of slot numbers, allocated with the first area.
  std::unique_ptr<std::vector<int32_t>[]> buckets_;
};

}  // namespace tarnwick
