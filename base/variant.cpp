/*
 * Builds, copies, moves, destroys and compares variants whose text or array lives in a union.
 * type_ names the member and live_ says whether it exists, so type_ must be set before the storage
 * helpers run. Numbers, booleans and errors use int_ and number_ alone. A dying wide text may
 * leave its buffer in the thread's spare, whose state leaves unarmed once, then moves between
 * empty and held, and ends closed.
 */
#include "base/variant.h"

#include <new>
#include <utility>

namespace tarnwick {

constinit thread_local TXLSVariant::TTextSpare TXLSVariant::text_spare_;

// Frees the spare text buffer of its thread when the thread ends; buffers
// let go after that are freed at once.
struct TXLSVariant::TTextSpareCleanup {
  bool armed = false;  // set when arming: the use that constructs it on the thread
  ~TTextSpareCleanup() {
    if (text_spare_.state == TTextSpare::kHeld) text_spare_.Text().~basic_string();
    // Neither kUnarmed nor kEmpty, so a variant dying later on this thread can neither arm the
    // spare nor fill it.
    text_spare_.state = TTextSpare::kClosed;
  }
};
thread_local TXLSVariant::TTextSpareCleanup TXLSVariant::text_spare_cleanup_;

TXLSVariant& TXLSVariantArray::At(int row, int col) {
  // With both low bounds 1 and cols 3, row 2 and column 3 give 1 * 3 + 2, item 5; the bounds are
  // not checked.
  return items[static_cast<size_t>(row - rowLow) * static_cast<size_t>(cols) +
               static_cast<size_t>(col - colLow)];
}

const TXLSVariant& TXLSVariantArray::At(int row, int col) const {
  return items[static_cast<size_t>(row - rowLow) * static_cast<size_t>(cols) +
               static_cast<size_t>(col - colLow)];
}

TXLSVariant& TXLSVariant::operator=(const TXLSVariant& other) {
  // The copy is complete before the old value goes, so a failed allocation leaves this variant as
  // it was, and assigning from an item of its own array works.
  if (this != &other) *this = TXLSVariant(other);
  return *this;
}

void TXLSVariant::ConstructStorage() {
  switch (type_) {
    case VarType::WideString:
      new (&storage_.wide) std::u16string();
      break;
    case VarType::AnsiString:
      new (&storage_.ansi) std::string();
      break;
    default:
      new (&storage_.array) std::shared_ptr<TXLSVariantArray>();
      break;
  }
  live_ = true;
}

void TXLSVariant::CopyStorage(const TXLSVariant& other) {
  switch (type_) {
    case VarType::WideString:
      new (&storage_.wide) std::u16string(other.storage_.wide);
      break;
    case VarType::AnsiString:
      new (&storage_.ansi) std::string(other.storage_.ansi);
      break;
    default:
      // Copies the pointer, not the items: both variants then share one array, and a change
      // through either shows in both.
      new (&storage_.array) std::shared_ptr<TXLSVariantArray>(other.storage_.array);
      break;
  }
  live_ = true;
}

// The source stays live with a moved-from member, which its own destructor still destroys. A
// moved-from Array holds a null pointer, so AsArray must not be used on it.
void TXLSVariant::MoveStorage(TXLSVariant& other) noexcept {
  switch (type_) {
    case VarType::WideString:
      new (&storage_.wide) std::u16string(std::move(other.storage_.wide));
      break;
    case VarType::AnsiString:
      new (&storage_.ansi) std::string(std::move(other.storage_.ansi));
      break;
    default:
      new (&storage_.array) std::shared_ptr<TXLSVariantArray>(std::move(other.storage_.array));
      break;
  }
  live_ = true;
}

void TXLSVariant::ReleaseStorage() noexcept {
  switch (type_) {
    case VarType::WideString:
      // The thread's first text let go arms the spare's clean-up, and may
      // then be kept.
      if (text_spare_.state == TTextSpare::kUnarmed) {
        // Touching this object is what makes the thread run its destructor at the end.
        text_spare_cleanup_.armed = true;
        text_spare_.state = TTextSpare::kEmpty;
        // KeepText has already destroyed the text, so the destructor call below must be skipped.
        if (KeepText()) break;
      }
      storage_.wide.~basic_string();
      break;
    case VarType::AnsiString:
      storage_.ansi.~basic_string();
      break;
    default:
      storage_.array.~shared_ptr();
      break;
  }
}

const std::u16string& TXLSVariant::NoWide() {
  static const std::u16string empty;
  return empty;
}

const std::string& TXLSVariant::NoAnsi() {
  static const std::string empty;
  return empty;
}

// Builds over raw storage: no member may be alive there, and type_ and live_ are left to the
// caller.
void TXLSVariant::FreshWide(std::u16string_view text) {
  new (&storage_.wide) std::u16string(text);
}

TXLSVariant TXLSVariant::Wide(std::u16string&& text) {
  TXLSVariant v;
  v.type_ = VarType::WideString;
  v.live_ = true;
  new (&v.storage_.wide) std::u16string(std::move(text));
  return v;
}

TXLSVariant TXLSVariant::Ansi(std::string text) {
  TXLSVariant v;
  v.type_ = VarType::AnsiString;
  v.live_ = true;
  new (&v.storage_.ansi) std::string(std::move(text));
  return v;
}

TXLSVariant TXLSVariant::Bool(bool value) {
  TXLSVariant v;
  v.type_ = VarType::Boolean;
  v.int_ = value ? 1 : 0;
  return v;
}

TXLSVariant TXLSVariant::Int(VarType type, int64_t value) {
  TXLSVariant v;
  v.type_ = type;
  v.int_ = value;
  v.number_ = static_cast<double>(value);
  return v;
}

TXLSVariant TXLSVariant::Error(int32_t code) {
  TXLSVariant v;
  v.type_ = VarType::Error;
  v.int_ = code;
  return v;
}

TXLSVariant TXLSVariant::Array(int rows, int cols, int rowLow, int colLow) {
  TXLSVariant v;
  v.type_ = VarType::Array;
  v.live_ = true;
  new (&v.storage_.array) std::shared_ptr<TXLSVariantArray>(std::make_shared<TXLSVariantArray>());
  TXLSVariantArray& array = v.AsArray();
  array.rows = rows;
  array.cols = cols;
  array.rowLow = rowLow;
  array.colLow = colLow;
  // Widened before multiplying, so the product is not limited to the range of int.
  array.items.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  return v;
}

TXLSVariant TXLSVariant::List(int count, int low) {
  TXLSVariant v = Array(1, count, 0, low);
  v.AsArray().dims = 1;
  return v;
}

double TXLSVariant::OtherAsDouble() const {
  // AsInt gives 1 for the same true value.
  if (type_ == VarType::Boolean) return int_ != 0 ? -1.0 : 0.0;
  if (IsIntegerKind()) return static_cast<double>(int_);
  if (IsNumeric()) return number_;
  return 0;
}

int64_t TXLSVariant::AsInt() const {
  if (IsIntegerKind() || type_ == VarType::Boolean || type_ == VarType::Error) return int_;
  if (IsNumeric()) return static_cast<int64_t>(number_);
  return 0;
}

bool TXLSVariant::AsBool() const {
  // An Error gives false whatever its code, though AsInt returns that code.
  if (type_ == VarType::Boolean || IsIntegerKind()) return int_ != 0;
  if (IsNumeric()) return number_ != 0;
  return false;
}

bool TXLSVariant::operator==(const TXLSVariant& other) const {
  // Kinds are not converted: Integer 1 differs from Double 1.
  if (type_ != other.type_) return false;
  switch (type_) {
    case VarType::Empty:
    case VarType::Null:
      return true;
    case VarType::WideString:
      return storage_.wide == other.storage_.wide;
    case VarType::AnsiString:
      return storage_.ansi == other.storage_.ansi;
    case VarType::Array: {
      const TXLSVariantArray& a = AsArray();
      const TXLSVariantArray& b = other.AsArray();
      if (a.dims != b.dims || a.rows != b.rows || a.cols != b.cols || a.rowLow != b.rowLow ||
          a.colLow != b.colLow)
        return false;
      return a.items == b.items;
    }
    default:
      if (IsIntegerKind() || type_ == VarType::Boolean || type_ == VarType::Error)
        return int_ == other.int_;
      return number_ == other.number_;
  }
}

}  // namespace tarnwick
