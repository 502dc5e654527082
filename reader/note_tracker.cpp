// The comment-text tracker of BIFF8 worksheets.
#include "reader/note_tracker.h"

namespace tarnwick {

namespace {

// The first 32 bits of a drawing record holding a client text box: version
// and instance 0, record type 0xF00D.
constexpr uint32_t kClientTextBoxHeader = 0xF00D0000u;

}  // namespace

TXLSNoteTracker::TXLSNoteTracker() : texts_(std::make_unique<TWideStringArray>()) {}

TXLSNoteTracker::~TXLSNoteTracker() = default;

void TXLSNoteTracker::NewSheet() {
  texts_ = std::make_unique<TWideStringArray>();
}

std::u16string TXLSNoteTracker::TakeText(uint32_t objectId) {
  std::u16string text = texts_->GetItem(objectId);
  if (!text.empty()) texts_->SetItem(objectId, std::u16string());
  return text;
}

void TXLSNoteTracker::Restart() {
  state_ = 0;
  object_id_ = 0;
}

void TXLSNoteTracker::Track(uint16_t id, const TXLSBlobArray& group) {
  const TXLSBlob* body = group.Blob(0);
  switch (state_) {
    case 0:
      if (id == kRecordMsoDrawing) state_ = 1;
      break;
    case 1:
      // OBJ: the object id of its first sub-record at 6.
      if (id == kRecordObj && body && body->DataLength() > 9) {
        object_id_ = body->ReadWord(6);
        state_ = 2;
      } else {
        state_ = id == kRecordMsoDrawing ? 1 : 0;
      }
      break;
    case 2:
      if (id == kRecordMsoDrawing) {
        state_ =
            body && body->DataLength() > 4 && body->ReadLong(0) == kClientTextBoxHeader ? 3 : 1;
      } else {
        Restart();
      }
      break;
    case 3:
      // TXO: the text is in its first CONTINUE body, after an option byte
      // whose bit 0 marks UTF-16 characters.
      if (id == kRecordTxo) {
        if (const TXLSBlob* text = group.Blob(1)) {
          const uint32_t length = text->DataLength() - 1;
          texts_->SetItem(object_id_, (text->ReadByte(0) & 1) ? text->ReadWideText(1, length)
                                                              : text->ReadAnsiText(1, length));
        }
      }
      Restart();
      break;
    default:
      Restart();
      break;
  }
}

}  // namespace tarnwick
