// Whole-file reading and writing for the command-line tools.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace tav::tools {

// Reads at most `limit` bytes of `path` into *out. Returns true on success
// and sets *truncated when the file holds more than `limit` bytes; on
// failure fills *error with a sentence (the system's reason).
bool ReadFileBytes(const std::string& path, size_t limit, std::vector<uint8_t>* out,
                   bool* truncated, std::string* error);

// Writes `size` bytes to `path` through a temporary file beside it that is
// renamed into place, so a failed write never leaves half a file.
bool WriteFileBytes(const std::string& path, const uint8_t* data, size_t size, std::string* error);

}  // namespace tav::tools
