// The cell-value variant: what cells are stored from and read as, what the
// calculator computes and what a multi-cell range gives back as an array.
// Type codes are those of the host's variant type (VT_*), because the cell
// value setter decides by them.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarnwick {

enum class VarType : uint16_t {
  Empty = 0,
  Null = 1,
  SmallInt = 2,
  Integer = 3,
  Single = 4,
  Double = 5,
  Currency = 6,
  Date = 7,
  WideString = 8,
  Error = 10,
  Boolean = 11,
  ShortInt = 16,
  Byte = 17,
  Word = 18,
  LongWord = 19,
  Int64 = 20,
  AnsiString = 256,
  Array = 0x2000,
};

class TXLSVariant;

// A kind up to Int64 as a bit of a mask, for the kind tests.
constexpr uint32_t VarKindBit(VarType type) {
  return 1u << static_cast<uint16_t>(type);
}

// An array of variants in row-major order. Two-dimensional arrays have
// rows x cols items; a one-dimensional array (dims 1) keeps its items in
// cols with rows 1. Each dimension has its own low bound. An array of more
// dimensions is only described (dims), never filled: the model stores
// nothing from one.
struct TXLSVariantArray {
  int dims = 2;
  int rows = 0;
  int cols = 0;
  int rowLow = 1;                  // low bound of the first dimension (2-D)
  int colLow = 1;                  // low bound of the second dimension, or of the only one (1-D)
  std::vector<TXLSVariant> items;  // rows * cols entries

  // Indexes within the bounds: rowLow..rowLow + rows - 1, colLow..colLow + cols - 1.
  TXLSVariant& At(int row, int col);
  const TXLSVariant& At(int row, int col) const;
};

class TXLSVariant {
 public:
  // Empty. Written out, so that a value-initialised variant does not first
  // zero the storage of kinds it does not hold.
  TXLSVariant() {}

  // Only texts and arrays own storage: every other kind is copied and
  // destroyed without touching it.
  TXLSVariant(const TXLSVariant& other)
      : type_(other.type_), in_bmp_(other.in_bmp_), number_(other.number_), int_(other.int_) {
    if (other.live_) CopyStorage(other);
  }
  TXLSVariant(TXLSVariant&& other) noexcept
      : type_(other.type_), in_bmp_(other.in_bmp_), number_(other.number_), int_(other.int_) {
    if (other.live_) MoveStorage(other);
  }
  TXLSVariant& operator=(const TXLSVariant& other);
  TXLSVariant& operator=(TXLSVariant&& other) noexcept {
    if (this != &other) {
      if (live_) DestroyStorage();
      type_ = other.type_;
      in_bmp_ = other.in_bmp_;
      number_ = other.number_;
      int_ = other.int_;
      if (other.live_) MoveStorage(other);
    }
    return *this;
  }
  ~TXLSVariant() {
    if (live_) DestroyStorage();
  }

  // The value kinds every cell read makes are built inline.
  static TXLSVariant Null() {
    TXLSVariant v;
    v.type_ = VarType::Null;
    return v;
  }
  static TXLSVariant Double(double value) { return Number(VarType::Double, value); }
  static TXLSVariant Date(double serial) { return Number(VarType::Date, serial); }
  // A copy of the text, in the buffer the thread's last text variant let go
  // when there is one; a range's cell read builds its texts with it. inBMP
  // tells KnownInBMP, for a caller that knows the text holds no surrogate.
  static TXLSVariant Wide(std::u16string_view text, bool inBMP = false);
  static TXLSVariant Wide(std::u16string&& text);
  static TXLSVariant Wide(const char16_t* text) { return Wide(std::u16string_view(text)); }
  static TXLSVariant Ansi(std::string text);
  static TXLSVariant Bool(bool value);
  // An integer kind (SmallInt, Integer, ShortInt, Byte, Word, LongWord, Int64).
  static TXLSVariant Int(VarType type, int64_t value);
  // Single and Currency carry their value as a double here.
  static TXLSVariant Number(VarType type, double value) {
    TXLSVariant v;
    v.type_ = type;
    v.number_ = value;
    if (HoldsStorage(type)) v.ConstructStorage();
    return v;
  }
  static TXLSVariant Error(int32_t code);
  // A 2-D array, every item Empty.
  static TXLSVariant Array(int rows, int cols, int rowLow = 1, int colLow = 1);
  // A 1-D array of count items from index low, every item Empty.
  static TXLSVariant List(int count, int low = 0);

  VarType Type() const { return type_; }
  bool IsEmpty() const { return type_ == VarType::Empty; }
  bool IsNull() const { return type_ == VarType::Null; }
  bool IsIntegerKind() const { return InKinds(kIntegerKinds); }
  // Double, Single, Currency, Date or an integer kind.
  bool IsNumeric() const { return InKinds(kNumericKinds); }

  // Numeric kinds as a double (dates as their serial, integers converted,
  // booleans as 0/-1 as the host does); 0 for anything else.
  double AsDouble() const {
    return type_ == VarType::Double || type_ == VarType::Date ? number_ : OtherAsDouble();
  }
  int64_t AsInt() const;  // integer kinds; truncated numbers otherwise
  bool AsBool() const;
  // The text of a WideString (an AnsiString); the empty text for any other
  // kind.
  const std::u16string& AsWide() const {
    return type_ == VarType::WideString ? storage_.wide : NoWide();
  }
  // True when the text of a WideString is known to hold no surrogate, so
  // that each of its units is a character: a cell's text read from the
  // string table, which checks every text once when it stores it. False
  // when it may hold some, and for any other kind.
  bool KnownInBMP() const { return type_ == VarType::WideString && in_bmp_; }
  const std::string& AsAnsi() const {
    return type_ == VarType::AnsiString ? storage_.ansi : NoAnsi();
  }
  int32_t ErrorCode() const { return static_cast<int32_t>(int_); }
  // Only for an Array.
  TXLSVariantArray& AsArray() { return *storage_.array; }
  const TXLSVariantArray& AsArray() const { return *storage_.array; }

  bool operator==(const TXLSVariant& other) const;

 private:
  static constexpr uint32_t kIntegerKinds =
      VarKindBit(VarType::SmallInt) | VarKindBit(VarType::Integer) | VarKindBit(VarType::ShortInt) |
      VarKindBit(VarType::Byte) | VarKindBit(VarType::Word) | VarKindBit(VarType::LongWord) |
      VarKindBit(VarType::Int64);
  static constexpr uint32_t kNumericKinds =
      kIntegerKinds | VarKindBit(VarType::Double) | VarKindBit(VarType::Single) |
      VarKindBit(VarType::Currency) | VarKindBit(VarType::Date);
  bool InKinds(uint32_t kinds) const {
    const auto type = static_cast<uint16_t>(type_);
    return type < 32 && ((kinds >> type) & 1) != 0;
  }

  static bool HoldsStorage(VarType type) {
    return type == VarType::WideString || type == VarType::AnsiString || type == VarType::Array;
  }
  // For a kind that holds storage: the member of type_ built empty, copied
  // or moved from other's (which holds the same kind), and destroyed; they
  // keep live_.
  void ConstructStorage();
  void CopyStorage(const TXLSVariant& other);
  void MoveStorage(TXLSVariant& other) noexcept;
  // The buffer of a dying text goes to the thread's spare when that is
  // empty, here; everything else is let go out of line.
  void DestroyStorage() noexcept {
    if (type_ != VarType::WideString || !KeepText()) ReleaseStorage();
    live_ = false;
  }
  void ReleaseStorage() noexcept;
  // Moves the text's buffer to an empty spare when it is on the heap and of
  // a modest size, leaving the text destroyed; false, and nothing done,
  // otherwise.
  bool KeepText() noexcept {
    const size_t capacity = storage_.wide.capacity();
    if (text_spare_.state != TTextSpare::kEmpty || capacity <= kLocalText ||
        capacity > TTextSpare::kLimit)
      return false;
    new (text_spare_.text) std::u16string(std::move(storage_.wide));
    storage_.wide.~basic_string();
    text_spare_.state = TTextSpare::kHeld;
    return true;
  }
  // Builds the text of a Wide variant without the spare.
  void FreshWide(std::u16string_view text);
  static const std::u16string& NoWide();
  static const std::string& NoAnsi();

  // The buffer of a wide text a variant let go, kept on its thread for the
  // next text copied into a variant, so that reading text cells one after
  // the other allocates nothing. Trivially destructible, so that the inline
  // paths reach it without a set-up test; the first buffer kept on a thread
  // arms the clean-up that frees it when the thread ends.
  struct TTextSpare {
    static constexpr size_t kLimit = 256;
    enum : uint8_t { kUnarmed, kEmpty, kHeld, kClosed };
    uint8_t state = kUnarmed;
    alignas(std::u16string) unsigned char text[sizeof(std::u16string)] = {};  // alive when kHeld
    std::u16string& Text() { return *std::launder(reinterpret_cast<std::u16string*>(text)); }
  };
  static constinit thread_local TTextSpare text_spare_;
  // The capacity of a text held in the string itself, which has no buffer
  // to keep: the standard library's strings hold up to 15 bytes in place.
  // (Where they hold fewer, such a text merely passes through the spare.)
  static constexpr size_t kLocalText = 15 / sizeof(char16_t);
  struct TTextSpareCleanup;
  static thread_local TTextSpareCleanup text_spare_cleanup_;

  // AsDouble of the kinds other than Double and Date.
  double OtherAsDouble() const;

  // The member type_ names is alive when live_ is set (for texts and
  // arrays); the others are not.
  union TStorage {
    TStorage() {}
    ~TStorage() {}
    std::u16string wide;
    std::string ansi;
    std::shared_ptr<TXLSVariantArray> array;
  };

  VarType type_ = VarType::Empty;
  bool live_ = false;    // HoldsStorage(type_), tested where a variant is copied or dies
  bool in_bmp_ = false;  // for a WideString: see KnownInBMP
  double number_ = 0;
  int64_t int_ = 0;
  TStorage storage_;
};

}  // namespace tarnwick

#include "base/variant_inline.h"
