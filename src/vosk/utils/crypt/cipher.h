#pragma once
// The engine's keyed string cipher for short texts kept in data files.
// This is obfuscation, not encryption: the key ships inside the program and the scheme is a
// simple keyed byte permutation with a running sum, so anyone with the program can read and
// forge cipher texts. It keeps casual eyes off the text; it protects no secret.
// Every call salts the text with two random bytes and masks each byte with a fresh random
// byte, so one text enciphers differently each time; n plain bytes give 4 * (n + 2)
// lower-case hexadecimal digits. Malformed cipher text deciphers to whatever bytes it yields;
// nothing here crashes on any input. An empty key builds no table and ciphers nothing.

#include <functional>
#include <string>

#include "vosk/utils/crypt/hex.h"

namespace vosk {

// A permutation of 0..255 derived from the key; empty for an empty key.
ByteVector MakeCipherTable(const std::string& key);

// Enciphers with salt and mask bytes from vosk::Random(0, 255).
// Empty text when the table is not a full 256-byte table.
std::string EncryptBytes(const ByteVector& bytes, const ByteVector& table);
// The same with the salt and mask bytes taken from drawByte (each call gives 0..255).
std::string EncryptBytes(const ByteVector& bytes, const ByteVector& table, const std::function<int()>& drawByte);

// Empty text for fewer than two cipher bytes or a table that is not a full 256-byte table.
std::string DecryptBytes(const std::string& cipherText, const ByteVector& table);

// An empty key logs one line and gives empty text.
std::string EncryptString(const std::string& text, const std::string& key);
std::string DecryptString(const std::string& cipherText, const std::string& key);

}  // namespace vosk
