// Inflating a part through zlib's raw deflate decoder.
#include "package/part_stream.h"

#include <zlib.h>

#include <algorithm>
#include <vector>

#include "package/zip_archive.h"

namespace tarnwick {

// Kept out of the header so that users of the stream need not include zlib. The started flag
// confines inflateEnd to a stream that inflateInit2 has set up.
struct TPartStream::TInflater {
  z_stream stream{};
  bool started = false;
  std::vector<uint8_t> out;
  ~TInflater() {
    if (started) inflateEnd(&stream);
  }
};

std::string DescribePartStatus(TPartStatus status) {
  switch (status) {
    case TPartStatus::Ok:
    case TPartStatus::End:
      return "read";
    case TPartStatus::Unreadable:
      return "encrypted or compressed by a method other than deflate";
    case TPartStatus::Corrupt:
      return "damaged deflate data";
    case TPartStatus::LongerThanStated:
      return "inflates to more than the central directory says";
    case TPartStatus::RelativeBound:
      return "stopped by the relative bound: inflates to more than " +
             std::to_string(TPartStream::kRelativeBound) + " times the file's size";
    case TPartStatus::AbsoluteBound:
      return "stopped by the absolute bound: inflates to more than " +
             std::to_string(TPartStream::kAbsoluteBound) + " bytes";
    case TPartStatus::OutOfMemory:
      return "out of memory";
  }
  return "unknown";
}

TPartStream::TPartStream(const TZipArchive& archive, const TZipEntry& entry, uint64_t absoluteBound)
    : archive_(archive),
      entry_(entry),
      bound_(std::min(absoluteBound, kAbsoluteBound)),
      relative_bound_(archive.Size() * kRelativeBound) {
  if (!entry.Readable) status_ = TPartStatus::Unreadable;
}

// Defined here, where TInflater is complete, as the unique_ptr needs that to delete it.
TPartStream::~TPartStream() = default;

TPartStatus TPartStream::Check(uint64_t produced) const {
  // The order decides which bound is named when several are passed at once. A total equal to a
  // bound still passes.
  if (produced > bound_) return TPartStatus::AbsoluteBound;
  if (produced > relative_bound_) return TPartStatus::RelativeBound;
  if (produced > entry_.UncompressedSize) return TPartStatus::LongerThanStated;
  return TPartStatus::Ok;
}

TPartStatus TPartStream::Next(const uint8_t*& data, size_t& length) {
  length = 0;
  // Any status but Ok is final: further calls return it again and touch no data.
  if (status_ != TPartStatus::Ok) return status_;
  const uint8_t* source = archive_.Data() + entry_.DataOffset;
  if (entry_.Method == 0) {
    const uint64_t left = entry_.CompressedSize - consumed_;
    if (left == 0) return status_ = TPartStatus::End;
    // The total is tested before the piece is handed out, so the caller never gets bytes beyond a
    // bound.
    const TPartStatus bound = Check(produced_ + std::min<uint64_t>(left, kPieceSize));
    if (bound != TPartStatus::Ok) return status_ = bound;
    // Stored parts are not copied: data points into the archive's own bytes. A part of 100000
    // bytes comes as 65536, then 34464, then End.
    data = source + consumed_;
    length = std::min<uint64_t>(left, kPieceSize);
    consumed_ += length;
    produced_ += length;
    return TPartStatus::Ok;
  }
  if (!inflater_) {
    inflater_ = std::make_unique<TInflater>();
    // Negative window bits select raw deflate, as ZIP entries carry no zlib header or checksum.
    if (inflateInit2(&inflater_->stream, -MAX_WBITS) != Z_OK)
      return status_ = TPartStatus::OutOfMemory;
    inflater_->started = true;
    inflater_->out.resize(kPieceSize);
  }
  z_stream& z = inflater_->stream;
  for (;;) {
    const uint64_t left = entry_.CompressedSize - consumed_;
    z.next_in = const_cast<Bytef*>(source + consumed_);
    // zlib counts input in a 32-bit uInt, so a larger part is offered in steps of at most 1 GiB.
    z.avail_in = static_cast<uInt>(std::min<uint64_t>(left, 1u << 30));
    z.next_out = inflater_->out.data();
    z.avail_out = static_cast<uInt>(kPieceSize);
    const int result = inflate(&z, Z_NO_FLUSH);
    // zlib moves next_in past what it used; the rest is offered again on the next round.
    consumed_ += z.next_in - (source + consumed_);
    const size_t made = kPieceSize - z.avail_out;
    if (result != Z_OK && result != Z_STREAM_END && !(result == Z_BUF_ERROR && made > 0))
      return status_ = result == Z_MEM_ERROR ? TPartStatus::OutOfMemory : TPartStatus::Corrupt;
    const TPartStatus bound = Check(produced_ + made);
    if (bound != TPartStatus::Ok) return status_ = bound;
    produced_ += made;
    if (made > 0) {
      data = inflater_->out.data();
      length = made;
      // The last bytes go out as Ok, and End waits for the next call, so a caller that stops at
      // the first other status loses nothing.
      if (result == Z_STREAM_END) status_ = TPartStatus::End;
      return TPartStatus::Ok;
    }
    if (result == Z_STREAM_END) return status_ = TPartStatus::End;
    // No output, no input left and no end mark: the deflate data stop early. With input remaining,
    // the loop feeds more.
    if (consumed_ >= entry_.CompressedSize) return status_ = TPartStatus::Corrupt;
  }
}

}  // namespace tarnwick
