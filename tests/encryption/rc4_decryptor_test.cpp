// The decryptor on its own: which FILEPASS bodies it accepts, the password
// check against LibreOffice's verifiers and the test encryptor's, and the
// per-block keystream with the records the format leaves plain.
#include "reader/rc4_decryptor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "reader/compound_file.h"
#include "reader/record_loop.h"
#include "support/biff_builder.h"
#include "support/cfb_writer.h"
#include "support/fixtures.h"
#include "support/rc4_encryptor.h"

namespace tarnwick {
namespace {

using test::FilePassBody;
using test::FilePassLayout;
using test::PutLe16;
using test::PutLe32;
using test::Rc4Params;

// Feeds FILEPASS bodies to TRC4Decryptor::FromFilePass, where a null result means refusal, then
// decrypts known byte patterns with the decryptors it gets back. Bodies come from the test
// encryptor or out of a LibreOffice workbook, and the damage tests alter copies of an accepted
// body. Plain Decrypt calls supply the expected bytes for DecryptBody and DecryptGroup, which take
// the stream position from the offset stored in each blob, so BlobOf sets it along with the data.
std::unique_ptr<TXLSBlob> BlobOf(const std::vector<uint8_t>& bytes, uint64_t stream_offset = 0) {
  auto blob = std::make_unique<TXLSBlob>(static_cast<uint32_t>(bytes.size()));
  // An empty vector may return a null data(), which memcpy must not be given even for zero bytes;
  // the truncation test reaches this with length 0.
  if (!bytes.empty()) std::memcpy(blob->Data(), bytes.data(), bytes.size());
  blob->SetDataLength(static_cast<uint32_t>(bytes.size()));
  blob->SetStreamOffset(stream_offset);
  return blob;
}

// The blob is a temporary that is destroyed when the return statement finishes, so a decryptor
// made here has to work without it afterwards.
std::unique_ptr<TRC4Decryptor> FromBytes(const std::vector<uint8_t>& body,
                                         std::u16string_view password = kDefaultPassword) {
  return TRC4Decryptor::FromFilePass(*BlobOf(body), password);
}

Rc4Params Md5Params() {
  Rc4Params params;
  params.method = Rc4Params::Method::kRc4;
  return params;
}

Rc4Params CryptoApiParams(uint32_t key_bits, uint16_t major = 4) {
  Rc4Params params;
  params.key_bits = key_bits;
  params.major = major;
  return params;
}

// The body of the first FILEPASS record of a fixture's workbook stream.
std::vector<uint8_t> FixtureFilePass(const std::string& name) {
  // Each way of finding nothing ends in an empty vector. Callers must check for that first,
  // because the decryptor refuses an empty body too and the result would look like a rejected
  // password.
  std::unique_ptr<TCompoundFile> file = TCompoundFile::Open(test::FixturePath(name));
  if (!file) return {};
  std::unique_ptr<TCompoundStream> stream = file->OpenStream(u"Workbook");
  if (!stream) return {};
  TXLSRecordStream records(*stream);
  uint16_t id = 0;
  uint16_t length = 0;
  while (records.ReadHeader(id, length) == 1) {
    // The body is read before the id is looked at, so that records of no interest are consumed too
    // and the next ReadHeader starts at a header.
    std::unique_ptr<TXLSBlob> body;
    if (records.ReadBody(length, body) != 1) break;
    if (id == test::biff::kFilePass && body) {
      return std::vector<uint8_t>(body->Data(), body->Data() + body->DataLength());
    }
  }
  return {};
}

struct AcceptedCase {
  const char* name;
  Rc4Params params;
  TRC4Decryptor::Method method;
  uint32_t key_bits;
};

TEST(RC4Decryptor, AcceptsEveryMethodItDecryptsWithTheDefaultPassword) {
  // key_bits is what KeyBits must report, which in one row is not the stored value: a key size of
  // 0 in the header has to come back as 40.
  const AcceptedCase cases[] = {
      {"RC4 (MD5)", Md5Params(), TRC4Decryptor::Method::kRC4, 128},
      {"CryptoAPI 40-bit", CryptoApiParams(40), TRC4Decryptor::Method::kCryptoAPI, 40},
      {"CryptoAPI key size 0 is 40-bit", CryptoApiParams(0), TRC4Decryptor::Method::kCryptoAPI, 40},
      {"CryptoAPI 56-bit", CryptoApiParams(56), TRC4Decryptor::Method::kCryptoAPI, 56},
      {"CryptoAPI 128-bit", CryptoApiParams(128), TRC4Decryptor::Method::kCryptoAPI, 128},
      {"CryptoAPI version 2.2", CryptoApiParams(128, 2), TRC4Decryptor::Method::kCryptoAPI, 128},
      {"CryptoAPI version 3.2", CryptoApiParams(40, 3), TRC4Decryptor::Method::kCryptoAPI, 40},
  };
  for (const AcceptedCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<TRC4Decryptor> decryptor = FromBytes(FilePassBody(c.params));
    ASSERT_TRUE(decryptor);
    EXPECT_EQ(decryptor->GetMethod(), c.method);
    EXPECT_EQ(decryptor->KeyBits(), c.key_bits);
  }
}

TEST(RC4Decryptor, RefusesAWrongPassword) {
  for (Rc4Params params : {Md5Params(), CryptoApiParams(40), CryptoApiParams(128)}) {
    params.password = u"secret";
    const std::vector<uint8_t> body = FilePassBody(params);
    EXPECT_FALSE(FromBytes(body));
    EXPECT_TRUE(FromBytes(body, u"secret"));
    EXPECT_FALSE(FromBytes(body, u"Secret"));
  }
}

TEST(RC4Decryptor, ChecksLibreOfficeVerifiers) {
  const std::vector<uint8_t> protected_pass = FixtureFilePass("lo_structure_protected.xls");
  ASSERT_FALSE(protected_pass.empty());
  std::unique_ptr<TRC4Decryptor> decryptor = FromBytes(protected_pass);
  ASSERT_TRUE(decryptor);
  EXPECT_EQ(decryptor->GetMethod(), TRC4Decryptor::Method::kRC4);

  const std::vector<uint8_t> secret_pass = FixtureFilePass("lo_password_secret.xls");
  ASSERT_FALSE(secret_pass.empty());
  EXPECT_FALSE(FromBytes(secret_pass));
  EXPECT_TRUE(FromBytes(secret_pass, u"secret"));
}

TEST(RC4Decryptor, RefusesMethodsAndVersionsItDoesNotDecrypt) {
  struct Case {
    const char* name;
    uint16_t type, major, minor;
  };
  // CryptoAPI is accepted above with major versions 2, 3 and 4, so 5.2 is one step past them and
  // 3.3 changes the minor number alone.
  const Case cases[] = {
      {"XOR obfuscation", 0, 1, 1}, {"type 2", 2, 1, 1},        {"RC4 version 1.2", 1, 1, 2},
      {"RC4 version 2.1", 1, 2, 1}, {"CryptoAPI 5.2", 1, 5, 2}, {"CryptoAPI 3.3", 1, 3, 3},
      {"version 0.0", 1, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both layouts behind the changed version, so that no check can pass
    // by the body's length alone.
    for (const Rc4Params& params : {Md5Params(), CryptoApiParams(128)}) {
      std::vector<uint8_t> body = FilePassBody(params);
      // Type, major and minor are the leading 16-bit fields; everything behind them stays as the
      // encryptor wrote it.
      PutLe16(body, 0, c.type);
      PutLe16(body, 2, c.major);
      PutLe16(body, 4, c.minor);
      EXPECT_FALSE(FromBytes(body));
    }
  }
  // A BIFF8 XOR FILEPASS: type 0, key and verifier.
  EXPECT_FALSE(FromBytes({0, 0, 0x34, 0x12, 0x78, 0x56}));
}

TEST(RC4Decryptor, RefusesDamagedCryptoApiHeaders) {
  FilePassLayout at;
  const std::vector<uint8_t> valid = FilePassBody(CryptoApiParams(128), &at);
  ASSERT_TRUE(FromBytes(valid));
  const uint32_t header_size = test::GetLe32(valid, at.header_size);
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
  };
  // Sizes sit right beside the accepted ones: 31 is one short of the 32 bytes of fixed fields, 39
  // and 41 surround 40, and 136 is a multiple of 8 that only an upper limit keeps out. 0xFFFFFFF8
  // is 2^32 - 8, so adding it to an offset in 32 bits moves 8 bytes back, and a bounds check on
  // the wrapped sum would pass. The algorithm and hash fields are the two 32-bit values in front
  // of the key size.
  const Case cases[] = {
      {"header size below its fixed fields", at.header_size, 31},
      {"header size past the body", at.header_size, static_cast<uint32_t>(valid.size())},
      {"header size wraps offsets", at.header_size, 0xFFFFFFF8},
      {"header one byte longer", at.header_size, header_size + 1},
      {"header one byte shorter", at.header_size, header_size - 1},
      {"key size 39", at.key_bits, 39},
      {"key size 41", at.key_bits, 41},
      {"key size 136", at.key_bits, 136},
      {"key size 256", at.key_bits, 256},
      {"algorithm not RC4", at.key_bits - 8, 0x6802},
      {"hash not SHA-1", at.key_bits - 4, 0x8003},
      {"salt size 15", at.salt_size, 15},
      {"salt size 17", at.salt_size, 17},
      {"verifier hash size 16", at.verifier_hash_size, 16},
      {"verifier hash size 21", at.verifier_hash_size, 21},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> body = valid;
    PutLe32(body, c.offset, c.value);
    EXPECT_FALSE(FromBytes(body));
  }
}

TEST(RC4Decryptor, RefusesADamagedVerifier) {
  for (const Rc4Params& params : {Md5Params(), CryptoApiParams(40), CryptoApiParams(128)}) {
    FilePassLayout at;
    const std::vector<uint8_t> valid = FilePassBody(params, &at);
    // The stored hash is as long as the digest, MD5 or SHA-1. With 16 verifier bytes and one salt
    // byte that makes 33 or 37 offsets to try.
    const size_t hash_size = params.method == Rc4Params::Method::kRc4 ? 16 : 20;
    // Every byte of the verifier and of its hash, and the salt (which keys
    // the stream).
    std::vector<size_t> offsets;
    for (size_t i = 0; i < 16; ++i) offsets.push_back(at.encrypted_verifier + i);
    for (size_t i = 0; i < hash_size; ++i) offsets.push_back(at.encrypted_verifier_hash + i);
    offsets.push_back(at.encrypted_verifier - 1);  // last salt byte
    for (size_t offset : offsets) {
      SCOPED_TRACE(offset);
      std::vector<uint8_t> body = valid;
      // RC4 is an XOR with the keystream, so one flipped bit in the stored verifier or hash flips
      // the same bit after decryption and the two no longer agree.
      body[offset] ^= 0x01;
      EXPECT_FALSE(FromBytes(body));
    }
  }
}

TEST(RC4Decryptor, RefusesEveryTruncationOfAValidBody) {
  for (const Rc4Params& params : {Md5Params(), CryptoApiParams(40), CryptoApiParams(128)}) {
    const std::vector<uint8_t> valid = FilePassBody(params);
    ASSERT_TRUE(FromBytes(valid));
    // Covers each cut from an empty body up to one byte short of the full length.
    for (size_t length = 0; length < valid.size(); ++length) {
      SCOPED_TRACE(length);
      // An exact-size buffer: a read past the cut is a sanitizer fault.
      EXPECT_FALSE(FromBytes(std::vector<uint8_t>(valid.begin(), valid.begin() + length)));
    }
    // Bytes after the verifier are not part of it.
    std::vector<uint8_t> longer = valid;
    longer.push_back(0xEE);
    EXPECT_TRUE(FromBytes(longer));
  }
}

// Decrypting the stream's bytes in pieces of every kind (within a block,
// across block boundaries, going back to an earlier block) gives the same
// bytes as one pass over all of them, and decrypting twice restores them.
TEST(RC4Decryptor, KeystreamDependsOnlyOnStreamPosition) {
  for (const Rc4Params& params : {Md5Params(), CryptoApiParams(40), CryptoApiParams(128)}) {
    const std::vector<uint8_t> plain = test::PatternBytes(3 * 1024 + 77, 9);
    std::vector<uint8_t> whole = plain;
    FromBytes(FilePassBody(params))->Decrypt(0, whole.data(), whole.size());
    EXPECT_NE(whole, plain);

    std::unique_ptr<TRC4Decryptor> decryptor = FromBytes(FilePassBody(params));
    std::vector<uint8_t> pieces = plain;
    struct Piece {
      size_t from, to;
    };
    // The pieces cover each of the 3149 bytes exactly once, as a second XOR would bring the plain
    // byte back. 2000 to 2050 crosses the block boundary at 2048, 1020 to 1030 goes back over the
    // one at 1024, and 0 to 1020 needs block 0 again from its start. The last two pieces are empty
    // and must change nothing.
    const Piece order[] = {{2000, 2050}, {1020, 1030}, {0, 1020},    {1030, 2000},
                           {3100, 3149}, {2050, 3100}, {3149, 3149}, {3149, plain.size()}};
    for (const Piece& p : order) decryptor->Decrypt(p.from, pieces.data() + p.from, p.to - p.from);
    EXPECT_EQ(pieces, whole);

    decryptor->Decrypt(0, pieces.data(), pieces.size());
    EXPECT_EQ(pieces, plain);
  }
}

// Blocks are keyed apart: the keystream of block 1 is not that of block 0.
TEST(RC4Decryptor, EachBlockHasItsOwnKey) {
  std::unique_ptr<TRC4Decryptor> decryptor = FromBytes(FilePassBody(CryptoApiParams(128)));
  // XOR with zero bytes leaves the keystream itself, so the buffers end up holding the first 64
  // keystream bytes of block 0 and of block 1.
  std::vector<uint8_t> first(64, 0);
  std::vector<uint8_t> second(64, 0);
  decryptor->Decrypt(0, first.data(), first.size());
  decryptor->Decrypt(1024, second.data(), second.size());
  EXPECT_NE(first, second);
}

TEST(RC4Decryptor, LeavesThePlainRecordsAndTheBoundSheetPosition) {
  std::unique_ptr<TRC4Decryptor> decryptor = FromBytes(FilePassBody(Md5Params()));
  const std::vector<uint8_t> plain = test::PatternBytes(40, 3);
  const uint64_t offset = 1000;  // the body crosses a block boundary
  std::vector<uint8_t> expected = plain;
  // Of the 40 bytes from 1000 on, 24 belong to block 0 and 16 to block 1.
  decryptor->Decrypt(offset, expected.data(), expected.size());

  for (uint16_t id : {0x0809, 0x002F, 0x00E1, 0x0195, 0x0194, 0x0196, 0x0138}) {
    SCOPED_TRACE(id);
    std::unique_ptr<TXLSBlob> body = BlobOf(plain, offset);
    decryptor->DecryptBody(id, *body);
    EXPECT_EQ(std::vector<uint8_t>(body->Data(), body->Data() + body->DataLength()), plain);
  }

  std::unique_ptr<TXLSBlob> label = BlobOf(plain, offset);
  decryptor->DecryptBody(test::biff::kLabel, *label);
  EXPECT_EQ(std::vector<uint8_t>(label->Data(), label->Data() + label->DataLength()), expected);

  std::unique_ptr<TXLSBlob> sheet = BlobOf(plain, offset);
  decryptor->DecryptBody(test::biff::kBoundSheet, *sheet);
  std::vector<uint8_t> sheet_expected = expected;
  // Only the first four bytes go back to plain. The rest stays as in the whole-body pass, so the
  // keystream runs on over the skipped bytes: byte 4 of the body is decrypted with position 1004,
  // not 1000.
  std::copy_n(plain.begin(), 4, sheet_expected.begin());
  EXPECT_EQ(std::vector<uint8_t>(sheet->Data(), sheet->Data() + sheet->DataLength()),
            sheet_expected);

  // A BOUNDSHEET of 4 bytes or fewer has nothing encrypted.
  std::unique_ptr<TXLSBlob> short_sheet = BlobOf({1, 2, 3}, offset);
  decryptor->DecryptBody(test::biff::kBoundSheet, *short_sheet);
  EXPECT_EQ(short_sheet->ReadByte(2), 3);
}

// In a group, position 0 follows the group's record id and every CONTINUE
// body is decrypted whole, an empty CONTINUE in between notwithstanding.
TEST(RC4Decryptor, DecryptsEveryBodyOfAGroup) {
  std::unique_ptr<TRC4Decryptor> decryptor = FromBytes(FilePassBody(CryptoApiParams(40)));
  const std::vector<uint8_t> plain = test::PatternBytes(30, 5);
  TXLSBlobArray group;
  group.SetBlob(0, BlobOf(plain, 100));
  // A null blob stands for the empty CONTINUE and must be passed over without being dereferenced.
  group.SetBlob(1, nullptr);
  group.SetBlob(2, BlobOf(plain, 1010));
  // 0x0809 is one of the ids left plain above, but the exemption reaches position 0 only. Blob 2
  // is decrypted at its own offset, 1010 to 1040, across the boundary at 1024.
  decryptor->DecryptGroup(0x0809, group);  // a BOF with CONTINUE records
  std::vector<uint8_t> expected = plain;
  decryptor->Decrypt(1010, expected.data(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(group.Blob(0)->Data(), group.Blob(0)->Data() + 30), plain);
  EXPECT_EQ(std::vector<uint8_t>(group.Blob(2)->Data(), group.Blob(2)->Data() + 30), expected);
}

}  // namespace
}  // namespace tarnwick
