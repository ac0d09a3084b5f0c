// The folders of the program are layers: a file includes only folders below
// its own (and its own). The order is the one docs/architecture.md lists.
// This reads every include line of src/ and tools/ and names each one that
// points up or sideways, so a dependency in the wrong direction fails here
// rather than growing unnoticed.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kSource = TAVRELON_SOURCE_DIR;

// Folders of src/ from the bottom up; folders of one rank are peers and do
// not include each other.
const std::map<std::string, int> kRank = {
    {"platform", 0},                                                     //
    {"state", 1},                                                        //
    {"store", 2},                                                        //
    {"calendar", 3}, {"settings", 3},                                    //
    {"view", 4},                                                         //
    {"outline", 5},  {"bookmarks", 5}, {"search", 5}, {"clipboard", 5},  //
    {"app", 6},                                                          //
    {"qt", 7},
};

// The quoted includes of a file, with their line numbers.
std::vector<std::pair<int, std::string>> Includes(const fs::path& file) {
    std::vector<std::pair<int, std::string>> out;
    std::ifstream in(file);
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        const size_t hash = line.find_first_not_of(" \t");
        if (hash == std::string::npos || line.compare(hash, 8, "#include") != 0)
            continue;
        const size_t open = line.find('"', hash);
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close != std::string::npos)
            out.emplace_back(number, line.substr(open + 1, close - open - 1));
        else if (line.find("<Q", hash) != std::string::npos)
            out.emplace_back(number, "<Qt>");
    }
    return out;
}

bool IsCode(const fs::path& p) {
    return p.extension() == ".cpp" || p.extension() == ".h";
}

std::string FirstFolder(const std::string& include) {
    const size_t slash = include.find('/');
    return slash == std::string::npos ? "" : include.substr(0, slash);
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
            if (include == "<Qt>") {
                if (folder != "qt")
                    wrong.push_back(where + " includes Qt outside src/qt");
                continue;
            }
            const auto target = kRank.find(FirstFolder(include));
            if (target == kRank.end()) {
                wrong.push_back(where + " includes \"" + include + "\", no folder of src/");
                continue;
            }
            if (target->first != folder && target->second >= own->second)
                wrong.push_back(where + ": " + folder + " includes \"" + include + "\", which is " +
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
            if (include == "<Qt>" || FirstFolder(include) == "qt")
                wrong.push_back(fs::relative(entry.path(), kSource).string() + ":" +
                                std::to_string(line) + " includes " + include);
        }
    }
    for (const std::string& w : wrong)
        ADD_FAILURE() << w;
}

}  // namespace
