// Collects the texts of cell comments in a BIFF8 worksheet. A comment's
// text travels in a drawing object ahead of its NOTE record: MSODRAWING
// (the shape), OBJ (its object id), MSODRAWING (a client text box), TXO
// (whose first CONTINUE body holds the text). The tracker watches every
// record of the worksheet and keeps each text under its object id, where the
// NOTE record looks it up.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "base/blob_array.h"
#include "base/wide_string_array.h"
#include "reader/record_ids.h"

namespace tarnwick {

class TXLSNoteTracker {
 public:
  TXLSNoteTracker();
  ~TXLSNoteTracker();

  // Drops the texts collected so far (a new worksheet begins).
  void NewSheet();
  // Takes one record of the worksheet, in stream order.
  void Track(uint16_t id, const TXLSBlobArray& group);
  // False when Track would do nothing with a record of this id: idle, and
  // the record starts no drawing (nearly every record of a sheet).
  bool Concerns(uint16_t id) const { return state_ != 0 || id == kRecordMsoDrawing; }
  // The text of the object, the empty string when none was collected.
  const std::u16string& Text(uint32_t objectId) const { return texts_->GetItem(objectId); }
  // Text, handed over once: a drawing object belongs to one comment, so a
  // NOTE takes the text and a later NOTE naming the same object gets the
  // empty one. Thousands of NOTE records naming one long text thus cannot
  // copy it thousands of times.
  std::u16string TakeText(uint32_t objectId);

  // 0 idle, 1 after a drawing, 2 after its object, 3 after its text box.
  int State() const { return state_; }
  uint32_t ObjectId() const { return object_id_; }

 private:
  void Restart();

  std::unique_ptr<TWideStringArray> texts_;
  int state_ = 0;
  uint32_t object_id_ = 0;
};

}  // namespace tarnwick
