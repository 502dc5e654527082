// Decryption of workbooks encrypted with RC4 (the MD5-based method, version
// 1.1) or RC4 CryptoAPI (SHA-1 based, versions 2, 3 and 4 with minor 2).
//
// Producers encrypt with the built-in default password when a workbook
// needs no password to open (structure protection, read-only
// recommendation), so such a workbook can be read by decrypting every body
// after its FILEPASS record. The cipher runs over the positions of the
// workbook stream in blocks of 1024 bytes, each block with an RC4 stream of
// its own key; record headers are not encrypted but take their positions.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

#include "base/blob.h"
#include "base/blob_array.h"

namespace tarnwick {

// The password producers use when none was asked for.
inline constexpr std::u16string_view kDefaultPassword = u"VelvetSweatshop";

class TRC4Decryptor {
 public:
  enum class Method { kRC4, kCryptoAPI };

  // Reads a FILEPASS body and checks password against the verifier it
  // holds. Returns a decryptor only for RC4 or RC4 CryptoAPI with a
  // complete, sound header and a password that the verifier accepts;
  // nullptr for XOR obfuscation, any other method or version, a header cut
  // short or with impossible sizes, and a wrong password.
  static std::unique_ptr<TRC4Decryptor> FromFilePass(
      const TXLSBlob& body, std::u16string_view password = kDefaultPassword);

  Method GetMethod() const { return method_; }
  // Key length in bits: 128 for RC4, 40 to 128 for RC4 CryptoAPI.
  uint32_t KeyBits() const { return key_bits_; }

  // Decrypts length bytes at data that sit at stream offset offset.
  void Decrypt(uint64_t offset, uint8_t* data, size_t length);
  // Decrypts a body of record id in place at its stream offset. The bodies
  // the format leaves unencrypted (BOF, FILEPASS, INTERFACEHDR, FILELOCK,
  // USREXCL, RRDINFO, RRDHEAD) stay as they are, and so do the first 4 bytes
  // of a BOUNDSHEET body.
  void DecryptBody(uint16_t id, TXLSBlob& body);
  // Every body of a record group: position 0 as a body of record id, the
  // CONTINUE bodies after it whole.
  void DecryptGroup(uint16_t id, TXLSBlobArray& group);

  static constexpr size_t kBlockSize = 1024;

 private:
  TRC4Decryptor(Method method, uint32_t key_bits, std::array<uint8_t, 20> key_base);

  // Writes the RC4 key of a block into key and returns its length in bytes
  // (a 40-bit key is padded with zeros to 16 bytes).
  size_t BlockKey(uint32_t block, std::array<uint8_t, 20>& key) const;
  // Makes keystream_ that of block (unless it is already).
  void LoadBlock(uint64_t block);

  Method method_;
  uint32_t key_bits_;
  // RC4: the 5 bytes of the second MD5 hash; CryptoAPI: the SHA-1 hash of
  // salt and password.
  std::array<uint8_t, 20> key_base_;
  std::array<uint8_t, kBlockSize> keystream_{};
  uint64_t loaded_block_ = UINT64_MAX;  // none yet
};

}  // namespace tarnwick
