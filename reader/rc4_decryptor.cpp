// FILEPASS parsing, key derivation, the password check and the per-block
// RC4 decryption of record bodies. Hashes and the cipher come from nettle.
#include "reader/rc4_decryptor.h"

#include <nettle/arcfour.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "reader/record_ids.h"
#include "reader/record_loop.h"

namespace tarnwick {

namespace {

constexpr uint16_t kTypeRC4 = 1;  // 0 is XOR obfuscation

constexpr size_t kSaltSize = 16;
constexpr size_t kVerifierSize = 16;
constexpr size_t kMD5Size = 16;
constexpr size_t kSHA1Size = 20;

// RC4 CryptoAPI encryption header: eight 32-bit fields before the provider
// name, of which the algorithm ids and the key size are checked.
constexpr uint32_t kHeaderFixedSize = 32;
constexpr uint32_t kAlgorithmRC4 = 0x6801;
constexpr uint32_t kHashSHA1 = 0x8004;

// The stream position of the sheet's BOF at the start of BOUNDSHEET.
constexpr uint32_t kBoundSheetPlainBytes = 4;

bool IsUnencrypted(uint16_t id) {
  switch (id) {
    case kRecordBof:
    case kRecordFilePass:
    case kRecordInterfaceHdr:
    case kRecordFileLock:
    case kRecordUsrExcl:
    case kRecordRRDInfo:
    case kRecordRRDHead:
      return true;
    default:
      return false;
  }
}

// The password as the UTF-16LE bytes that enter the hashes.
std::vector<uint8_t> PasswordBytes(std::u16string_view password) {
  std::vector<uint8_t> bytes;
  bytes.reserve(password.size() * 2);
  for (char16_t c : password) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

void PutLe32(uint8_t* out, uint32_t value) {
  out[0] = static_cast<uint8_t>(value);
  out[1] = static_cast<uint8_t>(value >> 8);
  out[2] = static_cast<uint8_t>(value >> 16);
  out[3] = static_cast<uint8_t>(value >> 24);
}

// Copies count bytes at offset of the body; false when they are not all
// there.
bool CopyBytes(const TXLSBlob& body, uint32_t offset, uint8_t* out, uint32_t count) {
  if (!body.Has(offset, count)) return false;
  std::memcpy(out, body.Data() + offset, count);
  return true;
}

// The verifier fields common to both methods.
struct TVerifier {
  std::array<uint8_t, kSaltSize> salt{};
  std::array<uint8_t, kVerifierSize> verifier{};
  std::array<uint8_t, kSHA1Size> verifier_hash{};  // 16 bytes used for RC4
};

}  // namespace

TRC4Decryptor::TRC4Decryptor(Method method, uint32_t key_bits, std::array<uint8_t, 20> key_base)
    : method_(method), key_bits_(key_bits), key_base_(key_base) {}

std::unique_ptr<TRC4Decryptor> TRC4Decryptor::FromFilePass(const TXLSBlob& body,
                                                           std::u16string_view password) {
  // Encryption type, then the version (major, minor).
  if (!body.Has(0, 6) || body.ReadWord(0) != kTypeRC4) return nullptr;
  const uint16_t major = body.ReadWord(2);
  const uint16_t minor = body.ReadWord(4);
  const std::vector<uint8_t> password_bytes = PasswordBytes(password);

  Method method;
  uint32_t key_bits;
  std::array<uint8_t, 20> key_base{};
  TVerifier fields;
  size_t hash_size;
  if (major == 1 && minor == 1) {
    // Salt, encrypted verifier, encrypted verifier hash.
    if (!CopyBytes(body, 6, fields.salt.data(), kSaltSize) ||
        !CopyBytes(body, 22, fields.verifier.data(), kVerifierSize) ||
        !CopyBytes(body, 38, fields.verifier_hash.data(), kMD5Size)) {
      return nullptr;
    }
    method = Method::kRC4;
    key_bits = 128;
    hash_size = kMD5Size;
    // H0 = MD5(password); 16 times (H0[0..5) + salt) hashed again gives H1,
    // whose first 5 bytes key every block.
    uint8_t h0[MD5_DIGEST_SIZE];
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, password_bytes.size(), password_bytes.data());
    md5_digest(&md5, sizeof h0, h0);
    md5_init(&md5);
    for (int i = 0; i < 16; ++i) {
      md5_update(&md5, 5, h0);
      md5_update(&md5, kSaltSize, fields.salt.data());
    }
    uint8_t h1[MD5_DIGEST_SIZE];
    md5_digest(&md5, sizeof h1, h1);
    std::copy_n(h1, 5, key_base.begin());
  } else if (major >= 2 && major <= 4 && minor == 2) {
    // Flags, header size, the encryption header, then the verifier.
    if (!body.Has(6, 8)) return nullptr;
    const uint32_t header_size = body.ReadLong(10);
    if (header_size < kHeaderFixedSize || !body.Has(14, header_size)) return nullptr;
    const uint32_t algorithm = body.ReadLong(14 + 8);
    const uint32_t hash_algorithm = body.ReadLong(14 + 12);
    key_bits = body.ReadLong(14 + 16);
    if (key_bits == 0) key_bits = 40;
    if (algorithm != kAlgorithmRC4 || hash_algorithm != kHashSHA1 || key_bits < 40 ||
        key_bits > 128 || key_bits % 8 != 0) {
      return nullptr;
    }
    // Header sizes up to 65535 bytes keep these offsets far from overflow.
    const uint32_t verifier = 14 + header_size;
    if (!body.Has(verifier, 4) || body.ReadLong(verifier) != kSaltSize ||
        !CopyBytes(body, verifier + 4, fields.salt.data(), kSaltSize) ||
        !CopyBytes(body, verifier + 20, fields.verifier.data(), kVerifierSize) ||
        !body.Has(verifier + 36, 4) || body.ReadLong(verifier + 36) != kSHA1Size ||
        !CopyBytes(body, verifier + 40, fields.verifier_hash.data(), kSHA1Size)) {
      return nullptr;
    }
    method = Method::kCryptoAPI;
    hash_size = kSHA1Size;
    // H0 = SHA-1(salt + password), not iterated.
    sha1_ctx sha1;
    sha1_init(&sha1);
    sha1_update(&sha1, kSaltSize, fields.salt.data());
    sha1_update(&sha1, password_bytes.size(), password_bytes.data());
    sha1_digest(&sha1, key_base.size(), key_base.data());
  } else {
    return nullptr;
  }

  std::unique_ptr<TRC4Decryptor> decryptor(new TRC4Decryptor(method, key_bits, key_base));
  // The verifier and then its hash, in one RC4 stream keyed for block 0.
  std::array<uint8_t, 20> key;
  const size_t key_length = decryptor->BlockKey(0, key);
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, key_length, key.data());
  arcfour_crypt(&rc4, kVerifierSize, fields.verifier.data(), fields.verifier.data());
  arcfour_crypt(&rc4, hash_size, fields.verifier_hash.data(), fields.verifier_hash.data());
  std::array<uint8_t, kSHA1Size> expected{};
  if (method == Method::kRC4) {
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, kVerifierSize, fields.verifier.data());
    md5_digest(&md5, kMD5Size, expected.data());
  } else {
    sha1_ctx sha1;
    sha1_init(&sha1);
    sha1_update(&sha1, kVerifierSize, fields.verifier.data());
    sha1_digest(&sha1, kSHA1Size, expected.data());
  }
  if (!std::equal(expected.begin(), expected.begin() + hash_size, fields.verifier_hash.begin())) {
    return nullptr;
  }
  return decryptor;
}

size_t TRC4Decryptor::BlockKey(uint32_t block, std::array<uint8_t, 20>& key) const {
  uint8_t block_bytes[4];
  PutLe32(block_bytes, block);
  key.fill(0);
  if (method_ == Method::kRC4) {
    md5_ctx md5;
    md5_init(&md5);
    md5_update(&md5, 5, key_base_.data());
    md5_update(&md5, sizeof block_bytes, block_bytes);
    md5_digest(&md5, kMD5Size, key.data());
    return kMD5Size;
  }
  sha1_ctx sha1;
  sha1_init(&sha1);
  sha1_update(&sha1, kSHA1Size, key_base_.data());
  sha1_update(&sha1, sizeof block_bytes, block_bytes);
  std::array<uint8_t, kSHA1Size> hash;
  sha1_digest(&sha1, kSHA1Size, hash.data());
  const size_t length = key_bits_ / 8;
  std::copy_n(hash.begin(), length, key.begin());
  // A 40-bit key is used as 16 bytes, the rest zero.
  return key_bits_ == 40 ? 16 : length;
}

void TRC4Decryptor::LoadBlock(uint64_t block) {
  if (block == loaded_block_) return;
  std::array<uint8_t, 20> key;
  // Streams stay far below 2^32 blocks (4 TiB); the block number is a
  // 32-bit field of the key.
  const size_t key_length = BlockKey(static_cast<uint32_t>(block), key);
  arcfour_ctx rc4;
  arcfour_set_key(&rc4, key_length, key.data());
  keystream_.fill(0);
  arcfour_crypt(&rc4, keystream_.size(), keystream_.data(), keystream_.data());
  loaded_block_ = block;
}

void TRC4Decryptor::Decrypt(uint64_t offset, uint8_t* data, size_t length) {
  while (length > 0) {
    LoadBlock(offset / kBlockSize);
    const size_t start = offset % kBlockSize;
    const size_t count = std::min(length, kBlockSize - start);
    for (size_t i = 0; i < count; ++i) data[i] ^= keystream_[start + i];
    data += count;
    offset += count;
    length -= count;
  }
}

void TRC4Decryptor::DecryptBody(uint16_t id, TXLSBlob& body) {
  if (IsUnencrypted(id)) return;
  const uint32_t plain = id == kRecordBoundSheet ? kBoundSheetPlainBytes : 0;
  if (body.DataLength() <= plain) return;
  Decrypt(body.StreamOffset() + plain, body.Data() + plain, body.DataLength() - plain);
}

void TRC4Decryptor::DecryptGroup(uint16_t id, TXLSBlobArray& group) {
  for (uint32_t i = 0; i < group.Count(); ++i) {
    if (TXLSBlob* body = group.Blob(i)) DecryptBody(i == 0 ? id : kRecordContinue, *body);
  }
}

}  // namespace tarnwick
