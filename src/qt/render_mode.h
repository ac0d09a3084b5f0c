// `tavrelon --render N -o FILE.png [options]`: lays lesson N out and paints
// it with the Qt surface exactly as the main window's view does, offscreen,
// and writes the view as a PNG. Needs no display.
#pragma once

#include <cstdint>
#include <string>

namespace tav {

struct RenderOptions {
    int32_t lesson = 0;
    std::string output;
    int32_t width = 240;  // the view's client size
    int32_t height = 294;
    int32_t topRow = 0;
    std::string face;        // empty: the reader's default reading face
    int32_t fontHeight = 0;  // a logical-font height as FontSize stores it
    int32_t asciiBase = 1488;
    bool reverse = false;
    bool banner = false;
    int32_t highlightStart = 0;
    int32_t highlightEnd = 0;
};

// Parses the arguments after "--render". Returns false (with a message in
// *error) when they are not valid.
bool ParseRenderOptions(int argc, char** argv, RenderOptions* options, std::string* error);

// Renders with a QGuiApplication already running. Lessons come from
// gPlatform.resources. Returns 0, or 1 with a message on stderr.
int RenderLesson(const RenderOptions& options);

// The whole mode: argv[1] is "--render". Starts Qt offscreen. Exit status:
// 0 written, 1 failed, 2 bad arguments.
int RunRenderMode(int argc, char** argv);

}  // namespace tav
