// Test-only RC4 / RC4 CryptoAPI encryptor of workbook streams.
#include "support/rc4_encryptor.h"

#include <gtest/gtest.h>
#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <algorithm>

#include "support/biff_builder.h"
#include "support/cfb_writer.h"

namespace tarnwick::test {

namespace {

// RC4 is keyed afresh for every 1024 bytes of stream position. Position 2500, for example, uses
// byte 452 of block 2.
constexpr size_t kBlock = 1024;

std::vector<uint8_t> Utf16Le(const std::u16string& text) {
  ByteWriter w;
  w.Utf16(text);
  return w.Data();
}

std::vector<uint8_t> Md5(std::span<const uint8_t> data) {
  md5_ctx ctx;
  md5_init(&ctx);
  md5_update(&ctx, data.size(), data.data());
  std::vector<uint8_t> digest(MD5_DIGEST_SIZE);
  md5_digest(&ctx, digest.size(), digest.data());
  return digest;
}

std::vector<uint8_t> Sha1(std::span<const uint8_t> data) {
  sha1_ctx ctx;
  sha1_init(&ctx);
  sha1_update(&ctx, data.size(), data.data());
  std::vector<uint8_t> digest(SHA1_DIGEST_SIZE);
  sha1_digest(&ctx, digest.size(), digest.data());
  return digest;
}

// The first argument is taken by value, so a caller's named vector stays unchanged and can be used
// again.
std::vector<uint8_t> Concat(std::vector<uint8_t> a, std::span<const uint8_t> b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> Le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

// The RC4 key of a block.
std::vector<uint8_t> BlockKey(const Rc4Params& params, uint32_t block) {
  // Only the last hash of either method takes in the block number; everything before it depends on
  // the password and salt alone.
  const std::vector<uint8_t> password = Utf16Le(params.password);
  if (params.method == Rc4Params::Method::kRc4) {
    std::vector<uint8_t> h0 = Md5(password);
    std::vector<uint8_t> repeated;
    // Sixteen rounds of 5 hash bytes and 16 salt bytes give 336 bytes to digest.
    for (int i = 0; i < 16; ++i) {
      repeated.insert(repeated.end(), h0.begin(), h0.begin() + 5);
      repeated.insert(repeated.end(), params.salt.begin(), params.salt.end());
    }
    std::vector<uint8_t> h1 = Md5(repeated);
    // Five bytes of this digest go on, so the last MD5 covers 9 bytes with the block number. Its
    // full 16-byte digest is the key.
    h1.resize(5);
    return Md5(Concat(h1, Le32(block)));
  }
  // The salt goes before the password; the other order would give a different key.
  const std::vector<uint8_t> h0 =
      Sha1(Concat(std::vector<uint8_t>(params.salt.begin(), params.salt.end()), password));
  std::vector<uint8_t> key = Sha1(Concat(h0, Le32(block)));
  const uint32_t bits = params.key_bits == 0 ? 40 : params.key_bits;
  key.resize(bits / 8);
  // A 40-bit key is 5 hash bytes followed by 11 zero bytes. RC4's key setup depends on the key's
  // length, so the bare 5 bytes would give another stream. Other sizes are not padded: 56 bits
  // stay 7 bytes.
  if (bits == 40) key.resize(16, 0);
  return key;
}

// count bytes of the RC4 stream for a key.
std::vector<uint8_t> KeyStream(const std::vector<uint8_t>& key, size_t count) {
  arcfour_ctx ctx;
  arcfour_set_key(&ctx, key.size(), key.data());
  // RC4 XORs its stream into the data, so encrypting zeros in place leaves the stream itself.
  std::vector<uint8_t> stream(count, 0);
  arcfour_crypt(&ctx, stream.size(), stream.data(), stream.data());
  return stream;
}

bool IsPlainRecord(uint16_t id) {
  return id == 0x0809 || id == 0x002F || id == 0x00E1 || id == 0x0195 || id == 0x0194 ||
         id == 0x0196 || id == 0x0138;
}

// Reads two bytes without a bounds check; the caller makes sure that they exist.
uint16_t Le16At(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

}  // namespace

// Each offset is taken from the writer's size just before its field is written, so the layout
// stays right for both methods. The MD5 body, for example, has its encrypted verifier at 22 and
// the hash at 38, and ends at 54.
std::vector<uint8_t> FilePassBody(const Rc4Params& params, FilePassLayout* layout) {
  FilePassLayout where;
  ByteWriter w;
  w.U16(1);  // RC4
  const bool md5 = params.method == Rc4Params::Method::kRc4;
  if (md5) {
    w.U16(1).U16(1);
    w.Raw(params.salt);
  } else {
    w.U16(params.major).U16(2);
    w.U32(0x04);  // flags: CryptoAPI
    // Built apart from the body because its size is written ahead of it. Four 32-bit fields
    // precede the key size, hence the 16 added for that offset.
    ByteWriter header;
    header.U32(0x04).U32(0);             // flags, size extra
    header.U32(0x6801).U32(0x8004);      // RC4, SHA-1
    header.U32(params.key_bits).U32(1);  // key size, provider type (RSA full)
    header.U32(0).U32(0);                // reserved
    header.Utf16(u"Microsoft Base Cryptographic Provider v1.0").U16(0);
    where.header_size = w.Size();
    w.U32(static_cast<uint32_t>(header.Size()));
    where.key_bits = w.Size() + 16;
    w.Raw(header.Data());
    where.salt_size = w.Size();
    w.U32(16);
    w.Raw(params.salt);
  }
  // The verifier and its hash, encrypted in one RC4 stream of block 0.
  std::vector<uint8_t> plain(params.verifier.begin(), params.verifier.end());
  // Hashed before the XOR below: a reader decrypts both parts and compares the verifier's hash
  // with the stored one. The verifier takes keystream bytes 0 to 15 and the hash continues at 16.
  const std::vector<uint8_t> hash = md5 ? Md5(plain) : Sha1(plain);
  plain.insert(plain.end(), hash.begin(), hash.end());
  const std::vector<uint8_t> stream = KeyStream(BlockKey(params, 0), plain.size());
  for (size_t i = 0; i < plain.size(); ++i) plain[i] ^= stream[i];
  where.encrypted_verifier = w.Size();
  w.Raw(std::span(plain).first(16));
  if (!md5) {
    where.verifier_hash_size = w.Size();
    // The length of a SHA-1 digest. The MD5 body has no such field, its hash being 16 bytes.
    w.U32(20);
  }
  where.encrypted_verifier_hash = w.Size();
  w.Raw(std::span(plain).subspan(16));
  if (layout) *layout = where;
  return w.Data();
}

std::vector<uint8_t> EncryptStream(std::span<const uint8_t> plain, const Rc4Params& params) {
  return EncryptStream(plain, params, FilePassBody(params));
}

std::vector<uint8_t> EncryptStream(std::span<const uint8_t> plain, const Rc4Params& params,
                                   std::span<const uint8_t> file_pass) {
  // The expectation records a failure but does not stop the function, so the return below keeps
  // the length read within the stream.
  EXPECT_GE(plain.size(), 4u) << "a stream with at least one record";
  if (plain.size() < 4) return {};
  // A record is a 2-byte id, a 2-byte body length and the body. With a 16-byte first body,
  // FILEPASS goes in at position 20.
  const size_t first_end = 4 + Le16At(plain, 2);
  std::vector<uint8_t> out(plain.begin(), plain.begin() + std::min(first_end, plain.size()));
  ByteWriter pass;
  pass.U16(0x002F).U16(static_cast<uint16_t>(file_pass.size())).Raw(file_pass);
  out.insert(out.end(), pass.Data().begin(), pass.Data().end());
  // Taken after the insertion, so that the walk below starts at the record behind FILEPASS.
  const size_t body_from = out.size();
  out.insert(out.end(), plain.begin() + std::min(first_end, plain.size()), plain.end());

  // The whole keystream, block after block, then each body XORed with it.
  std::vector<uint8_t> keystream;
  // The keystream is indexed by position in the output, counting from its very start. Headers and
  // plain bodies use up their share of it although they are not encrypted, and the inserted
  // FILEPASS shifts everything after it.
  for (uint32_t block = 0; keystream.size() < out.size(); ++block) {
    const std::vector<uint8_t> piece = KeyStream(BlockKey(params, block), kBlock);
    keystream.insert(keystream.end(), piece.begin(), piece.end());
  }
  // Each pass moves on by at least the 4 header bytes, so empty bodies cannot stall the walk. A
  // body that claims more than is left is cut at the end, and a tail under 4 bytes stays as it is.
  for (size_t at = body_from; at + 4 <= out.size();) {
    const uint16_t id = Le16At(out, at);
    const size_t length = Le16At(out, at + 2);
    size_t from = at + 4;
    const size_t end = std::min(from + length, out.size());
    // If such a body is shorter than 4 bytes, the start passes the end and nothing is encrypted.
    if (id == 0x0085) from += 4;
    if (!IsPlainRecord(id)) {
      for (size_t p = from; p < end; ++p) out[p] ^= keystream[p];
    }
    at = end;
  }
  return out;
}

std::vector<uint8_t> EncryptedWorkbookFile(const std::vector<uint8_t>& stream) {
  CfbWriter writer;
  writer.AddStream("Workbook", stream);
  return writer.Build();
}

}  // namespace tarnwick::test
