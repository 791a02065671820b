// A table's row store: the rows read back as they were written, in order, however they were
// reached, with blocks of three rows so that almost every step packs one block and unpacks another.
#include "reports/packed_rows.h"

#include "reports/document.h"

#include <cstdio>

#include <gtest/gtest.h>

namespace zelt::reports {
namespace {

using Texts = std::vector<std::vector<std::string>>;

PackedRows::Row rowOf(const std::vector<std::string>& texts) {
    PackedRows::Row row(texts.size());
    for (size_t c = 0; c < texts.size(); ++c) row[c].setText(texts[c]);
    return row;
}

std::vector<std::string> textsOf(const PackedRows::Row& row) {
    std::vector<std::string> texts;
    for (const Cell& c : row) texts.push_back(c.text());
    return texts;
}

Texts textsOf(const PackedRows& rows) {
    Texts texts;
    rows.forEach([&texts](const PackedRows::Row& row) { texts.push_back(textsOf(row)); });
    return texts;
}

TEST(PackedRowsTest, RowsReadBackAsWrittenWhateverOrderTheyAreReached) {
    PackedRows rows(3);
    rows.assign(10, rowOf({"", ""}));
    Texts expected(10, {"", ""});
    for (size_t i = 0; i < 10; ++i) {
        rows.at(i)[0].setText(std::to_string(i + 1));
        expected[i][0] = std::to_string(i + 1);
    }
    // Rows far above the last one are changed again, the way a merge or a correction reaches back.
    for (size_t i : {9, 0, 5, 1, 8, 0}) {
        rows.at(i)[1].setText("Иванов\rПётр " + std::to_string(i));
        expected[i][1] = "Иванов\nПётр " + std::to_string(i);
    }
    rows.push_back(rowOf({"a", "b", "c"}));
    expected.push_back({"a", "b", "c"});
    rows.push_back(rowOf({}));
    expected.push_back({});
    const std::string longText(5000, 'x');
    rows.at(2)[0].setText(longText);
    expected[2][0] = longText;

    ASSERT_EQ(rows.size(), expected.size());
    EXPECT_EQ(textsOf(rows), expected);
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(textsOf(rows.row(i)), expected[i]) << "row " << i;
    EXPECT_EQ(textsOf(rows), expected);  // reading left every row as it was
    EXPECT_THROW(rows.at(expected.size()), std::out_of_range);
}

TEST(PackedRowsTest, AssignReplacesEveryRow) {
    for (size_t n : {size_t{2}, size_t{3}, size_t{7}, size_t{9}}) {
        PackedRows rows(3);
        rows.assign(5, rowOf({"old"}));
        rows.at(4)[0].setText("changed");
        rows.assign(n, rowOf({"new", ""}));
        EXPECT_EQ(textsOf(rows), Texts(n, {"new", ""})) << n << " rows";
    }
}

// Everything a cell holds, written out.
std::string describe(const PackedRows::Row& row) {
    std::string out;
    const auto format = [&out](const CharFormat& f) {
        char size[32];
        std::snprintf(size, sizeof size, "%g", f.size);
        out += (f.bold ? " bold " : " plain ") + std::string(size);
    };
    for (const Cell& c : row) {
        out += "[span " + std::to_string(c.span()) + " align " + std::to_string(c.paragraph().alignment) + " mark";
        format(c.paragraph().mark);
        for (const Run& r : c.paragraph().runs) {
            out += " | " + r.text;
            format(r.format);
        }
        out += "]";
    }
    return out;
}

// The cells of two tables' first rows side by side: runs in several formats, a mark of its own, a
// merged cell, a line break, and cells of an alignment outside the usual two.
PackedRows::Row richRow() {
    Document doc;
    Selection& s = doc.selection();
    Table& odd = s.tablesAdd(1, 2);
    odd.cell(1, 2).setText("справа");
    odd.select();
    s.setAlignment(-3);
    s.collapse();
    s.fontSize(9);
    Table& t = s.tablesAdd(1, 4);
    s.insertAfter("Мать");
    s.setBold(true);
    s.collapse();
    s.fontSize(12.5);
    s.insertAfter("\rОтец");
    s.setAlignment(1);
    t.cell(1, 3).setText("a");
    t.cell(1, 4).setText("b");
    t.merge(1, 3, 4);
    PackedRows::Row row = odd.rowCells(1);
    for (const Cell& c : t.rowCells(1)) row.push_back(c);
    return row;
}

TEST(PackedRowsTest, CellsKeepFormatsAlignmentAndSpanThroughPacking) {
    const PackedRows::Row row = richRow();
    const std::string expected = describe(row);
    ASSERT_EQ(expected,
              "[span 1 align -3 mark plain 10][span 1 align -3 mark plain 10 | справа plain 10]"
              "[span 1 align 1 mark plain 9 | Мать bold 9 | \nОтец bold 12.5]"
              "[span 1 align 0 mark plain 9][span 2 align 0 mark plain 9 | a\nb plain 9]");
    PackedRows rows(1);
    for (int i = 0; i < 4; ++i) rows.push_back(row);
    for (size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(describe(rows.row(i)), expected) << "row " << i;
    rows.forEach([&expected](const PackedRows::Row& r) { EXPECT_EQ(describe(r), expected); });
}

}  // namespace
}  // namespace zelt::reports
