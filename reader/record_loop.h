// Cuts a workbook stream into records and hands each record group (a
// record with the CONTINUE records that follow it) to a dispatcher.
//
// Framing: a 4-byte header (id, body length, little-endian words), then the
// body; records follow each other without padding. Id 60 (CONTINUE) joins
// the group before it, whatever that group's record is; a CONTINUE as the
// first record opens a group of its own with id 60.
#pragma once

#include <cstdint>
#include <memory>

#include "reader/blob.h"
#include "reader/blob_array.h"
#include "reader/byte_source.h"
#include "reader/little_endian.h"
#include "reader/record_ids.h"

namespace tarnwick {

// What the loop hands groups to: the substream state machine of the reader.
class IRecordGroupDispatcher {
 public:
  virtual ~IRecordGroupDispatcher() = default;
  // Handles one group; 1 to go on, anything else ends the loop with it.
  virtual int DispatchGroup(uint16_t id, TXLSBlobArray& group) = 0;
  // 0 between substreams (the last one was closed by its EOF record).
  virtual int SubstreamState() const = 0;
};

// Reads record headers and bodies from a source, counting the stream
// position as it goes. The source is read ahead in pieces of kPiece bytes
// (a record costs no call into the source of its own), so it belongs to the
// stream: nothing else may read from it meanwhile.
class TXLSRecordStream {
 public:
  explicit TXLSRecordStream(TByteSource& source);

  // 1 with id and length when 4 bytes came; 100 at the end of the stream
  // (also after a partial header).
  int ReadHeader(uint16_t& id, uint16_t& length) {
    // Most headers lie whole inside the piece read ahead.
    if (Buffered() < 4) return ReadHeaderAcross(id, length);
    const uint8_t* header = piece_.get() + piece_at_;
    id = LoadWord(header);
    length = LoadWord(header + 2);
    piece_at_ += 4;
    return 1;
  }
  // 1 with the body (none for length 0); -1 when fewer than length bytes
  // came (or the buffer could not be allocated), body then stays empty.
  int ReadBody(uint16_t length, std::unique_ptr<TXLSBlob>& body);
  // The same into a blob the caller keeps, for length above 0. A body that
  // lies whole inside the piece read ahead is lent in place (see Borrow):
  // its bytes stay valid until a read asks for more than Buffered() bytes.
  // Any other body is copied into the blob's own buffer. On -1 the blob
  // holds no body.
  int ReadBody(uint16_t length, TXLSBlob& body) {
    if (length > Buffered()) return CopyBody(length, body);
    body.Borrow(piece_.get() + piece_at_, length, Position());
    piece_at_ += length;
    return 1;
  }

  // Bytes read ahead and not yet handed out: reads up to this many neither
  // call the source nor overwrite bytes lent before.
  uint32_t Buffered() const { return piece_end_ - piece_at_; }

  // Stream offset of the next byte to read (of the body right after
  // ReadHeader returned 1).
  uint64_t Position() const { return piece_start_ + piece_at_; }

 private:
  static constexpr uint32_t kPiece = 1 << 16;

  // ReadHeader for a header that crosses the end of the piece.
  int ReadHeaderAcross(uint16_t& id, uint16_t& length);
  // ReadBody for a body that crosses the end of the piece.
  int CopyBody(uint16_t length, TXLSBlob& body);
  // Copies up to count bytes from the piece read ahead, reading the next
  // pieces as needed; fewer only at the end of the source.
  uint32_t Take(uint8_t* out, uint32_t count);

  TByteSource& source_;
  std::unique_ptr<uint8_t[]> piece_;
  uint64_t piece_start_ = 0;  // stream offset of the piece's first byte
  uint32_t piece_at_ = 0;     // next byte of the piece to hand out
  uint32_t piece_end_ = 0;    // bytes the piece holds
  bool source_ended_ = false;
};

// Runs the record loop over the whole source. Each group is dispatched once
// the next non-CONTINUE header, or the end of the stream, has been seen (and
// before that record's body is read). The bodies of a group are the loop's
// and may be lent from its read-ahead: they are valid during the dispatch
// only, and a dispatcher that keeps bytes of a body copies them.
// Returns 1 when the stream ends between substreams, 100 when it ends
// inside one, -1 when a body is cut short (the group before it has been
// dispatched unless the cut record was a CONTINUE), or the first dispatch
// result other than 1.
int RunRecordLoop(TByteSource& source, IRecordGroupDispatcher& dispatcher);

}  // namespace tarnwick
