// Formula text tokens into a syntax tree.
#include "formula/syntax.h"

#include <charconv>
#include <utility>

#include "base/host_conversions.h"
#include "formula/reference_text.h"

namespace tarnwick {

namespace {

// Gives 0 for a token that compares nothing. No node kind has the value 0, so Comparison can take
// it as the end of its operand.
int32_t ComparisonKind(int32_t token) {
  switch (token) {
    case kTokenEqual:
      return kNodeEqual;
    case kTokenNotEqual:
      return kNodeNotEqual;
    case kTokenGreater:
      return kNodeGreater;
    case kTokenLess:
      return kNodeLess;
    case kTokenGreaterEqual:
      return kNodeGreaterEqual;
    case kTokenLessEqual:
      return kNodeLessEqual;
    default:
      return 0;
  }
}

// A null right makes a node of one child, which is how percent, signs and parentheses are built.
// left must not be null, since AddChild writes its Parent.
std::unique_ptr<TXLSSyntaxItem> Combine(int32_t kind, std::unique_ptr<TXLSSyntaxItem> left,
                                        std::unique_ptr<TXLSSyntaxItem> right) {
  auto node = std::make_unique<TXLSSyntaxItem>(kind);
  node->AddChild(std::move(left));
  if (right) node->AddChild(std::move(right));
  return node;
}

}  // namespace

std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Parse() {
  tokens_.Rewind();
  std::unique_ptr<TXLSSyntaxItem> tree = Comparison();
  // A well-formed start is not enough: tokens left over, such as a stray closing parenthesis after
  // a complete formula, refuse the whole text.
  if (!tree || !tokens_.AtEnd()) return nullptr;
  // depth_ does not see trees that grow in the operator loops. A sum of 1001 numbers is parsed at
  // one nesting level, yet its 1000 additions chain into a tree of depth 1001 and are refused
  // here.
  if (!TreeDepthWithin(*tree, kMaxTreeDepth)) return nullptr;
  return tree;
}

// Comparisons recurse to the right (A1=B1=C1 is A1=(B1=C1)); every way into
// a nested comparison passes here, so depth_ bounds the parser's recursion.
std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Comparison() {
  if (depth_ >= kMaxTreeDepth) return nullptr;
  ++depth_;
  std::unique_ptr<TXLSSyntaxItem> left = Additive();
  if (left) {
    const int32_t kind = ComparisonKind(tokens_.Kind());
    if (kind != 0) {
      tokens_.Advance();
      std::unique_ptr<TXLSSyntaxItem> right = Comparison();
      // A comparison sign without a valid right side drops the left side too. The failure still
      // passes the decrement below, so depth_ is balanced on every way out after the increment.
      left = right ? Combine(kind, std::move(left), std::move(right)) : nullptr;
    }
  }
  --depth_;
  return left;
}

// Looping rather than recursing groups from the left: 1-2-3 first makes 1-2 the new left, then
// subtracts 3 from it. "&" shares this level, so 1&2+3 is (1&2)+3.
std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Additive() {
  std::unique_ptr<TXLSSyntaxItem> left = Multiplicative();
  while (left) {
    int32_t kind = 0;
    switch (tokens_.Kind()) {
      case kTokenPlus:
        kind = kNodeAdd;
        break;
      case kTokenMinus:
        kind = kNodeSubtract;
        break;
      case kTokenConcat:
        kind = kNodeConcat;
        break;
      default:
        return left;
    }
    tokens_.Advance();
    std::unique_ptr<TXLSSyntaxItem> right = Multiplicative();
    if (!right) return nullptr;
    left = Combine(kind, std::move(left), std::move(right));
  }
  // Reached only when the first operand failed, since Combine never gives null.
  return nullptr;
}

// Groups from the left as Additive does: 8/4*2 is (8/4)*2, which is 4.
std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Multiplicative() {
  std::unique_ptr<TXLSSyntaxItem> left = Power();
  while (left) {
    const int32_t token = tokens_.Kind();
    if (token != kTokenMultiply && token != kTokenDivide) return left;
    tokens_.Advance();
    std::unique_ptr<TXLSSyntaxItem> right = Power();
    if (!right) return nullptr;
    left = Combine(token == kTokenMultiply ? kNodeMultiply : kNodeDivide, std::move(left),
                   std::move(right));
  }
  return nullptr;
}

// Powers also group from the left, so 2^3^2 is (2^3)^2 = 64. Primary has already taken a sign by
// the time "^" is seen, so -2^2 is (-2)^2 = 4.
std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Power() {
  std::unique_ptr<TXLSSyntaxItem> left = Postfix();
  while (left) {
    if (tokens_.Kind() != kTokenPower) return left;
    tokens_.Advance();
    std::unique_ptr<TXLSSyntaxItem> right = Postfix();
    if (!right) return nullptr;
    left = Combine(kNodePower, std::move(left), std::move(right));
  }
  return nullptr;
}

// Each "%" wraps what stands before it, sign included: -5% is a percent node over a negate node
// over 5.
std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Postfix() {
  std::unique_ptr<TXLSSyntaxItem> node = Primary();
  while (node && tokens_.Kind() == kTokenPercent) {
    tokens_.Advance();
    node = Combine(kNodePercent, std::move(node), nullptr);
  }
  return node;
}

std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Primary() {
  switch (tokens_.Kind()) {
    case kTokenIdentifier:
      // Only the token after the name tells a call from a reference, so it is looked at without
      // advancing; FunctionCall and Reference both need the name as the current token.
      if (tokens_.Peek(1) == kTokenOpen) return FunctionCall();
      return Reference();
    case kTokenReference:
    case kTokenSheetReference:
      return Reference();
    case kTokenNumber:
      return Number();
    case kTokenString: {
      auto node = std::make_unique<TXLSSyntaxItem>(kNodeString);
      node->Text = tokens_.Text();
      tokens_.Advance();
      return node;
    }
    case kTokenOpen: {
      tokens_.Advance();
      std::unique_ptr<TXLSSyntaxItem> inner = Comparison();
      if (!inner || tokens_.Kind() != kTokenClose) return nullptr;
      tokens_.Advance();
      // The parentheses stay in the tree as a node of their own, though the grouping is already
      // given by the tree's shape.
      return Combine(kNodeParentheses, std::move(inner), nullptr);
    }
    case kTokenPlus:
    case kTokenMinus: {
      const int32_t kind = tokens_.Kind() == kTokenPlus ? kNodePlus : kNodeNegate;
      tokens_.Advance();
      // A sign applies to a primary; it nests like a parenthesis.
      if (depth_ >= kMaxTreeDepth) return nullptr;
      ++depth_;
      std::unique_ptr<TXLSSyntaxItem> operand = Primary();
      --depth_;
      if (!operand) return nullptr;
      return Combine(kind, std::move(operand), nullptr);
    }
    default:
      return nullptr;
  }
}

std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::FunctionCall() {
  // The name is looked up in capitals, so its case in the text does not matter, and the node takes
  // the table's spelling instead of the typed one.
  const THashFuncEntry* entry = functions_.FindFunction(UpperAscii(tokens_.Text()));
  if (!entry) return nullptr;
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeFunction);
  node->Code = entry->Id;
  node->Text = functions_.FunctionName(entry->Id);
  tokens_.Advance();  // the name
  tokens_.Advance();  // "("
  // Only a wholly empty list may lack an argument. In a list such as (1;;2) Comparison meets a
  // separator where an operand must start, and the call fails.
  if (tokens_.Kind() == kTokenClose) {
    tokens_.Advance();
    return node;
  }
  while (true) {
    std::unique_ptr<TXLSSyntaxItem> argument = Comparison();
    if (!argument) return nullptr;
    node->AddChild(std::move(argument));
    if (tokens_.Kind() == kTokenSeparator) {
      tokens_.Advance();
      continue;
    }
    if (tokens_.Kind() != kTokenClose) return nullptr;
    tokens_.Advance();
    return node;
  }
}

// The token is passed only once its text has been read as a reference. Code stays 0, which marks a
// reference that came from text.
std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Reference() {
  std::unique_ptr<TXLSRangeItem> ref = ParseReferenceText(tokens_.Text(), extern_sheets_);
  if (!ref) return nullptr;
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeReference);
  node->Text = tokens_.Text();
  node->Reference = std::move(ref);
  tokens_.Advance();
  return node;
}

// "." is the separator whatever the host uses; from_chars does not look at
// the locale. A text such as "1.2.3" or "." is no number.
std::unique_ptr<TXLSSyntaxItem> TXLSSyntax::Number() {
  const std::string& text = tokens_.Text();
  double value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
  // The fixed format takes no exponent, so 1e5 stops at the "e" and is refused, as is a value out
  // of the range of double.
  if (error != std::errc() || stop != end) return nullptr;
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeNumber);
  node->Number = value;
  node->Text = text;
  tokens_.Advance();
  return node;
}

}  // namespace tarnwick
