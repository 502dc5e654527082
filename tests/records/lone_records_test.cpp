// A dispatcher may read the records that are groups of their own straight
// from the read-ahead (DispatchRecords). Whatever it takes that way, the
// loop must hand it the same groups, with the same bytes and stream
// offsets, in the same order, and end with the same result as a dispatcher
// that takes every record as a group: for records across the edges of the
// read-ahead, records followed by CONTINUE records, streams cut short and
// dispatch results that end the loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/blob_array.h"
#include "base/little_endian.h"
#include "reader/record_loop.h"
#include "support/memory_source.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<uint8_t>;

// Ids of the streams: two the dispatcher takes alone, one it answers with
// a result that ends the loop, one that switches its taking off and on,
// one it always takes as a group.
constexpr uint16_t kTaken = 0x203;
constexpr uint16_t kTakenToo = 0x27E;
constexpr uint16_t kFails = 0x2FF;
constexpr uint16_t kToggle = 0x300;
constexpr uint16_t kOther = 0x208;
constexpr int kFailResult = 7;

struct Body {
  uint64_t offset = 0;
  Bytes bytes;
  bool present = false;
  bool operator==(const Body&) const = default;
};

struct Group {
  uint16_t id = 0;
  std::vector<Body> bodies;
  bool operator==(const Group&) const = default;
};

Body Copy(const TXLSBlob* blob) {
  Body body;
  if (blob) {
    body.present = true;
    body.offset = blob->StreamOffset();
    body.bytes.assign(blob->Data(), blob->Data() + blob->DataLength());
  }
  return body;
}

// Copies each group it gets. One that may take records alone does so while
// taking is on (from the start, switched by each kToggle group): kTaken and
// kTakenToo records whenever the loop offers them, counting a kTakenToo
// offered right after another one in the same run. kFails ends the loop
// either way.
class Collector : public IRecordGroupDispatcher {
 public:
  explicit Collector(bool may_take) : may_take_(may_take), takes_(may_take) {}

  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override {
    Group copy{id, {}};
    for (uint32_t i = 0; i < group.Count(); ++i) copy.bodies.push_back(Copy(group.Blob(i)));
    groups.push_back(std::move(copy));
    if (id == kToggle && may_take_) takes_ = !takes_;
    if (id == kFails) return {ReadCodeOf(kFailResult), "kFails"};
    return {};
  }
  int SubstreamState() const override { return 1; }

  int DispatchRecords(TXLSRecordStream& stream, TXLSBlob& body, uint16_t& id,
                      uint16_t& length) override {
    if (!takes_) return 0;
    after_taken_too_ = false;
    return stream.ReadAlone(
        [this](uint16_t record, const TXLSBlob& lent) {
          if (record != kTaken && record != kTakenToo && record != kFails) return 0;
          // An empty body is lent as one of no bytes; a group holds none.
          groups.push_back({record, {Copy(lent.DataLength() ? &lent : nullptr)}});
          ++taken;
          if (record == kTakenToo && after_taken_too_) ++run_taken;
          after_taken_too_ = record == kTakenToo;
          return record == kFails ? kFailResult : 1;
        },
        body, id, length);
  }

  std::vector<Group> groups;
  int taken = 0;
  int run_taken = 0;  // of taken, the records read after another one

 private:
  const bool may_take_;
  bool takes_;
  bool after_taken_too_ = false;  // the record taken last was a kTakenToo
};

void Put(Bytes& out, uint16_t id, uint16_t length, uint32_t seed) {
  out.insert(out.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                         static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)});
  for (uint16_t i = 0; i < length; ++i) out.push_back(static_cast<uint8_t>(seed * 31 + i * 7));
}

// Records of all lengths and kinds after a first record of length lead,
// which moves them against the edges of the read-ahead.
Bytes Stream(uint16_t lead, uint32_t seed, size_t size, bool fails) {
  Bytes stream;
  Put(stream, kOther, lead, 1);
  const uint16_t ids[] = {kTaken, kTaken,  kTakenToo, kTaken, kRecordContinue,
                          kOther, kToggle, kTakenToo, kTaken, kRecordContinue};
  while (stream.size() < size) {
    seed = seed * 1103515245u + 12345u;
    const uint32_t pick = (seed >> 16) % 64;
    uint16_t length = static_cast<uint16_t>((seed >> 8) % 24);
    if (pick == 0) length = static_cast<uint16_t>(3000 + (seed >> 4) % 9000);
    if (pick == 1 || pick == 2) length = 0;
    uint16_t id = ids[(seed >> 20) % 10];
    if (pick == 3 && fails) id = kFails;
    Put(stream, id, length, seed);
  }
  return stream;
}

// Records taken after another one by any ExpectSameGroups so far.
int runs_taken = 0;

// The records the dispatcher took alone.
int ExpectSameGroups(const Bytes& stream) {
  TMemorySource general_source(stream);
  Collector general(false);
  const int general_result = ReadCodeNumber(RunRecordLoop(general_source, general).Code());
  TMemorySource lone_source(stream);
  Collector lone(true);
  const int lone_result = ReadCodeNumber(RunRecordLoop(lone_source, lone).Code());
  EXPECT_EQ(lone_result, general_result);
  EXPECT_TRUE(lone.groups == general.groups);
  // The same again from a source that lends runs of its bytes, some of
  // them too short to be taken, so that the read-ahead is now lent, now
  // read, with pieces of other lengths.
  TMemorySource lending_source(stream, {70000, 5000, 16384, 30011, 65536, 1, 20000});
  Collector lent(true);
  EXPECT_EQ(ReadCodeNumber(RunRecordLoop(lending_source, lent).Code()), general_result);
  EXPECT_TRUE(lent.groups == general.groups);
  EXPECT_EQ(lending_source.LentRuns() > 0, !stream.empty());
  runs_taken += lone.run_taken + lent.run_taken;
  return lone.taken;
}

TEST(LoneRecords, TakenAloneOrAsGroupsAcrossTheEdgesOfTheReadAhead) {
  runs_taken = 0;
  for (uint16_t lead = 65500; lead != 0; ++lead) {
    SCOPED_TRACE(lead);
    EXPECT_GT(ExpectSameGroups(Stream(lead, lead, 3 * 65536 + 1000, false)), 0);
  }
  EXPECT_GT(runs_taken, 0);
}

TEST(LoneRecords, TakenAloneOrAsGroupsInStreamsCutShort) {
  const Bytes whole = Stream(65400, 3, 65536 + 400, false);
  // Every cut across the last 300 bytes of the first piece of read-ahead
  // and the end of the stream.
  int taken = 0;
  for (size_t cut = 65536 - 150; cut < whole.size(); ++cut) {
    if (cut == 65536 + 150) cut = whole.size() - 150;
    SCOPED_TRACE(cut);
    taken += ExpectSameGroups(Bytes(whole.begin(), whole.begin() + static_cast<long>(cut)));
  }
  EXPECT_GT(taken, 0);
}

TEST(LoneRecords, AResultOtherThanOneEndsTheLoopEitherWay) {
  int taken = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    taken += ExpectSameGroups(Stream(static_cast<uint16_t>(65480 + seed), seed, 2 * 65536, true));
  }
  EXPECT_GT(taken, 0);
}

TEST(LoneRecords, CellRecordsAreTakenAloneUnlessContinued) {
  Bytes stream;
  Put(stream, kTaken, 10, 1);
  Put(stream, kTakenToo, 0, 2);
  Put(stream, kTaken, 6, 3);
  Put(stream, kRecordContinue, 4, 4);
  Put(stream, kTaken, 8, 5);
  Put(stream, kOther, 2, 6);
  Put(stream, kTakenToo, 4, 7);
  Put(stream, kTakenToo, 0, 8);  // read after the one before it
  Put(stream, kTakenToo, 6, 9);  // the same
  Put(stream, kTakenToo, 2, 10);
  Put(stream, kRecordContinue, 4, 11);
  Put(stream, kTaken, 8, 12);  // the last record: no header after it
  TMemorySource source(stream);
  Collector lone(true);
  EXPECT_EQ(ReadCodeNumber(RunRecordLoop(source, lone).Code()), 100);  // inside a substream
  EXPECT_EQ(lone.taken, 6);
  EXPECT_EQ(lone.run_taken, 2);
  ExpectSameGroups(stream);
}

}  // namespace
}  // namespace tarnwick
