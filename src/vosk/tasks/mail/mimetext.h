#pragma once
// Text transformations for plain-text mail: base64 and quoted-printable bodies, SMTP line
// ends and dot-stuffing, and the checks that keep outside text from adding headers or
// commands (no line breaks or control bytes in header values and addresses).
// Pure functions; nothing is reported.

#include <string>

namespace vosk {
namespace mail {

// RFC 2045 base64 with "\r\n" after every 76 characters (none after a shorter last line).
std::string EncodeBase64(const std::string& bytes);

// RFC 2045 quoted-printable of text whose lines end in "\r\n"; lines stay at most 76 characters.
std::string EncodeQuotedPrintable(const std::string& text);

// Every line end ("\n", "\r" or "\r\n") becomes "\r\n".
std::string ToCrlfLines(const std::string& text);

// Doubles the "." that begins a line, so no line of the data can end the transfer early.
std::string DotStuff(const std::string& crlfText);

// True when the text holds no control byte (line breaks included): safe inside one header line.
bool IsSafeHeaderText(const std::string& text);

// An address usable in an SMTP command: an "@", no blanks, no control bytes, no "<" or ">".
bool IsUsableAddress(const std::string& address);

// Control bytes other than line ends and tabs removed: server text fit for a terminal.
std::string PrintableServerText(const std::string& text);

// Every control byte removed: outside text fit for one line of an error text.
std::string OneLine(const std::string& text);

}  // namespace mail
}  // namespace vosk
