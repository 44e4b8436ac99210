// The plug-in's dynamic symbol table against the lists in tests/data/exports:
// every listed name is exported with its binding, and nothing else is, so that
// walkers, wrappers and helpers stay internal.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace {

// What a list says of one symbol, which is the map key; where is "file:line", so that a problem
// can point at the line to edit.
struct Listed {
    char binding; // T strong function, W weak alias, D data
    std::string where;
};

// Binding letters as the lists write them.
char binding_of(char nm_type)
{
    switch (nm_type) {
    case 'T':
    case 'W':
        return nm_type;
    // nm tells data apart by section: D is initialised, R read-only, B zeroed, G and S the
    // small-object variants. All fold into D, so a variable that moves from .bss to .data needs no
    // change in a list.
    case 'D':
    case 'R':
    case 'B':
    case 'G':
    case 'S':
        return 'D';
    // Other letters pass unchanged. read_lists accepts only T, W and D, so such a symbol is
    // reported either as a mismatch or as listed nowhere.
    default:
        return nm_type;
    }
}

std::map<std::string, Listed> read_lists(std::vector<std::string> *problems)
{
    std::map<std::string, Listed> listed;
    std::filesystem::path dir = std::filesystem::path(OCP_TEST_DATA) / "exports";
    for (const auto &file : std::filesystem::directory_iterator(dir)) {
        if (file.path().extension() != ".txt")
            continue;
        std::ifstream in(file.path());
        std::string line;
        for (int n = 1; std::getline(in, line); n++) {
            std::string where = file.path().filename().string() + ":" + std::to_string(n);
            std::istringstream words(line);
            std::string kind, name, extra;
            if (!(words >> kind) || kind[0] == '#')
                continue;
            // "T foo # note" passes, while "T", "T foo bar" and "TW foo" are malformed. extra is
            // read only to tell a trailing comment from a stray word.
            if (!(words >> name) || (words >> extra && extra[0] != '#') || kind.size() != 1 ||
                std::string("TWD").find(kind[0]) == std::string::npos) {
                problems->push_back(where + ": malformed line \"" + line + "\"");
                continue;
            }
            // emplace keeps the first entry, so on a duplicate it->second.where is the earlier
            // place. Directory order is unspecified, so which file comes first can vary.
            auto [it, fresh] = listed.emplace(name, Listed{kind[0], where});
            if (!fresh)
                problems->push_back(where + ": " + name + " already listed at " + it->second.where);
        }
    }
    return listed;
}

std::map<std::string, char> exported(std::string *error)
{
    std::map<std::string, char> symbols;
    // stderr joins stdout so that the error below can quote what nm complained about.
    std::string command = std::string("nm -D --defined-only '") + OCP_PLUGIN_PATH + "' 2>&1";
    FILE *nm = popen(command.c_str(), "r");
    if (!nm) {
        *error = "cannot run nm";
        return symbols;
    }
    char buf[1024];
    std::string output;
    while (fgets(buf, sizeof buf, nm)) {
        output += buf;
        std::istringstream words(buf);
        std::string address, type, name;
        // AddressSanitizer adds a marker beside every exported variable.
        if (words >> address >> type >> name && type.size() == 1 &&
            name.rfind("__odr_asan", 0) != 0)
            symbols[name] = binding_of(type[0]);
    }
    if (pclose(nm) != 0)
        *error = "nm failed: " + output;
    return symbols;
}

TEST(Exports, MatchTheLists)
{
    std::vector<std::string> problems;
    std::map<std::string, Listed> listed = read_lists(&problems);
    std::string error;
    std::map<std::string, char> symbols = exported(&error);
    // Checked before the comparison, since an unreadable table would otherwise report every listed
    // name as missing.
    ASSERT_TRUE(error.empty()) << error;
    ASSERT_FALSE(symbols.empty()) << "the plug-in exports nothing";

    for (const auto &[name, entry] : listed) {
        auto it = symbols.find(name);
        if (it == symbols.end())
            problems.push_back(entry.where + ": " + name + " is not exported");
        else if (it->second != entry.binding)
            problems.push_back(entry.where + ": " + name + " is exported as " + it->second +
                               ", listed as " + entry.binding);
    }
    // The reverse pass finds what the first cannot: symbols without a list entry.
    for (const auto &[name, binding] : symbols)
        if (!listed.count(name))
            problems.push_back(std::string("exported but listed nowhere: ") + binding + " " + name);

    std::string all;
    for (const std::string &p : problems)
        all += p + "\n";
    EXPECT_TRUE(problems.empty()) << problems.size() << " problem(s):\n" << all;
}

} // namespace
