// Copying a storage of a compound document into the in-memory tree the
// workbook keeps (model/file_storage.h).
//
// The bytes copied are bounded by a budget: streams of a sound file never
// share sectors, so all of them together hold at most the file's size,
// while a damaged directory could name one long chain from thousands of
// entries.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "model/file_storage.h"
#include "reader/compound_file.h"

namespace tarnwick {

// Opens the sub-storage storage.Name of parent and appends one item per
// element (a storage for type 1, a stream for any other type), loading each
// at once; stops at the first item whose load does not return 1. Returns
// the last item's result, 1 for an empty storage, -1 when the storage
// cannot be opened, a stream in it cannot, or the streams need more than
// budget bytes. On failure the items loaded so far stay; the caller drops
// the whole tree. A stream's Data gets up to Size bytes, its DataLength the
// count actually read; what is copied is taken off budget.
int LoadFileStorage(TXLSFileStorage& storage, const TCompoundStorage& parent, uint64_t& budget);

// Creates a storage named name and loads it from parent within the size of
// parent's file; nullptr when the load does not return 1, so a failure
// leaves no tree.
std::unique_ptr<TXLSFileStorage> LoadFileStorageFrom(const TCompoundStorage& parent,
                                                     std::u16string name);

}  // namespace tarnwick
