// The record loop lends bodies that lie whole inside its read-ahead and
// copies the others: every group must hold exactly the bytes of its records
// and their stream offsets, wherever the records fall against the edges of
// the read-ahead, and a dispatcher that writes into a body (as decryption
// does) must not change any later record.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/blob_array.h"
#include "reader/record_loop.h"
#include "support/memory_source.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<uint8_t>;

struct Body {
  uint64_t offset = 0;
  Bytes bytes;
  bool present = false;
};

struct Group {
  uint16_t id = 0;
  std::vector<Body> bodies;
};

bool operator==(const Body& a, const Body& b) {
  return a.present == b.present && (!a.present || (a.offset == b.offset && a.bytes == b.bytes));
}
bool operator==(const Group& a, const Group& b) {
  return a.id == b.id && a.bodies == b.bodies;
}

// Copies each group it gets, then overwrites every body in place.
class Collector : public IRecordGroupDispatcher {
 public:
  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override {
    Group copy{id, {}};
    for (uint32_t i = 0; i < group.Count(); ++i) {
      Body body;
      if (TXLSBlob* blob = group.Blob(i)) {
        body.present = true;
        body.offset = blob->StreamOffset();
        body.bytes.assign(blob->Data(), blob->Data() + blob->DataLength());
        std::memset(blob->Data(), 0xEE, blob->DataLength());
      }
      copy.bodies.push_back(std::move(body));
    }
    groups.push_back(std::move(copy));
    return {};
  }
  int SubstreamState() const override { return 0; }

  std::vector<Group> groups;
};

void Put(Bytes& out, uint16_t id, uint16_t length, uint32_t seed) {
  out.insert(out.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                         static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)});
  for (uint16_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(seed * 31 + i * 7));
}

// The groups a stream of whole records holds, read straight off its bytes.
std::vector<Group> Expected(const Bytes& stream) {
  std::vector<Group> groups;
  size_t at = 0;
  while (at + 4 <= stream.size()) {
    const uint16_t id = static_cast<uint16_t>(stream[at] | (stream[at + 1] << 8));
    const uint16_t length = static_cast<uint16_t>(stream[at + 2] | (stream[at + 3] << 8));
    at += 4;
    Body body;
    if (length > 0) {
      body.present = true;
      body.offset = at;
      body.bytes.assign(stream.begin() + static_cast<long>(at),
                        stream.begin() + static_cast<long>(at + length));
    }
    at += length;
    if (id != kRecordContinue || groups.empty()) groups.push_back({id, {}});
    groups.back().bodies.push_back(std::move(body));
  }
  return groups;
}

TEST(LentBodies, GroupsHoldTheirOwnBytesAcrossTheEdgesOfTheReadAhead) {
  // A first record whose length moves the records after it across the edge
  // of the first piece of read-ahead (64 KiB) one byte at a time, then
  // records of all kinds of lengths over several more pieces.
  for (uint16_t lead = 65490; lead != 0; ++lead) {
    SCOPED_TRACE(lead);
    Bytes stream;
    Put(stream, 1, lead, 1);
    uint32_t seed = 7;
    for (int i = 0; stream.size() < 4 * 65536 + 1000; ++i) {
      seed = seed * 1103515245u + 12345u;
      const uint32_t pick = (seed >> 16) % 16;
      uint16_t length = static_cast<uint16_t>((seed >> 8) % 24);
      if (pick == 0) length = static_cast<uint16_t>(3000 + (seed >> 4) % 9000);
      if (pick == 1) length = 0;
      const uint16_t id = pick < 5 ? kRecordContinue : static_cast<uint16_t>(0x200 + pick);
      Put(stream, id, length, seed);
    }
    TMemorySource source(stream);
    Collector collector;
    ASSERT_EQ(ReadCodeNumber(RunRecordLoop(source, collector).Code()), 1);
    ASSERT_TRUE(collector.groups == Expected(stream));
    // Bytes the source lends are copied into the groups: writing into the
    // bodies leaves the source's bytes as they were.
    TMemorySource lending(stream, {65536, 40000, 3000, 16384, 50001});
    Collector lent;
    ASSERT_EQ(ReadCodeNumber(RunRecordLoop(lending, lent).Code()), 1);
    ASSERT_TRUE(lent.groups == Expected(stream));
    ASSERT_GT(lending.LentRuns(), 0);
    ASSERT_TRUE(lending.Bytes() == stream);
  }
}

}  // namespace
}  // namespace tarnwick
