// The record loop over plain bytes: framing, CONTINUE grouping, when each
// group is dispatched, and the result the loop ends with.
#include "reader/record_loop.h"
#include "support/memory_source.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace tarnwick {
namespace {

using Bytes = std::vector<uint8_t>;

// Recorder prints ids in upper-case hex without leading zeros, so the expected logs show these
// three as 809, A and 3C.
constexpr uint16_t kBof = 0x0809;
constexpr uint16_t kEof = 0x000A;
constexpr uint16_t kCont = kRecordContinue;

// Writes each group it gets as "id:len,len" (hex id, "-" for a position
// without blob); a BOF opens a substream, an EOF closes it.
class Recorder : public IRecordGroupDispatcher {
 public:
  Recorder(uint16_t fail_on, int fail_with) : fail_on_(fail_on), fail_with_(fail_with) {}

  TReadResult DispatchGroup(uint16_t id, TXLSBlobArray& group) override {
    std::ostringstream out;
    out << std::hex << std::uppercase << id << ":";
    for (uint32_t i = 0; i < group.Count(); ++i) {
      const TXLSBlob* blob = group.Blob(i);
      if (i) out << ",";
      if (blob) {
        // The stream is still in hex from the id; without std::dec a length of 16 would be logged
        // as 10.
        out << std::dec << blob->DataLength();
      } else {
        out << "-";
      }
    }
    if (!log_.empty()) log_ += " ";
    log_ += out.str();
    // The group is logged and the state moved before a failure is returned, so a failing group
    // still shows in the log, as in "809:16 A:-" with result -4.
    if (id == kBof) state_ = 1;
    if (id == kEof) state_ = 0;
    if (id == fail_on_) return {ReadCodeOf(fail_with_), "dispatch failure"};
    return {};
  }
  int SubstreamState() const override { return state_; }
  const std::string& Log() const { return log_; }

 private:
  uint16_t fail_on_;
  int fail_with_;
  // Decides how the end of the stream is reported: with 0 the loop ends with 1, with 1 it ends
  // with 100.
  int state_ = 0;
  std::string log_;
};

// Both fields are stored low byte first: id 0x0809 and length 16 become 09 08 10 00.
Bytes Header(uint16_t id, uint16_t length) {
  return {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8), static_cast<uint8_t>(length),
          static_cast<uint8_t>(length >> 8)};
}

// A record with a body of length bytes (0, 1, 2, ...).
Bytes Rec(uint16_t id, uint16_t length) {
  Bytes bytes = Header(id, length);
  for (uint16_t i = 0; i < length; ++i) bytes.push_back(static_cast<uint8_t>(i));
  return bytes;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

TEST(RecordLoop, GroupsAndResults) {
  struct Case {
    const char* name;
    Bytes stream;
    int result;
    std::string groups;
    // No stream below holds a record with id 0xFFFF, so cases that leave this default have no
    // failing dispatch.
    uint16_t fail_on = 0xFFFF;
    int fail_with = 1;
  };
  // A group is complete only once the next header, or the end of the stream, shows that no
  // CONTINUE follows. Hence "body cut short" still logs 1:2, since the header of record 2 closed
  // that group, while "CONTINUE cut short" loses it, the cut body being part of it. For the same
  // reason a failure of group 1 gives -3 before the cut body of record 2 can give -1.
  const Case cases[] = {
      {"ends right after the last EOF", Cat({Rec(kBof, 16), Rec(1, 2), Rec(kEof, 0)}), 1,
       "809:16 1:2 A:-"},
      {"ends inside a substream", Cat({Rec(kBof, 16), Rec(1, 2)}), 100, "809:16 1:2"},
      {"partial header after the EOF", Cat({Rec(kBof, 16), Rec(kEof, 0), {0x01, 0x02, 0x03}}), 1,
       "809:16 A:-"},
      {"partial header inside a substream", Cat({Rec(kBof, 16), {0x01, 0x02}}), 100, "809:16"},
      {"empty stream", {}, 1, ""},
      {"body cut short", Cat({Rec(kBof, 16), Rec(1, 2), Header(2, 10), {1, 2, 3, 4}}), -1,
       "809:16 1:2"},
      {"empty body's header cut", Cat({Rec(kBof, 16), Rec(1, 2), Header(2, 1)}), -1, "809:16 1:2"},
      {"CONTINUE cut short", Cat({Rec(kBof, 16), Rec(1, 2), Header(kCont, 10), {1}}), -1, "809:16"},
      {"empty record followed by CONTINUE records",
       Cat({Rec(kBof, 16), Rec(0xFC, 0), Rec(kCont, 3), Rec(kCont, 0), Rec(kCont, 2),
            Rec(kEof, 0)}),
       1, "809:16 FC:-,3,-,2 A:-"},
      {"CONTINUE as the first record",
       Cat({Rec(kCont, 2), Rec(kCont, 1), Rec(kBof, 16), Rec(kEof, 0)}), 1, "3C:2,1 809:16 A:-"},
      {"CONTINUE joins whatever precedes it", Cat({Rec(kBof, 16), Rec(kEof, 0), Rec(kCont, 1)}), 1,
       "809:16 A:-,1"},
      {"two substreams", Cat({Rec(kBof, 16), Rec(kEof, 0), Rec(kBof, 16), Rec(1, 8), Rec(kEof, 0)}),
       1, "809:16 A:- 809:16 1:8 A:-"},
      {"longest body", Cat({Rec(kBof, 16), Rec(1, 65535), Rec(kEof, 0)}), 1, "809:16 1:65535 A:-"},
      {"dispatch failure ends the loop", Cat({Rec(kBof, 16), Rec(1, 2), Rec(2, 2), Rec(kEof, 0)}),
       -1, "809:16 1:2", 1, -1},
      {"dispatch failure of the last group", Cat({Rec(kBof, 16), Rec(kEof, 0)}), -4, "809:16 A:-",
       kEof, -4},
      {"dispatch failure before a cut body", Cat({Rec(kBof, 16), Rec(1, 2), Header(2, 9)}), -3,
       "809:16 1:2", 1, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TMemorySource source(c.stream);
    Recorder recorder(c.fail_on, c.fail_with);
    EXPECT_EQ(ReadCodeNumber(RunRecordLoop(source, recorder).Code()), c.result);
    EXPECT_EQ(recorder.Log(), c.groups);
  }
}

// Bodies keep their bytes in place; the stream position says where the
// next byte comes from.
TEST(RecordLoop, RecordStreamReadsHeadersAndBodies) {
  // The positions checked below follow from this layout: 4 + 3 = 7 after the first record, 11
  // after the empty one, 15 after the last header and 16 at the end.
  TMemorySource source(Cat({Header(0x203, 3), {7, 8, 9}, Header(0x20, 0), Header(0x31, 2), {5}}));
  TXLSRecordStream stream(source);
  uint16_t id = 0;
  uint16_t length = 0;
  std::unique_ptr<TXLSBlob> body;
  ASSERT_EQ(stream.ReadHeader(id, length), 1);
  EXPECT_EQ(id, 0x203);
  EXPECT_EQ(length, 3);
  EXPECT_EQ(stream.Position(), 4u);
  ASSERT_EQ(stream.ReadBody(length, body), 1);
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->DataLength(), 3u);
  EXPECT_EQ(body->Capacity(), 3u);
  EXPECT_EQ(body->ReadByte(2), 9);
  EXPECT_EQ(stream.Position(), 7u);

  ASSERT_EQ(stream.ReadHeader(id, length), 1);
  EXPECT_EQ(length, 0);
  // A zero length succeeds without taking a byte, and the blob left in body from the first record
  // gives way to null.
  EXPECT_EQ(stream.ReadBody(length, body), 1);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(stream.Position(), 11u);

  ASSERT_EQ(stream.ReadHeader(id, length), 1);
  // Two bytes are announced and one is left: the read fails, but that byte counts as consumed, so
  // the position goes from 15 to 16.
  EXPECT_EQ(stream.ReadBody(length, body), -1);
  EXPECT_EQ(body, nullptr);
  EXPECT_EQ(stream.Position(), 16u);
  EXPECT_EQ(stream.ReadHeader(id, length), 100);
}

// Every cut of a valid stream ends with 1 (between substreams: before the
// first BOF or after the last EOF), 100 (inside the substream, also in the
// middle of a header) or -1 (inside a body).
TEST(RecordLoop, EveryTruncation) {
  const Bytes stream = Cat({Rec(kBof, 16), Rec(1, 5), Rec(kCont, 3), Rec(kEof, 0)});
  // The ends of the records: 4 + 16 = 20, then 4 + 5 more give 29, 4 + 3 give 36, and the bare EOF
  // header ends at 40.
  const size_t boundaries[] = {0, 20, 29, 36, 40};
  for (size_t length = 0; length <= stream.size(); ++length) {
    TMemorySource source(Bytes(stream.begin(), stream.begin() + length));
    Recorder recorder(0xFFFF, 1);
    const int result = ReadCodeNumber(RunRecordLoop(source, recorder).Code());
    int expected = 0;
    // Below 4 bytes not even the BOF header is whole, so no substream was opened; at full length
    // the EOF has closed it.
    if (length == stream.size() || length < 4) {
      expected = 1;
    } else if (std::find(std::begin(boundaries), std::end(boundaries), length) !=
               std::end(boundaries)) {
      expected = 100;
    } else {
      // Inside a header counts as the end; inside a body is a cut body.
      const bool in_header =
          (length >= 20 && length < 24) || (length >= 29 && length < 33) || (length >= 36);
      // A cut at 22 is two bytes into the second header and gives 100; at 24 that header is whole
      // with none of its five body bytes, which gives -1.
      expected = in_header ? 100 : -1;
    }
    EXPECT_EQ(result, expected) << length;
  }
}

}  // namespace
}  // namespace tarnwick
