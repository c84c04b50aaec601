#pragma once
// The six SDL sample formats the audio task knows by name: "U8" 0x0008, "S8" 0x8008,
// "U16LSB" 0x0010, "S16LSB" 0x8010, "U16MSB" 0x1010, "S16MSB" 0x9010.

#include <cstdint>
#include <string>

namespace vosk {

// The name of a format code; "" for any other code.
std::string AudioFormatToName(std::uint16_t format);
// The code of a name, compared upper-cased; 0x8010 ("S16LSB") for any other name.
std::uint16_t AudioFormatFromName(const std::string& name);
// Whether the name, upper-cased, is one of the six.
bool IsAudioFormatName(const std::string& name);

}  // namespace vosk
