/*
 * Reads what a later launch sends to the running copy. FindRequestLine looks for the first line
 * within kMaxRequestLine bytes, and ReadRequest names the single word on that line.
 */
#include "app/running_copy.h"

#include <cstring>

namespace tav {

RequestLine FindRequestLine(const char* bytes, size_t size, size_t* length) {
    const size_t look = size < kMaxRequestLine ? size : kMaxRequestLine;
    const void* end = look == 0 ? nullptr : std::memchr(bytes, '\n', look);
    if (end != nullptr) {
        *length = static_cast<size_t>(static_cast<const char*>(end) - bytes);
        return RequestLine::kWhole;
    }
    *length = 0;
    // Example: 4096 bytes with no '\n' are too long, while 10 bytes without one are incomplete and
    // wait for more.
    return size >= kMaxRequestLine ? RequestLine::kTooLong : RequestLine::kIncomplete;
}

namespace {

bool Blank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Comparing lengths first makes a prefix such as "laun", or any longer word, unknown.
bool Is(const char* word, size_t length, const char* request) {
    return std::strlen(request) == length && std::memcmp(word, request, length) == 0;
}

}  // namespace

Request ReadRequest(const char* line, size_t length) {
    size_t first = 0;
    while (first < length && Blank(line[first]))
        ++first;
    size_t end = length;
    while (end > first && Blank(line[end - 1]))
        --end;
    const char* word = line + first;
    const size_t size = end - first;
    if (Is(word, size, kRequestLaunch))
        return Request::kLaunch;
    if (Is(word, size, kRequestQuit))
        return Request::kQuit;
    if (Is(word, size, kRequestState))
        return Request::kState;
    return Request::kUnknown;
}

}  // namespace tav
