// Entering records on the cards end to end: capitalisation and posting on leaving a control, the
// date of birth, pick lists, address copies, phrase menus and the operational-information boxes.
#include "app/main_window.h"
#include "app/main_window_layout.h"
#include "base/text.h"
#include "editing/note_files.h"
#include "editing/rich_text.h"
#include "script/script_runner.h"
#include "support/script_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <sstream>

namespace zelt {
namespace {

// Two minors, Sv 1 and 2, each with a note.
void seedTwoMinorsWithNotes(const std::filesystem::path& d) {
    // Each minor's note lives under ZELT in a file named after its Sv and is written as rich text,
    // so both notes load as ordinary saved notes.
    testing::seedRecords(d, 1, {{{"F", "Первый"}}, {{"F", "Второй"}}});
    std::ofstream(d / "ZELT/1.vrk", std::ios::binary) << editing::richTextFromPlain("заметка один");
    std::ofstream(d / "ZELT/2.vrk", std::ios::binary) << editing::richTextFromPlain("заметка два");
}

// Takes away the right to create files in the minors' folder. The table next to the notes keeps
// working with its log files already there, and the note of an empty view (Sv 0) exists, as after
// any earlier session.
void lockNoteFolder(const std::filesystem::path& folder) {
    // Opening in append mode creates each file if it is missing and never truncates one that
    // exists. This has to happen before the chmod, because afterwards nothing new can be created
    // there. Mode 0555 keeps reading and listing but takes away writing.
    for (const char* f : {"ZELT.db-wal", "ZELT.db-shm", "0.vrk"}) std::ofstream(folder / f, std::ios::app);
    ::chmod(folder.c_str(), 0555);
}

// Each test gets a fresh data folder. Scripts, list files and direct Application runs in one test
// all share that folder, so files written early are seen by everything later in the same test.
class EditingTest : public ::testing::Test {
protected:
    testing::DataDir dir;

    // The whole script runs against the fixture's folder, and its printed output comes back as one
    // string for exact or partial matching.
    std::string run(const std::string& script) { return testing::runScript(dir.path(), script); }

    // List files are cp1251 on disk.
    void writeList(const std::string& name, const std::string& utf8) {
        // The UTF-8 test text is converted to cp1251 and written in binary mode, so the "\r\n"
        // line ends and any missing final line end reach the file exactly as written.
        std::ofstream(dir / name, std::ios::binary) << cp1251FromUtf8(utf8);
    }
};

// Each case is typed into both a text edit and a combo box on a newly inserted minor. Only a
// lower-case first letter is raised, and "ё" is raised too. All-capitals text, a leading digit and
// a leading space all stay as typed.
TEST_F(EditingTest, LeavingAControlCapitalisesAndPosts) {
    struct Case {
        const char* typed;
        const char* stored;
    };
    // DBEdit1 is the minor's surname, DBComboBox1 his place of birth.
    for (const Case c : {Case{"иванов", "Иванов"}, Case{"ёжиков", "Ёжиков"}, Case{"ПЕТРОВ", "ПЕТРОВ"},
                         Case{"1-й", "1-й"}, Case{" сидоров", " сидоров"}}) {
        // Leaving the surname edit must post the insert. The script then prints the table's state,
        // the stored F, and the edit's display, and repeats the typing and leaving for the place
        // of birth, printing MR.
        const std::string out = run(std::string("click N49\nnavigate DBNavigator1 insert\nset DBEdit1 ") + c.typed +
                                    "\nevent DBEdit1 Exit\nstate Table1\ncurrent Table1 F\nshow DBEdit1\n"
                                    "set DBComboBox1 " + c.typed + "\nevent DBComboBox1 Exit\ncurrent Table1 MR\nstop\n");
        // "browse" rather than an insert state shows that the Exit event alone posted the new
        // record.
        EXPECT_NE(out.find("Table1: browse"), std::string::npos) << out;
        // The stored F, printed by "current", must be followed directly by the edit's show line,
        // so the table and the control hold the same capitalised text.
        EXPECT_NE(out.find(std::string("\n") + c.stored + "\nDBEdit1: \"" + c.stored + "\""), std::string::npos) << out;
        // The show line of DBEdit1 ends in "visible", so the line after it is the MR value stored
        // from the combo box, which has been through the same capitalisation.
        EXPECT_NE(out.find(std::string("visible\n") + c.stored + "\n"), std::string::npos) << out;
    }
}

// The card's edit of `field` of table object `source`, as the main window names it.
std::string cardEditOf(int source, const char* field) {
    // A fresh form model built with the main window's controls gives the same control names the
    // scripts use, without running the application.
    app::FormModel m;
    m.add("TForm1", app::ControlKind::Form, "");
    app::buildMainWindowControls(m);
    for (const auto& c : m.controls())
        if (c->kind == app::ControlKind::Edit && c->dataSource == source && c->field == field) return c->name;
    // The failure is non-fatal and the name comes back empty. The caller's script then addresses a
    // control with no name and fails on its own expectation.
    ADD_FAILURE() << "no edit of " << field;
    return {};
}

TEST_F(EditingTest, AValueAFieldCannotTakeIsToldByTheFieldsCaptionAndTheTableInWords) {
    // Both the minors' and the parents' tables get a current record, so the date edits have a
    // record to write into.
    testing::seedRecords(dir.path(), 1, {{{"F", "Первый"}}});
    testing::seedRecords(dir.path(), 9, {{{"Fm", "Первая"}}});
    struct Case {
        const char* reg;   // the register command
        int source;        // the card edit's table object
        const char* field;
        const char* prepare;  // what comes before the typing
        const char* shown;
    };
    // Every case types an impossible date (the 31st of February). The message must quote the text
    // and name the field's caption together with the table's description in words. The court table
    // has no seeded record, so that case inserts one before typing.
    const Case cases[] = {
        {"N49", 1, "DCcU", "",
         "error: \"31.02.2006\" не является датой (поле \"Дата снятия\", таблица несовершеннолетних)\n"},
        {"N49", 1, "DR", "",
         "error: \"31.02.2006\" не является датой (поле \"Дата рождения\", таблица несовершеннолетних)\n"},
        {"N49", 2, "DSud", "navigate DBNavigator2 insert\n",
         "error: \"31.02.2006\" не является датой (поле \"Дата\", суд несовершеннолетних)\n"},
        {"N50", 9, "DCcU", "",
         "error: \"31.02.2006\" не является датой (поле \"Дата снятия\", таблица родителей)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // The edit's name is looked up from its table object and field, so the test follows the
        // card's layout instead of a fixed control name.
        const std::string edit = cardEditOf(c.source, c.field);
        const std::string out = run(std::string("click ") + c.reg + "\n" + c.prepare + "set " + edit +
                                    " 31.02.2006\nevent " + edit + " Exit\n");
        // Equality with the whole output means the error is the only thing printed: the failed
        // Exit adds no other message.
        EXPECT_EQ(out, c.shown);
    }
}

TEST_F(EditingTest, AnOperationOnAClosedTableNamesTheTableInWords) {
    testing::seedRecords(dir.path(), 1, {{{"F", "Первый"}}});
    struct Case {
        const char* script;
        const char* shown;
    };
    // Each script ends with an operation on a table that is closed at that point. The message
    // names the table in words, not by its object name. The third case closes the table
    // explicitly, then reaches it through its navigator.
    const Case cases[] = {
        // Choosing the parents' register closes the minors' tables, live and archive.
        {"click N50\ntable Table1 first\n", "error: Таблица несовершеннолетних: операция невозможна на закрытой таблице\n"},
        {"click N50\ntable Table6 first\n", "error: Суд несовершеннолетних, архив: операция невозможна на закрытой таблице\n"},
        {"click N49\ntable Table3 close\nnavigate DBNavigator3 insert\n",
         "error: Комиссия несовершеннолетних: операция невозможна на закрытой таблице\n"},
        {"click N49\ntable Table35 first\n", "error: Архив прочих: операция невозможна на закрытой таблице\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        // SCOPED_TRACE puts the failing script into the report, because all cases share one
        // assertion.
        EXPECT_EQ(run(c.script), c.shown);
    }
}

TEST_F(EditingTest, LeavingAnEmptyControlNeitherEditsNorPosts) {
    // There is no record at all, so the Exit has nothing to capitalise or post.
    const std::string out = run("click N49\nevent DBEdit1 Exit\nstate Table1\n");
    // Zero records, browse state, and both eof and bof show that leaving the empty control neither
    // inserted nor posted.
    EXPECT_EQ(out, "Table1: browse, records 0, row 0, eof, bof, filter \"\" off, index \"\"\n");
}

TEST_F(EditingTest, DateOfBirthStoresTheAgeOnLeaving) {
    // Each Exit from the date edit stores an age in L. Clearing the date and leaving again does
    // not blank L: the second expected line has an empty DR and an L of 106.
    const std::string out = run(
        "click N49\nnavigate DBNavigator1 insert\nset DBEdit1 Орлов\nevent DBEdit1 Exit\n"
        "set DBEdit4 01.06.1990\nevent DBEdit4 Exit\ncurrent Table1 F DR L\n"
        "set DBEdit4 \nevent DBEdit4 Exit\ncurrent Table1 DR L\n");
    EXPECT_EQ(out, "Орлов\t01.06.1990\t16\n\t106\n");
}

TEST_F(EditingTest, PickListsFillTheComboBoxesInLoadOrder) {
    writeList("gorod.vrk", "Кимры\r\n\r\nТверь");  // an empty line is an empty value; no final line end
    writeList("stat_rod_p.vrk", "Работает\r\n");
    writeList("zan_p.vrk", "Школа\r\nРабота\r\nНе занят\r\n");  // the occupation list keeps its file order
    // Start-up alone runs here, and the only command asks about the street list.
    const std::string out = run("exists ul.vrk\n");
    EXPECT_EQ(out, "exists: ul.vrk (0 bytes)\n");  // created empty at start-up, and the later files still read
    std::ostringstream items;
    {
        std::ostringstream sink;
        // The runner is scoped so it and its output sink are gone before the Application below
        // starts on the same folder.
        script::ScriptRunner runner(dir.path(), sink);
        std::istringstream in("start\n");
        runner.run(in);
    }
    app::FormModel model;
    testing::RecordingUi ui;
    app::FixedClock clock(40000);
    app::Application a(dir.path(), ui, clock);
    // start() reads the pick-list files, and the boxes' items are then checked on the started
    // model.
    a.start();
    // The minors' card holds its lists sorted; the institutions' card keeps the file's order.
    EXPECT_EQ(a.model().get("DBComboBox1").items, (std::vector<std::string>{"", "Кимры", "Тверь"}));
    // The same town file fills this box in file order, so the empty value stays between the two
    // towns.
    EXPECT_EQ(a.model().get("DBComboBox51").items, (std::vector<std::string>{"Кимры", "", "Тверь"}));
    EXPECT_EQ(a.model().get("DBComboBox48").items, (std::vector<std::string>{"Школа", "Работа", "Не занят"}));
    // No file was written for this box's list, so it has no items.
    EXPECT_TRUE(a.model().get("DBComboBox4").items.empty());
    EXPECT_EQ(a.model().get("DBComboBox9").items, (std::vector<std::string>{"Работает"}));
    // The sex box's two items do not come from any file written here.
    EXPECT_EQ(a.model().get("DBComboBox26").items, (std::vector<std::string>{"М", "Ж"}));
}

TEST_F(EditingTest, ListFileThatCannotBeReadKeepsTheListsReadBeforeIt) {
    writeList("gorod.vrk", "Кимры\r\n\r\nТверь\r\n");
    writeList("obl.vrk", "Тверская\r\n");
    writeList("stat_rod_p.vrk", "Работает\r\n");
    // A folder in place of the street list can be opened as a path but not read as a file. This is
    // the failure this test needs.
    std::filesystem::create_directory(dir / "ul.vrk");  // opens, but cannot be read
    // An empty script still runs start-up, so the read error is printed with no command at all.
    EXPECT_EQ(run(""), "error: Ошибка ввода-вывода: не удаётся прочитать файл ul.vrk\n");
    testing::RecordingUi ui;
    app::FixedClock clock(40000);
    app::Application a(dir.path(), ui, clock);
    a.start();
    // Exactly one message is shown: the failed read stops the loading instead of reporting each
    // later list.
    EXPECT_EQ(ui.shown, (std::vector<std::string>{"error: Ошибка ввода-вывода: не удаётся прочитать файл ul.vrk"}));
    using Items = std::vector<std::string>;
    EXPECT_EQ(a.model().get("DBComboBox1").items, (Items{"", "Кимры", "Тверь"}));
    EXPECT_EQ(a.model().get("DBComboBox51").items, (Items{"Кимры", "", "Тверь"}));
    // This list file was missing and comes before the street list in load order, so it was created
    // empty and its box filled with nothing.
    EXPECT_EQ(a.model().get("DBComboBox8").items, Items{});  // m_uch_p.vrk was created empty
    // One region file feeds both region boxes, and both were filled before the failing read.
    for (const char* region : {"DBComboBox2", "DBComboBox50"}) EXPECT_EQ(a.model().get(region).items, Items{"Тверская"}) << region;
    // The street file and every later one stay unread.
    for (const char* later : {"DBComboBox4", "DBComboBox9", "DBComboBox47"}) EXPECT_TRUE(a.model().get(later).items.empty()) << later;
    // This file would have been created empty had loading reached it. Its absence shows loading
    // stopped at the street list.
    EXPECT_FALSE(std::filesystem::exists(dir / "osnccu_p.vrk"));
    // The sex box's fixed items are set even though loading ended early.
    EXPECT_EQ(a.model().get("DBComboBox26").items, (Items{"М", "Ж"}));
}

TEST_F(EditingTest, LabelsOpenTheirListFilesInTheEditor) {
    // A double-click and a plain click both open the label's own list file by name, and each
    // opening prints one "editor:" line in the order given.
    EXPECT_EQ(run("event Label5 DblClick\nclick Label31\nevent Label216 DblClick\n"),
              "editor: gorod.vrk\neditor: osnccu_p.vrk\neditor: dmpko_r.vrk\n");
}

TEST_F(EditingTest, FathersRegistrationCopiesTheMothersEmptyValuesIncluded) {
    // GroupBox14 copies the mother's registration over the father's.
    const std::string out = run(
        "click N50\nnavigate DBNavigator5 insert\ntable Table9 post\n"
        "table Table9 edit\nfield Table9 ORo Старая\nfield Table9 KRo 9\ntable Table9 post\n"
        "table Table9 edit\nfield Table9 ORm Тверская обл.\nfield Table9 URm Мира\ntable Table9 post\n"
        "event GroupBox14 DblClick\nstate Table9\ncurrent Table9 ORo GRo URo DomRo KRo\n");
    // Browse state shows the copy was posted, not left in edit.
    EXPECT_NE(out.find("Table9: browse"), std::string::npos) << out;
    EXPECT_NE(out.find("Тверская обл.\t\tМира\t\t\n"), std::string::npos) << out;
}

TEST_F(EditingTest, ResidenceCopyOnAnEmptyTableInsertsAMinor) {
    // With no minor in the table, the copy must insert one. The new record gets N 1 and Sv 1, and
    // PrO stays empty because there was nothing to copy.
    const std::string out = run("click N49\nevent GroupBox2 DblClick\nstate Table1\ncurrent Table1 N Sv PrO\n");
    EXPECT_EQ(out, "Table1: browse, records 1, row 1, filter \"\" off, index \"\"\n1\t1\t\n");
}

TEST_F(EditingTest, PhraseMenusListTheFileInReverseAndAddLines) {
    writeList("pr_kdn_p.vrk", "Кража\r\n-\r\nДрака\r\nПобег\r\n");
    // The minor is inserted and posted by leaving the surname edit. Then two phrases are chosen
    // one after the other from the reasons menu.
    const std::string out = run(
        "click N49\nnavigate DBNavigator1 insert\nset DBEdit1 Фролов\nevent DBEdit1 Exit\n"
        "popup PopupMenu21\nchoose PopupMenu21 Драка\nchoose PopupMenu21 Побег\ncurrent Table1 PKDN\n");
    // The menu lists the file's lines last to first, "-" included as an item. Each chosen phrase
    // becomes a line of PKDN, joined by "\r\n" with no line end after the last.
    EXPECT_EQ(out, "menu PopupMenu21: Побег | Драка | - | Кража\nДрака\r\nПобег\n");
}

TEST_F(EditingTest, EmptyPhraseFileGivesAnEmptyMenuReadAgainNextTime) {
    // No phrase file exists yet, so the menu opens with no items.
    const std::string out = run("popup PopupMenu11\n");
    EXPECT_EQ(out, "menu PopupMenu11:\n");
    writeList("st_sud_p.vrk", "ст. 158\r\n");
    // The second run's menu lists the file written between the two runs.
    EXPECT_EQ(run("popup PopupMenu11\n"), "menu PopupMenu11: ст. 158\n");
}

TEST_F(EditingTest, PhraseForAMinorWithoutCommissionProceedingsInsertsOne) {
    writeList("mera_kom_p.vrk", "Предупреждение\r\n");
    writeList("mera_pkos_p.vrk", "Условное осуждение с испытательным сроком на два года и шесть месяцев\r\n");
    // The surname is typed but never left, so the minor is still being inserted when the
    // commission phrase is chosen.
    const std::string out = run(
        "click N49\nnavigate DBNavigator1 insert\nset DBEdit1 Зайцев\n"  // still being inserted
        "popup PopupMenu14\nchoose PopupMenu14 Предупреждение\n"
        "dump Table1 N Sv F\ndump Table3 Sv MeraProt StProt\n"
        "popup PopupMenu22\nchoose PopupMenu22 Условное осуждение с испытательным сроком на два года и шесть месяцев\n"
        "dump Table2 Sv MeraSud\n");
    // Choosing the commission phrase posts the minor (N 1, Sv 1) and inserts a commission record
    // for Sv 1 holding the phrase, with StProt empty. The court phrase is then stored on a court
    // record of the same Sv.
    EXPECT_EQ(out,
              "menu PopupMenu14: Предупреждение\n"
              "1\t1\tЗайцев\n"
              "1\tПредупреждение\t\n"
              "menu PopupMenu22: Условное осуждение с испытательным сроком на два года и шесть месяцев\n"
              "1\tУсловное осуждение с испытательным сроко\n");  // cut to the edit's 40 characters
}

TEST_F(EditingTest, NoteFilesAreCreatedLoadedAndSavedAtomically) {
    // The minor is posted through the navigator, so no Exit from a note box has happened yet. The
    // note text is then typed into the first box and left, and the second box is shown before and
    // after moving to the first record.
    const std::string out = run(
        "click N49\nnavigate DBNavigator1 insert\nset DBEdit1 Белов\nnavigate DBNavigator1 post\n"
        "exists ZELT\\1.vrk\n"
        "event RichEdit1 Change Живёт с бабушкой.\\r\\nУчится хорошо.\nevent RichEdit1 Exit\n"
        "show RichEdit2\nnavigate DBNavigator1 first\nshow RichEdit2\n");
    EXPECT_EQ(out,
              "missing: ZELT\\1.vrk\n"  // posting moves to no other record: the box's save creates it
              "RichEdit2: \"\" visible\n"  // the other box shows the text after the next load
              "RichEdit2: \"Живёт с бабушкой.\r\nУчится хорошо.\" visible\n");
    // The saved file starts with the rich-text header, names its font, and reads back to exactly
    // the typed text with "\r\n" intact.
    const std::string bytes = testing::readFile(dir / "ZELT/1.vrk");
    EXPECT_EQ(bytes.rfind("{\\rtf1", 0), 0u);
    EXPECT_NE(bytes.find("Microsoft Sans Serif"), std::string::npos);
    EXPECT_EQ(editing::readNote(bytes).text, "Живёт с бабушкой.\r\nУчится хорошо.");
    // No side file with the "~tmp" suffix is left next to the note after the save.
    EXPECT_FALSE(std::filesystem::exists(dir / "ZELT/1.vrk.~tmp"));

    // The reports read the same text back.
    testing::RecordingUi ui;
    app::FixedClock clock(40000);
    app::Application a(dir.path(), ui, clock);
    a.start();
    // With the minors' table on its first record, the reports' note reader returns the same text
    // the card saved.
    a.mainWindow().table(1).first();
    EXPECT_EQ(editing::notePlainText(a.mainWindow().tables(), 1), "Живёт с бабушкой.\r\nУчится хорошо.");
}

TEST_F(EditingTest, InstitutionNoteIsPlainCp1251Text) {
    // The institution is posted through its navigator before its note box is typed into and left,
    // so the note has a record to belong to.
    run("click N154\nnavigate DBNavigator11 insert\nset DBEdit95 Школа № 5\nnavigate DBNavigator11 post\n"
        "event RichEdit10 Change Директор: Иванова\nevent RichEdit10 Exit\n");
    // The file holds only the typed text as cp1251 bytes, with no rich-text header and no line
    // end.
    EXPECT_EQ(testing::readFile(dir / "Uch/1.vrk"), "\xC4\xE8\xF0\xE5\xEA\xF2\xEE\xF0: \xC8\xE2\xE0\xED\xEE\xE2\xE0");
}

TEST(NoteFiles, NoteThatCannotBeReadIsNeitherPassedOffNorOverwritten) {
    // The read error names the file without its folder; the create error names it with its folder.
    const char* const unreadable = "error: Не удаётся прочитать файл 2.vrk\n";
    const char* const uncreatable = "error: Не удаётся создать файл ZELT\\2.vrk\n";
    struct Case {
        const char* what;
        void (*spoil)(const std::filesystem::path& note);
        std::string errors;  // the start-up's walk ends on minor 2, then each move there fails
    };
    // Each case spoils minor 2's note in its own way: no permissions at all, a folder where the
    // file should be, or a missing file in a folder that cannot be written. The last case fails on
    // creating the note, not on reading it.
    const Case cases[] = {
        {"no permission to read", [](const std::filesystem::path& n) { ::chmod(n.c_str(), 0); },
         std::string(unreadable) + unreadable},
        {"a folder in the note's place",
         [](const std::filesystem::path& n) {
             std::filesystem::remove(n);
             std::filesystem::create_directory(n);
         },
         std::string(unreadable) + unreadable},
        {"missing in a folder the user may not write",
         [](const std::filesystem::path& n) {
             std::filesystem::remove(n);
             lockNoteFolder(n.parent_path());
         },
         // The register's statistics pass minor 2 as well.
         std::string(uncreatable) + uncreatable + uncreatable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh folder, so one case's spoilt note or locked folder cannot affect
        // the next.
        testing::DataDir d;
        seedTwoMinorsWithNotes(d.path());
        const std::filesystem::path note = d / "ZELT/2.vrk";
        // The original bytes of both notes are kept, to prove afterwards that neither was
        // overwritten.
        const std::string first = testing::readFile(d / "ZELT/1.vrk");
        const std::string second = testing::readFile(note);
        c.spoil(note);
        // The file type after spoiling (regular, directory or not found) is recorded, so the
        // note's state can be compared after the run.
        const std::filesystem::file_type spoilt = std::filesystem::status(note).type();
        // The script moves to minor 2, leaves the first note box, shows both boxes, types and
        // leaves, then returns to minor 1. The command runs unprivileged so the permission changes
        // take effect.
        const std::string out = testing::runScriptUnprivileged(
            d.path(),
            "click N49\ntable Table1 first\ntable Table1 last\nevent RichEdit1 Exit\n"
            "show RichEdit1\nshow RichEdit2\n"
            "event RichEdit1 Change чужой текст\nevent RichEdit1 Exit\nshow RichEdit1\n"
            "table Table1 first\nshow RichEdit1\n");
        ::chmod((d / "ZELT").c_str(), 0755);
        // Under minor 2 both boxes are empty and read-only, and typing there leaves the box empty.
        // Back on minor 1 its own note shows again, editable.
        EXPECT_EQ(out, c.errors +
                           "RichEdit1: \"\" visible read-only\n"  // minor 1's note no longer shows under minor 2
                           "RichEdit2: \"\" visible read-only\n"
                           "RichEdit1: \"\" visible read-only\n"  // and nothing typed or left there is saved
                           "RichEdit1: \"заметка один\" visible\n");
        // Minor 1's note is byte for byte as before, so the Exit under minor 2 did not write the
        // text left in the box over it.
        EXPECT_EQ(testing::readFile(d / "ZELT/1.vrk"), first);
        // A directory stays a directory and a missing note stays missing, so nothing was created
        // in the note's place.
        EXPECT_EQ(std::filesystem::status(note).type(), spoilt);
        // Only a regular file can be compared, once its read permission is given back.
        if (spoilt != std::filesystem::file_type::regular) continue;
        ::chmod(note.c_str(), 0644);
        EXPECT_EQ(testing::readFile(note), second);
    }
}

// Start-up makes the minors' notes before it refreshes their ages, all at once; a note that cannot
// be made still ends the refresh at its own record, with the ages before it refreshed.
TEST(NoteFiles, StartUpRefreshStopsAtTheMinorWhoseNoteCannotBeMade) {
    testing::DataDir d;
    // Three minors with dates of birth. Only the first gets a note, and the locked folder then
    // blocks creating the second one's note.
    testing::seedRecords(d.path(), 1, {{{"F", "Первый"}, {"DR", "01.01.2000"}},
                                       {{"F", "Второй"}, {"DR", "01.01.2001"}},
                                       {{"F", "Третий"}, {"DR", "01.01.2002"}}});
    std::ofstream(d / "ZELT/1.vrk", std::ios::binary) << editing::richTextFromPlain("заметка один");
    lockNoteFolder(d / "ZELT");
    // The script only dumps names and ages, so everything else in the output comes from start-up.
    const std::string out = testing::runScriptUnprivileged(d.path(), "dump Table1 F L\n");
    ::chmod((d / "ZELT").c_str(), 0755);
    // The first minor's age is refreshed. The failure on the second minor's note leaves its own
    // age and all later ages unrefreshed.
    EXPECT_EQ(out, "error: Не удаётся создать файл ZELT\\2.vrk\n"
                   "Первый\t6\n"
                   "Второй\t\n"
                   "Третий\t\n");
    // No note is attempted for the third minor after the second one fails.
    EXPECT_FALSE(std::filesystem::exists(d / "ZELT/3.vrk"));
}

TEST(NoteFiles, NoteRemovedWhileTheProgramRunsIsMadeAgainWhenItsRecordShows) {
    testing::DataDir d;
    seedTwoMinorsWithNotes(d.path());
    testing::RecordingUi ui;
    app::FixedClock clock(40000);
    app::Application a(d.path(), ui, clock);
    a.start();
    // The click and each move go through dispatch, as the application's own events would.
    a.dispatch([&] { a.model().fire("N49", "Click"); });
    store::Table& minors = a.mainWindow().table(1);
    a.dispatch([&] { minors.last(); });
    // Moving to the last minor loads its note into the first note box.
    EXPECT_EQ(a.model().get("RichEdit1").text, "заметка два");
    // Another program takes the note away; the program has seen it and does not look again
    // until the note is read.
    std::filesystem::remove(d / "ZELT/2.vrk");
    // Leaving minor 2 and coming back makes the card show that minor's note again, after the file
    // was removed.
    a.dispatch([&] { minors.first(); });
    a.dispatch([&] { minors.last(); });
    // The box is empty and still editable, unlike a note that cannot be read.
    EXPECT_EQ(a.model().get("RichEdit1").text, "");
    EXPECT_FALSE(a.model().get("RichEdit1").readOnly);
    // The stream part is evaluated only when the expectation fails, which is when ui.shown has a
    // first element to print.
    EXPECT_TRUE(ui.shown.empty()) << ui.shown.front();
    // The removed note exists again, as an empty file.
    EXPECT_EQ(testing::readFile(d / "ZELT/2.vrk"), "");
}

TEST(NoteFiles, NoteTheUserMayNotWriteStaysAsItIs) {
    struct Case {
        const char* what;
        void (*protect)(const std::filesystem::path& dir);
    };
    // Either the note itself is read-only, or its folder is locked so no replacement file can be
    // made next to it.
    const Case cases[] = {
        {"read-only note", [](const std::filesystem::path& d) { ::chmod((d / "ZELT/2.vrk").c_str(), 0444); }},
        {"note in a folder the user may not write", [](const std::filesystem::path& d) { lockNoteFolder(d / "ZELT"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::DataDir d;
        seedTwoMinorsWithNotes(d.path());
        const std::string second = testing::readFile(d / "ZELT/2.vrk");
        c.protect(d.path());
        // The new text is typed into minor 2's note and the box is left, which attempts the save.
        const std::string out = testing::runScriptUnprivileged(
            d.path(), "click N49\ntable Table1 last\nevent RichEdit1 Change новый текст\nevent RichEdit1 Exit\n"
                      "show RichEdit1\n");
        ::chmod((d / "ZELT").c_str(), 0755);
        // The write error is shown, and the box keeps the typed text instead of falling back to
        // the stored note.
        EXPECT_NE(out.find("error: Не удаётся записать файл 2.vrk\nRichEdit1: \"новый текст\" visible\n"),
                  std::string::npos)
            << out;
        // The note on disk still holds its original bytes, and no "~tmp" side file is left behind.
        EXPECT_EQ(testing::readFile(d / "ZELT/2.vrk"), second);
        EXPECT_FALSE(std::filesystem::exists(d / "ZELT/2.vrk.~tmp"));
    }
}

TEST_F(EditingTest, SavedNoteKeepsItsPermissions) {
    seedTwoMinorsWithNotes(dir.path());
    ::chmod((dir / "ZELT/1.vrk").c_str(), 0600);
    run("click N49\ntable Table1 first\nevent RichEdit1 Change новый текст\nevent RichEdit1 Exit\n");
    EXPECT_EQ(editing::readNote(testing::readFile(dir / "ZELT/1.vrk")).text, "новый текст");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "ZELT/1.vrk").c_str(), &st), 0);
    // Only the permission bits are compared. The file-type bits in st_mode are masked off.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST_F(EditingTest, DamagedRichTextNoteIsShownAndSavedWhole) {
    // The "\bin" control announces far more bytes than the file holds, so the text after it cannot
    // be read as rich text.
    const std::string damaged = "{\\rtf1\\ansi first part \\bin99999999 second part that matters\\par}";
    testing::seedRecords(dir.path(), 1, {{{"F", "Первый"}}});
    std::ofstream(dir / "ZELT/1.vrk", std::ios::binary) << damaged;
    const std::string out = run("click N49\nshow RichEdit1\nevent RichEdit1 Exit\n");
    // The box shows the whole file as it stands, header and controls included.
    EXPECT_EQ(out, "RichEdit1: \"" + damaged + "\" visible\n");
    const editing::NoteText saved = editing::readNote(testing::readFile(dir / "ZELT/1.vrk"));
    // Leaving the box saves the shown text as rich text, so reading the file back gives the whole
    // damaged string as the text.
    EXPECT_TRUE(saved.wasRichText);
    EXPECT_EQ(saved.text, damaged);
}

TEST(CancelledTyping, IsNeverStoredIntoThisRecordOrAnother) {
    struct Case {
        const char* what;
        const char* typing;  // on the first minor
        const char* control;
        const char* cancel;
    };
    // The name is typed and then cancelled by the navigator or directly on the table. A refused
    // date is cancelled after its failed Exit. The last case cancels a new minor's insert while
    // its name is typed.
    const Case cases[] = {
        {"name, navigator", "set DBEdit2 имя_первого\n", "DBEdit2", "navigate DBNavigator1 cancel"},
        {"name, table", "set DBEdit2 имя_первого\n", "DBEdit2", "table Table1 cancel"},
        {"a date the field refused", "set DBEdit4 abc\nevent DBEdit4 Exit\n", "DBEdit4", "navigate DBNavigator1 cancel"},
        {"name of a new minor", "navigate DBNavigator1 insert\nset DBEdit2 имя_нового\n", "DBEdit2",
         "navigate DBNavigator1 cancel"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::DataDir d;
        const std::string out = testing::runScript(
            d.path(), std::string("click N49\nset DBEdit1 первый\nevent DBEdit1 Exit\n"
                                  "navigate DBNavigator1 insert\nset DBEdit1 второй\nevent DBEdit1 Exit\n"
                                  "table Table1 first\n") +
                          c.typing + c.cancel + "\nshow " + c.control +
                          "\ntable Table1 last\nevent DBEdit1 Exit\nset DBEdit1 Второй\nevent DBEdit1 Exit\n"
                          "table Table1 first\nevent DBEdit1 Exit\ndump Table1 F I DR\n");
        // What the cancel left: the control shows the stored record, and every later post succeeds.
        const std::string after = out.substr(out.find(std::string(c.control) + ": "));
        EXPECT_EQ(after, std::string(c.control) + ": \"\" visible\nПервый\t\t\nВторой\t\t\n");
    }
}

}  // namespace
}  // namespace zelt
