// Tests of the table object: open and close, moving, bookmarks, editing and posting with the record
// hooks, fields in their four forms, filter, index, master link, batch append and emptying, and how
// foreign or damaged files are refused. Each result is read back through the cursor or from the file.
#include "fixture.h"

#include "base/date.h"
#include "base/error.h"
#include "base/text.h"
#include "store/layout.h"
#include "store/table_file.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <random>
#include <sstream>

namespace zelt::store::testing {
namespace {

using State = Table::State;

// Reads a file's bytes whole. Used to show that a refused file was left unchanged.
std::string bytesOf(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Removes SQLite's write-ahead log and shared-memory files beside a table file, ignoring their
// absence. The main file is then the only state an open sees, and no leftover log can supply pages
// over a spoiled one.
void removeSidecars(const std::filesystem::path& p) {
    std::error_code ec;
    std::filesystem::remove(p.string() + "-wal", ec);
    std::filesystem::remove(p.string() + "-shm", ec);
}

// ---------------------------------------------------------------------------------------------
// Open and close

TEST_F(StoreTest, OpeningAnOpenTableAndClosingAClosedOneDoNothing) {
    Table& z = t(1);
    z.open();
    for (const char* f : {"Антонов", "Борисов", "Васин"}) add(z, {{"F", f}});
    z.first();
    z.next();
    int scrolls = 0;
    // The hook is set after positioning, so any count it records comes from the repeated open
    // alone.
    z.afterScroll = [&scrolls](Table&) { ++scrolls; };
    // Opening an open table keeps the cursor on the second record and scrolls nothing.
    z.open();
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(z.asText("F"), "Борисов");

    z.edit();
    z.setText("F", "Борисова");
    // An open during editing neither posts nor cancels: the state and the typed text stay.
    z.open();
    EXPECT_EQ(z.state(), State::Edit);
    EXPECT_EQ(z.asText("F"), "Борисова");
    z.cancel();

    z.close();
    // Closing a table that is already closed must not throw.
    EXPECT_NO_THROW(z.close());
    EXPECT_FALSE(z.active());
    // Closing drops the cursor position: the next opening starts at the first record.
    z.open();
    EXPECT_EQ(z.asText("F"), "Антонов");
}

TEST_F(StoreTest, ClosedTableKeepsFilterSwitchAndIndexForTheNextOpening) {
    Table& z = t(1);
    z.open();
    add(z, {{"F", "Васильев"}, {"I", "Пётр"}});
    add(z, {{"F", "Антонов"}, {"I", "Иван"}});
    add(z, {{"F", "Борисов"}, {"I", "Пётр"}});
    // Filter, switch and index are set while the table is open. The checks after closing show the
    // closed table keeps them.
    z.setFilterText("(I='Пётр')");
    z.setFiltered(true);
    z.setIndexName("F1");
    z.close();
    EXPECT_EQ(z.filterText(), "(I='Пётр')");
    EXPECT_TRUE(z.filtered());
    EXPECT_EQ(z.indexName(), "F1");
    z.open();
    EXPECT_EQ(z.recordCount(), 2);
    // F1 sorts by surname, and the filter keeps only the two named Пётр.
    EXPECT_EQ(walk(z, "F"), (Strings{"Борисов", "Васильев"}));
}

// A record left in insert or edit when the table closes. The flags say which state it was in and
// whether text was typed.
struct PendingCase {
    const char* name;
    bool insert;
    bool modify;
    Strings onDisk;  // F of every stored record, in counter order
};

// An edited first record is stored in place. An inserted, typed record gets the next counter and
// so is stored last. An insert with nothing typed is dropped.
const PendingCase kPendingCases[] = {
    {"EditedRecordIsStored", false, true, {"Изменён", "Борисов"}},
    {"InsertedRecordIsStored", true, true, {"Антонов", "Борисов", "Изменён"}},
    {"UntouchedInsertIsDropped", true, false, {"Антонов", "Борисов"}},
};

// Gives the parameter's name to gtest's printed output.
void PrintTo(const PendingCase& c, std::ostream* os) { *os << c.name; }

using ClosingWhileEditing = StoreCaseTest<PendingCase>;

TEST_P(ClosingWhileEditing, KeepsWhatWasTyped) {
    const PendingCase& c = GetParam();
    Table& z = t(1);
    z.open();
    add(z, {{"F", "Антонов"}});
    add(z, {{"F", "Борисов"}});
    z.first();
    // insert starts a new record at the first one, while edit changes the first one.
    c.insert ? z.insert() : z.edit();
    if (c.modify) z.setText("F", "Изменён");
    // Closing posts a modified record and drops an untouched insert, instead of refusing to close.
    z.close();
    EXPECT_FALSE(z.active());
    RawFile raw(fileOf(1));
    EXPECT_EQ(raw.column("SELECT F FROM ZELT ORDER BY N"), c.onDisk);
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosingWhileEditing, ::testing::ValuesIn(kPendingCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Moving and bookmarks

TEST_F(StoreTest, EndTestIsTrueOnAnEmptySetAndAfterMovingPastTheLast) {
    Table& z = t(1);
    z.open();
    // On an empty set, eof is true at once and stays true after first and next.
    EXPECT_TRUE(z.eof());
    z.first();
    EXPECT_TRUE(z.eof());
    z.next();
    EXPECT_TRUE(z.eof());
    EXPECT_EQ(z.recordCount(), 0);

    for (const char* f : {"Антонов", "Борисов", "Васин"}) add(z, {{"F", f}});
    z.first();
    EXPECT_FALSE(z.eof());
    z.next();
    z.next();
    EXPECT_FALSE(z.eof()) << "standing on the last record is not the end";
    EXPECT_EQ(z.asText("F"), "Васин");
    z.next();
    EXPECT_TRUE(z.eof());
    // Moving past the last record sets eof but leaves the last record current.
    EXPECT_EQ(z.asText("F"), "Васин");

    // Deleting every record ends on an empty set again.
    z.first();
    while (!z.isEmpty()) z.deleteRecord();
    // Each delete moves to a neighbour, so deleting until the set is empty ends with eof and a
    // count of 0.
    EXPECT_TRUE(z.eof());
    EXPECT_EQ(z.recordCount(), 0);
}

TEST_F(StoreTest, LoopsVisitEveryRecordOnceInOrder) {
    Table& z = t(1);
    z.open();
    // The names are added out of alphabetical order, so with no index chosen the walk shows
    // counter order.
    const Strings names = {"Васин", "Антонов", "Борисов", "Гуров"};
    for (const auto& f : names) add(z, {{"F", f}});
    EXPECT_EQ(walk(z, "F"), names);
    Strings back;
    // Walks backward from last until bof, the mirror of the forward walk.
    for (z.last(); !z.bof(); z.prior()) back.push_back(z.asText("F"));
    EXPECT_EQ(back, Strings(names.rbegin(), names.rend()));
}

TEST_F(StoreTest, BookmarkReturnsToTheRememberedRecord) {
    Table& z = t(1);
    z.open();
    for (const char* f : {"Антонов", "Борисов", "Васин"}) add(z, {{"F", f}});
    z.first();
    z.next();
    // The bookmark of the second record.
    const Table::Bookmark mark = z.bookmark();
    z.last();
    // Adding a record after taking the bookmark must not invalidate it.
    add(z, {{"F", "Гуров"}});
    z.gotoBookmark(mark);
    EXPECT_EQ(z.asText("F"), "Борисов");
    // After the jump the cursor is on a record, not at the end, and next moves on from there.
    EXPECT_FALSE(z.eof());
    z.next();
    EXPECT_EQ(z.asText("F"), "Васин");
}

TEST_F(StoreTest, GoingToADeletedRecordsBookmarkIsAnEngineError) {
    Table& z = t(1);
    z.open();
    for (const char* f : {"Антонов", "Борисов", "Васин", "Гуров"}) add(z, {{"F", f}});
    // A second table object over the same file and layout, used to delete a record the first
    // object has already read.
    Table other(*session_, "Other", z.fileName(), z.layout());
    other.open();
    struct Case {
        const char* how;
        const char* victim;
        std::function<void(Table::Bookmark)> remove;
    };
    const Case cases[] = {
        {"deleted through the same object", "Борисов",
         [&z](Table::Bookmark b) {
             z.gotoBookmark(b);
             z.deleteRecord();
         }},
        {"deleted through another object on the same file", "Гуров",
         [&other](Table::Bookmark b) {
             other.gotoBookmark(b);
             other.deleteRecord();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Zero stands for no bookmark found. The assertion stops the case if the victim is
        // missing.
        Table::Bookmark mark = 0;
        for (z.first(); !z.eof(); z.next())
            if (z.asText("F") == c.victim) mark = z.bookmark();
        ASSERT_NE(mark, 0);
        c.remove(mark);
        z.first();
        // The jump fails even when the other object did the deletion, and the cursor is not left
        // on the deleted record.
        EXPECT_THROW(z.gotoBookmark(mark), EngineError);
        EXPECT_NE(z.asText("F"), c.victim);
    }
}

// ---------------------------------------------------------------------------------------------
// Editing and the record hooks

TEST_F(StoreTest, EditOnAnEmptyTableInsertsThroughTheBeforeInsertHook) {
    Table& z = t(1);
    z.open();
    int inserts = 0;
    z.beforeInsert = [&inserts](Table&) { ++inserts; };
    // With no record to edit, edit starts an insert and so runs beforeInsert once.
    z.edit();
    EXPECT_EQ(z.state(), State::Insert);
    EXPECT_EQ(inserts, 1);
    z.setText("F", "Антонов");
    z.post();
    EXPECT_EQ(z.recordCount(), 1);
    RawFile raw(fileOf(1));
    // The file holds exactly the one posted record.
    EXPECT_EQ(raw.column("SELECT F FROM ZELT"), Strings{"Антонов"});
}

TEST_F(StoreTest, EditWhileEditingOrInsertingDoesNothing) {
    Table& z = t(1);
    z.open();
    add(z, {{"F", "Антонов"}});
    int inserts = 0;
    z.beforeInsert = [&inserts](Table&) { ++inserts; };
    // Checked once from an edit and once from an insert.
    for (const State start : {State::Edit, State::Insert}) {
        SCOPED_TRACE(start == State::Edit ? "editing" : "inserting");
        start == State::Edit ? z.edit() : z.insert();
        const int before = inserts;
        z.setText("F", "Набранный");
        // A second edit keeps the state, the typed text and the modified flag, and runs no insert
        // hook.
        z.edit();
        EXPECT_EQ(z.state(), start);
        EXPECT_EQ(z.asText("F"), "Набранный");
        EXPECT_TRUE(z.modified());
        EXPECT_EQ(inserts, before);
        z.cancel();
    }
    // Both passes were cancelled, so the file holds only the first record.
    RawFile raw(fileOf(1));
    EXPECT_EQ(raw.column("SELECT F FROM ZELT"), Strings{"Антонов"});
}

TEST_F(StoreTest, PostOutsideEditOrInsertIsAnEngineError) {
    Table& z = t(1);
    int posts = 0;
    z.afterPost = [&posts](Table&) { ++posts; };
    // post on a closed table.
    EXPECT_THROW(z.post(), EngineError) << "closed";
    z.open();
    // post on an open table that is empty and not being edited.
    EXPECT_THROW(z.post(), EngineError) << "empty";
    add(z, {{"F", "Антонов"}});
    // add itself posts, so the count is reset before the post that must fail.
    posts = 0;
    EXPECT_THROW(z.post(), EngineError) << "browsing a record";
    // The failed posts ran no afterPost hook and left the table browsing.
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(z.state(), State::Browse);
}

TEST_F(StoreTest, PostAssignsTheCounterAndFiresAfterPost) {
    Table& z = t(1);
    z.open();
    std::vector<long long> seen;
    z.afterPost = [&seen](Table& tb) { seen.push_back(tb.asInteger("N")); };
    z.insert();
    z.setText("F", "Антонов");
    // The counter stays blank until the post assigns it.
    EXPECT_TRUE(z.isBlank("N"));
    z.post();
    const long long n1 = z.asInteger("N");
    const long long n2 = add(z, {{"F", "Борисов"}});
    EXPECT_GT(n1, 0);
    // Counters grow with each post.
    EXPECT_GT(n2, n1);
    // afterPost already sees the assigned counter.
    EXPECT_EQ(seen, (std::vector<long long>{n1, n2}));
    RawFile raw(fileOf(1));
    EXPECT_EQ(raw.rows("SELECT N, F FROM ZELT ORDER BY N"),
              (Rows{{std::to_string(n1), "Антонов"}, {std::to_string(n2), "Борисов"}}));
}

TEST_F(StoreTest, AfterPostHookThatPostsAgainGivesTheMasterItsLinkKey) {
    Table& z = t(1);
    giveLinkKey(z);
    // The hook that giveLinkKey installs is kept and called from a wrapper that tracks how deeply
    // posts nest.
    const Table::Hook linkKey = z.afterPost;
    int depth = 0, deepest = 0;
    z.afterPost = [&](Table& m) {
        deepest = std::max(deepest, ++depth);
        linkKey(m);
        --depth;
    };
    z.open();
    const long long n1 = add(z, {{"F", "Антонов"}});
    const long long n2 = add(z, {{"F", "Борисов"}});
    EXPECT_EQ(deepest, 2) << "the second post runs inside the first one's hook";
    EXPECT_EQ(z.state(), State::Browse);
    // After add returns, the record's link key equals its own counter.
    EXPECT_EQ(z.asInteger("Sv"), n2);
    EXPECT_EQ(z.asText("F"), "Борисов");
    EXPECT_EQ(z.recordCount(), 2);

    // Posting an old record again keeps its key.
    z.first();
    z.edit();
    z.setText("F", "Антонова");
    z.post();
    // Posting again does not overwrite a key the record already has: Антонов keeps n1.
    EXPECT_EQ(z.asInteger("Sv"), n1);
    RawFile raw(fileOf(1));
    // In the file, too, each record's key equals its counter when read as an integer.
    EXPECT_EQ(raw.rows("SELECT N, CAST(Sv AS INTEGER), F FROM ZELT ORDER BY N"),
              (Rows{{std::to_string(n1), std::to_string(n1), "Антонова"},
                    {std::to_string(n2), std::to_string(n2), "Борисов"}}));
}

// One way to leave a record being edited or inserted by moving. onDisk and current give the file
// and the cursor afterwards.
struct MoveCase {
    const char* name;
    bool insert;
    bool modify;
    std::function<void(Table&)> move;
    Strings onDisk;       // F of every stored record, in counter order
    const char* current;  // the record shown after the move
};

// Each starts on the second of three records.
const MoveCase kMoveCases[] = {
    {"ModifiedEditIsPostedByNext", false, true, [](Table& z) { z.next(); }, {"Антонов", "Изменён", "Васин"}, "Васин"},
    {"ModifiedInsertIsPostedByFirst", true, true, [](Table& z) { z.first(); },
     {"Антонов", "Борисов", "Васин", "Изменён"}, "Антонов"},
    {"UntouchedInsertIsCancelledByPrior", true, false, [](Table& z) { z.prior(); }, {"Антонов", "Борисов", "Васин"},
     "Антонов"},
    {"UntouchedEditWritesNothingOnLast", false, false, [](Table& z) { z.last(); }, {"Антонов", "Борисов", "Васин"},
     "Васин"},
    {"ModifiedEditIsPostedBySettingTheSwitch", false, true, [](Table& z) { z.setFiltered(false); },
     {"Антонов", "Изменён", "Васин"}, "Антонов"},
    {"ModifiedInsertIsPostedByChoosingAnIndex", true, true, [](Table& z) { z.setIndexName("F1"); },
     {"Антонов", "Борисов", "Васин", "Изменён"}, "Изменён"},
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

using MovingWhileEditing = StoreCaseTest<MoveCase>;

TEST_P(MovingWhileEditing, PostsAModifiedRecordAndCancelsAnUntouchedInsert) {
    const MoveCase& c = GetParam();
    Table& z = t(1);
    z.open();
    for (const char* f : {"Антонов", "Борисов", "Васин"}) add(z, {{"F", f}});
    z.first();
    z.next();
    // An insert placed at the second record still gets the next counter when posted, so it is
    // stored last.
    c.insert ? z.insert() : z.edit();
    if (c.modify) z.setText("F", "Изменён");
    // Setting the filter switch moves to the first record shown, Антонов. Choosing an index keeps
    // the current record, which is the one just posted.
    c.move(z);
    EXPECT_EQ(z.state(), State::Browse);
    EXPECT_EQ(z.asText("F"), c.current);
    RawFile raw(fileOf(1));
    // An untouched insert leaves nothing, and an untouched edit writes nothing.
    EXPECT_EQ(raw.column("SELECT F FROM ZELT ORDER BY N"), c.onDisk);
}

INSTANTIATE_TEST_SUITE_P(Cases, MovingWhileEditing, ::testing::ValuesIn(kMoveCases), CaseName());

// One deletion: the 0-based position deleted, the record current afterwards, and the surnames
// left.
struct DeleteCase {
    const char* name;
    int at;  // 0-based position of the deleted record
    const char* then;
    Strings left;
};

// Deleting moves to the next record, or to the previous one when the last is deleted, so the
// cursor never lands past the end.
const DeleteCase kDeleteCases[] = {
    {"FirstMovesToTheNext", 0, "Борисов", {"Борисов", "Васин"}},
    {"MiddleMovesToTheNext", 1, "Васин", {"Антонов", "Васин"}},
    {"LastMovesToThePrevious", 2, "Борисов", {"Антонов", "Борисов"}},
};

void PrintTo(const DeleteCase& c, std::ostream* os) { *os << c.name; }

using Deleting = StoreCaseTest<DeleteCase>;

TEST_P(Deleting, RemovesTheRecordAndMovesOn) {
    const DeleteCase& c = GetParam();
    Table& z = t(1);
    z.open();
    for (const char* f : {"Антонов", "Борисов", "Васин"}) add(z, {{"F", f}});
    z.first();
    for (int i = 0; i < c.at; ++i) z.next();
    z.deleteRecord();
    EXPECT_EQ(z.asText("F"), c.then);
    // After a delete the cursor is on a record, not at the end, while two remain.
    EXPECT_FALSE(z.eof());
    EXPECT_EQ(z.recordCount(), 2);
    RawFile raw(fileOf(1));
    EXPECT_EQ(raw.column("SELECT F FROM ZELT ORDER BY N"), c.left);
}

INSTANTIATE_TEST_SUITE_P(Cases, Deleting, ::testing::ValuesIn(kDeleteCases), CaseName());

TEST_F(StoreTest, RefusedInsertLeavesNothingAndKeepsTheRecordShown) {
    Table& z = t(1);
    z.open();
    for (const char* f : {"Антонов", "Борисов", "Васин"}) add(z, {{"F", f}});
    z.first();
    z.next();
    // A hook that refuses by throwing from beforeInsert.
    z.beforeInsert = [](Table&) { throw Aborted(); };
    // Both insert and append are tried through a member pointer.
    for (void (Table::*start)() : {&Table::insert, &Table::append}) {
        EXPECT_THROW((z.*start)(), Aborted);
        // The refusal leaves the table browsing the record it showed before.
        EXPECT_EQ(z.state(), State::Browse);
        EXPECT_EQ(z.asText("F"), "Борисов");
        EXPECT_EQ(z.recordCount(), 3);
    }
    // On a table that shows no record, edit() inserts and is refused the same way.
    Table& p = t(33);
    p.open();
    p.beforeInsert = [](Table&) { throw Aborted(); };
    // edit on a table with no record goes through the insert path, so the same hook refuses it.
    EXPECT_THROW(p.edit(), Aborted);
    EXPECT_EQ(p.state(), State::Browse);
    EXPECT_TRUE(p.isEmpty());

    EXPECT_EQ(RawFile(fileOf(1)).scalar("SELECT COUNT(*) FROM ZELT"), "3");
    // No partly inserted record reaches either file.
    EXPECT_EQ(RawFile(fileOf(33)).scalar("SELECT COUNT(*) FROM Prochie"), "0");
}

// ---------------------------------------------------------------------------------------------
// Fields

TEST_F(StoreTest, BlankFieldsReadAsZeroEmptyTextOrDayZero) {
    Table& z = t(1);
    z.open();
    add(z, {{"F", "Антонов"}});
    // A blank number reads as zero through both number accessors, and as empty text.
    EXPECT_EQ(z.asNumber("L"), 0);
    EXPECT_EQ(z.asInteger("L"), 0);
    EXPECT_EQ(z.asText("L"), "");
    EXPECT_EQ(z.asText("I"), "");
    EXPECT_EQ(z.asText("Dosug"), "");
    EXPECT_EQ(z.asDate("DR"), 0);
    // A blank date reads as day serial 0, which formatDate still turns into a calendar date. Only
    // asText and isBlank tell it apart from a real date.
    EXPECT_EQ(formatDate(z.asDate("DR")), "30.12.1899");
    EXPECT_EQ(z.asText("DR"), "");
    EXPECT_TRUE(z.isBlank("DR"));
    RawFile raw(fileOf(1));
    // Untouched fields stay NULL in the file rather than zero or empty text.
    EXPECT_EQ(raw.rows("SELECT Sv, I, DR, L, Dosug FROM ZELT"), (Rows{{kNull, kNull, kNull, kNull, kNull}}));
}

TEST_F(StoreTest, EmptyTextBlanksADateNumberOrTextField) {
    struct Case {
        const char* field;
        const char* value;
        const char* empty;
    };
    // DKDN is blanked with spaces only, so whitespace-only text also blanks a date.
    const Case cases[] = {{"DR", "01.02.2000", ""}, {"DKDN", "05.05.2005", "   "}, {"L", "16", ""}, {"I", "Иван", ""}};
    Table& z = t(1);
    z.open();
    z.insert();
    for (const Case& c : cases) z.setText(c.field, c.value);
    z.post();
    z.edit();
    for (const Case& c : cases) z.setText(c.field, c.empty);
    z.post();
    RawFile raw(fileOf(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_TRUE(z.isBlank(c.field));
        EXPECT_EQ(z.asText(c.field), "");
        // The blank reaches the file as NULL, not as empty text.
        EXPECT_EQ(raw.scalar(std::string("SELECT ") + c.field + " FROM ZELT"), kNull);
    }
}

// One way of writing a field: text is what the cursor shows, stored is the file's form.
struct FormCase {
    const char* name;
    std::function<void(Table&)> write;
    const char* field;
    const char* text;    // what asText shows, also after reopening
    const char* stored;  // what the file holds
};

TEST_F(StoreTest, FieldsAreWrittenAndReadInEveryForm) {
    // The number typed as 16,5 with a comma shows that way but is stored as 16.5. setInteger on Sv
    // is stored as the real 12.0, while setNumber on the text field NKDN stores the text 12.
    const FormCase cases[] = {
        {"date from text", [](Table& z) { z.setText("DR", "1.2.2000"); }, "DR", "01.02.2000", "2000-02-01"},
        {"date from serial", [](Table& z) { z.setDate("DKDN", daySerial(2010, 12, 31)); }, "DKDN", "31.12.2010",
         "2010-12-31"},
        {"number from text", [](Table& z) { z.setText("L", "16,5"); }, "L", "16,5", "16.5"},
        {"number from integer", [](Table& z) { z.setInteger("Sv", 12); }, "Sv", "12", "12.0"},
        {"text from number", [](Table& z) { z.setNumber("NKDN", 12); }, "NKDN", "12", "12"},
        {"text by position", [](Table& z) { z.setTextByPosition(4, "Иван"); }, "I", "Иван", "Иван"},
    };
    Table& z = t(1);
    z.open();
    z.insert();
    z.setText("F", "Антонов");
    // Every write goes into the one inserted record before a single post.
    for (const FormCase& c : cases) c.write(z);
    z.post();
    EXPECT_EQ(z.asDate("DR"), daySerial(2000, 2, 1));
    EXPECT_EQ(z.asDate("DKDN"), daySerial(2010, 12, 31));
    EXPECT_DOUBLE_EQ(z.asNumber("L"), 16.5);
    EXPECT_EQ(z.asInteger("Sv"), 12);
    // Position 3 holds F and position 4 holds I, which setTextByPosition wrote above.
    EXPECT_EQ(z.textByPosition(3), "Антонов");
    z.close();
    // Reopened so the shown texts are read back from the file.
    z.open();
    RawFile raw(fileOf(1));
    for (const FormCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(z.asText(c.field), c.text);
        EXPECT_EQ(raw.scalar(std::string("SELECT ") + c.field + " FROM ZELT"), c.stored);
    }
}

// Table number, field, typed text, and the text kept after the cut.
struct CutCase {
    int table;
    const char* field;
    std::string input;
    std::string kept;
};

TEST_F(StoreTest, TextIsCutToTheFieldSizeOrTheTelephoneLimit) {
    // F keeps 25 of 30 letters, counted in characters even though each Cyrillic letter takes two
    // bytes in UTF-8. Pol keeps one character, the telephone fields keep 5, Dt keeps 7, and Dosug
    // is not cut.
    const CutCase cases[] = {
        {1, "F", repeat("Ж", 30), repeat("Ж", 25)},
        {1, "Pol", "Мужской", "М"},
        {1, "DTel", "1234567", "12345"},
        {5, "DTel", "1234567", "12345"},
        {9, "Dtm", "7654321", "76543"},
        {9, "Dto", "7654321", "76543"},
        {33, "Dt", "123456789", "1234567"},
        {1, "Dosug", repeat("ж", 300), repeat("ж", 300)},
    };
    for (const CutCase& c : cases) {
        SCOPED_TRACE(std::string(t(c.table).name()) + "." + c.field);
        Table& tb = t(c.table);
        tb.open();
        const long long n = add(tb, {{c.field, c.input}});
        // The cut happens as the text is set, so the cursor already shows the kept text.
        EXPECT_EQ(tb.asText(c.field), c.kept);
        RawFile raw(fileOf(c.table));
        EXPECT_EQ(raw.scalar(std::string("SELECT ") + c.field + " FROM " + tb.layout().name +
                             " WHERE N = " + std::to_string(n)),
                  c.kept);
    }
}

TEST_F(StoreTest, TextThatIsNotADateOrNumberIsRefusedAndTheOldValueStays) {
    struct Case {
        const char* field;
        const char* bad;
    };
    // An impossible day, a word, an incomplete date, a word for a number, and a number with a
    // letter.
    const Case cases[] = {{"DR", "31.02.2000"}, {"DR", "вчера"}, {"DKDN", "1.1"}, {"L", "шестнадцать"}, {"Sv", "12а"}};
    Table& z = t(1);
    z.open();
    add(z, {{"F", "Антонов"}, {"DR", "01.02.2000"}, {"L", "16"}});
    RawFile raw(fileOf(1));
    const Rows before = raw.rows("SELECT DR, DKDN, L, Sv FROM ZELT");
    z.edit();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " := " + c.bad);
        const std::string old = z.asText(c.field);
        EXPECT_THROW(z.setText(c.field, c.bad), EngineError);
        // The refused text leaves the field's previous value in the record being edited.
        EXPECT_EQ(z.asText(c.field), old);
    }
    z.post();
    EXPECT_EQ(z.asText("DR"), "01.02.2000");
    EXPECT_EQ(z.asText("L"), "16");
    // Posting after the refusals changes nothing: the four columns are as before.
    EXPECT_EQ(raw.rows("SELECT DR, DKDN, L, Sv FROM ZELT"), before);
}

// A record copied field by field from another table's (the transfer's copy of a person) lands in
// the file exactly as copying each field's display text would leave it, also where the file held a
// form the program does not write itself: a text in a number column, a date column's text that is
// no date, a blob.
TEST_F(StoreTest, CopyingFieldsFromAnotherTableStoresWhatTheirDisplayTextsWould) {
    // The source file is written directly with two records: age 0, and an age with more digits
    // than the display shows.
    RawFile source(fileOf(17));
    for (const char* age : {"0", "16.123456789012345"})
        source.exec(std::string("INSERT INTO ZELT (Sv, F, I, DR, L, MR, Zan, Dosug) VALUES (5, 'Иванов', 'Пётр', '2000-02-01', ") +
                    age + ", 'Тула', 'Работа', 'длинный ' || hex(zeroblob(40)))");
    // For each source record two alike records here: one takes the values, one the display texts.
    RawFile target(fileOf(1));
    // Four like records in the target, each with odd stored forms: text in the number L, a blob in
    // MR, and a non-date text in the date DCcU.
    for (int k = 0; k < 4; ++k)
        target.exec("INSERT INTO ZELT (Sv, F, I, DR, L, MR, Zan, DCcU) VALUES (1, 'Иванов', 'Иван', '2000-02-01', 'abc', "
                    "CAST('Тула' AS BLOB), 'Школа', 'не дата')");
    Table& from = t(17);
    from.open();
    Table& to = t(1);
    to.open();
    // Records 0 and 1 take the first source record, and records 2 and 3 the second. Even ones copy
    // values with setFromField, odd ones copy display texts with setTextAt.
    for (int k = 0; k < 4; ++k, to.next()) {
        if (k == 2) from.next();
        to.edit();
        // Fields from position 2 on are copied; the first two are left alone.
        for (int i = 2; i < to.fieldCount(); ++i) {
            if (k % 2 == 0) to.setFromField(i, from, i);
            else to.setTextAt(i, from.textAt(i));
        }
        to.post();
    }
    // Builds one text per record listing each field's storage type and quoted value, so two
    // records compare equal only if the file holds the same forms.
    std::string forms = "SELECT ''";
    for (int i = 1; i < to.fieldCount(); ++i) {
        const std::string f = to.layout().fields[static_cast<size_t>(i)].name;
        forms += " || typeof(" + f + ") || ':' || quote(" + f + ") || ' '";
    }
    const Strings rows = target.column(forms + " FROM ZELT ORDER BY N");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0], rows[1]);
    EXPECT_EQ(rows[2], rows[3]);
    EXPECT_NE(rows[0].find("real:0.0 "), std::string::npos) << rows[0];  // where the file held the text abc
    EXPECT_NE(rows[0].find("text:'Тула'"), std::string::npos) << rows[0];  // where it held a blob
    // The source has no DCcU, so both ways blank the target's non-date text, and the long memo
    // arrives whole.
    EXPECT_EQ(target.scalar("SELECT count(*) FROM ZELT WHERE DCcU IS NULL AND Dosug LIKE 'длинный 0000%'"), "4");
    EXPECT_EQ(target.scalar("SELECT count(*) FROM ZELT WHERE L = 16.1234567890123"), "2");  // as its 15 digits show it
}

TEST_F(StoreTest, CyrillicRoundTripsAndCharactersOutsideCp1251BecomeQuestionMarks) {
    struct Case {
        const char* field;
        const char* written;
        const char* kept;
    };
    // The characters №, « and € are in cp1251 and stay. The Chinese character, ë and the emoji
    // each become one question mark.
    const Case cases[] = {
        {"F", "Ёлкина-Щукина", "Ёлкина-Щукина"},
        {"MR", "г. Курск, «Ёлочка» №5 €", "г. Курск, «Ёлочка» №5 €"},
        {"I", "Li 李", "Li ?"},
        {"O", "Zoë", "Zo?"},
        {"Dosug", "Досуг: 🎸 гитара", "Досуг: ? гитара"},
    };
    Table& z = t(1);
    z.open();
    z.insert();
    for (const Case& c : cases) z.setText(c.field, c.written);
    z.post();
    z.close();
    // Reopened so the replacement is seen as stored, not only as held in the record.
    z.open();
    RawFile raw(fileOf(1));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        EXPECT_EQ(z.asText(c.field), c.kept);
        EXPECT_EQ(raw.scalar(std::string("SELECT ") + c.field + " FROM ZELT"), c.kept);
    }
}

// ---------------------------------------------------------------------------------------------
// Filter

// Four minors whose dates of birth sort differently as text and as dates.
class FilteredMinors : public StoreTest {
protected:
    // Compared as dd.mm.yyyy text, Борисов's date comes before Васин's and Алексеев's, the reverse
    // of their order as dates. Гуров has no date.
    void SetUp() override {
        StoreTest::SetUp();
        Table& z = t(1);
        z.open();
        add(z, {{"F", "Алексеев"}, {"I", "Иван"}, {"DR", "05.03.1999"}, {"NKDN", "5"}, {"Fm", "Алексеева"}});
        add(z, {{"F", "Борисов"}, {"I", "Пётр"}, {"DR", "01.01.2001"}, {"NKDN", "15"}});
        add(z, {{"F", "Васин"}, {"I", "Пётр"}, {"DR", "01.02.2000"}, {"Fm", "Васина"}});
        add(z, {{"F", "Гуров"}, {"I", "Пётр"}, {"NKDN", "5"}});
    }
};

TEST_F(FilteredMinors, FilterSelectsTheRecordsItDescribes) {
    struct Case {
        const char* filter;
        Strings shown;
    };
    // DR>='01.02.2000' shows Борисов and Васин. A text comparison would also let Алексеев in,
    // since his date's text is greater. Fm='' and DR=Null match blanks, and NKDN=5 matches the two
    // records holding 5.
    const Case cases[] = {
        {"(DR>='01.02.2000')", {"Борисов", "Васин"}},
        {"(DR<='01.02.2000')", {"Алексеев", "Васин"}},
        {"(NKDN=5)", {"Алексеев", "Гуров"}},
        {"Fm=''", {"Борисов", "Гуров"}},
        {"(DR=Null)", {"Гуров"}},
        {"(I='Пётр')and(Fm='')", {"Борисов", "Гуров"}},
        {"(NKDN=5)and(Fm='')", {"Гуров"}},
    };
    Table& z = t(1);
    // The switch goes on first, so each new filter text applies at once.
    z.setFiltered(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        z.setFilterText(c.filter);
        EXPECT_EQ(z.recordCount(), static_cast<int>(c.shown.size()));
        EXPECT_EQ(walk(z, "F"), c.shown);
    }
}

// Values another program may have stored: an empty text instead of a blank, a date that is not
// one. The engine narrows by SQL first; what the filter decides must not change.
TEST_F(FilteredMinors, StoredOddValuesAreJudgedByTheFilterInEveryOrder) {
    {
        // Rows written past the table: an empty Zan with a non-date DKDN, a lower-case name with a
        // properly stored date, and values with trailing spaces.
        RawFile raw(fileOf(1));
        raw.exec("INSERT INTO ZELT (Sv, F, I, Zan, DKDN) VALUES (0, 'Дьяков', 'Пётр', '', 'вчера')");
        raw.exec("INSERT INTO ZELT (Sv, F, I, Zan, DKDN) VALUES (0, 'Егоров', 'пётр', 'Школа', '2001-02-03')");
        raw.exec("INSERT INTO ZELT (Sv, F, I, Zan) VALUES (0, 'Жуков', 'Пётр ', 'Школа ')");
    }
    struct Case {
        const char* filter;
        Strings shown;  // in counter order, which is the order of the surnames
    };
    // I='Пётр' matches neither 'пётр' nor 'Пётр ', so case and trailing spaces count. Дьяков's
    // empty Zan counts as blank, and his non-date DKDN reads as blank.
    const Case cases[] = {
        {"(I='Пётр')", {"Борисов", "Васин", "Гуров", "Дьяков"}},
        {"(Zan='Школа')", {"Егоров"}},
        {"(Zan<>Null)", {"Егоров", "Жуков"}},
        {"(Zan=Null)", {"Алексеев", "Борисов", "Васин", "Гуров", "Дьяков"}},
        {"(DKDN<>Null)", {"Егоров"}},
        {"(DKDN=Null)", {"Алексеев", "Борисов", "Васин", "Гуров", "Дьяков", "Жуков"}},
        {"(I='Пётр')and(DKDN=Null)and(Zan='')", {"Борисов", "Васин", "Гуров", "Дьяков"}},
        {"(Zan='Школа')and(DKDN<>'')", {"Егоров"}},
    };
    Table& z = t(1);
    // Refreshed so the rows written past the table are seen.
    z.refresh();
    z.setFiltered(true);
    // Each filter is checked in counter order and under two indexes, so the SQL narrowing must
    // give the same set whatever the order.
    for (const char* index : {"", "F1", "Zan1"}) {
        z.setIndexName(index);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.filter) + " in index " + index);
            z.setFilterText(c.filter);
            Strings shown = walk(z, "F");
            // Surnames follow the counters here; the occupation index orders them otherwise.
            if (std::string(index) == "Zan1") std::sort(shown.begin(), shown.end());
            EXPECT_EQ(z.recordCount(), static_cast<int>(c.shown.size()));
            EXPECT_EQ(shown, c.shown);
        }
    }
}

// Dates another program may have stored: a number, a text not in the stored form, a blob holding
// one. Date comparisons narrow in SQL; the filter still reads each value as it always has (the
// blob as the date it spells, the others as blank).
TEST_F(FilteredMinors, DateComparisonsNarrowWithoutChangingWhatTheFilterDecides) {
    {
        // DR stored as an integer, as unpadded text, and as two blobs spelling dates.
        RawFile raw(fileOf(1));
        raw.exec("INSERT INTO ZELT (Sv, F, DR) VALUES (0, 'Дьяков', 20000201)");
        raw.exec("INSERT INTO ZELT (Sv, F, DR) VALUES (0, 'Егоров', '2000-2-1')");
        raw.exec("INSERT INTO ZELT (Sv, F, DR) VALUES (0, 'Жуков', CAST('2000-02-01' AS BLOB))");
        raw.exec("INSERT INTO ZELT (Sv, F, DR) VALUES (0, 'Зуев', CAST('1999-01-01' AS BLOB))");
    }
    struct Case {
        const char* filter;
        Strings shown;  // in counter order, which is the order of the surnames
    };
    // Only the blobs count as dates: Жуков's equals the boundary and Зуев's is earlier. Дьяков and
    // Егоров read as blank, so they appear only under <>, together with Гуров.
    const Case cases[] = {
        {"(DR>='01.02.2000')", {"Борисов", "Васин", "Жуков"}},
        {"(DR>'01.02.2000')", {"Борисов"}},
        {"(DR<'01.02.2000')", {"Алексеев", "Зуев"}},
        {"(DR<='01.02.2000')", {"Алексеев", "Васин", "Жуков", "Зуев"}},
        {"(DR='01.02.2000')", {"Васин", "Жуков"}},
        {"(DR<>'01.02.2000')", {"Алексеев", "Борисов", "Гуров", "Дьяков", "Егоров", "Зуев"}},
        {"(DR>='01.01.1999')and(DR<'01.01.2001')", {"Алексеев", "Васин", "Жуков", "Зуев"}},
        {"(DR>='01.01.2002')", {}},
    };
    Table& z = t(1);
    z.refresh();
    for (const char* index : {"", "F1", "DR1"}) {
        z.setIndexName(index);
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.filter) + " in index " + index);
            z.setFilterText(c.filter);
            // The switch is set after each text, so each filter takes effect at once.
            z.setFiltered(true);
            EXPECT_EQ(z.recordCount(), static_cast<int>(c.shown.size()));  // counted before any walk
            Strings shown = walk(z, "F");
            // Sorted because the index changes the walk's order, and only the set is checked.
            std::sort(shown.begin(), shown.end());
            EXPECT_EQ(shown, c.shown);
        }
    }
}

TEST_F(FilteredMinors, UnparsableFilterIsRefusedAndThePreviousFilterStays) {
    Table& z = t(1);
    z.setFilterText("(I='Пётр')");
    z.setFiltered(true);
    // Moved to Васин, to show that a refused filter keeps the position.
    z.next();
    // An unclosed bracket, an unknown field, an impossible date, a comparison without a value, and
    // an or, which the filter does not accept.
    for (const char* bad : {"(I='Пётр'", "(Nope='1')", "(DR>='31.02.2000')", "I=", "(I='Пётр')or(F='Гуров')"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(z.setFilterText(bad), EngineError);
        EXPECT_EQ(z.filterText(), "(I='Пётр')");
        EXPECT_EQ(z.recordCount(), 3);
        EXPECT_EQ(z.asText("F"), "Васин");
    }
    EXPECT_EQ(walk(z, "F"), (Strings{"Борисов", "Васин", "Гуров"}));
}

TEST_F(FilteredMinors, SettingTheSwitchEvenToItsValueMovesToTheFirstRecordShown) {
    struct Case {
        bool from;
        bool to;
        const char* first;
    };
    // Every pair of switch values. Алексеев is first unfiltered, and Борисов is first among those
    // named Пётр.
    const Case cases[] = {
        {false, false, "Алексеев"}, {false, true, "Борисов"}, {true, true, "Борисов"}, {true, false, "Алексеев"}};
    Table& z = t(1);
    z.setFilterText("(I='Пётр')");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.from ? "on" : "off") + " -> " + (c.to ? "on" : "off"));
        z.setFiltered(c.from);
        // Moving to the last record first makes the return to the first record visible.
        z.last();
        z.setFiltered(c.to);
        EXPECT_EQ(z.asText("F"), c.first);
        EXPECT_TRUE(z.bof());
        EXPECT_FALSE(z.eof());
    }
}

TEST_F(FilteredMinors, PostThatFailsTheFilterRemovesTheRecordFromThoseShown) {
    Table& z = t(1);
    z.setFilterText("(I='Пётр')");
    z.setFiltered(true);
    // Under the filter, the second record shown is Васин.
    z.next();
    ASSERT_EQ(z.asText("F"), "Васин");
    z.edit();
    z.setText("I", "Иван");
    // The new name fails the filter, so the post takes the record out of the set and the cursor
    // moves to the next one shown.
    z.post();
    EXPECT_EQ(z.recordCount(), 2);
    EXPECT_EQ(z.asText("F"), "Гуров");
    EXPECT_EQ(walk(z, "F"), (Strings{"Борисов", "Гуров"}));
    RawFile raw(fileOf(1));
    // The change is stored all the same.
    EXPECT_EQ(raw.scalar("SELECT I FROM ZELT WHERE F = 'Васин'"), "Иван");
}

// ---------------------------------------------------------------------------------------------
// Index

TEST_F(FilteredMinors, IndexResortsAtOnceAndKeepsTheCurrentRecord) {
    struct Case {
        const char* index;
        Strings order;
    };
    // A blank sorts first in each index. NKDN sorts as text, so '15' comes before '5', and Борисов
    // precedes Алексеев and Гуров.
    const Case cases[] = {
        {"DR1", {"Гуров", "Алексеев", "Васин", "Борисов"}},  // a blank date first
        {"Fm1", {"Борисов", "Гуров", "Алексеев", "Васин"}},
        {"NKDN1", {"Васин", "Борисов", "Алексеев", "Гуров"}},
        {"", {"Алексеев", "Борисов", "Васин", "Гуров"}},
    };
    Table& z = t(1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Puts the cursor on Васин before each index change.
        for (z.first(); !z.eof() && z.asText("F") != "Васин"; z.next()) {
        }
        z.setIndexName(c.index);
        EXPECT_EQ(z.asText("F"), "Васин");
        EXPECT_EQ(walk(z, "F"), c.order);
    }
}

TEST_F(FilteredMinors, PostedRecordsTakeTheirPlaceInTheIndexOrder) {
    Table& z = t(1);
    // Under each index, one record is inserted and another changed, so both must take a new place.
    for (const char* index : {"F1", "DR1", "Fm1", "NKDN1", ""}) {
        SCOPED_TRACE(index);
        z.setIndexName(index);
        z.insert();
        for (const auto& [field, text] : std::vector<std::pair<const char*, const char*>>{
                 {"F", "Ёжиков"}, {"DR", "01.01.1990"}, {"Fm", "ёжикова"}, {"NKDN", "7"}})
            z.setText(field, text);
        z.post();
        // After a post the cursor stays on the posted record in its new place.
        EXPECT_EQ(z.asText("F"), "Ёжиков");
        for (z.first(); !z.eof() && z.asText("F") != "Борисов"; z.next()) {
        }
        z.edit();
        z.setText("F", "Яковлев");
        z.setText("DR", "");
        z.setText("Fm", "Абрамова");
        z.setText("NKDN", "10");
        z.post();
        EXPECT_EQ(z.asText("F"), "Яковлев");
        const Strings afterPosts = walk(z, "F");
        z.close();
        z.open();  // the order the file itself gives
        // The order kept after the posts must equal a fresh read.
        EXPECT_EQ(afterPosts, walk(z, "F"));
        // Put the records back for the next index.
        for (z.first(); !z.eof();) {
            if (z.asText("F") != "Ёжиков") {
                z.next();
                continue;
            }
            // A delete already moves on, so the loop advances only when it skips a record.
            z.deleteRecord();
        }
        for (z.first(); !z.eof() && z.asText("F") != "Яковлев"; z.next()) {
        }
        // The changed record gets its fixture values back, so the next index starts from the same
        // records.
        z.edit();
        z.setText("F", "Борисов");
        z.setText("DR", "01.01.2001");
        z.setText("Fm", "");
        z.setText("NKDN", "15");
        z.post();
    }
}

TEST_F(StoreTest, IndexTheTableLacksIsAnEngineErrorAndTheOrderStays) {
    Table& z = t(1);
    z.open();
    for (const char* f : {"Васин", "Антонов", "Борисов"}) add(z, {{"F", f}});
    // F1 is chosen and the cursor is put on Борисов.
    z.setIndexName("F1");
    z.first();
    z.next();
    // An unknown name, plus names of indexes that exist on other tables (Sv1 and SvNaim, as the
    // existence test shows).
    for (const char* bad : {"Nope1", "Sv1", "SvNaim"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(z.setIndexName(bad), EngineError);
        // A failed choice keeps the index and the position.
        EXPECT_EQ(z.indexName(), "F1");
        EXPECT_EQ(z.asText("F"), "Борисов");
    }
    EXPECT_EQ(walk(z, "F"), (Strings{"Антонов", "Борисов", "Васин"}));
}

TEST_F(StoreTest, SortIndexesExistOnLiveAndArchiveRegistersButNotOnTransferCopies) {
    struct Case {
        int table;
        const char* index;
        bool exists;
    };
    // Each entry says whether the table's file offers that sort index. Choosing one it lacks
    // throws.
    const Case cases[] = {
        {1, "F1", true},     {1, "DR1", true},      {5, "F1", true},      {17, "F1", false},  {17, "DR1", false},
        {25, "DR1", false},  {9, "Fm1", true},      {13, "DKDN1", true},  {21, "Fm1", false}, {33, "F1", true},
        {35, "F1", false},   {41, "Naim1", true},   {2, "Sv1", true},     {43, "SvNaim", true}, {18, "Sv1", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(t(c.table).name() + "." + c.index);
        Table& tb = t(c.table);
        tb.open();
        if (c.exists) EXPECT_NO_THROW(tb.setIndexName(c.index));
        else EXPECT_THROW(tb.setIndexName(c.index), EngineError);
    }
}

// ---------------------------------------------------------------------------------------------
// Master link

// Three minors: Антонов (Иван) with two court proceedings, Борисов (Пётр) with one, Васин (Пётр)
// with none. The master gives each its link key; the master stands on Антонов.
class MinorsWithProceedings : public StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        Table& m = t(1);
        Table& d = t(2);
        // The hook is installed before the table opens.
        giveLinkKey(m);
        m.open();
        d.open();
        // Each proceeding added after a minor takes that minor's key, since an insert into the
        // detail fills Sv from the current master.
        first_ = add(m, {{"F", "Антонов"}, {"I", "Иван"}, {"DR", "05.03.1999"}, {"Dosug", "футбол"}});
        add(d, {{"MeraSud", "штраф"}, {"DSud", "10.10.2010"}});
        add(d, {{"MeraSud", "предупреждение"}});
        second_ = add(m, {{"F", "Борисов"}, {"I", "Пётр"}, {"DR", "01.01.2001"}, {"Dosug", "шахматы"}});
        add(d, {{"MeraSud", "штраф"}});
        third_ = add(m, {{"F", "Васин"}, {"I", "Пётр"}});
        m.first();
    }

    // Reads the detail file directly. Sv is cast to integer so a key stored as a real prints as a
    // whole number.
    Strings proceedingsOnDisk(int table) {
        RawFile raw(fileOf(table));
        Strings out;
        for (const auto& r : raw.rows("SELECT CAST(Sv AS INTEGER), MeraSud FROM PNU ORDER BY N"))
            out.push_back(r[0] + " " + r[1]);
        return out;
    }
    std::string key(long long sv) const { return std::to_string(sv); }

    // Link keys another program may have stored, written past the tables (closed, then opened
    // again): a detail key that equals no master's, one stored as an integer, blank ones, and a
    // master key stored as a text that reads as the third minor's.
    void addOddLinkKeys() {
        // The detail is closed before the master and reopened after it.
        t(2).close();
        t(1).close();
        {
            RawFile raw(fileOf(2));
            // A text key beginning with the second minor's number. As the counts test shows, it
            // links to no master.
            raw.exec("INSERT INTO PNU (Sv, MeraSud) VALUES ('" + key(second_) + " дом', 'штраф')");
            raw.exec("INSERT INTO PNU (Sv, MeraSud) VALUES (CAST(" + key(third_) + " AS INTEGER), 'штраф')");
            raw.exec("INSERT INTO PNU (Sv, MeraSud) VALUES (NULL, 'штраф')");
            RawFile master(fileOf(1));
            // A master whose key is a text beginning with the third minor's number, and a master
            // with no key.
            master.exec("INSERT INTO ZELT (Sv, F) VALUES ('" + key(third_) + " дом', 'Гусев')");
            master.exec("INSERT INTO ZELT (Sv, F) VALUES (NULL, 'Дьяков')");
        }
        t(1).open();
        t(2).open();
    }

    // The three minors' counters, which the hook also makes their link keys.
    long long first_ = 0, second_ = 0, third_ = 0;
};

TEST_F(MinorsWithProceedings, DetailShowsOnlyTheMastersRecordsAndFollowsIt) {
    Table& m = t(1);
    Table& d = t(2);
    // Антонов, the current master, has two proceedings.
    EXPECT_EQ(d.recordCount(), 2);
    EXPECT_EQ(walk(d, "MeraSud"), (Strings{"штраф", "предупреждение"}));
    m.next();
    EXPECT_EQ(d.recordCount(), 1);
    EXPECT_EQ(d.asInteger("Sv"), second_);
    m.next();
    // Васин has none, so the detail is empty and at its end.
    EXPECT_EQ(d.recordCount(), 0);
    EXPECT_TRUE(d.eof());
    m.first();
    EXPECT_EQ(walk(d, "MeraSud"), (Strings{"штраф", "предупреждение"}));
    // The file still holds all three, each with its master's key.
    EXPECT_EQ(proceedingsOnDisk(2), (Strings{key(first_) + " штраф", key(first_) + " предупреждение",
                                              key(second_) + " штраф"}));
}

TEST_F(MinorsWithProceedings, InsertedDetailTakesTheMastersLinkKeyAndIsShownAtOnce) {
    Table& m = t(1);
    Table& d = t(2);
    m.last();
    d.insert();
    EXPECT_EQ(d.asInteger("Sv"), third_) << "filled on insert, before anything is typed";
    d.setText("MeraSud", "обязательные работы");
    d.post();
    // The detail shows the new record at once, as one of Васин's.
    EXPECT_EQ(d.recordCount(), 1);
    EXPECT_EQ(d.asText("MeraSud"), "обязательные работы");
    EXPECT_EQ(proceedingsOnDisk(2).back(), key(third_) + " обязательные работы");
}

TEST_F(MinorsWithProceedings, UntouchedDetailInsertIsCancelledWhenEitherSideMoves) {
    Table& m = t(1);
    Table& d = t(2);
    // One move on each side of the link.
    const std::pair<const char*, std::function<void()>> moves[] = {
        {"the detail moves", [&d] { d.first(); }},
        {"the master moves", [&m] { m.next(); }},
    };
    for (const auto& [how, move] : moves) {
        SCOPED_TRACE(how);
        d.insert();
        move();
        // The untouched insert is cancelled; the file check after the loop shows nothing was
        // written.
        EXPECT_EQ(d.state(), State::Browse);
    }
    EXPECT_EQ(proceedingsOnDisk(2).size(), 3u);
}

TEST_F(MinorsWithProceedings, BeforeDeleteHookRunsNestedAndMayRefuse) {
    Table& m = t(1);
    Table& d = t(2);
    struct Case {
        const char* name;
        bool refuses;
        Table::Hook hook;
        Strings minorsLeft;       // the first of them is shown afterwards
        Strings proceedingsLeft;  // Sv and measure, on disk
        int proceedingsShown;
    };
    // The cascading hook deletes the current master's proceedings first. Each delete moves on, so
    // the loop ends when the detail is empty.
    const Case cases[] = {
        {"refusing hook", true, [](Table&) { throw Aborted(); }, {"Антонов", "Борисов", "Васин"},
         {key(first_) + " штраф", key(first_) + " предупреждение", key(second_) + " штраф"}, 2},
        {"cascading hook", false,
         [&d](Table&) {
             while (!d.eof()) d.deleteRecord();
         },
         {"Борисов", "Васин"}, {key(second_) + " штраф"}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook is swapped per case on the same master.
        m.beforeDelete = c.hook;
        m.first();
        if (c.refuses) EXPECT_THROW(m.deleteRecord(), Aborted);
        else EXPECT_NO_THROW(m.deleteRecord());
        // Refused or not, the master is left browsing.
        EXPECT_EQ(m.state(), State::Browse);
        EXPECT_EQ(RawFile(fileOf(1)).column("SELECT F FROM ZELT ORDER BY N"), c.minorsLeft);
        EXPECT_EQ(proceedingsOnDisk(2), c.proceedingsLeft);
        // After the refusal Антонов is still shown. After the cascade the cursor moves on to
        // Борисов.
        EXPECT_EQ(m.asText("F"), c.minorsLeft.front());
        // The detail follows the master's current record: 2 for Антонов, 1 for Борисов.
        EXPECT_EQ(d.recordCount(), c.proceedingsShown);
    }
}

TEST_F(MinorsWithProceedings, DetailBeforeInsertCanStoreAMasterBeingInserted) {
    Table& m = t(1);
    Table& d = t(2);
    // The detail's hook posts a master that is still being inserted and whose key is still 0.
    d.beforeInsert = [&m](Table&) {
        if (m.asInteger("Sv") == 0) m.post();
    };
    m.insert();
    m.setText("F", "Гуров");
    // The detail insert runs the hook, which posts the master before the detail fills in its key.
    d.insert();
    EXPECT_EQ(m.state(), State::Browse);
    const long long n = m.asInteger("N");
    EXPECT_GT(n, third_);
    // The master's key equals its new counter, set by its own afterPost hook.
    EXPECT_EQ(m.asInteger("Sv"), n);
    EXPECT_EQ(d.asInteger("Sv"), n) << "the detail takes the key the master received";
    d.setText("MeraSud", "штраф");
    d.post();
    EXPECT_EQ(proceedingsOnDisk(2).back(), key(n) + " штраф");

    // With no master record to store, the post fails and no detail is inserted.
    Table& parents = t(9);
    Table& children = t(10);
    parents.open();
    children.open();
    // The same hook over another pair whose master shows no record: posting a master that is
    // merely browsing fails.
    children.beforeInsert = [&parents](Table&) {
        if (parents.asInteger("Sv") == 0) parents.post();
    };
    EXPECT_THROW(children.insert(), EngineError);
    // The failure leaves the detail browsing and adds nothing.
    EXPECT_EQ(children.state(), State::Browse);
    EXPECT_EQ(RawFile(fileOf(10)).scalar("SELECT COUNT(*) FROM SD"), "0");
}

// The archive details have no hook of their own: a record typed into one while its master shows
// nothing would belong to no one. The insert is refused and nothing reaches the file.
TEST_F(MinorsWithProceedings, DetailInsertWithoutAMasterRecordShownIsRefused) {
    Table& m = t(1);
    Table& d = t(2);
    // Two ways to leave the master showing nothing.
    const std::pair<const char*, std::function<void()>> emptyMasters[] = {
        {"filtered to nothing", [&m] { m.setFilterText("F = 'Никто'"); m.setFiltered(true); }},
        {"emptied", [&m] { m.setFiltered(false); m.emptyTable(); }},
    };
    for (const auto& [how, empty] : emptyMasters) {
        SCOPED_TRACE(how);
        empty();
        ASSERT_TRUE(m.isEmpty());
        try {
            d.insert();
            ADD_FAILURE() << "the insert went through";
        } catch (const StoreError& e) {
            // The refusal names the missing master record as its fault.
            EXPECT_EQ(e.info().kind, Fault::NoMasterRecord);
        }
        EXPECT_EQ(d.state(), State::Browse);
        EXPECT_THROW(d.edit(), EngineError) << "edit on an empty detail inserts, and is refused the same way";
    }
    d.close();
    // No record without a key reached the file.
    EXPECT_EQ(RawFile(fileOf(2)).scalar("SELECT COUNT(*) FROM PNU WHERE Sv IS NULL"), "0");
}

TEST_F(MinorsWithProceedings, AfterScrollSeesEachNewCurrentRecord) {
    Table& m = t(1);
    Strings seen;
    // An insert has no surname to show, so it is recorded as '+'.
    m.afterScroll = [&seen](Table& tb) { seen.push_back(tb.state() == State::Insert ? "+" : tb.asText("F")); };
    const Table::Bookmark first = m.bookmark();
    m.next();
    m.last();
    m.prior();
    m.gotoBookmark(first);
    m.insert();
    m.cancel();
    m.deleteRecord();
    // Trace: next Борисов, last Васин, prior Борисов, jump Антонов, insert '+', cancel back to
    // Антонов, delete moves on to Борисов.
    EXPECT_EQ(seen, (Strings{"Борисов", "Васин", "Борисов", "Антонов", "+", "Антонов", "Борисов"}));
}

TEST_F(MinorsWithProceedings, RecordCountFollowsTheMasterRangeAndTheFilter) {
    Table& m = t(1);
    Table& d = t(2);
    // Антонов has one штраф, Борисов one, Васин none. Turning the filter off brings back Антонов's
    // two.
    d.setFilterText("(MeraSud='штраф')");
    d.setFiltered(true);
    EXPECT_EQ(d.recordCount(), 1);
    m.next();
    EXPECT_EQ(d.recordCount(), 1);
    m.next();
    EXPECT_EQ(d.recordCount(), 0);
    d.setFiltered(false);
    m.first();
    EXPECT_EQ(d.recordCount(), 2);
}

// The counts the store gives for every master at once are the counts a walk over the master finds
// at each record, with odd link values another program may have stored, with the detail's filter
// and the master's, and with no range at all; neither cursor moves.
TEST_F(MinorsWithProceedings, CountsPerMasterRecordAgreeWithAWalk) {
    Table& m = t(1);
    Table& d = t(2);
    addOddLinkKeys();
    const auto walked = [&] {
        std::vector<long> out;
        for (m.first(); !m.eof(); m.next()) out.push_back(d.recordCount());
        return out;
    };
    struct Case {
        const char* masterFilter;
        const char* detailFilter;
        std::vector<long> counts;
    };
    // The masters in order are Антонов, Борисов, Васин, Гусев and Дьяков. Антонов has 2. Борисов
    // has 1, because the text key beginning with his number links nothing. Васин has 1, the
    // integer-stored key. Гусев has 1, since his text key reads as Васин's. Дьяков has 1, the
    // blank detail.
    const Case cases[] = {
        {"", "", {2, 1, 1, 1, 1}},  // a blank link key has the records whose key is blank
        {"", "(MeraSud='штраф')", {1, 1, 1, 1, 1}},
        {"(I='Пётр')", "", {1, 1}},
        {"(F='Нет')", "", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.masterFilter) + " / " + c.detailFilter);
        m.setFilterText(c.masterFilter);
        m.setFiltered(true);
        d.setFilterText(c.detailFilter);
        d.setFiltered(true);
        m.first();
        const Table::Bookmark at = m.bookmark();
        // Counts for every master shown, taken without moving either cursor.
        const std::vector<long> counts = d.countsPerMasterRecord();
        EXPECT_EQ(m.bookmark(), at);
        EXPECT_EQ(counts, c.counts);
        EXPECT_EQ(walked(), c.counts);
    }
    m.setFilterText("");
    m.setFiltered(false);
    d.setFilterText("");
    d.setFiltered(false);
    t(1).dataSource().setEnabled(false);  // no range: every master sees all of them
    // Five masters, each seeing all six proceedings: three from the fixture and three odd ones.
    EXPECT_EQ(d.countsPerMasterRecord(), std::vector<long>(5, 6));
    t(1).dataSource().setEnabled(true);
}

// A walk over a master reads its details' lists for a window of masters at once. Each list must
// be the one the master's record read alone gives (a jump reads it so), with a filter on the
// details, a list longer than a window, blank and odd stored link keys, and a write during the
// walk that moves a record to a master whose list was already read ahead.
TEST_F(MinorsWithProceedings, DetailListsReadAheadByAWalkAreEachMastersOwn) {
    Table& m = t(1);
    Table& d = t(2);
    // Forty more masters, each with k mod 3 proceedings, except k=5, which gets 40 and lands at
    // row 8 after the fixture's three.
    for (int k = 0; k < 40; ++k) {
        add(m, {{"F", "Ф" + std::to_string(k)}});
        for (int j = 0; j < (k == 5 ? 40 : k % 3); ++j)
            add(d, {{"MeraSud", j % 4 ? "штраф" : "работы"}});
    }
    addOddLinkKeys();
    // One master's list as N:measure pairs, each followed by a space, so the spaces count the
    // records.
    const auto details = [&] {
        std::string out;
        for (d.first(); !d.eof(); d.next()) out += d.asText("N") + ":" + d.asText("MeraSud") + " ";
        return out;
    };
    // Each master's list read alone: every master reached by a jump, never next to the one before.
    const auto alone = [&] {
        std::vector<Table::Bookmark> marks;
        for (m.first(); !m.eof(); m.next()) marks.push_back(m.bookmark());
        std::vector<std::string> out(marks.size());
        // Odd rows from the last down, then even rows, skipping row 0. Each jump lands at least
        // two rows away, never beside the master read before. Row 0 is read last, after row 2.
        for (int parity : {1, 0})
            for (size_t r = marks.size(); r-- > 0;)
                if (static_cast<int>(r % 2) == parity && r > 0) {
                    m.gotoBookmark(marks[r]);
                    out[r] = details();
                }
        m.gotoBookmark(marks[0]);
        out[0] = details();
        return out;
    };
    // With the filter, three in four of the 40 proceedings are штраф (j mod 4 not 0), so 30
    // remain.
    const struct {
        const char* filter;
        long longList;
    } cases[] = {{"", 40}, {"(MeraSud='штраф')", 30}};
    for (const auto& [filter, longList] : cases) {
        SCOPED_TRACE(filter);
        d.setFilterText(filter);
        d.setFiltered(true);
        std::vector<std::string> walked;
        for (m.first(); !m.eof(); m.next()) walked.push_back(details());
        const std::vector<std::string> expected = alone();
        EXPECT_EQ(walked, expected);
        // Row 8 holds the long list, and it must arrive whole.
        EXPECT_EQ(std::count(walked[8].begin(), walked[8].end(), ' '), longList) << "the long list is whole";
    }
    d.setFilterText("");
    d.setFiltered(false);

    // The master at row 13 (one record) hands it to the next when the walk reaches it.
    const size_t from = 13;
    std::vector<std::string> walked;
    std::string moved;
    long long nextKey = 0;
    int row = 0;
    for (m.first(); !m.eof(); m.next(), ++row) {
        walked.push_back(details());
        // Row 13 is the master for k=10, with one proceeding, since 10 mod 3 is 1. That proceeding
        // is moved to the next master, whose list the walk may already have read ahead.
        if (row == static_cast<int>(from)) {
            // Steps to the next master to read its key, then back, so the walk goes on from row
            // 13.
            m.next();
            nextKey = m.asInteger("Sv");
            m.prior();
            d.first();
            ASSERT_FALSE(d.eof());
            moved = d.asText("N") + ":";
            d.edit();
            // Setting Sv to the next master's key moves the proceeding there.
            d.setText("Sv", std::to_string(nextKey));
            d.post();
        }
    }
    ASSERT_FALSE(moved.empty());
    const std::vector<std::string> after = alone();
    // A space is put in front, so the search for " N:" matches a whole counter and not the end of
    // a longer one, such as 113: when looking for 13:.
    EXPECT_NE((" " + after[from + 1]).find(" " + moved), std::string::npos);
    EXPECT_EQ((" " + after[from]).find(" " + moved), std::string::npos);
    // Every list the walk read must match a fresh read, including row 14, which was read after the
    // move. Only row 13, read before the move, is left out.
    for (size_t r = 0; r < after.size(); ++r)
        if (r != from) EXPECT_EQ(walked[r], after[r]) << "master " << r;
}

// The store's count of the records shown by a field's text is what a walk reading the field finds.
TEST_F(MinorsWithProceedings, CountsByTextAgreeWithAWalk) {
    Table& m = t(1);
    for (const char* filter : {"", "(I='Пётр')", "(DR>='01.01.2000')", "(F='Нет')"}) {
        SCOPED_TRACE(filter);
        m.setFilterText(filter);
        m.setFiltered(true);
        std::map<std::string, long> walked;
        for (m.first(); !m.eof(); m.next()) ++walked[m.asText("I")];
        m.first();
        EXPECT_EQ(m.countsByText("I"), walked);
        EXPECT_EQ(m.bookmark(), m.recordCount() ? m.bookmark() : 0);
    }
    m.setFilterText("");
    // With the switch on, an empty filter text shows every record. A blank date counts under empty
    // text.
    EXPECT_EQ(m.countsByText("DR"), (std::map<std::string, long>{{"", 1}, {"01.01.2001", 1}, {"05.03.1999", 1}}));
}

// The store's values of one field of the records shown are what a walk reading it finds, in the
// walk's order, under a filter or an index; the cursor does not move.
TEST_F(MinorsWithProceedings, ValuesShownAreWhatAWalkReads) {
    Table& m = t(1);
    // Turns stored values into display texts through the field's definition, so they compare with
    // what asText gave.
    const auto texts = [&](const std::vector<Value>& values, const char* field) {
        std::vector<std::string> out;
        for (const Value& v : values) out.push_back(displayText(m.layout().fields[static_cast<size_t>(m.fieldIndex(field))], v));
        return out;
    };
    for (const char* index : {"", "DR1"}) {  // a blank date sorts first: Васин leads
        for (const char* filter : {"", "(I='Пётр')", "(DR>='01.01.2000')", "(F='Нет')"}) {
            SCOPED_TRACE(std::string(index) + " " + filter);
            m.setIndexName(index);
            m.setFilterText(filter);
            m.setFiltered(true);
            std::vector<std::string> names, births;
            for (m.first(); !m.eof(); m.next()) {
                names.push_back(m.asText("I"));
                births.push_back(m.asText("DR"));
            }
            m.first();
            const Table::Bookmark at = m.bookmark();
            // Compared after the walk and after first, so the bookmark check covers valuesShown
            // alone.
            EXPECT_EQ(texts(m.valuesShown("I"), "I"), names);
            EXPECT_EQ(texts(m.valuesShown("DR"), "DR"), births);
            EXPECT_EQ(m.bookmark(), at);
        }
    }
    m.setIndexName("");
    m.setFilterText("");
    // An unknown field is refused.
    EXPECT_THROW(m.valuesShown("Nope"), EngineError);
}

TEST_F(MinorsWithProceedings, DisabledOrClosedMasterLeavesTheDetailUnrestricted) {
    Table& m = t(1);
    Table& d = t(2);
    // The master's data source, through which the detail's range is set.
    DataSource& source = tables_->dataSource(1);
    source.setEnabled(false);
    // Disabled, the detail shows all three proceedings. Enabled again, it shows Антонов's two.
    EXPECT_EQ(d.recordCount(), 3);
    source.setEnabled(true);
    EXPECT_EQ(d.recordCount(), 2);
    EXPECT_EQ(walk(d, "MeraSud"), (Strings{"штраф", "предупреждение"}));

    m.close();
    // A closed master also lifts the range, and reopening brings it back.
    EXPECT_EQ(d.recordCount(), 3);
    m.open();
    EXPECT_EQ(d.recordCount(), 2);
}

TEST_F(StoreTest, InstitutionCasesLinkOnLinkKeyAndTheFirstTenCharactersOfTheName) {
    // Both names share their first ten characters.
    const std::string school = "Муниципальное общеобразовательное учреждение средняя школа 1";
    const std::string lyceum = "Муниципальное общеобразовательное учреждение лицей номер 2";
    ASSERT_EQ(codePointCount(school), 60u);
    Table& uch = t(41);
    Table& cases = t(43);
    giveLinkKey(uch);
    uch.open();
    cases.open();
    const long long schoolSv = add(uch, {{"Naim", school}});
    add(cases, {{"F", "Иванов"}});
    // The case takes the institution's name cut to ten characters, along with its key.
    EXPECT_EQ(cases.asText("Naim"), "Муниципаль");
    EXPECT_EQ(cases.asInteger("Sv"), schoolSv);
    const long long lyceumSv = add(uch, {{"Naim", lyceum}});
    EXPECT_EQ(cases.recordCount(), 0) << "same ten characters, another key";
    add(cases, {{"F", "Петров"}});

    // A case with the school's key under another name belongs to neither.
    RawFile(resolvePath(dir(), cases.fileName()))
        .exec("INSERT INTO PKOU (Sv, Naim, F) VALUES (" + std::to_string(schoolSv) + ", 'Гимназия', 'Сидоров')");
    // The master is moved back and the detail refreshed, so the row written past it is read.
    uch.first();
    cases.refresh();
    EXPECT_EQ(uch.asText("Naim"), school);
    // The case with the school's key but another name belongs to neither institution: key and name
    // must both match.
    EXPECT_EQ(walk(cases, "F"), Strings{"Иванов"});
    uch.last();
    EXPECT_EQ(walk(cases, "F"), Strings{"Петров"});
    EXPECT_EQ(cases.asInteger("Sv"), lyceumSv);
}

// ---------------------------------------------------------------------------------------------
// Batch append

TEST_F(MinorsWithProceedings, BatchAppendIntoAClosedArchiveTakesWhatTheFilterShows) {
    Table& live = t(1);
    Table& archive = t(5);
    archive.open();
    // Three records already in the archive take counters 1 to 3.
    for (int i = 0; i < 3; ++i) add(archive, {{"F", "Прежний"}});
    archive.close();
    live.setFilterText("(I='Пётр')");
    live.setFiltered(true);
    live.last();  // the append starts from the first record all the same

    // The closed archive is filled from the live table's filtered set.
    archive.batchAppendFrom(live);

    RawFile raw(fileOf(5));
    // The two minors named Пётр get counters 4 and 5 after the three, keep their link keys, and
    // Васин's blank date and memo stay NULL.
    EXPECT_EQ(raw.rows("SELECT N, CAST(Sv AS INTEGER), F, I, DR, Dosug FROM ZELT WHERE F <> 'Прежний' ORDER BY N"),
              (Rows{{"4", key(second_), "Борисов", "Пётр", "2001-01-01", "шахматы"},
                    {"5", key(third_), "Васин", "Пётр", kNull, kNull}}));
    // Appending into a closed table leaves it closed.
    EXPECT_FALSE(archive.active());
    EXPECT_EQ(live.recordCount(), 2) << "the source is left as it was";
}

TEST_F(MinorsWithProceedings, BatchAppendIntoAnOpenArchiveTakesTheMastersRange) {
    Table& liveDetail = t(2);
    Table& archiveDetail = t(6);
    archiveDetail.open();
    // Борисов's range holds one proceeding.
    t(1).next();  // Борисов
    archiveDetail.batchAppendFrom(liveDetail);
    EXPECT_EQ(archiveDetail.recordCount(), 1);
    EXPECT_EQ(archiveDetail.asText("MeraSud"), "штраф");
    EXPECT_EQ(proceedingsOnDisk(6), Strings{key(second_) + " штраф"});
    // The append copies: the live detail keeps all three.
    EXPECT_EQ(proceedingsOnDisk(2).size(), 3u);
}

TEST_F(StoreTest, BatchAppendMatchesFieldsByPosition) {
    // PKOR holds DKDN, NKDN, O, PM, DM, Mater where PKOP holds O, PM, DM, Mater, DKDN, NKDN.
    Table& pkor = t(11);
    Table& pkop = t(34);
    pkor.open();
    add(pkor, {{"Sv", "7"}, {"DKDN", "01.02.2003"}, {"NKDN", "12"}, {"O", "Основание"}, {"PM", "Меры"},
               {"DM", "05.06.2007"}, {"Mater", "7"}});
    // Destination fields take source fields at the same position, whatever their names. The
    // destination's O gets the source's DKDN as its display text, and its DKDN gets the source's
    // DM in the stored date form.
    pkop.batchAppendFrom(pkor);
    RawFile raw(fileOf(34));
    EXPECT_EQ(raw.rows("SELECT CAST(Sv AS INTEGER), O, PM, DM, Mater, DKDN, NKDN FROM PKOP"),
              (Rows{{"7", "01.02.2003", "12", "Основание", "Меры", "2007-06-05", "7"}}));
}

// A batch append that must fail on its second record: source and destination tables, whether the
// destination is open, and how the source is filled.
struct OverflowCase {
    const char* name;
    int source;
    int destination;
    bool destinationOpen;
    // Fills the open source; the second record is the one that does not fit.
    std::function<void(Table& source, const std::filesystem::path& sourceFile)> fill;
};

const OverflowCase kOverflowCases[] = {
    {"OverlongSurnameWrittenIntoTheFile", 1, 5, false,
     [](Table& s, const std::filesystem::path& file) {
         for (const char* f : {"Антонов", "Борисов", "Васин"}) add(s, {{"F", f}});
         // Thirty letters, written past the table, where the field keeps 25.
         RawFile(file).exec("UPDATE ZELT SET F = '" + repeat("Ж", 30) + "' WHERE F = 'Борисов'");
     }},
    {"OverlongSurnameIntoAnOpenArchive", 1, 5, true,
     [](Table& s, const std::filesystem::path& file) {
         for (const char* f : {"Антонов", "Борисов", "Васин"}) add(s, {{"F", f}});
         // Twenty-six letters, one more than the field keeps, going into an open archive.
         RawFile(file).exec("UPDATE ZELT SET F = '" + repeat("Ж", 26) + "' WHERE F = 'Борисов'");
     }},
    {"MemoIntoAFourCharacterNumberByPosition", 34, 11, false,
     [](Table& s, const std::filesystem::path&) {
         // A short value that fits where it lands.
         add(s, {{"PM", "1"}});
         // A long memo that does not fit the four-character number it lands in by position.
         add(s, {{"PM", "Предупреждение"}});
     }},
    {"TextThatIsNotADateByPosition", 34, 11, true,
     [](Table& s, const std::filesystem::path&) {
         // A text that reads as a date, then one that does not.
         add(s, {{"O", "01.02.2003"}});
         add(s, {{"O", "Основание"}});
     }},
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

using BatchOverflow = StoreCaseTest<OverflowCase>;

TEST_P(BatchOverflow, StopsWithAnEngineErrorAndAppendsNothing) {
    const OverflowCase& c = GetParam();
    Table& src = t(c.source);
    Table& dst = t(c.destination);
    src.open();
    c.fill(src, fileOf(c.source));
    if (c.destinationOpen) dst.open();
    // The first record fits and the second does not, yet nothing is appended: the append is all or
    // nothing.
    EXPECT_THROW(dst.batchAppendFrom(src), EngineError);
    EXPECT_EQ(RawFile(fileOf(c.destination)).scalar(std::string("SELECT COUNT(*) FROM ") + dst.layout().name), "0");
    if (c.destinationOpen) {
        // An open destination still shows no record and is browsing.
        EXPECT_EQ(dst.recordCount(), 0);
        EXPECT_EQ(dst.state(), State::Browse);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, BatchOverflow, ::testing::ValuesIn(kOverflowCases), CaseName());

// ---------------------------------------------------------------------------------------------
// Empty table

TEST_F(StoreTest, EmptyTableRemovesEveryRecordAndNeverReusesACounter) {
    struct Case {
        int table;
        bool whileOpen;
        const char* sortIndex;
    };
    // Emptied once closed and once open.
    const Case cases[] = {{1, false, "F1"}, {33, true, "F1"}};
    for (const Case& c : cases) {
        Table& tb = t(c.table);
        SCOPED_TRACE(tb.name());
        tb.open();
        long long last = 0;
        for (const char* f : {"Антонов", "Борисов", "Васин"}) last = add(tb, {{"F", f}});
        if (!c.whileOpen) tb.close();
        tb.emptyTable();
        const std::string table = tb.layout().name;
        {
            RawFile raw(fileOf(c.table));
            EXPECT_EQ(raw.scalar("SELECT COUNT(*) FROM " + table), "0");
            // The sort index stays in the file after the emptying.
            EXPECT_EQ(raw.scalar(std::string("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = '") +
                                 c.sortIndex + "'"),
                      "1");
        }
        tb.close();
        tb.open();
        EXPECT_TRUE(tb.isEmpty());
        EXPECT_TRUE(tb.eof());
        const long long next = add(tb, {{"F", "Новый"}});
        // The counter continues past the last one used instead of starting over.
        EXPECT_GT(next, last);
        EXPECT_NO_THROW(tb.setIndexName(c.sortIndex));
        EXPECT_EQ(walk(tb, "F"), Strings{"Новый"});
    }
}

// ---------------------------------------------------------------------------------------------
// Table files

TEST_F(StoreTest, TableFileInAnotherCaseStillOpens) {
    Table& p = t(33);
    p.open();
    add(p, {{"F", "Антонов"}});
    p.close();
    // The folder and the file are renamed to other letter cases.
    const auto upper = dir() / "PROCHIE";
    std::filesystem::rename(dir() / "Prochie", upper);
    std::filesystem::rename(upper / "Prochie.DB", upper / "prochie.db");

    p.open();
    EXPECT_EQ(walk(p, "F"), Strings{"Антонов"});
    add(p, {{"F", "Борисов"}});
    p.close();
    EXPECT_EQ(RawFile(upper / "prochie.db").column("SELECT F FROM Prochie ORDER BY N"),
              (Strings{"Антонов", "Борисов"}));
    // Writes go to the renamed file; no second folder in the registered case is created.
    EXPECT_FALSE(std::filesystem::exists(dir() / "Prochie"));
}

TEST_F(StoreTest, TableDirectoryRenamedTwiceWithinOneClockTickStillOpens) {
    Table& p = t(33);
    p.open();
    add(p, {{"F", "Антонов"}});
    p.close();
    std::filesystem::rename(dir() / "Prochie", dir() / "PROCHIE");
    p.open();
    p.close();
    // A second change within one tick of the file system's clock leaves the directory's time as it
    // was after the first; setting the time back makes that happen on purpose.
    const auto stamp = std::filesystem::last_write_time(dir());
    std::filesystem::rename(dir() / "PROCHIE", dir() / "pRoChIe");
    std::filesystem::last_write_time(dir(), stamp);
    // The open must find the folder under its third spelling.
    ASSERT_NO_THROW(p.open());
    EXPECT_EQ(walk(p, "F"), Strings{"Антонов"});
}

struct PromptCase {
    const char* name;
    std::vector<std::optional<std::string>> answers;
    bool opens;
};

// One answer per prompt call, with nullopt standing for cancel.
const PromptCase kPromptCases[] = {
    {"RightAnswerOpens", {"777"}, true},
    {"WrongThenRightAnswerOpens", {"000", "777"}, true},
    {"CancelFails", {std::nullopt}, false},
    {"WrongAnswerThenCancelFails", {"000", std::nullopt}, false},
};

void PrintTo(const PromptCase& c, std::ostream* os) { *os << c.name; }

using ForeignPassword = StoreCaseTest<PromptCase>;

TEST_P(ForeignPassword, IsAskedForThroughThePrompt) {
    const PromptCase& c = GetParam();
    const auto file = fileOf(41);
    std::filesystem::remove(file);
    removeSidecars(file);
    // The institutions' file is recreated under a password the session was not given, so opening
    // it must ask.
    createTableFile(file, "Uch\\Uch.DB", layoutNamed("Uch"), indexesOf(Copy::Live, "Uch"), "777");

    Strings asked;
    size_t next = 0;
    session_->setPasswordPrompt([&](const std::string& tableFile) -> std::optional<std::string> {
        asked.push_back(tableFile);
        // Each call takes the next answer; once the answers run out, it cancels.
        return next < c.answers.size() ? c.answers[next++] : std::nullopt;
    });
    t(1).open();
    EXPECT_TRUE(asked.empty()) << "a file under the registered password opens without asking";

    Table& uch = t(41);
    if (c.opens) {
        EXPECT_NO_THROW(uch.open());
        EXPECT_TRUE(uch.active());
        add(uch, {{"Naim", "Школа"}});
        uch.close();
        uch.open();  // the right answer is remembered
        EXPECT_EQ(walk(uch, "Naim"), Strings{"Школа"});
    } else {
        EXPECT_THROW(uch.open(), EngineError);
        EXPECT_FALSE(uch.active());
    }
    // Asked once per answer, each time with the file's stored name. The reopen after a right
    // answer asked nothing more.
    EXPECT_EQ(asked, Strings(c.answers.size(), "Uch\\Uch.DB"));
}

INSTANTIATE_TEST_SUITE_P(Cases, ForeignPassword, ::testing::ValuesIn(kPromptCases), CaseName());

struct BadFileCase {
    const char* name;
    std::function<void(const std::filesystem::path& zelt, const std::filesystem::path& dataDir)> spoil;
};

// A data table ZELT with the live layout except that `retyped` is declared with `type`.
std::string zeltTableSql(const char* retyped, const char* type) {
    // Column names are quoted. With an empty retyped name no column changes, which gives the plain
    // layout.
    std::string sqlText = "CREATE TABLE ZELT (";
    const Layout& l = layoutNamed("ZELT");
    for (size_t i = 0; i < l.fields.size(); ++i) {
        const FieldDef& f = l.fields[i];
        sqlText += (i ? ", \"" : "\"") + std::string(f.name) + "\" " +
                   (std::string(f.name) == retyped ? type : columnType(f.type));
    }
    return sqlText + ")";
}

const BadFileCase kBadFiles[] = {
    {"RandomBytes",
     [](const std::filesystem::path& p, const std::filesystem::path&) {
         // A fixed seed makes the bytes the same on every run.
         std::mt19937 gen(1251);
         std::string bytes(8192, '\0');
         for (char& b : bytes) b = static_cast<char>(gen() & 0xFF);
         std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
     }},
    {"EmptyFile", [](const std::filesystem::path& p,
                     const std::filesystem::path&) { std::ofstream(p, std::ios::binary | std::ios::trunc); }},
    {"ColumnsInAnotherOrder",
     [](const std::filesystem::path& p, const std::filesystem::path&) {
         RawFile(p).exec("ALTER TABLE ZELT RENAME COLUMN F TO Tmp; ALTER TABLE ZELT RENAME COLUMN I TO F;"
                         "ALTER TABLE ZELT RENAME COLUMN Tmp TO I");
     }},
    {"ColumnOfAnotherType",
     [](const std::filesystem::path& p, const std::filesystem::path&) {
         // DR is declared REAL instead of its layout type.
         RawFile(p).exec("DROP TABLE ZELT; " + zeltTableSql("DR", "REAL"));
     }},
    {"FileOfAnotherLayout",
     [](const std::filesystem::path& p, const std::filesystem::path& d) {
         // A proper table file of another table, copied over this one.
         std::filesystem::copy_file(resolvePath(d, "PNU\\PNU.db"), p, std::filesystem::copy_options::overwrite_existing);
     }},
    {"SqliteFileWithoutMetadata",
     [](const std::filesystem::path& p, const std::filesystem::path&) {
         std::filesystem::remove(p);
         // A fresh SQLite file with the right table and nothing else.
         RawFile(p).exec(zeltTableSql("", ""));
     }},
    {"MissingFile", [](const std::filesystem::path& p, const std::filesystem::path&) { std::filesystem::remove(p); }},
    {"DamagedDataPage",
     [](const std::filesystem::path& p, const std::filesystem::path&) {
         long root = 0, pageSize = 0;
         {
             RawFile raw(p);
             raw.exec("BEGIN");
             // Four hundred rows of 500 characters spread the table over many pages below its
             // root.
             for (int i = 0; i < 400; ++i)
                 raw.exec("INSERT INTO ZELT (F, Dosug) VALUES ('Ф" + std::to_string(i) + "', '" + repeat("x", 500) + "')");
             raw.exec("COMMIT");
             // The checkpoint moves the log into the main file, so the page overwritten below is
             // the one SQLite reads.
             raw.exec("PRAGMA wal_checkpoint(TRUNCATE)");
             root = std::stol(raw.scalar("SELECT rootpage FROM sqlite_master WHERE name = 'ZELT'"));
             pageSize = std::stol(raw.scalar("PRAGMA page_size"));
         }
         // The header, the schema and the metadata stay intact; the records' top page does not.
         std::mt19937 gen(866);
         std::string garbage(static_cast<size_t>(pageSize), '\0');
         for (char& b : garbage) b = static_cast<char>(gen() & 0xFF);
         std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
         // Pages are numbered from 1, so page root starts at (root - 1) * pageSize bytes.
         f.seekp((root - 1) * pageSize);
         f.write(garbage.data(), static_cast<std::streamsize>(garbage.size()));
     }},
};

void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

using BadFile = StoreCaseTest<BadFileCase>;

TEST_P(BadFile, FailsToOpenWithAnEngineErrorAndIsLeftAlone) {
    const auto file = fileOf(1);
    GetParam().spoil(file, dir());
    // Sidecar files left by the spoiling are removed, so the open sees only the main file.
    removeSidecars(file);
    const bool exists = std::filesystem::exists(file);
    // The bytes before the open, to show the open changed nothing.
    const std::string before = exists ? bytesOf(file) : std::string();
    Table& z = t(1);
    EXPECT_THROW(z.open(), EngineError);
    EXPECT_FALSE(z.active());
    // A table that failed to open refuses moves as well.
    EXPECT_THROW(z.first(), EngineError);
    // A missing file must not be created by the failed open.
    if (exists) EXPECT_EQ(bytesOf(file), before);
    else EXPECT_FALSE(std::filesystem::exists(file));
    // The rest of the tree is not disturbed.
    EXPECT_NO_THROW(t(2).open());
}

INSTANTIATE_TEST_SUITE_P(Cases, BadFile, ::testing::ValuesIn(kBadFiles), CaseName());

// ---------------------------------------------------------------------------------------------
// The set of table objects

// The main window destroys its table objects at shutdown; a detail must not reach a master that
// has already gone. Run in a child process so that a sanitizer's report fails only this test.
TEST(TableSetLifetime, DestroyingTheSetWithLinkedTablesIsSafe) {
    TempDir dir;
    createTableTree(dir.path(), kPassword);
    // The set is declared after the session, so it is destroyed first, with both linked tables
    // still open.
    EXPECT_EXIT(
        {
            {
                Session session(dir.path());
                session.addPassword(kPassword);
                TableSet set(session);
                set.table(1).open();
                set.table(2).open();
            }
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

// ---------------------------------------------------------------------------------------------
// What the store answers itself: its lookup indexes, counts and narrowing by a number

TEST_F(StoreTest, LookupIndexesAreAddedToAFileWithoutThemWhenItCanBeWritten) {
    const auto lookupIndexes = [&](int table) {
        RawFile raw(fileOf(table));
        // ESCAPE makes the underscore literal, since _ is a wildcard in LIKE. zelt_meta is left
        // out of the names.
        return raw.scalar("SELECT coalesce(group_concat(name), '') FROM (SELECT name FROM sqlite_master WHERE type = 'index' "
                          "AND name LIKE 'zelt!_%' ESCAPE '!' AND name <> 'zelt_meta' ORDER BY name)");
    };
    // New files have them: the deregistration date with the reason on the archive's minors only,
    // the occupation with the registration date on the live minors only.
    EXPECT_EQ(lookupIndexes(1), "zelt_DKDN,zelt_Sv,zelt_Zan");
    EXPECT_EQ(lookupIndexes(5), "zelt_DCcU,zelt_Sv");
    RawFile(fileOf(1)).exec("DROP INDEX zelt_Sv");
    Table& z = t(1);
    {
        // Held by another program: the file opens and works without the index.
        RawFile holder(fileOf(1));
        // BEGIN IMMEDIATE holds the file's write lock, so the open cannot add the dropped index
        // yet must still work.
        holder.exec("BEGIN IMMEDIATE");
        z.open();
        EXPECT_EQ(z.recordCount(), 0);
        holder.exec("ROLLBACK");
    }
    // The index is still missing after the lock is released, since it is added at opening.
    EXPECT_EQ(lookupIndexes(1), "zelt_DKDN,zelt_Zan");
    z.close();
    z.open();
    // The next open, with the file free, adds it back.
    EXPECT_EQ(lookupIndexes(1), "zelt_DKDN,zelt_Sv,zelt_Zan");
    RawFile(fileOf(5)).exec("DROP INDEX zelt_DCcU");
    t(5).open();
    // The archive's dropped index comes back on open too.
    EXPECT_EQ(lookupIndexes(5), "zelt_DCcU,zelt_Sv");
    // The store's own index is no order of the registry.
    EXPECT_THROW(z.setIndexName("zelt_Sv"), EngineError);
    // The refused name leaves no index chosen.
    EXPECT_EQ(z.indexName(), "");
}

// Counts of a list the table has not read whole agree with walking it, whatever the filter, and a
// number the filter compares with is found also where a foreign program stored it as a text.
TEST_F(StoreTest, CountsAndNumberNarrowingAgreeWithTheWalk) {
    Table& z = t(1);
    z.open();
    for (const char* f : {"Антонов", "Борисов", "Васин", "Гусев"}) add(z, {{"F", f}, {"Zan", "Школа"}});
    z.close();
    {
        RawFile raw(fileOf(1));
        raw.exec("UPDATE ZELT SET Sv = 7 WHERE F = 'Антонов'");
        raw.exec("UPDATE ZELT SET Sv = '7 дом' WHERE F = 'Борисов'");  // read as 7
        raw.exec("UPDATE ZELT SET Sv = 'семь' WHERE F = 'Васин'");     // read as 0
        raw.exec("UPDATE ZELT SET Sv = 8, Zan = NULL WHERE F = 'Гусев'");
    }
    z.open();
    struct Case {
        const char* filter;
        Strings shown;
    };
    // Sv=7 matches both the integer and the text '7 дом'. Sv=0 matches 'семь'. Zan<>Null leaves
    // out Гусев, whose Zan was set to NULL.
    const Case cases[] = {
        {"", {"Антонов", "Борисов", "Васин", "Гусев"}},
        {"Sv=7", {"Антонов", "Борисов"}},
        {"Sv=0", {"Васин"}},
        {"(Sv=8)and(Zan=Null)", {"Гусев"}},
        {"(Zan='Школа')and(Sv=7)", {"Антонов", "Борисов"}},
        {"Zan<>Null", {"Антонов", "Борисов", "Васин"}},
        {"Sv=9", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.filter);
        z.setFilterText(c.filter);
        z.setFiltered(true);
        EXPECT_EQ(z.recordCount(), static_cast<int>(c.shown.size()));  // counted before any walk
        // On an empty result eof is true at once; otherwise the cursor stands on the first record
        // shown.
        EXPECT_EQ(z.eof(), c.shown.empty());
        if (!c.shown.empty()) {
            EXPECT_EQ(z.asText("F"), c.shown.front());
        }
        EXPECT_EQ(walk(z, "F"), c.shown);
        // Counting again after the walk gives the same number.
        EXPECT_EQ(z.recordCount(), static_cast<int>(c.shown.size()));
    }
}

}  // namespace
}  // namespace zelt::store::testing
