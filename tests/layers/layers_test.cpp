// The folders of the program are layers: a file includes only folders below
// its own (and its own). The order is the build's (src/CMakeLists.txt, which
// makes each layer a library linked only with the layers below it) with the
// Qt layer on top. This reads every include line of src/ and tools/ and
// names each one that points up or sideways, that brings a Qt header into
// the core or the tools, or that this check cannot read, so a dependency in
// the wrong direction fails here rather than growing unnoticed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TAVRELON_SOURCE_DIR;

// Folders of src/ from the bottom up, as the build orders them: ranks
// separated by '|', peers (which do not include each other) by spaces. The
// Qt layer stands on top of them all.
std::map<std::string, int> Ranks() {
    std::map<std::string, int> ranks;
    std::istringstream list(TAVRELON_LAYERS);
    std::string rank;
    int number = 0;
    for (; std::getline(list, rank, '|'); ++number) {
        std::istringstream peers(rank);
        std::string folder;
        while (peers >> folder)
            ranks[folder] = number;
    }
    ranks["qt"] = number;
    return ranks;
}

const std::map<std::string, int> kRank = Ranks();

struct Include {
    enum Kind { kQuoted, kAngled, kUnreadable } kind;
    std::string name;  // what stands between the quotes or brackets
};

// The include lines of a file, with their line numbers: `#include` and
// `#include_next`, however spaced. An operand that is not a literal name (a
// macro) cannot be checked, and is reported as such.
std::vector<std::pair<int, Include>> Includes(std::istream& in) {
    std::vector<std::pair<int, Include>> out;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        size_t at = line.find_first_not_of(" \t");
        if (at == std::string::npos || line[at] != '#')
            continue;
        at = line.find_first_not_of(" \t", at + 1);
        if (at == std::string::npos || line.compare(at, 7, "include") != 0)
            continue;
        at += 7;
        if (line.compare(at, 5, "_next") == 0)
            at += 5;
        at = line.find_first_not_of(" \t", at);
        const char open = at == std::string::npos ? '\0' : line[at];
        const char close = open == '"' ? '"' : open == '<' ? '>' : '\0';
        const size_t end = close == '\0' ? std::string::npos : line.find(close, at + 1);
        if (end == std::string::npos) {
            out.push_back(
                {number, {Include::kUnreadable, line.substr(at == std::string::npos ? 0 : at)}});
            continue;
        }
        out.push_back({number,
                       {open == '"' ? Include::kQuoted : Include::kAngled,
                        line.substr(at + 1, end - at - 1)}});
    }
    return out;
}

std::vector<std::pair<int, Include>> Includes(const fs::path& file) {
    std::ifstream in(file);
    return Includes(in);
}

bool IsCode(const fs::path& p) {
    return p.extension() == ".cpp" || p.extension() == ".h";
}

std::string FirstFolder(const std::string& include) {
    const size_t slash = include.find('/');
    return slash == std::string::npos ? "" : include.substr(0, slash);
}

// Every header Qt installs begins with a Q (<QString>, <QtCore/qglobal.h>)
// or a q (<qglobal.h>); the standard library's and the system's headers the
// program uses do not.
bool IsQtHeader(const std::string& name) {
    return !name.empty() && (name[0] == 'Q' || name[0] == 'q');
}

// What is wrong with an include that the core or the tools may not have:
// one that cannot be read, or a Qt header. Empty when neither.
std::string OutsideTheCore(const Include& include) {
    if (include.kind == Include::kUnreadable)
        return "an include this check cannot read (" + include.name + ")";
    if (include.kind == Include::kAngled && IsQtHeader(include.name))
        return "the Qt header <" + include.name + ">";
    return "";
}

TEST(Layers, EveryFolderOfSrcHasItsPlace) {
    for (const auto& entry : fs::directory_iterator(kSource / "src")) {
        if (entry.is_directory()) {
            EXPECT_EQ(kRank.count(entry.path().filename().string()), 1u)
                << entry.path() << " is not in the table of layers";
        }
    }
}

TEST(Layers, IncludesPointDown) {
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "src")) {
        if (!entry.is_regular_file() || !IsCode(entry.path()))
            continue;
        const fs::path relative = fs::relative(entry.path(), kSource / "src");
        const std::string folder = relative.begin()->string();
        const auto own = kRank.find(folder);
        if (own == kRank.end())
            continue;  // reported by EveryFolderOfSrcHasItsPlace
        for (const auto& [line, include] : Includes(entry.path())) {
            const std::string where = "src/" + relative.string() + ":" + std::to_string(line);
            if (folder != "qt") {
                if (const std::string why = OutsideTheCore(include); !why.empty()) {
                    wrong.push_back(where + ": " + why + " in the core");
                    continue;
                }
            } else if (include.kind == Include::kUnreadable) {
                wrong.push_back(where + ": an include this check cannot read (" + include.name +
                                ")");
                continue;
            }
            if (include.kind != Include::kQuoted)
                continue;
            const auto target = kRank.find(FirstFolder(include.name));
            if (target == kRank.end()) {
                wrong.push_back(where + " includes \"" + include.name + "\", no folder of src/");
                continue;
            }
            if (target->first != folder && target->second >= own->second)
                wrong.push_back(where + ": " + folder + " includes \"" + include.name +
                                "\", which is " +
                                (target->second == own->second ? "beside" : "above") + " it");
        }
    }
    for (const std::string& w : wrong)
        ADD_FAILURE() << w;
}

// The tools build content from the core; the window layer is not theirs.
TEST(Layers, ToolsUseTheCoreOnly) {
    std::vector<std::string> wrong;
    for (const auto& entry : fs::recursive_directory_iterator(kSource / "tools")) {
        if (!entry.is_regular_file() || !IsCode(entry.path()))
            continue;
        for (const auto& [line, include] : Includes(entry.path())) {
            const std::string where =
                fs::relative(entry.path(), kSource).string() + ":" + std::to_string(line);
            if (const std::string why = OutsideTheCore(include); !why.empty())
                wrong.push_back(where + ": " + why);
            else if (include.kind == Include::kQuoted && FirstFolder(include.name) == "qt")
                wrong.push_back(where + " includes \"" + include.name + "\" of the Qt layer");
        }
    }
    for (const std::string& w : wrong)
        ADD_FAILURE() << w;
}

// The check itself: include lines as people write them, and the ones it
// must not let through.
TEST(Layers, ReadsIncludeLinesAsTheCompilerDoes) {
    std::istringstream text(
        "#include \"view/paint.h\"\n"
        "  #  include <cstdint>\n"
        "#include_next <QWidget>\n"
        "#define UP \"app/main_window.h\"\n"
        "#include UP\n"
        "// #include \"commented/out.h\" is no include\n");
    const std::vector<std::pair<int, Include>> found = Includes(text);
    ASSERT_EQ(found.size(), 4u);
    EXPECT_EQ(found[0].second.kind, Include::kQuoted);
    EXPECT_EQ(found[0].second.name, "view/paint.h");
    EXPECT_EQ(found[1].second.kind, Include::kAngled);
    EXPECT_EQ(found[1].second.name, "cstdint");
    EXPECT_EQ(found[2].second.name, "QWidget");
    EXPECT_EQ(found[3].first, 5);
    EXPECT_EQ(found[3].second.kind, Include::kUnreadable);

    EXPECT_EQ(OutsideTheCore(found[1].second), "");
    for (const char* qt : {"qglobal.h", "QString", "QtCore/qglobal.h"})
        EXPECT_NE(OutsideTheCore(Include{Include::kAngled, qt}), "") << qt;
    EXPECT_NE(OutsideTheCore(found[3].second), "");
}

}  // namespace
