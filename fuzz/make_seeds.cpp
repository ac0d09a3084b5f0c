// Writes the fuzz targets' seed corpora from the real almanac, so that
// fuzzing starts from real structure: every lesson resource and document,
// the outline, the pack, the almanac's source files, copied lesson text,
// settings files as the reader writes them, dates, and font lists.
//
// Usage: make_seeds CORPUS_DIR   (one folder per target is (re)written)

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "clipboard/copy_lesson.h"
#include "platform/alloc.h"
#include "platform/embedded_almanac.h"
#include "platform/pack_resources.h"
#include "platform/platform.h"
#include "store/document.h"
#include "store/lesson_store.h"

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

namespace {

fs::path gRoot;

void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const fs::path folder = gRoot / target;
    fs::create_directories(folder);
    std::ofstream out(folder / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

void Write(const std::string& target, const std::string& name, const std::string& text) {
    Write(target, name, Bytes(text.begin(), text.end()));
}

std::string Name(const char* stem, int n) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%s-%03d", stem, n);
    return buffer;
}

void Append(Bytes* out, const Bytes& more) {
    out->insert(out->end(), more.begin(), more.end());
}

// A lesson's document without the loader's padding.
Bytes Document(int32_t lesson) {
    uint32_t size = 0;
    uint8_t* document = tav::LoadLesson(lesson, nullptr, &size);
    if (document == nullptr)
        return {};
    Bytes bytes(document, document + size - tav::kDocumentPadding);
    tav::Free(document);
    return bytes;
}

Bytes Resource(tav::PackResources* pack, uint16_t id) {
    tav::ResourceData data{};
    if (pack->FindData(id, &data) != tav::kResourceFound)
        return {};
    return Bytes(data.bytes, data.bytes + data.size);
}

// Up to `n` bytes of the text of the `k`th text record, without spaces at
// either end; empty when there is none.
Bytes Phrase(const Bytes& document, int k, size_t n) {
    Bytes padded = document;
    padded.insert(padded.end(), 3, 0);
    tav::DocumentRecord record{};
    int seen = 0;
    for (const uint8_t* at = padded.data(); tav::ReadRecord(at, &record); at = record.next) {
        if (record.textLength < 4 || seen++ < k)
            continue;
        Bytes phrase(record.text + record.textLength / 3,
                     record.text + std::min<size_t>(record.textLength, record.textLength / 3 + n));
        while (!phrase.empty() && phrase.back() == ' ')
            phrase.pop_back();
        return phrase;
    }
    return {};
}

Bytes Utf16(const std::u16string& text) {
    Bytes bytes;
    for (char16_t unit : text) {
        bytes.push_back(static_cast<uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<uint8_t>(unit >> 8));
    }
    return bytes;
}

std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_seeds CORPUS_DIR\n");
        return 2;
    }
    gRoot = argv[1];
    const tav::EmbeddedBytes almanac = tav::EmbeddedAlmanac();
    tav::PackResources pack;
    if (pack.Open(almanac.bytes, almanac.size) != tav::kPackOk) {
        std::fprintf(stderr, "make_seeds: the built-in almanac does not open\n");
        return 1;
    }
    tav::gPlatform.resources = &pack;

    std::vector<Bytes> lessons(tav::kLastLesson + 1);
    for (int32_t n = tav::kFirstLesson; n <= tav::kLastLesson; ++n)
        lessons[static_cast<size_t>(n)] = Document(n);
    const Bytes outline = Document(tav::kOutlineLesson);

    // The pack, and each resource as the loader finds it.
    Write("fuzz_open_pack", "almanac.pack", Bytes(almanac.bytes, almanac.bytes + almanac.size));
    for (uint16_t i = 0; i < pack.Count(); ++i) {
        const uint16_t id = pack.IdAt(i);
        Write("fuzz_load_lesson", "resource-" + std::to_string(id), Resource(&pack, id));
    }

    for (int32_t n = tav::kFirstLesson; n <= tav::kLastLesson; ++n) {
        const Bytes& document = lessons[static_cast<size_t>(n)];
        // Layout: the handheld's width and a desktop column, Reverse on odd
        // lessons.
        Bytes layout = {0x00, static_cast<uint8_t>(n % 2 == 0 ? 240 : 160), 200,
                        static_cast<uint8_t>(n % 2)};
        Append(&layout, document);
        Write("fuzz_layout", Name("lesson", n), layout);

        // Search: a phrase of the lesson, from its end, plain and with a
        // wildcard in its middle.
        const Bytes phrase = Phrase(document, n % 5, 9);
        const size_t last = document.empty() ? 0 : document.size() - 1;
        Bytes search = {static_cast<uint8_t>(last >> 8), static_cast<uint8_t>(last & 0xFF),
                        static_cast<uint8_t>(phrase.size())};
        Bytes pattern = phrase;
        if (n % 3 == 0 && pattern.size() > 4)
            pattern[pattern.size() / 2] = '*';
        else if (n % 3 == 1 && pattern.size() > 4)
            pattern[1] = '?';
        Append(&search, pattern);
        Append(&search, document);
        Write("fuzz_search", Name("lesson", n), search);

        // Copy and Append at each letter base, onto a previous copy.
        Bytes copy = {static_cast<uint8_t>(n % 16), 0};
        Append(&copy, document);
        Write("fuzz_copy", Name("lesson", n), copy);
    }

    // Search Again over four consecutive lessons, the pattern taken from the
    // third, shown from the first.
    for (int32_t n = 1; n + 3 <= tav::kLastLesson; n += 8) {
        const Bytes phrase = Phrase(lessons[static_cast<size_t>(n + 2)], 1, 8);
        Bytes input = {static_cast<uint8_t>(phrase.size())};
        Append(&input, phrase);
        Append(&input, {1, 0, 0});
        for (int32_t k = 0; k < 4; ++k) {
            const Bytes& document = lessons[static_cast<size_t>(n + k)];
            input.push_back(static_cast<uint8_t>(document.size() >> 8));
            input.push_back(static_cast<uint8_t>(document.size() & 0xFF));
            Append(&input, document);
        }
        Write("fuzz_search_again", Name("lessons", n), input);
    }

    // The copied text of lessons, as the Rich Text writer receives it.
    for (int32_t n = tav::kFirstLesson; n <= tav::kLastLesson; n += 6) {
        Bytes padded = lessons[static_cast<size_t>(n)];
        padded.insert(padded.end(), 3, 0);
        int result = 0;
        char16_t* text = tav::MakeCopyText(padded.data(), 1488, n % 2 == 1, 0, &result);
        if (text == nullptr)
            continue;
        Bytes input = {1};
        Append(&input, Utf16(text));
        tav::Free(text);
        Write("fuzz_rtf_body", Name("lesson", n), input);
    }

    // The outline, with taps and toggles, and with the bookmarks page.
    const Bytes operations[] = {
        {},
        {0, 10, 20, 1, 0, 0, 2, 3, 0, 3, 5, 5, 4, 0, 0},
        {1, 2, 0, 1, 4, 0, 0, 30, 40, 5, 0, 0, 2, 1, 0, 1, 2, 0},
    };
    int o = 0;
    for (const Bytes& ops : operations) {
        Bytes input = {0x00, static_cast<uint8_t>(o == 1 ? 120 : 240), 100,
                       static_cast<uint8_t>(ops.size() / 3)};
        Append(&input, ops);
        Append(&input, outline);
        Write("fuzz_outline", Name("outline", o++), input);
    }
    const Bytes stored[] = {
        {0, 0}, {66, 0, 0, 0}, {12, 0, 140, 0, 0, 0}, {1, 0, 163, 0, 66, 0, 0, 0}};
    int b = 0;
    for (const Bytes& value : stored) {
        Bytes input = {static_cast<uint8_t>(b == 1 ? 66 : 119), 0,
                       static_cast<uint8_t>(value.size())};
        Append(&input, value);
        Append(&input, outline);
        Write("fuzz_bookmarks_page", Name("bookmarks", b++), input);
    }

    // The almanac's sources as the build tool reads them.
    const fs::path sources = TAVRELON_ALMANAC_SOURCES;
    for (const auto& entry : fs::directory_iterator(sources)) {
        const std::string name = entry.path().filename().string();
        if (entry.path().extension() != ".txt")
            continue;
        const bool isOutline = name.find("outline") != std::string::npos;
        Write("fuzz_almanac_source", entry.path().stem().string(),
              std::string(1, isOutline ? '\x01' : '\x00') + ReadText(entry.path()));
    }

    // Settings files as the reader writes them: a first start, a reader
    // used for a while, and one kept by an older version in the older syntax.
    const std::string header =
        "Windows Registry Editor Version 5.00\r\n\r\n"
        "[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\r\n";
    const std::string settings[] = {
        header + "\"Program Path\"=\"/usr/bin/tavrelon\"\r\n",
        header +
            "\"FontName\"=\"David CLM\"\r\n\"WindowPlacement\"=\"60 40 900 660 0\"\r\n"
            "\"Program Path\"=\"/usr/bin/tavrelon\"\r\n\"FontAsciiBase\"=dword:000005d0\r\n"
            "\"LastPosition\"=dword:00000000\r\n\"Flags\"=dword:d1140040\r\n"
            "\"Lesson\"=dword:0000003b\r\n\"Bookmarks\"=hex:0c,00,8c,00,00,00\r\n"
            "\"SearchString\"=hex:6b,66,79,62,00\r\n\"FontSize\"=dword:00000014\r\n"
            "\"Night\"=dword:00000001\r\n",
        "REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Kestrovan\\Tavrelon]\n"
        "\"FontName\"=\"Frank Ruehl CLM\"\n\"FontSize\"=\"18\"\n\"FontAsciiBase\"=\"224\"\n"
        "\"Lesson\"=\"119\"\n\"LastPosition\"=\"7\"\n\"Flags\"=dword:00000005\n\n"
        "[HKEY_CURRENT_USER\\software\\Quendrel]\n\"FullScreen\"=dword:00000001\n"
        "\"AllowSipInHebrewSearch\"=dword:00000000\n",
    };
    int s = 0;
    for (const std::string& text : settings) {
        Write("fuzz_file_registry", Name("settings", s), text);
        Write("fuzz_settings", Name("settings", s), text);
        ++s;
    }

    // Dates as people type them.
    const char* const dates[] = {"2000-01-01", "2026-12-12", "1900-01-01..2200-12-31", "0001-01-01",
                                 "9999-12-31", "2024-02-29", "2023-09-16..2023-10-15"};
    int d = 0;
    for (const char* date : dates)
        Write("fuzz_dates", Name("date", d++), std::string(date));

    // Font lists as desktops report them, with the picks a user makes.
    const std::vector<std::pair<std::u16string, uint8_t>> families = {
        {u"David CLM", 177},        {u"Frank Ruehl CLM", 177}, {u"Miriam CLM", 177},
        {u"DejaVu Sans", 0},        {u"DejaVu Serif", 0},      {u"Liberation Sans", 0},
        {u"Noto Sans Hebrew", 177}, {u"Simple CLM", 177},      {u"Courier New", 0},
    };
    for (size_t count : {size_t{3}, families.size()}) {
        Bytes input = {static_cast<uint8_t>(count)};
        for (size_t f = 0; f < count; ++f) {
            input.push_back(families[f].second);
            input.push_back(static_cast<uint8_t>(families[f].first.size()));
            Append(&input, Utf16(families[f].first));
        }
        Append(&input, {0, 1, 1, 4, 5, 0, 3, 0, 0, 2, 2, 0, 6, 0});
        Write("fuzz_font_dialog", Name("families", static_cast<int>(count)), input);
    }

    // What callers of the running copy send: its requests, in pieces of
    // several sizes, with and without blanks, cut short, and too long.
    const std::pair<uint8_t, std::string> requests[] = {
        {0, "launch\n"},          {5, "quit\n"},
        {63, " quit \r\n"},       {1, "laun"},
        {7, "launch\nquit\n"},    {63, std::string(5000, 'x')},
        {2, "\tlaunch\textra\n"},
    };
    int r = 0;
    for (const auto& [piece, bytes] : requests)
        Write("fuzz_running_copy", Name("request", r++),
              std::string(1, static_cast<char>(piece)) + bytes);

    // Clipboards another program left: Rich Text of its own with text
    // beside it, unterminated text, nothing at all.
    const std::string rtfBlock = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\par old}";
    const std::string textBlock("o\0l\0d\0\0\0", 8);
    for (uint8_t flags : {0, 1, 2, 3, 4 * 3 + 1}) {
        Bytes input = {flags, static_cast<uint8_t>(textBlock.size()), 0};
        input.insert(input.end(), textBlock.begin(), textBlock.end());
        input.insert(input.end(), rtfBlock.begin(), rtfBlock.end());
        Write("fuzz_append", Name("clipboard", flags), input);
    }
    Write("fuzz_append", "unterminated", Bytes{0, 3, 0, 'a', 0, 'b'});
    Write("fuzz_append", "empty", Bytes{1, 0, 0});

    tav::gPlatform.resources = nullptr;
    std::printf("make_seeds: wrote the corpora in %s\n", gRoot.string().c_str());
    return 0;
}
