// Cell values to board text.
#include "app/cell_text.h"

#include "base/host_conversions.h"

namespace tarnwick {

// Picks the conversion by the value's kind and returns the text uncut; an empty cell yields an
// empty string, which differs from nullopt, the sign that the kind has no text.
std::optional<std::string> CellValueToText(const TXLSVariant& value) {
  switch (value.Type()) {
    case VarType::Empty:
      return std::string();
    case VarType::WideString:
      return WideToAnsi(value.AsWide());
    case VarType::AnsiString:
      return value.AsAnsi();
    case VarType::Double:
      return NumberToText(value.AsDouble());
    case VarType::Date:
      // A date is read as a double too, so only its kind separates it from a plain number.
      return DateToText(value.AsDouble());
    case VarType::Boolean:
      return BoolToText(value.AsBool());
    default:
      if (value.IsIntegerKind()) return std::to_string(value.AsInt());
      return std::nullopt;
  }
}

}  // namespace tarnwick
