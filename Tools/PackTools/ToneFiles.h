#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace Tovin {

// "tvpack tones <description.yaml> <dir>": writes the sine tones a YAML list describes, one sound file each,
// into dir. Each entry: File (a path below dir), Frequency (Hz), Seconds, Rate (Hz), Channels (1..8) and
// Format: "wav16" (16-bit PCM WAV) or "ogg" (Ogg Vorbis). Every channel carries the same sine at half the
// full scale. False with the error when the description is unusable or a file cannot be written; the files
// written before it stay.
// The description's text checked as WriteToneFiles reads it (`name` stands for the file), writing nothing; false
// with the error of the first entry that does not hold.
bool CheckToneDescription(const std::string& text, const std::string& name, std::string& error);

bool WriteToneFiles(const std::filesystem::path& description, const std::filesystem::path& directory, std::ostream& out,
                    std::string& error);

} // namespace Tovin
