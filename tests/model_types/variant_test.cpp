#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/variant.h"
#include "base/xls_object.h"

namespace tarnwick {
namespace {

TEST(VariantTest, KindsKeepTheirTypeCodes) {
  EXPECT_EQ(TXLSVariant().Type(), VarType::Empty);
  EXPECT_EQ(TXLSVariant::Null().Type(), VarType::Null);
  EXPECT_EQ(TXLSVariant::Date(45366).Type(), VarType::Date);
  EXPECT_EQ(static_cast<int>(TXLSVariant::Ansi("x").Type()), 256);
  EXPECT_DOUBLE_EQ(TXLSVariant::Int(VarType::Byte, 200).AsDouble(), 200);
  EXPECT_TRUE(TXLSVariant::Date(1).IsNumeric());
  EXPECT_FALSE(TXLSVariant::Wide(u"1").IsNumeric());
}

TEST(VariantTest, ArrayIsOneBasedRowMajor) {
  TXLSVariant a = TXLSVariant::Array(2, 3);
  a.AsArray().At(2, 3) = TXLSVariant::Double(6);
  EXPECT_EQ(a.AsArray().items[5], TXLSVariant::Double(6));
  EXPECT_TRUE(a.AsArray().At(1, 1).IsEmpty());
}

TEST(VariantTest, ArraysKeepTheirLowBoundsAndDimensions) {
  TXLSVariant grid = TXLSVariant::Array(2, 3, 0, 0);
  grid.AsArray().At(1, 2) = TXLSVariant::Double(6);
  EXPECT_EQ(grid.AsArray().items[5], TXLSVariant::Double(6));
  TXLSVariant list = TXLSVariant::List(3, 5);
  EXPECT_EQ(list.AsArray().dims, 1);
  EXPECT_EQ(list.AsArray().rows, 1);
  EXPECT_EQ(list.AsArray().cols, 3);
  list.AsArray().At(0, 7) = TXLSVariant::Wide(u"last");
  EXPECT_EQ(list.AsArray().items[2], TXLSVariant::Wide(u"last"));
  // Same items but other bounds or dimensions are different arrays.
  EXPECT_FALSE(TXLSVariant::Array(1, 3, 0, 5) == TXLSVariant::List(3, 5));
  EXPECT_FALSE(TXLSVariant::Array(2, 2) == TXLSVariant::Array(2, 2, 0, 0));
  EXPECT_TRUE(TXLSVariant::List(2) == TXLSVariant::List(2));
}

// Texts and arrays own storage, the other kinds none: every way of copying,
// moving and assigning between any two kinds gives an equal value, and a
// text known to hold no surrogate stays known as such.
TEST(VariantTest, CopiesMovesAndAssignmentsAcrossKinds) {
  TXLSVariant grid = TXLSVariant::Array(1, 2);
  grid.AsArray().At(1, 1) = TXLSVariant::Wide(std::u16string(30, u'g'));
  grid.AsArray().At(1, 2) = TXLSVariant::Double(2);
  const std::vector<TXLSVariant> kinds = {TXLSVariant(),
                                          TXLSVariant::Null(),
                                          TXLSVariant::Double(1.5),
                                          TXLSVariant::Date(45000),
                                          TXLSVariant::Int(VarType::Integer, -7),
                                          TXLSVariant::Bool(true),
                                          TXLSVariant::Error(2007),
                                          TXLSVariant::Wide(u"ab"),
                                          TXLSVariant::Wide(u"known", true),
                                          TXLSVariant::Wide(std::u16string(40, u'k'), true),
                                          TXLSVariant::Wide(std::u16string(40, u'x')),
                                          TXLSVariant::Ansi("cd"),
                                          TXLSVariant::Ansi(std::string(40, 'y')),
                                          grid,
                                          TXLSVariant::List(3, 1)};
  for (size_t i = 0; i < kinds.size(); ++i) {
    const TXLSVariant& a = kinds[i];
    TXLSVariant copy(a);
    EXPECT_EQ(copy, a) << i;
    TXLSVariant moved(std::move(copy));
    EXPECT_EQ(moved, a) << i;
    TXLSVariant& alias = moved;
    moved = alias;
    EXPECT_EQ(moved, a) << i;
    moved = std::move(alias);
    EXPECT_EQ(moved, a) << i;
    EXPECT_EQ(moved.KnownInBMP(), a.KnownInBMP()) << i;
    for (size_t j = 0; j < kinds.size(); ++j) {
      TXLSVariant target = kinds[j];
      target = a;
      EXPECT_EQ(target, a) << i << " over " << j;
      EXPECT_EQ(target.KnownInBMP(), a.KnownInBMP()) << i << " over " << j;
      TXLSVariant source = a;
      TXLSVariant other = kinds[j];
      other = std::move(source);
      EXPECT_EQ(other, a) << i << " moved over " << j;
      EXPECT_EQ(other.KnownInBMP(), a.KnownInBMP()) << i << " moved over " << j;
    }
  }
}

// Texts copied into variants one after the other reuse the buffer the last
// one let go; each must still hold exactly its own text.
TEST(VariantTest, TextCopiesOneAfterTheOtherHoldTheirOwnText) {
  std::vector<std::u16string> texts;
  for (const size_t length : {40, 3, 0, 100, 300, 41, 257, 256, 7, 8, 255, 1})
    texts.push_back(std::u16string(length, static_cast<char16_t>(u'a' + length % 26)));
  for (const std::u16string& text : texts) {
    const TXLSVariant v = TXLSVariant::Wide(text);
    EXPECT_EQ(v.AsWide(), text);
  }
  for (size_t i = 0; i + 1 < texts.size(); ++i) {
    TXLSVariant first = TXLSVariant::Wide(texts[i]);
    const TXLSVariant second = TXLSVariant::Wide(texts[i + 1]);
    first = TXLSVariant::Wide(texts[(i + 5) % texts.size()]);
    EXPECT_EQ(first.AsWide(), texts[(i + 5) % texts.size()]) << i;
    EXPECT_EQ(second.AsWide(), texts[i + 1]) << i;
  }
}

// A thread's first text is built afresh, the next ones in the buffer the
// last one let go, and texts let go while the thread ends are freed at once:
// every way gives the same text. Run on threads of their own, so that each
// starts with no buffer kept.
TEST(VariantTest, TextsInAKeptBufferEqualFreshOnes) {
  const std::vector<std::u16string> texts = {u"",
                                             u"a",
                                             std::u16string(7, u'b'),
                                             std::u16string(8, u'c'),
                                             std::u16string(40, u'd'),
                                             std::u16string(256, u'e'),
                                             std::u16string(257, u'f'),
                                             std::u16string(300, u'g')};
  for (const std::u16string& first : texts) {
    std::thread([&] {
      // Made before the first text is let go, so destroyed after the
      // thread's kept buffer is freed.
      thread_local std::vector<TXLSVariant> late;
      late.reserve(texts.size());
      EXPECT_EQ(TXLSVariant::Wide(first).AsWide(), first);
      for (const std::u16string& text : texts) {
        const TXLSVariant kept = TXLSVariant::Wide(text);
        EXPECT_EQ(kept.AsWide(), text);
        EXPECT_EQ(kept, TXLSVariant::Wide(std::u16string(text)));
        late.push_back(TXLSVariant::Wide(text));
      }
      for (size_t i = 0; i < texts.size(); ++i) EXPECT_EQ(late[i].AsWide(), texts[i]) << i;
    }).join();
  }
}

TEST(VariantTest, TextsOfOtherKindsAreEmpty) {
  EXPECT_EQ(TXLSVariant::Double(1).AsWide(), u"");
  EXPECT_EQ(TXLSVariant::Wide(u"w").AsAnsi(), "");
  EXPECT_EQ(TXLSVariant::Ansi("a").AsWide(), u"");
  EXPECT_EQ(TXLSVariant::Ansi("a").AsAnsi(), "a");
  // A text kind given by its code alone holds the empty text.
  const TXLSVariant coded = TXLSVariant::Number(VarType::WideString, 3);
  EXPECT_EQ(coded.Type(), VarType::WideString);
  EXPECT_EQ(coded.AsWide(), u"");
  EXPECT_EQ(TXLSVariant(coded), TXLSVariant::Wide(u""));
}

class Probe : public TXLSObject {
 public:
  explicit Probe(int* deaths) : deaths_(deaths) {}
  ~Probe() override { ++*deaths_; }

 private:
  int* deaths_;
};

TEST(XLSObjectTest, CountedObjectDiesWithLastReference) {
  int deaths = 0;
  auto* p = new Probe(&deaths);
  p->SetCounted(true);
  {
    TXLSRef<Probe> a(p);
    TXLSRef<Probe> b = a;
    a.reset();
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(XLSObjectTest, UncountedObjectBelongsToItsOwner) {
  int deaths = 0;
  {
    Probe owned(&deaths);
    TXLSRef<Probe> a(&owned);
    a.reset();
    EXPECT_EQ(deaths, 0);
  }
  EXPECT_EQ(deaths, 1);
}

TEST(XLSObjectTest, ReferenceCountsOfCountedAndOwnedObjects) {
  int deaths = 0;
  // Its owner is the unique_ptr.
  auto ownedByOwner = std::make_unique<Probe>(&deaths);
  Probe& owned = *ownedByOwner;
  {
    TXLSRef<Probe> a(&owned);
    TXLSRef<Probe> b = a;
    EXPECT_FALSE(owned.Counted());
    EXPECT_EQ(owned.References(), 0);
    EXPECT_FALSE(owned.HeldOnce());
    b.reset();
    EXPECT_FALSE(owned.HeldOnce());
  }
  auto* p = new Probe(&deaths);
  p->SetCounted(true);
  EXPECT_EQ(p->References(), 0);
  TXLSRef<Probe> a(p);
  EXPECT_EQ(p->References(), 1);
  EXPECT_TRUE(p->HeldOnce());
  {
    TXLSRef<Probe> b = a;
    EXPECT_EQ(p->References(), 2);
    EXPECT_FALSE(p->HeldOnce());
    // Owned for a while: the references held meanwhile are not its count.
    p->SetCounted(false);
    EXPECT_EQ(p->References(), 0);
    EXPECT_FALSE(p->HeldOnce());
    TXLSRef<Probe> c = a;
    c.reset();
    p->SetCounted(true);
    EXPECT_EQ(p->References(), 2);
  }
  EXPECT_TRUE(p->HeldOnce());
  a.reset();
  EXPECT_EQ(deaths, 1);
}

}  // namespace
}  // namespace tarnwick
