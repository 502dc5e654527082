// Cuts a workbook stream into records and hands each record group (a
// record with the CONTINUE records that follow it) to a dispatcher.
//
// Framing: a 4-byte header (id, body length, little-endian words), then the
// body; records follow each other without padding. Id 60 (CONTINUE) joins
// the group before it, whatever that group's record is; a CONTINUE as the
// first record opens a group of its own with id 60. Only this loop frames
// records: its readers get whole records and groups.
#pragma once

#include <cstdint>
#include <memory>

#include "base/blob.h"
#include "base/blob_array.h"
#include "base/byte_source.h"
#include "base/little_endian.h"
#include "model/read_result.h"
#include "reader/record_ids.h"

namespace tarnwick {

class TXLSRecordStream;

// Whether a record of this id joins the group before it.
constexpr bool JoinsGroup(uint16_t id) {
  return id == kRecordContinue;
}

// What the loop hands groups to: the substream state machine of the reader.
class IRecordGroupDispatcher {
 public:
  virtual ~IRecordGroupDispatcher() = default;
  // Handles one group; success to go on, a failure ends the loop with it.
  virtual TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) = 0;
  // 0 between substreams (the last one was closed by its EOF record).
  virtual int SubstreamState() const = 0;
  // Called with the header of a record read (id, length), before that
  // record's group is gathered: may read this record and the ones after it
  // itself, through stream.ReadAlone with body (see there), when they are
  // groups of their own that DispatchGroup would treat the same. Returns as
  // ReadAlone; 0 (nothing taken) by default.
  virtual int DispatchRecords(TXLSRecordStream& /*stream*/, TXLSBlob& /*body*/, uint16_t& /*id*/,
                              uint16_t& /*length*/) {
    return 0;
  }
};

// Reads record headers and bodies from a source, counting the stream
// position as it goes. The source is read ahead in pieces of up to kPiece
// bytes (a record costs no call into the source of its own), so it belongs
// to the stream: nothing else may read from it meanwhile. A piece is lent by
// the source where it can (see TByteSource::Lend), and copied otherwise.
class TXLSRecordStream {
 public:
  explicit TXLSRecordStream(TByteSource& source);

  // 1 with id and length when 4 bytes came; 100 at the end of the stream
  // (also after a partial header).
  int ReadHeader(uint16_t& id, uint16_t& length) {
    // Most headers lie whole inside the piece read ahead.
    if (Buffered() < 4) return ReadHeaderAcross(id, length);
    const uint8_t* header = piece_bytes_ + piece_at_;
    id = LoadWord(header);
    length = LoadWord(header + 2);
    piece_at_ += 4;
    return 1;
  }
  // 1 with the body (none for length 0); -1 when fewer than length bytes
  // came (or the buffer could not be allocated), body then stays empty.
  int ReadBody(uint16_t length, std::unique_ptr<TXLSBlob>& body);
  // The same into a blob the caller keeps, for length above 0. A body that
  // lies whole inside a piece read ahead into the stream's own buffer is
  // lent in place (see Borrow): its bytes stay valid until a read asks for
  // more than Buffered() bytes. Any other body is copied into the blob's own
  // buffer, so that writing into it never reaches bytes the source lent. On
  // -1 the blob holds no body.
  int ReadBody(uint16_t length, TXLSBlob& body) {
    if (length > Buffered() || piece_lent_) return CopyBody(length, body);
    body.Borrow(piece_.get() + piece_at_, length, Position());
    piece_at_ += length;
    return 1;
  }

  // With the header of a record read (id, length): hands that record and
  // the ones after it to read(id, body), one by one, for as long as each is
  // a group of its own whose body lies whole in the read-ahead with the next
  // header after it (which shows that no CONTINUE joins it). The body is
  // lent in place into body, for the call only; read must not read from the
  // stream, nor write into the body (it may be bytes the source lent).
  // Stops at a record that is not such a group or that read does not take
  // (0): id and length are then its header, its body not read yet, and the
  // result is 0. Otherwise the first result of read other than 0 and 1.
  template <class Read>
  int ReadAlone(Read&& read, TXLSBlob& body, uint16_t& id, uint16_t& length) {
    const uint8_t* at = piece_bytes_ + piece_at_;  // the body of the record in header
    const uint8_t* const end = piece_bytes_ + piece_end_;
    // The stream offset of a byte of the piece, less its address.
    const uint64_t origin = piece_start_ - reinterpret_cast<uintptr_t>(piece_bytes_);
    // The header of the record at hand.
    uint16_t record = id;
    uint32_t size = length;
    int taken = 0;
    for (;;) {
      if (size + size_t{4} > static_cast<size_t>(end - at)) break;
      const uint8_t* next = at + size;  // the next header
      if (JoinsGroup(LoadWord(next))) break;
      // read takes the body as const: lent bytes are never written.
      body.Borrow(const_cast<uint8_t*>(at), size, origin + reinterpret_cast<uintptr_t>(at));
      taken = read(record, static_cast<const TXLSBlob&>(body));
      if (taken != 1) break;
      record = LoadWord(next);
      size = LoadWord(next + 2);
      at = next + 4;
    }
    piece_at_ = static_cast<uint32_t>(at - piece_bytes_);
    id = record;
    length = static_cast<uint16_t>(size);
    return taken == 1 ? 0 : taken;
  }

  // Bytes read ahead and not yet handed out: reads up to this many neither
  // call the source nor overwrite bytes lent before.
  uint32_t Buffered() const { return piece_end_ - piece_at_; }

  // Stream offset of the next byte to read (of the body right after
  // ReadHeader returned 1).
  uint64_t Position() const { return piece_start_ + piece_at_; }

 private:
  static constexpr uint32_t kPiece = 1 << 16;
  // A shorter run of bytes the source could lend is copied instead: too
  // many records would cross the ends of small pieces.
  static constexpr uint32_t kLeastLent = 1 << 14;

  // ReadHeader for a header that crosses the end of the piece.
  int ReadHeaderAcross(uint16_t& id, uint16_t& length);
  // ReadBody for a body that crosses the end of the piece.
  int CopyBody(uint16_t length, TXLSBlob& body);
  // Copies up to count bytes from the piece read ahead, reading the next
  // pieces as needed; fewer only at the end of the source.
  uint32_t Take(uint8_t* out, uint32_t count);
  // Moves on to the next piece, lent or read; false when the source gave
  // nothing more.
  bool NextPiece();

  TByteSource& source_;
  std::unique_ptr<uint8_t[]> piece_;  // the stream's own buffer
  const uint8_t* piece_bytes_;        // the piece: piece_, or bytes the source lent
  bool piece_lent_ = false;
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
// Before each group the dispatcher may read the records ahead that are
// groups of their own (DispatchRecords), with no group built for them.
// Returns success when the stream ends between substreams, Unterminated
// when it ends inside one, Malformed when a body is cut short (the group
// before it has been dispatched unless the cut record was a CONTINUE), or
// the first dispatch failure. A result other than 0 and 1 from
// DispatchRecords ends the loop as the failure of that numeric code.
TReadResult RunRecordLoop(TByteSource& source, IRecordGroupDispatcher& dispatcher);

}  // namespace tarnwick
