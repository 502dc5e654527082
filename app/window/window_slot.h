// Where a window opens when several run on one desktop (one per board):
// each takes the lowest free slot number, held by a lock on a file of its
// own in a folder of the user's, for as long as the slot object lives. The
// first window has slot 0 and opens centred; window n opens n steps down
// and to the right of it.
#pragma once

#include <filesystem>

namespace tarnwick {

class TWindowSlot {
 public:
  static constexpr int kSlots = 16;

  // Takes the lowest free slot of folder (created when missing); slot 0
  // when none can be had.
  explicit TWindowSlot(const std::filesystem::path& folder);
  TWindowSlot(const TWindowSlot&) = delete;
  TWindowSlot& operator=(const TWindowSlot&) = delete;
  ~TWindowSlot();  // frees the slot

  int Index() const { return index_; }

 private:
  int index_ = 0;
  int fd_ = -1;
};

// The folder of this user's slots: $XDG_RUNTIME_DIR/tarnwick when that is
// set to an absolute path, else tarnwick-<uid> in the temporary folder.
std::filesystem::path WindowSlotFolder();

}  // namespace tarnwick
