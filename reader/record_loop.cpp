// Record framing and the loop that gathers CONTINUE records into groups.
#include "reader/record_loop.h"

#include <utility>

namespace tarnwick {

int TXLSRecordStream::ReadHeader(uint16_t& id, uint16_t& length) {
  uint8_t header[4];
  const uint32_t got = source_.Read(header, sizeof header);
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
  const uint32_t got = source_.Read(blob->Data(), length);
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
