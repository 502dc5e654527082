/*
 * Builds variants of the various kinds, converts them to plain C++ values and compares them. The
 * factories start from an Empty variant, set the type tag and fill the field that goes with it;
 * the conversions and the comparison then choose the field to read by that tag. An array sits
 * behind a shared pointer, so copying a variant that holds one shares its items instead of
 * duplicating them.
 */
#include "model/variant.h"

namespace tarnwick {

TXLSVariant& TXLSVariantArray::At(int row, int col) {
  // With both low bounds 1 and cols 3, row 2, column 3 is item (2 - 1) * 3 + (3 - 1) = 5.
  return items[static_cast<size_t>((row - rowLow) * cols + (col - colLow))];
}

const TXLSVariant& TXLSVariantArray::At(int row, int col) const {
  return items[static_cast<size_t>((row - rowLow) * cols + (col - colLow))];
}

TXLSVariant TXLSVariant::Wide(std::u16string text) {
  TXLSVariant v;
  v.type_ = VarType::WideString;
  v.wide_ = std::move(text);
  return v;
}

TXLSVariant TXLSVariant::Ansi(std::string text) {
  TXLSVariant v;
  v.type_ = VarType::AnsiString;
  v.ansi_ = std::move(text);
  return v;
}

TXLSVariant TXLSVariant::Bool(bool value) {
  TXLSVariant v;
  v.type_ = VarType::Boolean;
  // Stored as 1, which AsInt returns, while AsDouble turns the same value into -1.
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
  v.array_ = std::make_shared<TXLSVariantArray>();
  v.array_->rows = rows;
  v.array_->cols = cols;
  v.array_->rowLow = rowLow;
  v.array_->colLow = colLow;
  // Each factor is widened before the multiplication, so the product is not formed in int.
  v.array_->items.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols));
  return v;
}

TXLSVariant TXLSVariant::List(int count, int low) {
  // The row bound is 0, so items are reached as At(0, low + i): in List(3, 1), At(0, 2) is item 1.
  TXLSVariant v = Array(1, count, 0, low);
  v.array_->dims = 1;
  return v;
}

bool TXLSVariant::IsIntegerKind() const {
  switch (type_) {
    case VarType::SmallInt:
    case VarType::Integer:
    case VarType::ShortInt:
    case VarType::Byte:
    case VarType::Word:
    case VarType::LongWord:
    case VarType::Int64:
      return true;
    default:
      return false;
  }
}

bool TXLSVariant::IsNumeric() const {
  switch (type_) {
    case VarType::Double:
    case VarType::Single:
    case VarType::Currency:
    case VarType::Date:
      return true;
    default:
      return IsIntegerKind();
  }
}

double TXLSVariant::OtherAsDouble() const {
  if (type_ == VarType::Boolean) return int_ != 0 ? -1.0 : 0.0;
  if (IsIntegerKind()) return static_cast<double>(int_);
  // Only Single and Currency get this far, as AsDouble answers Double and Date itself and the
  // integer kinds returned above.
  if (IsNumeric()) return number_;
  return 0;
}

int64_t TXLSVariant::AsInt() const {
  if (IsIntegerKind() || type_ == VarType::Boolean || type_ == VarType::Error) return int_;
  // The cast drops the fraction towards zero, so -2.7 gives -2; the value must fit in int64_t.
  if (IsNumeric()) return static_cast<int64_t>(number_);
  return 0;
}

bool TXLSVariant::AsBool() const {
  if (type_ == VarType::Boolean || IsIntegerKind()) return int_ != 0;
  if (IsNumeric()) return number_ != 0;
  return false;
}

bool TXLSVariant::operator==(const TXLSVariant& other) const {
  // No conversion between kinds: Integer 1 and Double 1.0 are unequal.
  if (type_ != other.type_) return false;
  switch (type_) {
    case VarType::Empty:
    case VarType::Null:
      return true;
    case VarType::WideString:
      return wide_ == other.wide_;
    case VarType::AnsiString:
      return ansi_ == other.ansi_;
    case VarType::Array:
      // Shape and low bounds count too: equal items numbered from 0 and from 1 make different
      // arrays.
      if (array_->dims != other.array_->dims || array_->rows != other.array_->rows ||
          array_->cols != other.array_->cols || array_->rowLow != other.array_->rowLow ||
          array_->colLow != other.array_->colLow)
        return false;
      return array_->items == other.array_->items;
    default:
      if (IsIntegerKind() || type_ == VarType::Boolean || type_ == VarType::Error)
        return int_ == other.int_;
      return number_ == other.number_;
  }
}

}  // namespace tarnwick
