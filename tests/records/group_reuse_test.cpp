// The record loop reuses one group object and the buffers of dispatched
// bodies; no group may see anything of the groups before it.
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

// A record whose body bytes all hold fill.
void Put(Bytes& out, uint16_t id, uint16_t length, uint8_t fill) {
  out.insert(out.end(), {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                         static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)});
  out.insert(out.end(), length, fill);
}

// Writes "id:count[len/fill/readable,...]" for each group, reading one byte
// past each body's end (which must read as 0); optionally stores an extra
// position in every group it sees.
class Observer : public IRecordGroupDispatcher {
 public:
  explicit Observer(bool addPosition) : add_position_(addPosition) {}

  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override {
    std::string entry = std::to_string(id) + ":" + std::to_string(group.Count()) + "[";
    for (uint32_t i = 0; i < group.Count(); ++i) {
      const TXLSBlob* blob = group.Blob(i);
      if (i) entry += ",";
      if (!blob) {
        entry += "-";
        continue;
      }
      const uint32_t n = blob->DataLength();
      bool same = true;
      for (uint32_t k = 0; k < n; ++k) same = same && blob->ReadByte(k) == blob->ReadByte(0);
      entry += std::to_string(n) + "/" + std::to_string(blob->ReadByte(0)) + (same ? "" : "!") +
               (blob->Has(n, 1) || blob->ReadByte(n) != 0 ? "+" : "");
    }
    log += (log.empty() ? "" : " ") + entry + "]";
    if (add_position_) group.SetBlob(7, std::make_unique<TXLSBlob>(1));
    return {};
  }
  int SubstreamState() const override { return 0; }

  std::string log;

 private:
  bool add_position_;
};

TEST(RecordGroupReuse, EveryGroupSeesOnlyItsOwnBodies) {
  Bytes stream;
  Put(stream, 1, 300, 0xA1);  // a long body, whose buffer later bodies reuse
  Put(stream, 2, 5, 0xB2);
  Put(stream, 3, 0, 0);  // empty: no blob at position 0
  Put(stream, 4, 40, 0xC3);
  Put(stream, kRecordContinue, 2, 0xD4);
  Put(stream, kRecordContinue, 0, 0);
  Put(stream, 5, 1, 0xE5);
  Put(stream, 6, 300, 0xF6);
  Put(stream, 7, 3, 0x17);

  TMemorySource source(stream);
  Observer observer(false);
  ASSERT_EQ(ReadCodeNumber(RunRecordLoop(source, observer).Code()), 1);
  EXPECT_EQ(observer.log,
            "1:1[300/161] 2:1[5/178] 3:1[-] 4:3[40/195,2/212,-] 5:1[1/229] 6:1[300/246] "
            "7:1[3/23]");
}

TEST(RecordGroupReuse, PositionsAHandlerAddsDoNotReachTheNextGroup) {
  Bytes stream;
  Put(stream, 1, 4, 0x11);
  Put(stream, 2, 4, 0x22);
  Put(stream, 3, 4, 0x33);

  TMemorySource source(stream);
  Observer observer(true);
  ASSERT_EQ(ReadCodeNumber(RunRecordLoop(source, observer).Code()), 1);
  EXPECT_EQ(observer.log, "1:1[4/17] 2:1[4/34] 3:1[4/51]");
}

TEST(RecordGroupReuse, TakenBodyLeavesItsPositionEmpty) {
  TXLSBlobArray group;
  auto blob = std::make_unique<TXLSBlob>(3);
  blob->SetDataLength(3);
  const TXLSBlob* stored = blob.get();
  group.SetBlob(0, std::move(blob));
  EXPECT_EQ(group.TakeBlob(0).get(), stored);
  EXPECT_EQ(group.Blob(0), nullptr);
  EXPECT_EQ(group.Count(), 1u);
  EXPECT_EQ(group.TakeBlob(5), nullptr);
  EXPECT_EQ(group.Count(), 1u);
}

TEST(RecordGroupReuse, RenewedBlobIsANewBodyOfItsCapacity) {
  TXLSBlob blob(16);
  blob.SetDataLength(16);
  blob.SetStreamOffset(99);
  blob.Renew(4);
  EXPECT_EQ(blob.Capacity(), 4u);
  EXPECT_EQ(blob.DataLength(), 0u);
  EXPECT_EQ(blob.StreamOffset(), 0u);
  blob.SetDataLength(16);
  EXPECT_EQ(blob.DataLength(), 4u);
  blob.Renew(64);
  EXPECT_EQ(blob.Capacity(), 64u);
  ASSERT_NE(blob.Data(), nullptr);
}

}  // namespace
}  // namespace tarnwick
