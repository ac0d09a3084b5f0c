// The reader's entry point.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/almanac_setup.h"
#include "app/lesson_for.h"
#include "app/print_lesson.h"
#include "app/search_cli.h"
#include "platform/iso_date.h"
#ifdef TAVRELON_WITH_QT
#include "qt/reader_app.h"
#include "qt/render_mode.h"
#endif

namespace {

// Printed as it is by --help and -h.
const char kHelp[] =
    "usage: tavrelon [/today | --today] [OPTION]\n"
    "A reader for the yearly Hebrew almanac: opens the lesson of today's Hebrew date,\n"
    "or the lesson chosen by hand the last time. (The menu calls a day's lesson an\n"
    "article.)\n"
    "\n"
    "  /today, --today\n"
    "               open (or, with --print or --rtf, print) today's lesson even\n"
    "               over a lesson chosen by hand\n"
    "  --quit       end the running reader, saving its settings\n"
    "  --print [N]  print lesson N (1..163), or the lesson the reader would open now,\n"
    "               as the text that Copy produces (UTF-8), and exit\n"
    "  --rtf [N]    write lesson N (1..163), or the lesson the reader would open now,\n"
    "               as the Rich Text document that Copy puts on the clipboard with\n"
    "               Unicode Hebrew letters (letter base 1488) and Reverse off, and exit\n"
    "  --print N --verses A[-B], --rtf N --verses A[-B]\n"
    "               only verses A to B of lesson N (the first passage that holds\n"
    "               them, the Hebrew where the lesson has both), followed by their\n"
    "               reference, e.g. \"\u2014 Psalm 23:1\u20133\"\n"
    "  --lesson-for FROM[..TO]\n"
    "               print one line for each day from FROM to TO (dates as YYYY-MM-DD,\n"
    "               years 0001 to 9999): the date, its Hebrew date as YEAR-MONTH-DAY\n"
    "               and that day's lesson, e.g. \"2000-01-01 5760-10-23 66\"; Hebrew\n"
    "               months are numbered from Nisan: 1 Nisan, 2 Iyyar, 3 Sivan,\n"
    "               4 Tammuz, 5 Av, 6 Elul, 7 Tishri (the year starts here), 8 Heshvan,\n"
    "               9 Kislev, 10 Tevet, 11 Shevat, 12 Adar (Adar I in a leap year),\n"
    "               13 Adar II; numbers have no leading zeros\n"
    "  --search PATTERN\n"
    "               print every match of PATTERN (1 to 33 characters, in reading\n"
    "               order; ? is any one character, * any run of characters within a\n"
    "               paragraph; the last character always stands for itself) in\n"
    "               lessons 1 to 163, one line each: the lesson, the document offset\n"
    "               of the match's first byte, its length in bytes and the matched\n"
    "               text, separated by tabs; exit status 1 and \"Not Found!\" when\n"
    "               nothing matches\n"
    "  --render N -o FILE.png [--size WxH] [--top ROW] [--font FACE] [--font-size H]\n"
    "               [--base 97|224|1488] [--reverse] [--banner] [--highlight START:END]\n"
    "               paint lesson N as the reader shows it into a PNG file, offscreen:\n"
    "               a view of WxH pixels (default 240x294, the handheld's screen the\n"
    "               reader was made for), from row ROW; --base is the letter base,\n"
    "               --reverse the Reverse option, --banner adds the title banner that\n"
    "               a search shows, --highlight marks document bytes START..END\n"
    "  --almanac FILE  read the almanac from the pack FILE instead of the built-in one\n"
    "  --help       show this help and exit\n"
    "  --version    show the version and exit\n"
    "\n"
    "Environment:\n"
    "  TAVRELON_TODAY=YYYY-MM-DD  take this date as today instead of the system clock's\n"
    "  XDG_CONFIG_HOME            the settings live in $XDG_CONFIG_HOME/tavrelon/registry.reg\n"
    "                             (default ~/.config/tavrelon/registry.reg)\n";

// "/today" in any case, the reader's own spelling, or the GNU-style "--today".
bool IsTodayWord(const char* arg) {
    // kWord is compared one character at a time, with each unit cast to char and the argument's
    // ASCII capitals lowered first. The terminators are compared too, so "/TODAY" matches while
    // "/todayx" fails at index 6. Reading stops at the first mismatch or at the shared 0, so
    // neither string is read past its end.
    const char16_t* const kWord = u"/today";
    if (std::strcmp(arg, "--today") == 0)
        return true;
    for (size_t i = 0;; ++i) {
        char c = arg[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != static_cast<char>(kWord[i]))
            return false;
        if (c == 0)
            return true;
    }
}

// One line naming what was not understood; nothing is started.
int UsageError(const char* arg) {
    // An argument that starts with '-' is reported as an unknown option, and anything else as an
    // unexpected argument. Both exit with status 2, the same status as a malformed TAVRELON_TODAY.
    if (arg[0] == '-')
        std::fprintf(stderr, "tavrelon: unknown option \"%s\" (see tavrelon --help)\n", arg);
    else
        std::fprintf(stderr, "tavrelon: unexpected argument \"%s\" (see tavrelon --help)\n", arg);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    int32_t year = 0, month = 0, day = 0;
    // A negative result means the date override could not be used, so the program stops before any
    // mode starts.
    if (tav::TodayOverride(&year, &month, &day) < 0) {
        std::fprintf(stderr, "tavrelon: %s=\"%s\" is not a date of the form YYYY-MM-DD\n",
                     tav::kTodayVariable, std::getenv(tav::kTodayVariable));
        return 2;
    }
    // The reader (no mode option) goes on with the built-in almanac when the
    // file is refused, and says so in its window; every mode ends.
    bool readerMode = true;
    // Any argument starting with "--" counts as a mode, except --today and --almanac. "/today" and
    // "-h" do not start with "--", so they leave readerMode true.
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--", 2) == 0 && std::strcmp(argv[i], "--today") != 0 &&
            std::strcmp(argv[i], "--almanac") != 0)
            readerMode = false;
    }
    std::string refused;
    // argc is passed by address, so the checks below may see a different argument list. A nonzero
    // status ends the program at once. Outside reader mode no string is passed to collect a
    // refusal.
    if (const int status = tav::TakeAlmanacOption(&argc, argv, tav::EmbeddedAlmanac(),
                                                  readerMode ? &refused : nullptr))
        return status;
    // --lesson-for and --search are recognised only as the first argument, and their handlers
    // receive only the arguments after the mode name.
    if (argc >= 2 && std::strcmp(argv[1], "--lesson-for") == 0)
        return tav::RunLessonFor(argc - 2, argv + 2, stdout, stderr);
    if (argc >= 2 && std::strcmp(argv[1], "--search") == 0)
        return tav::RunSearch(argc - 2, argv + 2, stdout, stderr);
#ifdef TAVRELON_WITH_QT
    // --render receives the whole argument list, its own name included.
    if (argc > 1 && std::strcmp(argv[1], "--render") == 0)
        return tav::RunRenderMode(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--quit") == 0)
        return argc == 2 ? tav::qt::RunQuit(argc, argv) : UsageError(argv[2]);
#endif
    // What is left: "/today" (or "--today") and the modes that take it.
    bool today = false;
    // Today words may appear before --print or --rtf. The first argument of any other kind decides
    // what happens. For example, "/today --print 5" calls PrintLessonCommand with ["5"] and today
    // set to true.
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (IsTodayWord(arg)) {
            today = true;
            continue;
        }
        if (std::strcmp(arg, "--help") == 0 || std::strcmp(arg, "-h") == 0) {
            std::fputs(kHelp, stdout);
            return 0;
        }
        if (std::strcmp(arg, "--version") == 0) {
            std::puts("Tavrelon " TAVRELON_VERSION_TEXT);
            return 0;
        }
        if (std::strcmp(arg, "--print") == 0)
            return tav::PrintLessonCommand(argc - i - 1, argv + i + 1, today);
        if (std::strcmp(arg, "--rtf") == 0)
            return tav::PrintLessonCommand(argc - i - 1, argv + i + 1, today,
                                           tav::LessonOutput::kRtf);
        // Any other argument, including a mode name in a later position, ends the program with a
        // usage error.
        return UsageError(arg);
    }
#ifdef TAVRELON_WITH_QT
    // Only today words, or no arguments at all, get this far.
    return tav::qt::RunReader(argc, argv, today, refused);
#else
    // Without the window layer, the reader itself cannot run; only the modes handled above work.
    std::fputs("tavrelon: built without a window; see --help\n", stderr);
    return 1;
#endif
}
