// Merging the transfer copy into the local tables, end to end through the script driver: who is
// found, what is carried, details and note files, the archives, the filters, and files from
// outside that are damaged or of another layout.
#include "app/main_window.h"
#include "editing/record_hooks.h"
#include "store/safety_copy.h"
#include "store/table_set.h"
#include "support/script_support.h"
#include "support/test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

namespace zelt {
namespace {

using testing::Fields;
namespace fs = std::filesystem;

// Each test gets its own data directory; the helpers seed tables, write note files, run scripts
// through the driver and read back what the tables hold.
class TransferTest : public ::testing::Test {
protected:
    testing::DataDir dir;

    // `table` is the table object number, as the scripts' TableN names use it.
    void seed(int table, const std::vector<Fields>& records) { testing::seedRecords(dir.path(), table, records); }
    // Returns the driver's whole output text, which the tests compare or search.
    std::string run(const std::string& script) { return testing::runScript(dir.path(), script); }
    // Parent folders are made first, so notes can be placed under folders that the seeding did not
    // create. Binary mode writes the text byte for byte.
    void note(const std::string& rel, const std::string& text) {
        fs::create_directories((dir / rel).parent_path());
        std::ofstream(dir / rel, std::ios::binary) << text;
    }
    // A missing note reads as "(none)", so an absent file is checked by comparing strings rather
    // than failing inside readFile.
    std::string noteText(const std::string& rel) {
        return fs::exists(dir / rel) ? testing::readFile(dir / rel) : std::string("(none)");
    }
    // The texts of `fields` of every stored record of table object `table`, in counter order, one
    // line each, with every master link lifted.
    std::string stored(int table, const std::vector<std::string>& fields) { return storedIn(dir.path(), table, fields); }
    // Static and given a directory, so the same reading works on a safety copy's folder as well as
    // on the data directory.
    static std::string storedIn(const fs::path& where, int table, const std::vector<std::string>& fields) {
        store::Session s(where);
        s.addPassword(app::kTablePassword);
        store::TableSet tables(s);
        // All data sources of objects 1 to 48 are disabled before the table is opened.
        for (int n = 1; n <= 48; ++n) tables.dataSource(n).setEnabled(false);
        store::Table& t = tables.table(table);
        t.open();
        std::string out;
        for (t.first(); !t.eof(); t.next()) {
            // Fields are joined by tabs with none before the first: fields {"Sv","MeraSud"} give
            // lines such as "1\tУсловно".
            for (size_t i = 0; i < fields.size(); ++i) out += (i ? "\t" : "") + t.asText(fields[i]);
            out += "\n";
        }
        return out;
    }
    // The transfer run from the minors' register, with what the tables hold afterwards.
    std::string transfer(const std::string& after) { return run("click N49\nanswer yes\nclick N124\n" + after); }
};

// The two lines every run answered yes begins with: the confirmation, then the TForm7 window
// shown.
const char* const kConfirm = "confirm Подтвердите!: Перенести данные? -> yes\nwindow: TForm7\n";

// With a live minor but no transferred records, the minors' table comes back open on its one
// record and the other tables end closed.
TEST_F(TransferTest, EmptyTransferTreeReopensTheShownRegister) {
    seed(1, {{{"F", "Свой"}, {"I", "Иван"}}});
    const std::string out = transfer(
        "show TForm7\nstate Table1\nstate Table5\nstate Table9\nstate Table33\nstate Table17\ndump Table1 F\n");
    EXPECT_EQ(out, std::string(kConfirm) +
                       "TForm7: \"Перенос данных в БД\" hidden\n"
                       "Table1: browse, records 1, row 1, bof, filter \"\" off, index \"\"\n"
                       "Table5: browse, records 0, row 0, eof, bof, filter \"\" off, index \"\"\n"
                       "Table9: closed, filter \"\" off, index \"\"\n"
                       "Table33: closed, filter \"\" off, index \"\"\n"
                       "Table17: closed, filter \"\" off, index \"\"\n"
                       "Свой\n");
}

// Started from N50, the merge ends with Table13 open and Table1 and Table33 closed.
TEST_F(TransferTest, FamiliesTabReopensTheFamilies) {
    const std::string out = run("click N50\nanswer yes\nclick N124\nstate Table1\nstate Table13\nstate Table33\n");
    EXPECT_NE(out.find("Table1: closed"), std::string::npos) << out;
    EXPECT_NE(out.find("Table13: browse"), std::string::npos) << out;
    EXPECT_NE(out.find("Table33: closed"), std::string::npos) << out;
}

// Started from N154, every merged table ends closed, while Table41, opened by that tab, keeps its
// record open.
TEST_F(TransferTest, InstitutionsTabReopensNothing) {
    seed(41, {{{"Naim", "Школа 1"}}});
    seed(17, {{{"F", "Чужой"}, {"I", "Пётр"}}});
    std::string script = "click N154\nanswer yes\nclick N124\n";
    for (int n : {1, 2, 5, 9, 13, 17, 33, 35, 41}) script += "state Table" + std::to_string(n) + "\n";
    const std::string out = run(script);
    // Every table the merge touched is closed; the institutions' own tables are as they were.
    for (int n : {1, 2, 5, 9, 13, 17, 33, 35})
        EXPECT_NE(out.find("Table" + std::to_string(n) + ": closed"), std::string::npos) << n << "\n" << out;
    // The trailing comma keeps "records 1" from also matching "records 10".
    EXPECT_NE(out.find("Table41: browse, records 1,"), std::string::npos) << out;
    // A transferred minor in table 1 shows that the merge ran, although nothing was reopened.
    EXPECT_EQ(stored(1, {"F"}), "Чужой\n");  // the merge itself ran
}

// Answering no leaves only the confirmation line: no window is shown and the dump lists nothing.
TEST_F(TransferTest, AnswerNoChangesNothing) {
    seed(17, {{{"F", "Чужой"}, {"I", "Пётр"}}});
    const std::string out = run("click N49\nanswer no\nclick N124\ndump Table1 F\n");
    EXPECT_EQ(out, "confirm Подтвердите!: Перенести данные? -> no\n");
}

// The transferred Ivan is found by name, patronymic and birth date, while Oleg, who has the same
// patronymic and date, is not. The live N and Sv stay, and surname and Zan are taken.
TEST_F(TransferTest, MinorFoundByNamePatronymicAndBirthDateTakesEverything) {
    seed(1, {{{"F", "Старый"}, {"I", "Иван"}, {"O", "Иванович"}, {"DR", "01.02.1990"}, {"Zan", "Школа"}},
             {{"F", "Другой"}, {"I", "Олег"}, {"O", "Иванович"}, {"DR", "01.02.1990"}}});
    // Live Sv 1 has two court records; after the merge they are replaced by the one record of
    // transferred Sv 5, and the record of Sv 2 stays.
    seed(2, {{{"Sv", "1"}, {"MeraSud", "Штраф"}}, {{"Sv", "1"}, {"MeraSud", "Арест"}}, {{"Sv", "2"}, {"MeraSud", "Чужое"}}});
    note("ZELT/1.vrk", "{\\rtf1 old}");
    note("ZELT/2.vrk", "{\\rtf1 other}");
    // In the transfer copy the same minor is Sv 5, with a new surname, one court record and a note.
    seed(17, {{{"Sv", "5"}, {"F", "Новый"}, {"I", "Иван"}, {"O", "Иванович"}, {"DR", "01.02.1990"}, {"Zan", "Работа"}},
              {{"Sv", "6"}, {"F", "Пришлый"}, {"I", "Яков"}, {"O", "Петрович"}, {"DR", "03.04.1991"}}});
    // Tables 18 and 20 are the transferred counterparts of 2 and 4: the new minor Sv 6 becomes Sv
    // 3 there, as stored(4) shows.
    seed(18, {{{"Sv", "5"}, {"MeraSud", "Условно"}}, {{"Sv", "6"}, {"MeraSud", "Предупреждение"}}});
    seed(20, {{{"Sv", "6"}, {"SubProf", "ПДН"}}});
    note("Perenos/ZELT/5.vrk", "{\\rtf1 new}");
    note("Perenos/ZELT/6.vrk", "{\\rtf1 came}");
    const std::string out = transfer("dump Table1 N Sv F I Zan\n");
    EXPECT_EQ(out, std::string(kConfirm) +
                       "1\t1\tНовый\tИван\tРабота\n"  // keeps N and Sv, takes the surname
                       "2\t2\tДругой\tОлег\t\n"
                       "3\t3\tПришлый\tЯков\t\n");
    // Transferred Sv 5 maps onto live Sv 1, so its note replaces 1.vrk.
    EXPECT_EQ(noteText("ZELT/1.vrk"), "{\\rtf1 new}");
    EXPECT_EQ(noteText("ZELT/2.vrk"), "{\\rtf1 other}");
    // The appended minor takes counter 3, so his note lands as 3.vrk.
    EXPECT_EQ(noteText("ZELT/3.vrk"), "{\\rtf1 came}");
    EXPECT_EQ(noteText("Perenos/ZELT/5.vrk"), "{\\rtf1 new}");  // the transfer copy stays as it was
    EXPECT_EQ(stored(2, {"Sv", "MeraSud"}), "1\tУсловно\n2\tЧужое\n3\tПредупреждение\n");  // in Sv order
    EXPECT_EQ(stored(4, {"Sv", "SubProf"}), "3\tПДН\n");
}

// No Perenos note exists for the matched minor, so his live note is not touched.
TEST_F(TransferTest, MatchedMinorWithoutATransferredNoteKeepsHisOwn) {
    seed(1, {{{"F", "Свой"}, {"I", "Иван"}, {"DR", "01.02.1990"}}});
    note("ZELT/1.vrk", "{\\rtf1 operational}");
    seed(17, {{{"F", "Свой"}, {"I", "Иван"}, {"DR", "01.02.1990"}, {"Zan", "Школа"}}});
    transfer("");
    EXPECT_EQ(noteText("ZELT/1.vrk"), "{\\rtf1 operational}");
}

// The transfer folder is renamed to lower case and the extensions are spelt in mixed case; notes
// are still found. Sv 7 has no note, so no 3.vrk appears.
TEST_F(TransferTest, TransferredNotesAreFoundWhateverTheCaseOfTheirNames) {
    seed(1, {{{"F", "Свой"}, {"I", "Иван"}, {"DR", "01.02.1990"}}});
    note("ZELT/1.vrk", "{\\rtf1 operational}");
    seed(17, {{{"Sv", "5"}, {"F", "Свой"}, {"I", "Иван"}, {"DR", "01.02.1990"}},
              {{"Sv", "6"}, {"F", "Новый"}, {"I", "Яков"}, {"DR", "03.04.1991"}},
              {{"Sv", "7"}, {"F", "Без"}, {"I", "Олег"}, {"DR", "05.06.1992"}}});
    // Files from another installation, as another system may have spelt them.
    fs::rename(dir / "Perenos/ZELT", dir / "Perenos/zelt");
    note("Perenos/zelt/5.VRK", "{\\rtf1 found}");
    note("Perenos/zelt/6.Vrk", "{\\rtf1 came}");
    EXPECT_EQ(transfer("dump Table1 N F\n"), std::string(kConfirm) + "1\tСвой\n2\tНовый\n3\tБез\n");
    EXPECT_EQ(noteText("ZELT/1.vrk"), "{\\rtf1 found}");
    EXPECT_EQ(noteText("ZELT/2.vrk"), "{\\rtf1 came}");
    EXPECT_EQ(noteText("ZELT/3.vrk"), "(none)");
}

// The surnames differ but the name matches, so both live records share the key; only the first is
// updated and the second keeps "Второй".
TEST_F(TransferTest, OfTwoLiveMinorsWithTheSameKeyOnlyTheFirstIsUpdated) {
    seed(1, {{{"F", "Первый"}, {"I", "Иван"}}, {{"F", "Второй"}, {"I", "Иван"}}});
    seed(17, {{{"F", "Новый"}, {"I", "Иван"}}});
    EXPECT_EQ(transfer("dump Table1 F\n"), std::string(kConfirm) + "Новый\nВторой\n");
}

TEST_F(TransferTest, SecondTransferOfTheSameMinorUpdatesWhatTheFirstAppended) {
    // Two transferred records with one key: the second finds the record the first appended.
    seed(17, {{{"F", "Раз"}, {"I", "Иван"}}, {{"F", "Два"}, {"I", "Иван"}}});
    // A single record N 1 holding "Два" shows that the second transferred record updated the one
    // the first appended, instead of appending again.
    EXPECT_EQ(transfer("dump Table1 N F\n"), std::string(kConfirm) + "1\tДва\n");
}

// "Иной" has the same deregistration date as the archived record and is skipped whole, so
// "Архивный" keeps its surname and Zan. "Снова", with another date, is appended as N 2, Sv 2.
TEST_F(TransferTest, ArchivedPersonIsSkippedOnTheSameDeregistrationDateOnly) {
    seed(5, {{{"F", "Архивный"}, {"I", "Иван"}, {"DCcU", "01.03.2005"}, {"Zan", "Школа"}}});
    seed(25, {{{"F", "Иной"}, {"I", "Иван"}, {"DCcU", "01.03.2005"}, {"Zan", "Работа"}},
              {{"F", "Снова"}, {"I", "Иван"}, {"DCcU", "01.09.2005"}}});
    EXPECT_EQ(transfer("dump Table5 N Sv F Zan DCcU\n"),
              std::string(kConfirm) + "1\t1\tАрхивный\tШкола\t01.03.2005\n2\t2\tСнова\t\t01.09.2005\n");
}

// The stranger differs from the live family only in the father's first name, so it is appended
// rather than matched.
TEST_F(TransferTest, FamilyMatchesOnlyWhenBothParentsAgree) {
    const Fields mother = {{"Im", "Мария"}, {"Om", "Ивановна"}, {"DRm", "01.01.1970"}};
    Fields same = mother, otherFather = mother;
    same.insert(same.end(), {{"Io", "Пётр"}, {"Oo", "Петрович"}, {"DRo", "02.02.1968"}});
    otherFather.insert(otherFather.end(), {{"Io", "Павел"}, {"Oo", "Петрович"}, {"DRo", "02.02.1968"}});
    Fields live = same, transferred = same, stranger = otherFather;
    live.push_back({"Fm", "Живая"});
    transferred.push_back({"Fm", "Обновлённая"});
    stranger.push_back({"Fm", "Другая"});
    seed(9, {live});
    seed(21, {transferred, stranger});
    EXPECT_EQ(run("click N50\nanswer yes\nclick N124\ndump Table9 N Fm Io\n"),
              std::string(kConfirm) + "1\tОбновлённая\tПётр\n2\tДругая\tПавел\n");
}

// Started from N152, the live others from 37 update 33 by key, the archived ones from 39 land in
// 35, and their details from 40 land in 36.
TEST_F(TransferTest, OthersAreMergedLiveAndArchived) {
    seed(33, {{{"F", "Прочий"}, {"I", "Иван"}}});
    seed(37, {{{"F", "Прочий новый"}, {"I", "Иван"}}});
    seed(39, {{{"F", "Архивный"}, {"I", "Пётр"}}});
    seed(40, {{{"Sv", "1"}, {"O", "Протокол"}}});
    EXPECT_EQ(run("click N152\nanswer yes\nclick N124\ndump Table33 F\ndump Table35 F\ndump Table36 Sv O\n"),
              std::string(kConfirm) + "Прочий новый\nАрхивный\n1\tПротокол\n");
}

TEST_F(TransferTest, SecondRunChangesNoCount) {
    seed(1, {{{"F", "Свой"}, {"I", "Иван"}}});
    seed(17, {{{"F", "Свой"}, {"I", "Иван"}}, {{"F", "Новый"}, {"I", "Яков"}}});
    seed(18, {{{"Sv", "1"}, {"MeraSud", "Штраф"}}, {{"Sv", "2"}, {"MeraSud", "Арест"}}});
    seed(25, {{{"F", "Архивный"}, {"I", "Олег"}, {"DCcU", "01.03.2005"}}});
    seed(26, {{{"Sv", "1"}, {"MeraSud", "Условно"}}});
    // Tables 1, 2, 5 and 6 read after each run; the two results must be equal.
    const auto everything = [&] {
        return stored(1, {"N", "Sv", "F", "I"}) + stored(2, {"Sv", "MeraSud"}) + stored(5, {"N", "Sv", "F"}) +
               stored(6, {"Sv", "MeraSud"});
    };
    transfer("");
    const std::string once = everything();
    // The archived minor has Sv 1 of his own, so archive counters run apart from the live ones.
    EXPECT_EQ(once, "1\t1\tСвой\tИван\n2\t2\tНовый\tЯков\n1\tШтраф\n2\tАрест\n1\t1\tАрхивный\n1\tУсловно\n");
    transfer("");
    // The live details were replaced by the same ones: the same records, under new counters.
    EXPECT_EQ(everything(), once);
}

// Only "Видимый" passes the filter and is updated. "Скрытый" is not found, so the merge would
// append, and the warning ends the transfer there: neither "Скрытый" is updated nor "Третий"
// appended.
TEST_F(TransferTest, LiveFilterHidesRecordsAndItsWarningEndsTheTransferAtTheFirstAppend) {
    seed(1, {{{"F", "Видимый"}, {"I", "Иван"}}, {{"F", "Скрытый"}, {"I", "Пётр"}}});
    seed(17, {{{"F", "Видимый"}, {"I", "Иван"}, {"Zan", "Школа"}},
              {{"F", "Скрытый"}, {"I", "Пётр"}, {"Zan", "Работа"}},
              {{"F", "Третий"}, {"I", "Олег"}}});
    // The filter is set before the answer, so the merge runs against the filtered table; it is
    // cleared afterwards so the dump lists both records.
    const std::string out = run("click N49\nfilter Table1 (F='Видимый')\nfiltered Table1 on\nanswer yes\nclick N124\n"
                                "show TForm7\nfilter Table1 \nfiltered Table1 off\ndump Table1 F Zan\n");
    EXPECT_EQ(out, std::string(kConfirm) + "message: " + editing::kFilterWarningF1 +
                       "\nTForm7: \"Перенос данных в БД\" hidden\n"
                       "Видимый\tШкола\nСкрытый\t\n");
}

// The error names the spoiled file and its part. Nothing reaches Table1, and the window that
// closes is titled "Процесс", not the transfer form.
TEST_F(TransferTest, DamagedOrForeignTransferFileIsNamedAndNothingIsMerged) {
    struct Case {
        const char* file;     // the file spoiled
        const char* content;  // "" copies another layout's file over it
        const char* message;
    };
    const Case cases[] = {
        {"Perenos/Arxiv/PKOP/PKOP.db", "not a database at all, just text",
         "error: Файл Perenos\\Arxiv\\PKOP\\PKOP.db (ответственность прочих, архив переноса) повреждён или не является таблицей банка данных\n"},
        {"Perenos/Arxiv/BDS/BDS.db", "", "error: Файл Perenos\\Arxiv\\BDS\\BDS.db (архив переноса родителей) повреждён или не является таблицей банка данных\n"},
    };
    // Each case has its own data directory, so one spoiled file does not affect the next case.
    for (const Case& c : cases) {
        testing::DataDir d;
        testing::seedRecords(d.path(), 17, {{{"F", "Чужой"}, {"I", "Пётр"}}});
        // copy_file with default options fails when the target exists, so the file is removed
        // first; for text content the stream would truncate anyway.
        fs::remove(d / c.file);
        if (*c.content) std::ofstream(d / c.file) << c.content;
        else fs::copy_file(d / "Perenos/ZELT/ZELT.db", d / c.file);
        const std::string out = testing::runScript(d.path(), "click N49\nanswer yes\nclick N124\nshow TForm7\ndump Table1 F\n");
        EXPECT_EQ(out, std::string("confirm Подтвердите!: Перенести данные? -> yes\n") + c.message +
                           "TForm7: \"Процесс\" hidden\n")
            << c.file;
    }
}

TEST_F(TransferTest, ErrorInsideAPersonTakesBackOnlyHimAndClosesTheProgressWindow) {
    // The first minor has no court record; the second has one, and the court file here cannot be
    // written: his record is taken back whole, the first stays merged.
    seed(17, {{{"Sv", "1"}, {"F", "Первый"}, {"I", "Иван"}}, {{"Sv", "2"}, {"F", "Второй"}, {"I", "Пётр"}}});
    seed(18, {{{"Sv", "2"}, {"MeraSud", "Штраф"}}});
    note("Perenos/ZELT/1.vrk", "{\\rtf1 first}");
    note("Perenos/ZELT/2.vrk", "{\\rtf1 second}");
    // Mode 0444 makes the court table read-only, so writing the second minor's court record fails.
    fs::permissions(dir / "PNU/PNU.db", fs::perms(0444));
    // The script runs unprivileged so the file mode binds; makeWritable then gives access back
    // before the checks read the directory.
    const std::string out = testing::runScriptUnprivileged(dir.path(), "click N49\nanswer yes\nclick N124\nshow TForm7\ndump Table1 N F\n");
    testing::makeWritable(dir.path());
    EXPECT_EQ(out, std::string(kConfirm) +
                       "error: Файл PNU\\PNU.db (суд несовершеннолетних) недоступен для записи: файл или его папка только для чтения\n"
                       "TForm7: \"Перенос данных в БД\" hidden\n"
                       "1\tПервый\n");
    EXPECT_EQ(stored(1, {"N", "F"}), "1\tПервый\n");
    EXPECT_EQ(noteText("ZELT/1.vrk"), "{\\rtf1 first}");
    // The second minor was taken back whole, note included.
    EXPECT_EQ(noteText("ZELT/2.vrk"), "(none)");
    // No intent journal is left behind after the run.
    EXPECT_FALSE(fs::exists(dir / "intent.jrn"));
}

// Every file under Perenos must have the same contents after the merge as before.
TEST_F(TransferTest, TransferFilesAreOnlyRead) {
    seed(17, {{{"F", "Чужой"}, {"I", "Пётр"}}});
    seed(18, {{{"Sv", "1"}, {"MeraSud", "Штраф"}}});
    std::map<std::string, std::string> before;
    for (const auto& e : fs::recursive_directory_iterator(dir / "Perenos"))
        if (e.is_regular_file()) before[e.path().string()] = testing::readFile(e.path());
    // Read-only files in read-only folders, as files copied from a disc arrive; the program runs as
    // a user the modes bind.
    for (const auto& e : fs::recursive_directory_iterator(dir / "Perenos"))
        fs::permissions(e.path(), e.is_directory() ? fs::perms(0555) : fs::perms(0444));
    // The iterator lists only what lies under Perenos, so the folder's own mode is set separately.
    fs::permissions(dir / "Perenos", fs::perms(0555));
    const std::string out = testing::runScriptUnprivileged(dir.path(), "click N49\nanswer yes\nclick N124\ndump Table1 F\n");
    // Write access is given back before the contents are read again.
    testing::makeWritable(dir.path());
    EXPECT_EQ(out, std::string(kConfirm) + "Чужой\n");
    std::map<std::string, std::string> after;
    for (const auto& e : fs::recursive_directory_iterator(dir / "Perenos"))
        if (e.is_regular_file()) after[e.path().string()] = testing::readFile(e.path());
    EXPECT_EQ(before, after);
}

}  // namespace
}  // namespace zelt

namespace zelt {
namespace {

// Fixed dates and times one minute apart give the transfer (N124) and the check (N153) separate
// safety copies; copies[0] is expected to be the transfer's.
TEST_F(TransferTest, TransferAndCheckEachWriteASafetyCopyBeforeChangingAnything) {
    // The live minor and the archived one share name, patronymic and birth date; the archived
    // record's deregistration date is later than the live one's registration.
    seed(1, {{{"F", "Старая"}, {"I", "Анна"}, {"O", "Ивановна"}, {"DR", "01.01.1990"}, {"DKDN", "10.01.2005"}}});
    seed(5, {{{"F", "Новая"}, {"I", "Анна"}, {"O", "Ивановна"}, {"DR", "01.01.1990"}, {"DCcU", "15.03.2005"}}});
    seed(17, {{{"F", "Новая"}, {"I", "Анна"}, {"O", "Ивановна"}, {"DR", "01.01.1990"}, {"DKDN", "10.01.2005"}}});
    note("ZELT/1.vrk", "{\\rtf1 own}");
    run("today 01.06.2006\ntime 09:30:00\nclick N49\nanswer yes\nclick N124\n");
    run("today 01.06.2006\ntime 09:31:00\nclick N49\nanswer yes\nclick N153\n");
    const std::vector<store::SafetyCopy> copies = store::safetyCopies(dir.path());
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].command, "Перенести данные");
    EXPECT_EQ(copies[1].command, "Проверка");
    // The transfer's copy holds the minor as he was before it; the check's, as the transfer left him.
    EXPECT_EQ(storedIn(copies[0].dir, 1, {"F", "I"}), "Старая\tАнна\n");
    EXPECT_EQ(storedIn(copies[1].dir, 1, {"F", "I"}), "Новая\tАнна\n");
    // The transfer's copy includes the notes folder with the minor's note.
    EXPECT_TRUE(fs::exists(copies[0].dir / "ZELT/1.vrk"));
    // The check changes no note and no archive table: its copy holds neither.
    EXPECT_TRUE(copies[1].noteFolders.empty());
    EXPECT_EQ(copies[1].tableFiles, (std::vector<std::string>{"ZELT\\ZELT.db", "PNU\\PNU.db", "PKO\\PKO.db", "PIR\\PIR.db",
                                                             "BDS\\BDS.db", "SD\\SD.db", "PKOR\\PKOR.db", "PR\\PR.db"}));
    // and the check deleted the stale live minor, which the copy can give back with his note
    EXPECT_EQ(stored(1, {"F"}), "");
    // Restoring the check's copy brings back the minor as the transfer left him, together with his
    // note.
    store::restoreSafetyCopy(dir.path(), copies[1].dir);
    EXPECT_EQ(stored(1, {"F", "I"}), "Новая\tАнна\n");
    EXPECT_EQ(testing::readFile(dir / "ZELT/1.vrk"), "{\\rtf1 own}");
}

// A plain file named Backup stands where the copy folder would be created, so the copy fails: the
// error is shown, the transfer window never opens and table 1 stays empty.
TEST_F(TransferTest, ACopyThatCannotBeWrittenStopsTheTransferBeforeAnyChange) {
    seed(17, {{{"F", "Чужой"}, {"I", "Пётр"}}});
    std::ofstream(dir / "Backup") << "not a folder";
    const std::string out = run("click N49\nanswer yes\nclick N124\n");
    EXPECT_NE(out.find("error: Страховая копия перед командой \"Перенести данные\" не записана, команда не выполнена"),
              std::string::npos) << out;
    EXPECT_EQ(out.find("window: TForm7"), std::string::npos) << out;
    EXPECT_EQ(stored(1, {"F"}), "");
}

}  // namespace
}  // namespace zelt
