// Fuzz path of the compound-document reader: open, enumerate, copy, read.
#include <memory>
#include <vector>

#include "fuzz/fuzz_inputs.h"
#include "reader/compound_file.h"
#include "reader/file_storage_load.h"

namespace tarnwick::fuzz {

namespace {

// Reads the stream in pieces of varying size and checks that it delivers
// exactly what it announces, never more than the file holds.
void ReadWholeStream(TCompoundStream& stream, uint64_t fileSize) {
  FuzzCheck(stream.Available() <= stream.Size(), "a stream offers more than its size");
  FuzzCheck(stream.Available() <= fileSize, "a stream offers more than the file holds");
  std::vector<uint8_t> buffer(4096 + 7);
  static constexpr uint32_t kPieces[] = {4, 1, 4096 + 7, 63, 512};
  uint64_t total = 0;
  for (size_t i = 0;; ++i) {
    const uint32_t want = kPieces[i % std::size(kPieces)];
    const uint32_t got = stream.Read(buffer.data(), want);
    FuzzCheck(got <= want, "a read returned more than asked");
    total += got;
    if (got < want) break;
  }
  FuzzCheck(total == stream.Available(), "a stream delivered other than it announced");
  FuzzCheck(stream.Read(buffer.data(), 1) == 0, "a stream read on past its end");
}

void ReadStorage(const TCompoundStorage& storage, bool root, uint64_t fileSize) {
  for (const TCompoundElement& element : storage.Elements()) {
    if (element.Type == kCompoundStorage) {
      // The copy the reader makes of a macro project (a storage of the
      // root), then a walk of its own.
      if (root) LoadFileStorageFrom(storage, element.Name);
      if (std::unique_ptr<TCompoundStorage> nested = storage.OpenStorage(element.Name)) {
        ReadStorage(*nested, false, fileSize);
      }
    } else if (element.Type == kCompoundStream) {
      std::unique_ptr<TCompoundStream> stream = storage.OpenStream(element.Name);
      FuzzCheck(stream != nullptr, "a listed stream does not open");
      ReadWholeStream(*stream, fileSize);
    }
  }
}

}  // namespace

void RunCompoundInput(std::span<const uint8_t> bytes) {
  std::unique_ptr<TCompoundFile> file = TCompoundFile::OpenBuffer({bytes.begin(), bytes.end()});
  if (!file) return;
  ReadStorage(*file, true, bytes.size());
}

}  // namespace tarnwick::fuzz
