/*
 * Keeps merged cell areas in numbered slots, with a coarse grid of buckets listing the slots that
 * reach into each part of the sheet, so that a lookup tests only nearby areas. Add enters a slot
 * in every bucket its area touches; Remove takes it out of the same ones and frees it for reuse.
 * The buckets exist only from the first Add until Clear, hence the checks of live_ before they are
 * read.
 */
#include "model/merged_areas.h"

#include <algorithm>

namespace tarnwick {

// 256 blocks of 256 rows, each in two halves of 128 columns, so rows must stay below 65536 and
// columns below 256.
static constexpr int kBuckets = 512;

TXLSMergedAreas::TXLSMergedAreas() = default;
TXLSMergedAreas::~TXLSMergedAreas() = default;

// Rows 250 to 260 with columns 0 to 130 touch blocks 0 and 1 and both halves: buckets 0 to 3.
template <typename Visit>
void TXLSMergedAreas::ForBuckets(const TXLSMergedArea& rect, Visit visit) const {
  for (int block = rect.FirstRow >> 8; block <= rect.LastRow >> 8; ++block)
    for (int half = rect.FirstCol >> 7; half <= rect.LastCol >> 7; ++half)
      visit(buckets_[block * 2 + half]);
}

const TXLSMergedArea* TXLSMergedAreas::Find(int row, int col) const {
  if (live_ == 0) return nullptr;
  for (int32_t slot : buckets_[BucketOf(row, col)])
    if (areas_[slot].Contains(row, col)) return &areas_[slot];
  return nullptr;
}

std::vector<TXLSMergedArea> TXLSMergedAreas::Intersecting(const TXLSMergedArea& rect) const {
  std::vector<TXLSMergedArea> found;
  if (live_ == 0) return found;
  std::vector<int32_t> slots;
  ForBuckets(rect, [&](const std::vector<int32_t>& bucket) {
    for (int32_t slot : bucket)
      if (areas_[slot].Intersects(rect)) slots.push_back(slot);
  });
  // An area spanning several buckets was gathered once from each; sorting brings the repeats
  // together and gives slot order.
  std::sort(slots.begin(), slots.end());
  slots.erase(std::unique(slots.begin(), slots.end()), slots.end());
  for (int32_t slot : slots) found.push_back(areas_[slot]);
  return found;
}

void TXLSMergedAreas::Add(const TXLSMergedArea& area) {
  if (!buckets_) buckets_ = std::make_unique<std::vector<int32_t>[]>(kBuckets);
  int32_t slot;
  if (!free_.empty()) {
    slot = free_.back();
    free_.pop_back();
    areas_[slot] = area;
  } else {
    slot = static_cast<int32_t>(areas_.size());
    areas_.push_back(area);
  }
  ++live_;
  ForBuckets(area, [&](std::vector<int32_t>& bucket) { bucket.push_back(slot); });
}

void TXLSMergedAreas::Remove(const TXLSMergedArea& area) {
  if (live_ == 0) return;
  int32_t slot = -1;
  for (int32_t candidate : buckets_[BucketOf(area.FirstRow, area.FirstCol)])
    if (areas_[candidate] == area) slot = candidate;
  if (slot < 0) return;
  ForBuckets(area, [&](std::vector<int32_t>& bucket) {
    // The slot must be present in each bucket visited, since erasing end() is undefined.
    bucket.erase(std::find(bucket.begin(), bucket.end(), slot));
  });
  free_.push_back(slot);
  --live_;
}

void TXLSMergedAreas::Clear() {
  areas_.clear();
  free_.clear();
  buckets_.reset();
  live_ = 0;
}

}  // namespace tarnwick
