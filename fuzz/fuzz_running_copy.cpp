// What a caller of the running copy sends, arriving in pieces of any size as
// a socket hands them over: the first line is found exactly where the first
// line end is, never past the most a request may be, a caller that sends
// more without one is refused, and the request read from the line is the
// word between blanks and nothing else.
//
// Input: 1 byte S (pieces of 1 + S % 64 bytes arrive one after another),
// then the caller's bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "app/running_copy.h"
#include "fuzz_check.h"

namespace {

using tav::fuzz::Check;

// The request a line asks for, read the plain way.
tav::Request Expected(const std::string& line) {
    const size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return tav::Request::kUnknown;
    const std::string word = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
    if (word == tav::kRequestLaunch)
        return tav::Request::kLaunch;
    if (word == tav::kRequestQuit)
        return tav::Request::kQuit;
    if (word == tav::kRequestState)
        return tav::Request::kState;
    return tav::Request::kUnknown;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    const size_t piece = 1 + data[0] % 64;
    const std::string sent(reinterpret_cast<const char*>(data + 1), size - 1);
    const size_t lineEnd = sent.find('\n');

    // As the server reads: what came so far, never more than the most a
    // request may be, looked at after every piece.
    std::string received;
    size_t at = 0;
    while (true) {
        const size_t take =
            std::min({piece, sent.size() - at,
                      tav::kMaxRequestLine - std::min(received.size(), tav::kMaxRequestLine)});
        received.append(sent, at, take);
        at += take;
        size_t length = 12345;
        const tav::RequestLine found =
            tav::FindRequestLine(received.data(), received.size(), &length);
        if (found == tav::RequestLine::kWhole) {
            Check(length == lineEnd && length < tav::kMaxRequestLine);
            Check(received[length] == '\n');
            const std::string line = received.substr(0, length);
            Check(tav::ReadRequest(line.data(), line.size()) == Expected(line));
            break;
        }
        Check(length == 0);
        Check(lineEnd == std::string::npos || lineEnd >= received.size());
        if (found == tav::RequestLine::kTooLong) {
            Check(received.size() >= tav::kMaxRequestLine);
            Check(lineEnd == std::string::npos || lineEnd >= tav::kMaxRequestLine);
            break;
        }
        Check(received.size() < tav::kMaxRequestLine);
        if (at == sent.size())
            break;  // the caller has said all it will: still no whole line
    }
    return 0;
}
