// The reader's entry point.

#include <cstdio>
#include <cstring>

#include "app/lesson_for.h"
#ifdef TAVRELON_WITH_QT
#include "qt/render_mode.h"
#endif
#include "app/almanac_setup.h"
#include "app/print_lesson.h"

namespace {

const char kHelp[] =
    "usage: tavrelon [OPTION]\n"
    "A reader for the yearly Hebrew almanac: opens the lesson of today's Hebrew date.\n"
    "\n"
    "  --lesson-for FROM[..TO]\n"
    "               print the Hebrew date and the lesson of each day, dates as YYYY-MM-DD\n"
    "  --render N -o FILE.png [--size WxH] [--top ROW] [--font FACE] [--font-size H]\n"
    "               [--base 97|224|1488] [--reverse] [--banner] [--highlight START:END]\n"
    "               [--sample]\n"
    "               paint lesson N as the reader shows it into a PNG file, offscreen\n"
    "  --print [N]  print lesson N (1..163) as the text that Copy produces, and exit\n"
    "  --almanac FILE  read the almanac from the pack FILE instead of the built-in one\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
    if (const int status = tav::TakeAlmanacOption(&argc, argv, tav::EmbeddedAlmanac()))
        return status;
    if (argc >= 2 && std::strcmp(argv[1], "--lesson-for") == 0)
        return tav::RunLessonFor(argc - 2, argv + 2, stdout, stderr);
#ifdef TAVRELON_WITH_QT
    if (argc > 1 && std::strcmp(argv[1], "--render") == 0)
        return tav::RunRenderMode(argc, argv);
#endif
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--print") == 0)
            return tav::PrintLessonCommand(argc - i - 1, argv + i + 1);
        if (std::strcmp(argv[i], "--version") == 0) {
            std::puts("Tavrelon " TAVRELON_VERSION_TEXT);
            return 0;
        }
        std::fprintf(stderr, "tavrelon: unknown option \"%s\"\n", argv[i]);
        std::fputs(kHelp, stderr);
        return 2;
    }
    std::fputs("tavrelon: the reader window is not built yet; see --help\n", stderr);
    return 1;
}
