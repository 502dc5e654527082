// Record framing and the loop that gathers CONTINUE records into groups.
#include "reader/record_loop.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tarnwick {

TXLSRecordStream::TXLSRecordStream(TByteSource& source)
    : source_(source), piece_(new uint8_t[kPiece]), piece_bytes_(piece_.get()) {}

bool TXLSRecordStream::NextPiece() {
  piece_start_ += piece_end_;
  piece_at_ = 0;
  uint32_t lent = 0;
  if (const uint8_t* bytes = source_.Lend(kLeastLent, kPiece, lent)) {
    piece_bytes_ = bytes;
    piece_lent_ = true;
    piece_end_ = lent;
    return true;
  }
  piece_bytes_ = piece_.get();
  piece_lent_ = false;
  piece_end_ = source_.Read(piece_.get(), kPiece);
  // A short read is the end of the source: it gives nothing after it.
  source_ended_ = piece_end_ < kPiece;
  return piece_end_ != 0;
}

uint32_t TXLSRecordStream::Take(uint8_t* out, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    if (piece_at_ == piece_end_ && (source_ended_ || !NextPiece())) break;
    const uint32_t n = std::min(count - done, piece_end_ - piece_at_);
    std::memcpy(out + done, piece_bytes_ + piece_at_, n);
    piece_at_ += n;
    done += n;
  }
  return done;
}

int TXLSRecordStream::ReadHeaderAcross(uint16_t& id, uint16_t& length) {
  uint8_t header[4];
  if (Take(header, sizeof header) != sizeof header) return 100;
  id = LoadWord(header);
  length = LoadWord(header + 2);
  return 1;
}

int TXLSRecordStream::ReadBody(uint16_t length, std::unique_ptr<TXLSBlob>& body) {
  body.reset();
  if (length == 0) return 1;
  auto blob = std::make_unique<TXLSBlob>(length);
  // A buffer that could not be allocated takes no bytes: the read is short.
  if (blob->Capacity() < length) return -1;
  blob->SetStreamOffset(Position());
  if (Take(blob->Data(), length) < length) return -1;
  blob->SetDataLength(length);
  body = std::move(blob);
  return 1;
}

int TXLSRecordStream::CopyBody(uint16_t length, TXLSBlob& body) {
  body.Renew(length);
  if (body.Capacity() < length) return -1;
  const uint64_t offset = Position();
  if (Take(body.Data(), length) < length) return -1;
  body.SetDataLength(length);
  body.SetStreamOffset(offset);
  return 1;
}

namespace {

// Reads the body of the record that opens a group into position 0 (first
// is its holder), into the blob kept there when there is one.
int ReadFirstBody(TXLSRecordStream& stream, uint16_t length, std::unique_ptr<TXLSBlob>& first) {
  if (length == 0) {
    first.reset();  // the position, holding no blob
    return 1;
  }
  if (!first) first = std::make_unique<TXLSBlob>(0);
  return stream.ReadBody(length, *first);
}

// A body lent from the read-ahead must not outlive it: once a read may
// refill the read-ahead before the group is dispatched, the first body
// takes a copy (the later bodies of a group are copies anyway).
bool KeepFirstBody(TXLSBlob* first) {
  return !first || first->Own();
}

}  // namespace

// The group object is reused while its groups are of one record (all but a
// few), and so is the blob at its position 0, which each record's body is
// lent to or copied into. A group that holds more positions after its
// dispatch is replaced by a fresh one, so no later group sees them.
TReadResult RunRecordLoop(TByteSource& source, IRecordGroupDispatcher& dispatcher) {
  TXLSRecordStream stream(source);
  auto group = std::make_unique<TXLSBlobArray>();
  std::unique_ptr<TXLSBlob>* first = &group->Holder(0);
  TXLSBlob alone(0);
  uint16_t id = 0;
  uint16_t length = 0;
  int result = stream.ReadHeader(id, length);
  const char* cut = "record body cut short by the end of the stream";
  while (result == 1) {
    const int taken = dispatcher.DispatchRecords(stream, alone, id, length);
    if (taken != 0) return {ReadCodeOf(taken), "record run stopped by its handler"};
    const uint16_t group_id = id;
    result = ReadFirstBody(stream, length, *first);
    if (result != 1) break;
    // The CONTINUE records of the group, up to the next header of another
    // record (1) or the end of the stream (100).
    for (uint32_t count = 1;; ++count) {
      if (stream.Buffered() < 4 && !KeepFirstBody(first->get())) {
        result = -1;
        cut = "no memory to keep a record body";
        break;
      }
      result = stream.ReadHeader(id, length);
      if (result != 1 || !JoinsGroup(id)) break;
      std::unique_ptr<TXLSBlob> body;
      if (count == 1 && !KeepFirstBody(first->get())) {
        result = -1;
        cut = "no memory to keep a record body";
        break;
      }
      result = stream.ReadBody(length, body);
      if (result != 1) break;
      group->SetBlob(count, std::move(body));
    }
    if (result == -1) break;  // the group is cut short: not dispatched
    const TReadResult dispatched = dispatcher.DispatchGroup(group_id, *group);
    if (!dispatched.Ok()) return dispatched;
    if (group->Count() != 1) {
      group = std::make_unique<TXLSBlobArray>();
      first = &group->Holder(0);
    }
  }
  if (result == 100) {
    if (dispatcher.SubstreamState() == 0) return {};
    return {TReadCode::Unterminated, "workbook stream ends inside a substream"};
  }
  return {TReadCode::Malformed, cut};
}

}  // namespace tarnwick
