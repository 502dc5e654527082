// Grammar tokens into a syntax tree with an operand stack and an operator
// stack.
#include "formula/grammar_parser.h"

#include <utility>

namespace tarnwick {

namespace {

// Binding strength; higher binds tighter.
constexpr int kSignStrength = 7;
// Lies between the signs and "^", so "-2%" is the percent of a negated 2. No pending entry has
// this strength, because "%" is applied as soon as it is read.
constexpr int kPercentStrength = 6;

int Strength(TGrammarOperator op) {
  switch (op) {
    case TGrammarOperator::kRange:
      return 10;
    case TGrammarOperator::kIntersect:
      return 9;
    case TGrammarOperator::kUnion:
      return 8;
    case TGrammarOperator::kPower:
      return 5;
    case TGrammarOperator::kMultiply:
    case TGrammarOperator::kDivide:
      return 4;
    case TGrammarOperator::kAdd:
    case TGrammarOperator::kSubtract:
      return 3;
    case TGrammarOperator::kConcat:
      return 2;
    // The comparisons share the loosest strength, still above the 0 with which Reduce(0) applies
    // everything left in a frame.
    default:
      return 1;
  }
}

// The node kind of an operator, or 0 for those without one.
int32_t NodeKind(TGrammarOperator op) {
  switch (op) {
    case TGrammarOperator::kPower:
      return kNodePower;
    case TGrammarOperator::kMultiply:
      return kNodeMultiply;
    case TGrammarOperator::kDivide:
      return kNodeDivide;
    case TGrammarOperator::kAdd:
      return kNodeAdd;
    case TGrammarOperator::kSubtract:
      return kNodeSubtract;
    case TGrammarOperator::kConcat:
      return kNodeConcat;
    case TGrammarOperator::kEqual:
      return kNodeEqual;
    case TGrammarOperator::kNotEqual:
      return kNodeNotEqual;
    case TGrammarOperator::kLess:
      return kNodeLess;
    case TGrammarOperator::kGreater:
      return kNodeGreater;
    case TGrammarOperator::kLessEqual:
      return kNodeLessEqual;
    case TGrammarOperator::kGreaterEqual:
      return kNodeGreaterEqual;
    // Range, intersection and union end here; Reduce turns the 0 into an unevaluated node.
    default:
      return 0;
  }
}

// A parser with two states: while expect_operand_ is true a token goes to Operand, otherwise to
// AfterOperand, so the same "-" is a sign in one state and a subtraction in the other. Operands
// and pending operators lie on two stacks shared by all open frames; OperandBase and FrameDepth
// tell which entries belong to which frame. An object parses one token list, as nothing resets the
// stacks.
class TGrammarParser {
 public:
  explicit TGrammarParser(const THashFunc& functions) : functions_(functions) {
    frames_.push_back({TFrame::kTop, nullptr, 0, false});
  }

  std::unique_ptr<TXLSSyntaxItem> Parse(std::vector<TGrammarToken>& tokens) {
    for (TGrammarToken& token : tokens) {
      // A blank is an intersection only between a finished operand and a token that begins
      // another: "A1 B1" intersects, "A1 -B1" subtracts. Binary sets expect_operand_, so the token
      // itself then goes to Operand.
      if (!expect_operand_ && token.SpaceBefore && StartsOperand(token.Kind))
        Binary(TGrammarOperator::kIntersect);
      if (!(expect_operand_ ? Operand(token) : AfterOperand(token))) return nullptr;
    }
    // An empty list, a trailing operator as in "1+" and an unclosed parenthesis stop here. This
    // has to come before Reduce, which would pop an operand that "1+" never supplied.
    if (expect_operand_ || frames_.size() != 1) return nullptr;
    Reduce(0);
    if (!CloseList(frames_.back())) return nullptr;
    if (operands_.size() != 1) return nullptr;
    std::unique_ptr<TXLSSyntaxItem> tree = std::move(operands_.back());
    // Parsing does not recurse, so nesting is unlimited up to here and the depth is measured on
    // the finished tree.
    if (!TreeDepthWithin(*tree, kMaxTreeDepth)) return nullptr;
    return tree;
  }

 private:
  // A parenthesis, a function's argument list, or the whole formula.
  struct TFrame {
    enum TKind { kTop, kParentheses, kCall } Kind;
    std::unique_ptr<TXLSSyntaxItem> Call;  // kCall
    size_t OperandBase;                    // operands_ below belong to outer frames
    bool Union;                            // a list separator came: the frame is a union
  };
  // An operator waiting for its right operand: a binary one or a sign.
  struct TPending {
    int Strength;
    TGrammarOperator Operator;
    int32_t SignKind;  // kNodePlus or kNodeNegate for a sign, else 0
    // The value of frames_.size() at the push. Operators of outer frames have a smaller one, which
    // keeps Reduce from reaching past an open parenthesis.
    size_t FrameDepth;
  };

  static bool StartsOperand(TGrammarTokenKind kind) {
    return kind == TGrammarTokenKind::kOperand || kind == TGrammarTokenKind::kFunction ||
           kind == TGrammarTokenKind::kOpen;
  }

  static std::unique_ptr<TXLSSyntaxItem> Combine(int32_t kind, std::unique_ptr<TXLSSyntaxItem> left,
                                                 std::unique_ptr<TXLSSyntaxItem> right) {
    auto node = std::make_unique<TXLSSyntaxItem>(kind);
    node->AddChild(std::move(left));
    // Signs, "%" and parentheses pass a null right and get a node with one child.
    if (right) node->AddChild(std::move(right));
    return node;
  }

  std::unique_ptr<TXLSSyntaxItem> PopOperand() {
    std::unique_ptr<TXLSSyntaxItem> node = std::move(operands_.back());
    operands_.pop_back();
    return node;
  }

  bool Operand(TGrammarToken& token) {
    switch (token.Kind) {
      case TGrammarTokenKind::kOperand:
        operands_.push_back(std::move(token.Item));
        expect_operand_ = false;
        return true;
      case TGrammarTokenKind::kFunction:
        // expect_operand_ stays true: the first argument or the closing parenthesis comes next.
        frames_.push_back({TFrame::kCall, std::move(token.Item), operands_.size(), false});
        return true;
      case TGrammarTokenKind::kOpen:
        frames_.push_back({TFrame::kParentheses, nullptr, operands_.size(), false});
        return true;
      case TGrammarTokenKind::kOperator:
        if (token.Operator != TGrammarOperator::kAdd &&
            token.Operator != TGrammarOperator::kSubtract)
          return false;
        // A sign reduces nothing, since its operand is still to come. In "2^-3" it lies above the
        // "^" and is applied first, which gives 2^(-3).
        pending_.push_back({kSignStrength, token.Operator,
                            token.Operator == TGrammarOperator::kAdd ? kNodePlus : kNodeNegate,
                            frames_.size()});
        return true;
      case TGrammarTokenKind::kArgumentSeparator:
      case TGrammarTokenKind::kListSeparator:
        // A missing argument, before a separator.
        if (frames_.back().Kind != TFrame::kCall || HasPendingInFrame()) return false;
        // The placeholder counts as an argument, so "F(,1)" has two.
        operands_.push_back(NewUnevaluatedNode());
        expect_operand_ = false;
        return AfterOperand(token);
      case TGrammarTokenKind::kClose: {
        TFrame& frame = frames_.back();
        if (frame.Kind != TFrame::kCall || HasPendingInFrame()) return false;
        // "()" of a call without arguments, unless arguments came before: then
        // a separator did, and the last argument is missing.
        if (operands_.size() > frame.OperandBase) operands_.push_back(NewUnevaluatedNode());
        // "F(1,)" closes with two arguments, "F()" with none.
        expect_operand_ = false;
        return AfterOperand(token);
      }
      default:
        return false;
    }
  }

  bool AfterOperand(TGrammarToken& token) {
    switch (token.Kind) {
      case TGrammarTokenKind::kOperator:
        Binary(token.Operator);
        return true;
      case TGrammarTokenKind::kPercent:
        // Reduce(7) applies a waiting sign, range, intersection or union but leaves "^" (5), so
        // "2^3%" is 2^(3%). expect_operand_ stays false, so a second "%" may follow.
        Reduce(kPercentStrength + 1);
        operands_.push_back(Combine(kNodePercent, PopOperand(), nullptr));
        return true;
      case TGrammarTokenKind::kClose:
        return Close();
      case TGrammarTokenKind::kArgumentSeparator:
      case TGrammarTokenKind::kListSeparator: {
        // Completes the current argument, so that "F(1+2,3)" holds two operands at its end and no
        // pending "+".
        Reduce(0);
        TFrame& frame = frames_.back();
        if (frame.Kind != TFrame::kCall) {
          if (token.Kind == TGrammarTokenKind::kArgumentSeparator) return false;
          // The operands pile up in the frame until CloseList replaces them all.
          frame.Union = true;
        }
        expect_operand_ = true;
        return true;
      }
      default:
        return false;
    }
  }

  void Binary(TGrammarOperator op) {
    const int strength = Strength(op);
    // Equal strengths are applied too, which groups to the left: "8-3-2" becomes (8-3)-2. In
    // "2+3*4" the "+" (3) is weaker than "*" (4) and stays pending.
    Reduce(strength);
    pending_.push_back({strength, op, 0, frames_.size()});
    expect_operand_ = true;
  }

  bool HasPendingInFrame() const {
    return !pending_.empty() && pending_.back().FrameDepth == frames_.size();
  }

  // Applies the pending operators of the innermost frame that bind at
  // least as tightly as strength.
  void Reduce(int strength) {
    while (!pending_.empty() && pending_.back().FrameDepth == frames_.size() &&
           pending_.back().Strength >= strength) {
      const TPending op = pending_.back();
      pending_.pop_back();
      // The right operand was pushed last, so it comes off first.
      std::unique_ptr<TXLSSyntaxItem> right = PopOperand();
      if (op.SignKind != 0) {
        operands_.push_back(Combine(op.SignKind, std::move(right), nullptr));
        continue;
      }
      std::unique_ptr<TXLSSyntaxItem> left = PopOperand();
      const int32_t kind = NodeKind(op.Operator);
      operands_.push_back(kind != 0 ? Combine(kind, std::move(left), std::move(right))
                                    : NewUnevaluatedNode());
    }
  }

  // A union frame's operands become one unevaluated node.
  bool CloseList(TFrame& frame) {
    if (operands_.size() <= frame.OperandBase) return false;
    if (!frame.Union) return true;
    operands_.resize(frame.OperandBase);
    operands_.push_back(NewUnevaluatedNode());
    return true;
  }

  bool Close() {
    // Must run before the frame is popped: Reduce compares FrameDepth with frames_.size() and
    // would no longer match this frame's operators.
    Reduce(0);
    TFrame frame = std::move(frames_.back());
    if (frame.Kind == TFrame::kTop) return false;
    frames_.pop_back();
    if (frame.Kind == TFrame::kParentheses) {
      if (!CloseList(frame)) return false;
      // A union in parentheses stays a bare unevaluated node without a parentheses node around it.
      if (!frame.Union) operands_.push_back(Combine(kNodeParentheses, PopOperand(), nullptr));
      return true;
    }
    const size_t count = operands_.size() - frame.OperandBase;
    std::unique_ptr<TXLSSyntaxItem> call = std::move(frame.Call);
    const int32_t fixed = functions_.FunctionArgCount(call->Code);
    const bool named = call->Code == kNamedCallFunctionId;
    // A named call only needs a name; its argument count is not checked. For the others, three
    // arguments to a function that takes two drop the arguments and leave one unevaluated node.
    // The parse still succeeds, so the rest of the formula keeps its tree.
    if ((named && call->Text.empty()) ||
        (!named && fixed != kVariableArgCount && static_cast<size_t>(fixed) != count)) {
      operands_.resize(frame.OperandBase);
      operands_.push_back(NewUnevaluatedNode());
      return true;
    }
    call->ReserveChildren(static_cast<int32_t>(count));
    for (size_t i = frame.OperandBase; i < operands_.size(); ++i)
      call->AddChild(std::move(operands_[i]));
    // Removes the slots emptied by the moves, so that the call stands as a single operand of the
    // outer frame.
    operands_.resize(frame.OperandBase);
    operands_.push_back(std::move(call));
    return true;
  }

  const THashFunc& functions_;
  std::vector<std::unique_ptr<TXLSSyntaxItem>> operands_;
  std::vector<TPending> pending_;
  std::vector<TFrame> frames_;
  bool expect_operand_ = true;
};

}  // namespace

std::unique_ptr<TXLSSyntaxItem> ParseGrammarTokens(std::vector<TGrammarToken>& tokens,
                                                   const THashFunc& functions) {
  // Items are moved out of tokens as they are read, so the list cannot be parsed a second time,
  // not even after a failure.
  return TGrammarParser(functions).Parse(tokens);
}

std::unique_ptr<TXLSSyntaxItem> NewUnevaluatedNode() {
  auto node = std::make_unique<TXLSSyntaxItem>(kNodeFunction);
  node->Code = kNamedCallFunctionId;
  return node;
}

}  // namespace tarnwick
