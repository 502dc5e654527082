// A test-only encryptor of BIFF8 workbook streams with RC4 (the MD5-based
// method, version 1.1) or RC4 CryptoAPI (SHA-1 based), written from the
// format's description independently of the reader's decryptor. No producer
// at hand writes RC4 CryptoAPI, so the tests build such workbooks here from
// plain streams of the BIFF builder and check that they read exactly like
// the plain ones.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace tarnwick::test {

struct Rc4Params {
  enum class Method { kRc4, kCryptoApi };

  Method method = Method::kCryptoApi;
  // RC4 CryptoAPI: key size in bits, written to the header as it is (0 is
  // taken as 40 by readers); 40 to 128 in steps of 8 encrypt.
  uint32_t key_bits = 128;
  // RC4 CryptoAPI: the major version (2, 3 or 4; the minor is 2).
  uint16_t major = 4;
  std::u16string password = u"VelvetSweatshop";
  std::array<uint8_t, 16> salt = {0x3A, 0x91, 0x07, 0xC4, 0x5E, 0x22, 0xF8, 0x6B,
                                  0x10, 0xAD, 0x73, 0x4F, 0xE9, 0x58, 0x0C, 0xB6};
  // The plain verifier that the FILEPASS record carries encrypted.
  std::array<uint8_t, 16> verifier = {0x55, 0x01, 0xFE, 0x9C, 0x27, 0x80, 0x3D, 0xE4,
                                      0x6A, 0x12, 0xC7, 0x99, 0x04, 0xBB, 0x71, 0x2F};
};

// Where the fields of a FILEPASS body start, for tests that damage them.
struct FilePassLayout {
  size_t header_size = 0;  // CryptoAPI: the header size field
  size_t key_bits = 0;     // CryptoAPI: the key size field of the header
  size_t salt_size = 0;    // CryptoAPI: the salt size field
  size_t encrypted_verifier = 0;
  size_t verifier_hash_size = 0;  // CryptoAPI: the verifier hash size field
  size_t encrypted_verifier_hash = 0;
};

// The FILEPASS body for the parameters: method, version, header and a
// verifier that their password opens.
std::vector<uint8_t> FilePassBody(const Rc4Params& params, FilePassLayout* layout = nullptr);

// The plain stream with a FILEPASS record inserted right after its first
// record (the globals BOF) and every later record body encrypted at its
// stream position, except the bodies the format leaves plain (BOF,
// FILEPASS, INTERFACEHDR, FILELOCK, USREXCL, RRDINFO, RRDHEAD) and the first
// 4 bytes of each BOUNDSHEET. The FILEPASS body is FilePassBody(params)
// unless one is given. BOUNDSHEET stream positions are left as they were.
std::vector<uint8_t> EncryptStream(std::span<const uint8_t> plain, const Rc4Params& params);
std::vector<uint8_t> EncryptStream(std::span<const uint8_t> plain, const Rc4Params& params,
                                   std::span<const uint8_t> file_pass);

// An encrypted stream in a compound file, as its "Workbook" stream.
std::vector<uint8_t> EncryptedWorkbookFile(const std::vector<uint8_t>& stream);

}  // namespace tarnwick::test
