#include "store/tree.h"

#include "base/error.h"
#include "base/text.h"
#include "store/layout.h"
#include "store/store_error.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace zelt::store {
namespace {

std::vector<TableObjectDef> buildObjects() {
    std::vector<TableObjectDef> v;
    // The minors' and parents' registers exist in four copies with the same numbering pattern:
    // master, then its three details, each copy eight objects further on.
    const Copy copies[] = {Copy::Live, Copy::Archive, Copy::Transfer, Copy::TransferArchive};
    const char* const minors[] = {"ZELT", "PNU", "PKO", "PIR"};
    const char* const parents[] = {"BDS", "SD", "PKOR", "PR"};
    auto addRegister = [&v](int first, Copy copy, const char* const (&names)[4]) {
        v.push_back({first, copy, names[0], 0, {}, ""});
        for (int i = 1; i < 4; ++i) v.push_back({first + i, copy, names[i], first, {"Sv"}, "Sv1"});
    };
    addRegister(1, Copy::Live, minors);
    addRegister(5, Copy::Archive, minors);
    addRegister(9, Copy::Live, parents);
    addRegister(13, Copy::Archive, parents);
    addRegister(17, Copy::Transfer, minors);
    addRegister(21, Copy::Transfer, parents);
    addRegister(25, Copy::TransferArchive, minors);
    addRegister(29, Copy::TransferArchive, parents);
    for (int k = 0; k < 4; ++k) {
        const int m = 33 + 2 * k;
        v.push_back({m, copies[k], "Prochie", 0, {}, ""});
        v.push_back({m + 1, copies[k], "PKOP", m, {"Sv"}, "Sv1"});
    }
    v.push_back({41, Copy::Live, "Uch", 0, {}, ""});
    // The institutions' archive and transfer objects are reserved: nothing opens them.
    v.push_back({42, Copy::Archive, "Uch", 0, {}, ""});
    v.push_back({43, Copy::Live, "PKOU", 41, {"Sv", "Naim"}, "SvNaim"});
    v.push_back({44, Copy::Transfer, "Uch", 0, {}, ""});
    v.push_back({45, Copy::TransferArchive, "Uch", 0, {}, ""});
    v.push_back({46, Copy::Archive, "PKOU", 0, {}, ""});
    v.push_back({47, Copy::Transfer, "PKOU", 0, {}, ""});
    v.push_back({48, Copy::TransferArchive, "PKOU", 0, {}, ""});
    std::sort(v.begin(), v.end(), [](const TableObjectDef& a, const TableObjectDef& b) { return a.number < b.number; });
    return v;
}

bool upperCaseExtension(std::string_view table) {
    return equalsIgnoreCaseAscii(table, "Prochie") || equalsIgnoreCaseAscii(table, "Uch") ||
           equalsIgnoreCaseAscii(table, "PKOU");
}

}  // namespace

const std::vector<TableObjectDef>& tableObjects() {
    static const std::vector<TableObjectDef> objects = buildObjects();
    return objects;
}

const TableObjectDef& tableObject(int number) {
    if (number < 1 || number > 48) throw valueFault(Fault::NoTableObject, "Table" + std::to_string(number));
    return tableObjects()[static_cast<size_t>(number - 1)];
}

const char* copyPrefix(Copy copy) {
    switch (copy) {
        case Copy::Live: return "";
        case Copy::Archive: return "Arxiv\\";
        case Copy::Transfer: return "Perenos\\";
        case Copy::TransferArchive: return "Perenos\\Arxiv\\";
    }
    return "";
}

std::string tableDirName(Copy copy, std::string_view table) {
    return std::string(copyPrefix(copy)) + std::string(table) + "\\";
}

std::string tableFileName(Copy copy, std::string_view table) {
    return tableDirName(copy, table) + std::string(table) + (upperCaseExtension(table) ? ".DB" : ".db");
}

std::string noteFileName(Copy copy, std::string_view table, long long sv) {
    return tableDirName(copy, table) + std::to_string(sv) + ".vrk";
}

namespace {

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// Names with at most this many ASCII letters are looked for spelling by spelling (2^6 looks at
// most); longer ones by reading the directory. A note ("12.vrk") thus costs eight looks at most,
// however many thousand notes share its folder, and nothing needs to be remembered between looks:
// whatever another program adds or removes is seen at once.
constexpr int kMostLettersTriedOneByOne = 6;

// The entry of `dir` whose name equals `part` in another case, or nothing.
std::optional<std::filesystem::path> findIgnoringCase(const std::filesystem::path& dir, const std::string& part) {
    std::vector<size_t> letters;
    for (size_t i = 0; i < part.size(); ++i)
        if ((part[i] >= 'a' && part[i] <= 'z') || (part[i] >= 'A' && part[i] <= 'Z')) letters.push_back(i);
    std::error_code ec;
    if (static_cast<int>(letters.size()) <= kMostLettersTriedOneByOne) {
        // Every spelling, lower case first: the spelling the program itself writes is found early.
        std::string spelling = lowerAscii(part);
        for (unsigned mask = 0; mask < (1u << letters.size()); ++mask) {
            for (size_t k = 0; k < letters.size(); ++k) {
                char& c = spelling[letters[k]];
                const bool upper = (mask >> k) & 1u;
                if (upper != (c >= 'A' && c <= 'Z')) c = static_cast<char>(upper ? c - 32 : c + 32);
            }
            if (spelling != part && std::filesystem::exists(dir / spelling, ec)) return dir / spelling;
        }
        return std::nullopt;
    }
    const std::string wanted = lowerAscii(part);
    for (std::filesystem::directory_iterator it(dir, ec), endIt; !ec && it != endIt; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (lowerAscii(name) == wanted) return dir / name;
    }
    return std::nullopt;
}

}  // namespace

std::filesystem::path resolvePath(const std::filesystem::path& dataDir, std::string_view storedName) {
    std::filesystem::path result = dataDir;
    bool exists = true;
    size_t start = 0;
    while (start <= storedName.size()) {
        size_t end = storedName.find_first_of("\\/", start);
        if (end == std::string_view::npos) end = storedName.size();
        const std::string part(storedName.substr(start, end - start));
        start = end + 1;
        if (!part.empty()) {
            std::filesystem::path next = result / part;
            std::error_code ec;
            if (exists && !std::filesystem::exists(next, ec)) {
                // Another installation's files may arrive in another case.
                const auto other = findIgnoringCase(result, part);
                exists = other.has_value();
                if (other) next = *other;
            }
            result = std::move(next);
        }
        if (end == storedName.size()) break;
    }
    return result;
}

std::vector<IndexDef> indexesOf(Copy copy, std::string_view table) {
    std::vector<IndexDef> out;
    if (equalsIgnoreCaseAscii(table, "PKOU")) {
        out.push_back({"SvNaim", {"Sv", "Naim"}});
        return out;
    }
    if (!isMasterTable(table)) {
        out.push_back({"Sv1", {"Sv"}});
        return out;
    }
    out = lookupIndexesOf(copy, table);
    // Sort indexes, one per grid column, on the grids the user can sort by a title click.
    const bool sortable = ((equalsIgnoreCaseAscii(table, "ZELT") || equalsIgnoreCaseAscii(table, "BDS")) &&
                           (copy == Copy::Live || copy == Copy::Archive)) ||
                          ((equalsIgnoreCaseAscii(table, "Prochie") || equalsIgnoreCaseAscii(table, "Uch")) &&
                           copy == Copy::Live);
    if (sortable) {
        for (const FieldDef& f : layoutNamed(table).fields)
            if (f.grid) out.push_back({std::string(f.name) + "1", {f.name}});
    }
    return out;
}

std::vector<IndexDef> lookupIndexesOf(Copy copy, std::string_view table) {
    // The archive move narrows a master to one person by his link key.
    std::vector<IndexDef> out;
    if (isMasterTable(table)) out.push_back({"zelt_Sv", {"Sv"}});
    // The deregistration reports count the archived records of a quarter by their reason: with
    // the reason beside the date, a quarter is read from the index alone instead of from every record.
    if (copy == Copy::Archive && (equalsIgnoreCaseAscii(table, "ZELT") || equalsIgnoreCaseAscii(table, "BDS")))
        out.push_back({"zelt_DCcU", {"DCcU", "OCcU"}});
    // The minors' statistics, on every switch to the register, count each occupation among those
    // on the register, and those not on it who have proceedings: with the registration date beside
    // the occupation and the link key, each count reads an index alone instead of every record.
    if (copy == Copy::Live && equalsIgnoreCaseAscii(table, "ZELT")) {
        out.push_back({"zelt_Zan", {"Zan", "DKDN"}});
        out.push_back({"zelt_DKDN", {"DKDN", "Sv"}});
    }
    return out;
}

Copy copyOfFile(std::string_view storedName) {
    // The longest prefix first: a transfer archive's name starts with the transfer's prefix too.
    for (Copy copy : {Copy::TransferArchive, Copy::Transfer, Copy::Archive}) {
        const std::string_view prefix = copyPrefix(copy);
        if (storedName.size() > prefix.size() && equalsIgnoreCaseAscii(storedName.substr(0, prefix.size()), prefix))
            return copy;
    }
    return Copy::Live;
}

bool isLookupIndexName(std::string_view name) {
    return name.size() > 5 && equalsIgnoreCaseAscii(name.substr(0, 5), "zelt_");
}

const std::vector<BatchPair>& batchPairs() {
    static const std::vector<BatchPair> pairs = {
        {1, 1, 5},   {2, 2, 6},   {3, 3, 7},   {4, 4, 8},    {5, 9, 13},
        {6, 10, 14}, {7, 11, 15}, {8, 12, 16}, {9, 33, 35}, {10, 34, 36},
    };
    return pairs;
}

const std::vector<FieldLimit>& initialPhoneLimits() {
    static const std::vector<FieldLimit> limits = {
        {"ZELT", "DTel", 5}, {"BDS", "Dtm", 5}, {"BDS", "Dto", 5}, {"Prochie", "Dt", 7}};
    return limits;
}

bool isMasterTable(std::string_view table) {
    for (const char* m : {"ZELT", "BDS", "Prochie", "Uch"})
        if (equalsIgnoreCaseAscii(table, m)) return true;
    return false;
}

bool hasPlainTextNotes(std::string_view table) { return equalsIgnoreCaseAscii(table, "Uch"); }

}  // namespace zelt::store
