/*
 * Recounts by hand what the minors', reasons and control reports show and compares the result row
 * by row with the tables of the last report the main window produced. literalDifference picks the
 * check from the item: "N134" and "N151" have their own checks, and any other item gets the
 * control check. Each check rebuilds the expected rows from the live tables and from the report's
 * own value lists, with splitting, trimming and UTF-8 helpers kept apart from the report code. It
 * returns an empty string when the rows agree, or a text naming the first difference.
 * lengthenReportLists pads the list files beforehand, so that reports can be run over long lists.
 */
#include "bench/literal_reports.h"

#include "app/main_window.h"
#include "editing/list_file.h"
#include "reports/frequency_reports.h"
#include "reports/skeleton.h"
#include "store/tree.h"

#include <set>
#include <vector>

namespace zelt::bench {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// The lines of a memo, split here independently of the reports: CR LF, CR or LF end a line.
std::vector<std::string> lines(const std::string& text) {
    // Collects the finished lines; the text of a line is built up in `line` until a line end is
    // met.
    std::vector<std::string> out;
    std::string line;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            // Skips the LF of a CR LF pair so the pair ends one line, not two: "a\r\nb" gives
            // {"a","b"}, while "a\r\rb" gives {"a","","b"}.
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            out.push_back(line);
            line.clear();
        } else {
            line += text[i];
        }
    }
    // Text after the last line end still forms a line, but a trailing line end adds no empty one:
    // "a\n" gives {"a"}, and "" gives no lines.
    if (!line.empty()) out.push_back(line);
    return out;
}

// Strips every byte up to and including space (control characters and space) from both ends; the
// unsigned cast keeps UTF-8 bytes, which are 0x80 and above, from being trimmed.
std::string trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

// The first n characters of UTF-8 text.
std::string firstChars(const std::string& s, size_t n) {
    // Steps over one lead byte, then over its continuation bytes (10xxxxxx), per character. For
    // "Жук" with n 1 this gives the first two bytes; an n past the end gives the whole string.
    size_t pos = 0, chars = 0;
    while (pos < s.size() && chars < n) {
        ++pos;
        while (pos < s.size() && (static_cast<unsigned char>(s[pos]) & 0xC0) == 0x80) ++pos;
        ++chars;
    }
    return s.substr(0, pos);
}

// Counts characters as the bytes that are not UTF-8 continuation bytes, so "Жук" counts 3 although
// it has 5 bytes.
size_t chars(const std::string& s) {
    size_t n = 0;
    for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Adds to counts[i] each time values[i] occurs in one field's text under the section's rule;
// counts must be as long as values.
void countLiterally(const std::vector<std::string>& values, std::vector<long long>& counts, reports::CountRule rule,
                    const std::string& text) {
    for (size_t i = 0; i < values.size(); ++i) {
        const std::string& v = values[i];
        switch (rule) {
            case reports::CountRule::Field:
                // An empty field never counts, not even for an empty list value.
                if (!text.empty() && text == v) ++counts[i];
                break;
            case reports::CountRule::Lines:
                // Every equal line counts, so a memo holding a value on two lines adds 2.
                for (const std::string& l : lines(text))
                    if (l == v) ++counts[i];
                break;
            case reports::CountRule::Prefix:
                // Compares the field's first chars(v) characters with v, both trimmed: v "Школа"
                // counts for text "Школа 1".
                if (!text.empty() && trim(firstChars(text, chars(v))) == trim(v)) ++counts[i];
                break;
        }
    }
}

// The plain texts of every cell of a report table, row by row, so they compare directly with the
// literal rows.
Rows rowsOf(const reports::Table& t) {
    Rows rows;
    t.forEachRow([&rows](const std::vector<reports::Cell>& row) {
        std::vector<std::string> cells;
        for (const reports::Cell& c : row) cells.push_back(c.text());
        rows.push_back(cells);
    });
    return rows;
}

// Only table blocks are taken, in document order; the pointers stay valid only while `doc` lives.
std::vector<const reports::Table*> tablesOf(const reports::Document& doc) {
    std::vector<const reports::Table*> tables;
    for (const reports::Block& b : doc.blocks())
        if (b.isTable()) tables.push_back(b.table.get());
    return tables;
}

// A frequency table's rows from its list and counts, header first.
Rows frequencyRows(const std::string& heading, const std::vector<std::string>& values,
                   const std::vector<long long>& counts) {
    // Header row first, then one numbered row per list value with its count; counts are indexed
    // like values.
    Rows rows = {{"№", heading, "Кол-во"}};
    for (size_t i = 0; i < values.size(); ++i) rows.push_back({std::to_string(i + 1), values[i], std::to_string(counts[i])});
    return rows;
}

// Row counts are compared first, and then the first unequal row is named, counting from 1; an
// empty result means the tables agree.
std::string compare(const std::string& what, const Rows& literal, const Rows& report) {
    if (literal.size() != report.size())
        return what + ": " + std::to_string(literal.size()) + " rows counted literally, the report has " +
               std::to_string(report.size());
    for (size_t r = 0; r < literal.size(); ++r)
        if (literal[r] != report[r]) return what + ": row " + std::to_string(r + 1) + " differs";
    return "";
}

// The values a report's table lists, in its order: the lists the report read.
std::vector<std::string> listedValues(const reports::Table& t) {
    // The first row delivered is the header and is skipped; every later row gives its column 1,
    // where frequencyRows puts the value.
    std::vector<std::string> values;
    bool header = true;
    t.forEachRow([&](const std::vector<reports::Cell>& row) {
        if (!header) values.push_back(row[1].text());
        header = false;
    });
    return values;
}

// Each report table must pair with the section of the same index, so a different number of tables
// stops the check at once. The counts start at zero and are sized to the values the report listed.
std::string minorsDifference(app::Application& a, const std::vector<const reports::Table*>& tables) {
    const auto& sections = reports::minorsSections();
    if (tables.size() != sections.size()) return "N134: " + std::to_string(tables.size()) + " tables";
    std::vector<std::vector<std::string>> values;
    std::vector<std::vector<long long>> counts;
    for (const reports::Table* t : tables) {
        values.push_back(listedValues(*t));
        counts.emplace_back(values.back().size(), 0);
    }
    app::MainWindow& w = a.mainWindow();
    // Counts the current row of `table` into every section read from that table.
    const auto countTable = [&](int table) {
        for (size_t k = 0; k < sections.size(); ++k)
            if (sections[k].table == table)
                countLiterally(values[k], counts[k], sections[k].rule, w.table(table).asText(sections[k].field));
    };
    store::Table& minors = w.table(store::TableId::ZELT);
    // For each minor, his own fields are counted, then every row that tables 2, 3 and 4 show is
    // walked from the first to the end and counted; the walks are repeated for each minor.
    for (minors.first(); !minors.eof(); minors.next()) {
        countTable(1);
        for (int d : {2, 3, 4})
            for (w.table(d).first(); !w.table(d).eof(); w.table(d).next()) countTable(d);
    }
    for (size_t k = 0; k < sections.size(); ++k) {
        const std::string diff = compare(std::string("N134 ") + sections[k].heading,
                                         frequencyRows(sections[k].heading, values[k], counts[k]), rowsOf(*tables[k]));
        if (!diff.empty()) return diff;
    }
    return "";
}

// Expected layout: a header row and an empty row; then for each reason, a row with its text
// followed by the minors whose PKDN memo has a line equal to it, numbered from 1 within that
// reason; then a closing empty row. A minor with the reason on two lines is listed twice.
std::string reasonsDifference(app::Application& a, const std::vector<const reports::Table*>& tables) {
    if (tables.size() != 1) return "N151: " + std::to_string(tables.size()) + " tables";
    const std::vector<std::string> reasons =
        editing::readListFile(store::resolvePath(a.mainWindow().session().dataDir(), "pr_kdn_p.vrk"));
    Rows rows = {{"№", "Фамилия, имя, отчество"}, {"", ""}};
    store::Table& minors = a.mainWindow().table(store::TableId::ZELT);
    for (const std::string& reason : reasons) {
        rows.push_back({"", reason});
        int n = 1;
        for (minors.first(); !minors.eof(); minors.next())
            for (const std::string& l : lines(minors.asText("PKDN")))
                if (l == reason) rows.push_back({std::to_string(n++), reports::fullName(minors)});
    }
    rows.push_back({"", ""});
    return compare("N151", rows, rowsOf(*tables[0]));
}

// The control report is one frequency table whose values are counted over the KKDN memo lines of
// every families record.
std::string controlDifference(app::Application& a, const std::vector<const reports::Table*>& tables) {
    if (tables.size() != 1) return "N156: " + std::to_string(tables.size()) + " tables";
    const std::vector<std::string> values = listedValues(*tables[0]);
    std::vector<long long> counts(values.size(), 0);
    store::Table& families = a.mainWindow().table(store::TableId::BDS);
    for (families.first(); !families.eof(); families.next())
        countLiterally(values, counts, reports::CountRule::Lines, families.asText("KKDN"));
    return compare("N156", frequencyRows("Контроль", values, counts), rowsOf(*tables[0]));
}

}  // namespace

// A set holds the file names, so a phrase file that is also among the eight fixed names is written
// once.
void lengthenReportLists(const std::filesystem::path& dataDir, size_t size) {
    std::set<std::string> files = {"gorod.vrk", "m_uch_p.vrk", "zan_p.vrk", "obl.vrk", "ul.vrk", "stat_rod_p.vrk",
                                   "sub.vrk", "kontpnu_r.vrk"};
    for (const reports::MinorsSection& s : reports::minorsSections())
        if (s.phraseFile) files.insert(s.phraseFile);
    for (const std::string& f : files) {
        const std::filesystem::path path = store::resolvePath(dataDir, f);
        std::vector<std::string> values = editing::readListFile(path);
        // Pads from the current length up to `size`: a 3-value list padded to 5 gains "Значение
        // списка 3" and "Значение списка 4". A list already that long is written back unchanged.
        for (size_t i = values.size(); i < size; ++i) values.push_back("Значение списка " + std::to_string(i));
        editing::writeListFile(path, values);
    }
}

// Needs a report already produced by the main window; without one, the item is named with "no
// report".
std::string literalDifference(app::Application& a, const std::string& item) {
    const reports::Document* doc = a.mainWindow().lastReport();
    if (!doc) return item + ": no report";
    const std::vector<const reports::Table*> tables = tablesOf(*doc);
    if (item == "N134") return minorsDifference(a, tables);
    if (item == "N151") return reasonsDifference(a, tables);
    // Every item other than N134 and N151 is checked as the control report.
    return controlDifference(a, tables);
}

}  // namespace zelt::bench
