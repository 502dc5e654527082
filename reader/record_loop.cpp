// Record framing and the loop that gathers CONTINUE records into groups.
#include "reader/record_loop.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace tarnwick {

TXLSRecordStream::TXLSRecordStream(TByteSource& source)
    : source_(source), piece_(new uint8_t[kPiece]) {}

uint32_t TXLSRecordStream::Take(uint8_t* out, uint32_t count) {
  uint32_t done = 0;
  while (done < count) {
    if (piece_at_ == piece_end_) {
      // A short read is the end of the source: it gives nothing after it.
      if (source_ended_) break;
      piece_at_ = 0;
      piece_end_ = source_.Read(piece_.get(), kPiece);
      source_ended_ = piece_end_ < kPiece;
      if (piece_end_ == 0) break;
    }
    const uint32_t n = std::min(count - done, piece_end_ - piece_at_);
    std::memcpy(out + done, piece_.get() + piece_at_, n);
    piece_at_ += n;
    done += n;
  }
  return done;
}

int TXLSRecordStream::ReadHeader(uint16_t& id, uint16_t& length) {
  // Most headers lie whole inside the piece read ahead.
  if (piece_end_ - piece_at_ >= 4) {
    const uint8_t* header = piece_.get() + piece_at_;
    id = static_cast<uint16_t>(header[0] | (header[1] << 8));
    length = static_cast<uint16_t>(header[2] | (header[3] << 8));
    piece_at_ += 4;
    position_ += 4;
    return 1;
  }
  uint8_t header[4];
  const uint32_t got = Take(header, sizeof header);
  position_ += got;
  if (got != sizeof header) return 100;
  id = static_cast<uint16_t>(header[0] | (header[1] << 8));
  length = static_cast<uint16_t>(header[2] | (header[3] << 8));
  return 1;
}

int TXLSRecordStream::ReadBody(uint16_t length, std::unique_ptr<TXLSBlob>& body) {
  std::unique_ptr<TXLSBlob> none;
  return ReadBody(length, body, none);
}

int TXLSRecordStream::ReadBody(uint16_t length, std::unique_ptr<TXLSBlob>& body,
                               std::unique_ptr<TXLSBlob>& spare) {
  body.reset();
  if (length == 0) return 1;
  std::unique_ptr<TXLSBlob> blob;
  if (spare) {
    blob = std::move(spare);
    blob->Renew(length);
  } else {
    blob = std::make_unique<TXLSBlob>(length);
  }
  // A buffer that could not be allocated takes no bytes: the read is short.
  if (blob->Capacity() < length) return -1;
  blob->SetStreamOffset(position_);
  const uint32_t got = Take(blob->Data(), length);
  position_ += got;
  if (got < length) return -1;
  blob->SetDataLength(length);
  body = std::move(blob);
  return 1;
}

// Groups of one record (all but a few) reuse one group object and two
// bodies' buffers: after its dispatch the group keeps its only position,
// which the next record overwrites, and hands its body back as the buffer
// for a later record. A group that holds more positions after its dispatch
// is replaced by a fresh one, so no later group sees them.
int RunRecordLoop(TByteSource& source, IRecordGroupDispatcher& dispatcher) {
  TXLSRecordStream stream(source);
  auto group = std::make_unique<TXLSBlobArray>();
  std::unique_ptr<TXLSBlob> spare;
  uint32_t count = 0;  // positions stored in the group
  uint16_t group_id = 0;
  int result = 1;
  while (true) {
    uint16_t id = 0;
    uint16_t length = 0;
    std::unique_ptr<TXLSBlob> body;
    result = stream.ReadHeader(id, length);
    if (result == 1) result = stream.ReadBody(length, body, spare);
    if (count > 0 && (result == 100 || id != kRecordContinue)) {
      const int dispatched = dispatcher.DispatchGroup(group_id, *group);
      if (group->Count() == 1) {
        if (!spare) spare = group->TakeBlob(0);
      } else {
        group = std::make_unique<TXLSBlobArray>();
      }
      count = 0;
      if (dispatched != 1) result = dispatched;
    }
    if (result != 1) break;
    if (count == 0) group_id = id;
    group->SetBlob(count++, std::move(body));
  }
  if (result == 100 && dispatcher.SubstreamState() == 0) return 1;
  return result;
}

}  // namespace tarnwick
