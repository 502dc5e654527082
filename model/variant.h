// The cell-value variant: what cells are stored from and read as, what the
// calculator computes and what a multi-cell range gives back as an array.
// Type codes are those of the host's variant type (VT_*), because the cell
// value setter decides by them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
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
  TXLSVariant() = default;  // Empty

  // The value kinds every cell read makes are built inline.
  static TXLSVariant Null() {
    TXLSVariant v;
    v.type_ = VarType::Null;
    return v;
  }
  static TXLSVariant Double(double value) { return Number(VarType::Double, value); }
  static TXLSVariant Date(double serial) { return Number(VarType::Date, serial); }
  static TXLSVariant Wide(std::u16string text);
  static TXLSVariant Ansi(std::string text);
  static TXLSVariant Bool(bool value);
  // An integer kind (SmallInt, Integer, ShortInt, Byte, Word, LongWord, Int64).
  static TXLSVariant Int(VarType type, int64_t value);
  // Single and Currency carry their value as a double here.
  static TXLSVariant Number(VarType type, double value) {
    TXLSVariant v;
    v.type_ = type;
    v.number_ = value;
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
  bool IsIntegerKind() const;
  // Double, Single, Currency, Date or an integer kind.
  bool IsNumeric() const;

  // Numeric kinds as a double (dates as their serial, integers converted,
  // booleans as 0/-1 as the host does); 0 for anything else.
  double AsDouble() const {
    return type_ == VarType::Double || type_ == VarType::Date ? number_ : OtherAsDouble();
  }
  int64_t AsInt() const;  // integer kinds; truncated numbers otherwise
  bool AsBool() const;
  const std::u16string& AsWide() const { return wide_; }
  const std::string& AsAnsi() const { return ansi_; }
  int32_t ErrorCode() const { return static_cast<int32_t>(int_); }
  TXLSVariantArray& AsArray() { return *array_; }
  const TXLSVariantArray& AsArray() const { return *array_; }

  bool operator==(const TXLSVariant& other) const;

 private:
  // AsDouble of the kinds other than Double and Date.
  double OtherAsDouble() const;

  VarType type_ = VarType::Empty;
  double number_ = 0;
  int64_t int_ = 0;
  std::u16string wide_;
  std::string ansi_;
  std::shared_ptr<TXLSVariantArray> array_;
};

}  // namespace tarnwick
