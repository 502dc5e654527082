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
  body.reset();
  if (length == 0) return 1;
  auto blob = std::make_unique<TXLSBlob>(length);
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

int RunRecordLoop(TByteSource& source, IRecordGroupDispatcher& dispatcher) {
  TXLSRecordStream stream(source);
  auto group = std::make_unique<TXLSBlobArray>();
  uint32_t count = 0;  // positions stored in the group
  uint16_t group_id = 0;
  int result = 1;
  while (true) {
    uint16_t id = 0;
    uint16_t length = 0;
    std::unique_ptr<TXLSBlob> body;
    result = stream.ReadHeader(id, length);
    if (result == 1) result = stream.ReadBody(length, body);
    if (count > 0 && (result == 100 || id != kRecordContinue)) {
      const int dispatched = dispatcher.DispatchGroup(group_id, *group);
      group = std::make_unique<TXLSBlobArray>();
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
