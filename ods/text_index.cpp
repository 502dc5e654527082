/*
 * Keeps each distinct cell text once, found by form and bytes through a hash table with linear
 * probing. Find() gives an entry number, by which the caller reaches the entry's hint and, when
 * needed, its decoded text. The slots hold only hashes and entry numbers, so growing the table
 * leaves entry numbers as they were, while Trim() ends them all.
 */
#include "ods/text_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/utf8.h"

namespace tarnwick {

namespace {

// The slot count must stay a power of two, since size - 1 serves as the mask; Grow() keeps this by
// doubling.
constexpr size_t kFirstSlots = 1024;

// A hash of the form and the bytes, eight bytes at a time.
uint32_t HashOf(TOdsTextForm form, std::string_view bytes) {
  constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15;
  // The three forms fit in the two low bits below the length, so equal bytes in different forms
  // start from different values.
  uint64_t hash = (bytes.size() << 2 | static_cast<uint64_t>(form)) * kMultiplier;
  const char* data = bytes.data();
  size_t left = bytes.size();
  for (; left >= 8; data += 8, left -= 8) {
    uint64_t word;
    std::memcpy(&word, data, 8);
    hash = (hash ^ word) * kMultiplier;
    hash ^= hash >> 29;
  }
  if (left > 0) {
    uint64_t word = 0;
    std::memcpy(&word, data, left);
    hash = (hash ^ word) * kMultiplier;
  }
  hash ^= hash >> 32;
  return static_cast<uint32_t>(hash);
}

}  // namespace

void DecodeOdsText(TOdsTextForm form, std::string_view bytes, std::u16string& out) {
  out.clear();
  if (form == TOdsTextForm::Wide) {
    out.resize(bytes.size() / sizeof(char16_t));
    // Copied rather than cast, as the bytes need not be aligned for char16_t.
    if (!out.empty()) std::memcpy(out.data(), bytes.data(), out.size() * sizeof(char16_t));
    return;
  }
  AppendUtf8ToWide(out, bytes);
  if (form == TOdsTextForm::Utf8Cut && out.size() > kMaxOdsCellText) out.resize(kMaxOdsCellText);
}

uint32_t TOdsTextIndex::Find(TOdsTextForm form, std::string_view bytes) {
  if (slots_.empty()) slots_.assign(kFirstSlots, 0);
  const uint32_t hash = HashOf(form, bytes);
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  // The probe ends because at least half of the slots are empty whenever a search begins.
  for (; slots_[at] != 0; at = (at + 1) & mask) {
    const uint64_t slot = slots_[at];
    if (static_cast<uint32_t>(slot >> 32) != hash) continue;
    const auto index = static_cast<uint32_t>(slot) - 1;
    const TEntry& entry = entries_[index];
    if (entry.Form == form && BytesOf(entry) == bytes) return index;
  }
  const auto index = static_cast<uint32_t>(entries_.size());
  // Adding may move the entries, so a reference taken from Hint() must not be kept across Find().
  TEntry& entry = entries_.emplace_back();
  entry.Length = static_cast<uint32_t>(bytes.size());
  entry.Form = form;
  if (bytes.size() <= TEntry::kInline) {
    if (!bytes.empty()) std::memcpy(entry.Inline, bytes.data(), bytes.size());
  } else {
    entry.Offset = static_cast<uint32_t>(bytes_.size());
    bytes_.append(bytes);
  }
  slots_[at] = uint64_t{hash} << 32 | (index + 1);
  // With 1024 slots, the 513th entry doubles the table to 2048.
  if (entries_.size() * 2 > slots_.size()) Grow();
  return index;
}

std::u16string_view TOdsTextIndex::Text(uint32_t entry) {
  const TEntry& at = entries_[entry];
  DecodeOdsText(at.Form, BytesOf(at), text_);
  return text_;
}

void TOdsTextIndex::Trim() {
  if (bytes_.size() <= kMaxBytes && entries_.size() <= kMaxEntries) return;
  bytes_.clear();
  entries_.clear();
  // The slots are zeroed but keep their grown number, so the next texts need no regrowth.
  std::fill(slots_.begin(), slots_.end(), 0);
}

void TOdsTextIndex::Grow() {
  std::vector<uint64_t> slots(slots_.size() * 2, 0);
  const size_t mask = slots.size() - 1;
  for (const uint64_t slot : slots_) {
    if (slot == 0) continue;
    // The stored hash gives the new place without reading any text, and entries are distinct, so
    // the first free slot will do.
    size_t at = (slot >> 32) & mask;
    while (slots[at] != 0) at = (at + 1) & mask;
    slots[at] = slot;
  }
  slots_ = std::move(slots);
}

}  // namespace tarnwick
