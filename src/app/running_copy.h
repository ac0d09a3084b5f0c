// What the running copy and a later launch say to each other: one request
// line from the launch, one answer line back. The words and the reading of a
// request are here, apart from the sockets, so that every way a caller's
// bytes can arrive is read the same (and can be tried without a socket).
#pragma once

#include <cstddef>

namespace tav {

// Requests a second process can make of the running copy.
inline constexpr char kRequestLaunch[] = "launch";
inline constexpr char kRequestQuit[] = "quit";
// Asks only whether the running copy is ending ("ending") or not ("running"):
// a --quit asks it while it waits for the copy it asked to go.
inline constexpr char kRequestState[] = "state";
// The running copy's answers: to a launch, "today" after showing today's
// lesson, "busy" when a dialog is in front and the launch is left to it,
// "raised" after bringing its window to the front; "bye" to a quit it acts
// on; "starting" while its window is not yet made (a quit is kept for when
// it is); "ending" once its window is gone and it is about to end; and
// "unknown" to any other request.
inline constexpr char kAnswerToday[] = "today";
inline constexpr char kAnswerBusy[] = "busy";
inline constexpr char kAnswerRaised[] = "raised";
inline constexpr char kAnswerBye[] = "bye";
inline constexpr char kAnswerStarting[] = "starting";
inline constexpr char kAnswerEnding[] = "ending";
inline constexpr char kAnswerUnknown[] = "unknown";
inline constexpr char kAnswerRunning[] = "running";

// The longest request or answer line either side takes, its line end
// included; a caller that sends more without one is let go.
inline constexpr size_t kMaxRequestLine = 4096;

enum class RequestLine {
    kIncomplete,  // no line end yet: more may come
    kWhole,       // a whole line, *length bytes before its line end
    kTooLong,     // kMaxRequestLine bytes or more without a line end
};

// Looks for the first line in the `size` bytes a caller has sent so far.
RequestLine FindRequestLine(const char* bytes, size_t size, size_t* length);

enum class Request { kLaunch, kQuit, kState, kUnknown };

// What a request line asks for; blanks and tabs around the word (and a
// carriage return) do not count, anything else makes it unknown.
Request ReadRequest(const char* line, size_t length);

}  // namespace tav
