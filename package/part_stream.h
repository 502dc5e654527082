// The bytes of one part of a ZIP archive, inflated piece by piece into a
// buffer of fixed size, so that a part of any size costs that buffer.
//
// The inflated size is bounded three ways, and the first bound reached
// ends the stream with a status that names it: the size the central
// directory gives, kRelativeBound times the archive's size (no real part
// inflates further: it stops a ZIP bomb), and kAbsoluteBound.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace tarnwick {

class TZipArchive;
struct TZipEntry;

enum class TPartStatus {
  Ok,
  End,               // every byte was handed out
  Unreadable,        // encrypted or a method other than stored and deflate
  Corrupt,           // the deflate data are damaged or end early
  LongerThanStated,  // more bytes than the central directory's size
  RelativeBound,     // more than kRelativeBound times the archive's size
  AbsoluteBound,     // more than kAbsoluteBound bytes
  OutOfMemory,
};

// A sentence for a status, naming the bound for the bound statuses.
std::string DescribePartStatus(TPartStatus status);

class TPartStream {
 public:
  static constexpr uint64_t kRelativeBound = 256;
  static constexpr uint64_t kAbsoluteBound = uint64_t{4} << 30;
  static constexpr size_t kPieceSize = 64 * 1024;

  // archive and entry must outlive the stream. absoluteBound lowers the
  // absolute bound (for tests and fuzzing).
  TPartStream(const TZipArchive& archive, const TZipEntry& entry,
              uint64_t absoluteBound = kAbsoluteBound);
  ~TPartStream();
  TPartStream(const TPartStream&) = delete;
  TPartStream& operator=(const TPartStream&) = delete;

  // The next piece: Ok with length > 0 bytes at data, valid until the next
  // call; End when there are no more; any other status ends the stream.
  TPartStatus Next(const uint8_t*& data, size_t& length);
  uint64_t Produced() const { return produced_; }

 private:
  TPartStatus Check(uint64_t produced) const;

  struct TInflater;
  const TZipArchive& archive_;
  const TZipEntry& entry_;
  uint64_t bound_;
  uint64_t relative_bound_;
  uint64_t produced_ = 0;
  uint64_t consumed_ = 0;
  TPartStatus status_ = TPartStatus::Ok;
  std::unique_ptr<TInflater> inflater_;
};

}  // namespace tarnwick
