// Syntax trees into formula text, node by node.
#include "formula/formula_text.h"

#include "base/host_conversions.h"
#include "formula/reference_text.h"

namespace tarnwick {

namespace {

// Walks a syntax tree depth first and appends each node's text to one string: operands around
// their operator, arguments between a name's parentheses. A node without a text form makes the
// whole walk fail. TreeText is the way in: it checks the depth before the recursion starts and
// hands over the text only when the walk succeeds.
const char* OperatorText(int32_t kind) {
  switch (kind) {
    case kNodeMultiply:
      return "*";
    case kNodeDivide:
      return "/";
    case kNodeAdd:
      return "+";
    case kNodeSubtract:
      return "-";
    case kNodeConcat:
      return "&";
    case kNodeEqual:
      return "=";
    case kNodeNotEqual:
      return "<>";
    case kNodeGreater:
      return ">";
    case kNodeLess:
      return "<";
    case kNodeGreaterEqual:
      return ">=";
    case kNodeLessEqual:
      return "<=";
    case kNodePower:
      return "^";
    default:
      return nullptr;
  }
}

// Holds references to the caller's tables, so it must not outlive them; without external sheets,
// 3-D references fail.
class TTextWriter {
 public:
  TTextWriter(const THashFunc& functions, const TXLSExternSheet* externSheets)
      : functions_(functions), extern_sheets_(externSheets) {}

  // Appends the text of node; false when it has none. Recursion is bounded
  // by the depth check of TreeText.
  bool Write(const TXLSSyntaxItem& node, std::string& out) const {
    switch (node.Kind) {
      case kNodeReference:
        return WriteReference(node, out);
      case kNodeNumber:
        out += NumberToText(node.Number);
        return true;
      case kNodeString:
        out += '"';
        for (char c : node.Text) {
          // A quote inside the string is doubled: a"b is written as "a""b".
          if (c == '"') out += '"';
          out += c;
        }
        out += '"';
        return true;
      case kNodeParentheses:
        if (node.Count() != 1) return false;
        out += '(';
        if (!Write(node.Child(0), out)) return false;
        out += ')';
        return true;
      case kNodeNegate:
      case kNodePlus:
        if (node.Count() != 1) return false;
        out += node.Kind == kNodeNegate ? '-' : '+';
        return Write(node.Child(0), out);
      case kNodePercent:
        if (node.Count() != 1 || !Write(node.Child(0), out)) return false;
        out += '%';
        return true;
      case kNodeFunction:
        return WriteFunction(node, out);
      default:
        break;
    }
    // The kinds left are two-operand operators or have no text. No brackets are added for
    // precedence: (1+2)*3 keeps its own only through a parentheses node, without which the same
    // tree would read 1+2*3.
    const char* op = OperatorText(node.Kind);
    if (!op || node.Count() != 2) return false;
    if (!Write(node.Child(0), out)) return false;
    out += op;
    return Write(node.Child(1), out);
  }

 private:
  bool WriteReference(const TXLSSyntaxItem& node, std::string& out) const {
    if (!node.Reference) return false;
    const TXLSRangeItem& ref = *node.Reference;
    if (ref.Is3d()) {
      std::u16string sheets;
      if (!extern_sheets_ || extern_sheets_->GetSheetText(ref.ExternIndex, sheets) != 1)
        return false;
      const std::string cells = RangeText(ref);
      // A lost reference is written without its sheet, but the sheets have to resolve even then.
      out += cells == "#REF!" ? cells : WideToAnsi(sheets) + "!" + cells;
      return true;
    }
    out += RangeText(ref);
    return true;
  }

  // A call through a name writes the name as the workbook stores it.
  bool WriteFunction(const TXLSSyntaxItem& node, std::string& out) const {
    const std::string& name =
        node.Code == kNamedCallFunctionId ? node.Text : functions_.FunctionName(node.Code);
    // An id the table lacks gives an empty name.
    if (name.empty()) return false;
    out += name;
    out += '(';
    for (int32_t i = 0; i < node.Count(); ++i) {
      // Arguments are parted by semicolons, as in SUM(A1;B2).
      if (i > 0) out += ';';
      if (!Write(node.Child(i), out)) return false;
    }
    out += ')';
    return true;
  }

  const THashFunc& functions_;
  const TXLSExternSheet* extern_sheets_;
};

}  // namespace

int32_t TreeText(const TXLSSyntaxItem& tree, const THashFunc& functions,
                 const TXLSExternSheet* externSheets, std::string& text) {
  // The depth check must come first, since Write itself has no limit and a deep tree could exhaust
  // the stack.
  if (!TreeDepthWithin(tree, kMaxTreeDepth)) return -1;
  std::string out;
  if (!TTextWriter(functions, externSheets).Write(tree, out)) return -1;
  text = std::move(out);
  return 1;
}

}  // namespace tarnwick
