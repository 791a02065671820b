// The .docx package: the stored ZIP container read back by Python's zipfile, and the XML parts.
#include "reports/docx_writer.h"

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/error.h"
#include "reports/skeleton.h"
#include "support/temp_dir.h"

namespace zelt::reports {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Checks every CRC and that each part is well-formed XML, then unpacks the archive.
const char* const kCheckScript = R"(import sys, zipfile, xml.dom.minidom
z = zipfile.ZipFile(sys.argv[1])
bad = z.testzip()
if bad is not None:
    sys.exit('bad CRC in ' + bad)
for name in z.namelist():
    xml.dom.minidom.parseString(z.read(name))
z.extractall(sys.argv[2])
)";

class DocxTest : public ::testing::Test {
protected:
    zelt::testing::TempDir folder{"zelt-docx"};

    // Writes the document, checks the archive with Python and returns the unpacked folder.
    fs::path writeAndUnpack(const Document& doc) {
        fs::path file = writeDocx(doc, dir);
        EXPECT_TRUE(fs::exists(file));
        EXPECT_EQ(file.parent_path(), dir);
        EXPECT_EQ(file.extension(), ".docx");
        fs::path script = dir / "check.py";
        std::ofstream(script) << kCheckScript;
        fs::path out = dir / "unpacked";
        std::string cmd = "python3 '" + script.string() + "' '" + file.string() + "' '" +
                          out.string() + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        return out;
    }

    fs::path dir = folder.path();
};

TEST_F(DocxTest, ReportFeaturesReachTheXml) {
    Document doc;
    doc.setOrientation(1);
    doc.setSpellingCheck(false);
    doc.setGrammarCheck(false);
    Selection& s = doc.selection();
    s.fontSize(9);
    s.insertAfter("Список детей & <семей>\r");
    s.setBold(true);
    s.setAlignment(1);
    s.collapse();
    Table& t = s.tablesAdd(2, 3);
    t.setColumnWidth(1, 30);
    t.setColumnWidth(2, 100);
    t.setColumnWidth(3, 50.5);
    t.cell(1, 1).setText("№");
    t.cell(1, 2).setText("Мать\rОтец\tИванов");
    t.merge(1, 2, 3);
    t.autoFormat(16);
    t.select();
    s.collapse();
    s.insertAfter("конец");

    fs::path out = writeAndUnpack(doc);
    std::string xml = readFile(out / "word" / "document.xml");
    for (const char* expected : {
             "<w:b/>",
             "<w:sz w:val=\"18\"/>",
             "<w:jc w:val=\"center\"/>",
             "Список детей &amp; &lt;семей&gt;",
             "<w:gridCol w:w=\"600\"/><w:gridCol w:w=\"2000\"/><w:gridCol w:w=\"1010\"/>",
             "<w:gridSpan w:val=\"2\"/>",
             "<w:tcW w:w=\"3010\" w:type=\"dxa\"/>",
             "Мать</w:t><w:br/><w:t xml:space=\"preserve\">Отец</w:t><w:tab/><w:t xml:space=\"preserve\">Иванов",
             "<w:insideV w:val=\"single\"",
             "<w:pgSz w:w=\"16838\" w:h=\"11906\" w:orient=\"landscape\"/>",
             "конец",
         })
        EXPECT_NE(xml.find(expected), std::string::npos) << expected;
    // The closing text follows the table, not a cell of it.
    EXPECT_GT(xml.find("конец"), xml.find("</w:tbl>"));
    std::string settings = readFile(out / "word" / "settings.xml");
    EXPECT_NE(settings.find("<w:hideSpellingErrors/>"), std::string::npos);
    EXPECT_NE(settings.find("<w:hideGrammaticalErrors/>"), std::string::npos);
    for (const char* part : {"[Content_Types].xml", "_rels/.rels", "word/styles.xml",
                             "word/_rels/document.xml.rels"})
        EXPECT_TRUE(fs::exists(out / part)) << part;
}

// Text reaches document.xml as XML 1.0 can hold it: markup escaped, control characters and the
// two non-characters dropped, malformed UTF-8 as U+FFFD, everything else byte for byte.
TEST_F(DocxTest, TextIsWrittenAsXmlCanHoldIt) {
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {
        {"Иванов \"Пётр\" & <сын>", "Иванов &quot;Пётр&quot; &amp; &lt;сын&gt;"},
        {"a\x01" "b\x1f" "c", "abc"},
        {"до\xef\xbf\xbe" "после\xef\xbf\xbf", "допосле"},
        {"знак \xef\xbf\xbd остаётся", "знак \xef\xbf\xbd остаётся"},
        {"обрыв \xd0 и \xff и \xc0\xaf", "обрыв \xef\xbf\xbd и \xef\xbf\xbd и \xef\xbf\xbd"},
        {"€ и 𝄞 за кириллицей", "€ и 𝄞 за кириллицей"},
    };
    for (const auto& c : cases) {
        Document doc;
        doc.selection().insertAfter(c.typed);
        const std::string xml = docxParts(doc)[2].data;
        EXPECT_NE(xml.find(std::string("<w:t xml:space=\"preserve\">") + c.written + "</w:t>"), std::string::npos)
            << c.typed;
    }
}

TEST_F(DocxTest, PortraitSimpleTableAndProofingOn) {
    Document doc;
    Table& t = doc.selection().tablesAdd(1, 1);
    t.autoFormat(1);
    std::string xml = readFile(writeAndUnpack(doc) / "word" / "document.xml");
    EXPECT_NE(xml.find("<w:pgSz w:w=\"11906\" w:h=\"16838\" w:orient=\"portrait\"/>"),
              std::string::npos);
    EXPECT_NE(xml.find("<w:tblBorders><w:top "), std::string::npos);
    EXPECT_EQ(xml.find("<w:insideH "), std::string::npos);
    std::string settings = readFile(dir / "unpacked" / "word" / "settings.xml");
    EXPECT_EQ(settings.find("hideSpellingErrors"), std::string::npos);
}

// A bank of many rows is compressed while its text is written: every row arrives, in order, and
// the package is what the in-memory parts say.
// A report's list table repeats its header row on each page and keeps each row on one page; a
// table that is not a list (the quarter counts) is printed as it comes.
TEST_F(DocxTest, ListTableHeaderRowRepeatsAndRowsStayWhole) {
    Document doc;
    ReportWriter w(doc, 9, ReportWriter::Orientation::Landscape);
    const int list = w.listTable(3, 2, {"№", "Фамилия"});
    doc.table(list).select();
    w.selection().collapse();
    w.selection().insertAfter("\r");
    w.selection().collapse();
    w.selection().tablesAdd(2, 2);
    const std::string xml = docxParts(doc)[2].data;
    const size_t second = xml.find("<w:tbl>", xml.find("</w:tbl>"));
    ASSERT_NE(second, std::string::npos);
    const std::string first = xml.substr(0, second), plain = xml.substr(second);
    EXPECT_EQ(list, 1);
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count(first, "<w:tr>"), 3);
    EXPECT_EQ(count(first, "<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"), 1);
    EXPECT_EQ(first.find("<w:tr><w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>"), first.find("<w:tr>"));
    EXPECT_EQ(count(first, "<w:tr><w:trPr><w:cantSplit/></w:trPr>"), 2);
    EXPECT_EQ(count(plain, "<w:trPr>"), 0);
    EXPECT_EQ(count(plain, "<w:tr>"), 2);
}

TEST_F(DocxTest, LargeTableArrivesWhole) {
    Document doc;
    const int rows = 8000;
    Table& t = doc.selection().tablesAdd(rows, 2);
    for (int r = 1; r <= rows; ++r) {
        t.cell(r, 1).setText(std::to_string(r));
        t.cell(r, 2).setText("Иванов Иван Иванович, ул. Ленина д." + std::to_string(r % 97));
    }
    const std::string xml = readFile(writeAndUnpack(doc) / "word" / "document.xml");
    ASSERT_GT(xml.size(), size_t{2} << 20);  // several pieces on the way to the archive
    size_t at = 0;
    int found = 0;
    for (int r = 1; r <= rows; ++r) {
        const std::string cell = ">" + std::to_string(r) + "</w:t>";
        const size_t next = xml.find(cell, at);
        if (next == std::string::npos) break;
        at = next + cell.size();
        ++found;
    }
    EXPECT_EQ(found, rows);
    const std::vector<ZipEntry> parts = docxParts(doc);
    ASSERT_EQ(parts.size(), 6u);
    EXPECT_EQ(parts[2].name, "word/document.xml");
    EXPECT_EQ(parts[2].data, xml);
}

// FNV-1a over the bytes: a fingerprint of a part too large to keep in the test as text.
uint64_t fingerprint(const std::string& bytes) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char ch : bytes) h = (h ^ ch) * 1099511628211ull;
    return h;
}

// A long list as the data banks type it, then changed after its rows were filled: cells merged and
// retyped far above the last row, a row added, the whole table resized, and text typed into a cell
// through the selection; then a small centred table of merged cells and a closing paragraph.
void typeLongDocument(Document& doc) {
    ReportWriter w(doc, 9, ReportWriter::Orientation::Landscape);
    w.type(datedTitle("Банк данных & <проверка>"), true, true);
    const int rows = 3000;
    const int list = w.listTable(rows + 1, 5, {"№", "Фамилия, имя, отчество", "Адрес", "Дата", "Примечание"});
    Table& t = doc.table(list);
    t.setColumnWidth(3, 120.5);
    for (int r = 2; r <= rows + 1; ++r) {
        const int n = r - 1;
        w.cell(list, r, 1, std::to_string(n));
        w.cell(list, r, 2, "Иванов" + std::to_string(n % 113) + " Пётр" + (n % 5 == 0 ? "\rИванова Анна" : ""));
        w.cell(list, r, 3, n % 7 == 0 ? std::string() : "г. Кимры\tул. Ленина д." + std::to_string(n % 97));
        w.cell(list, r, 4, std::to_string(1 + n % 28) + ".0" + std::to_string(1 + n % 9) + ".2001");
        if (n % 3 == 0) w.cell(list, r, 5, std::string(static_cast<size_t>(n % 40), 'x') + " <&>");
    }
    for (int r = 2; r <= rows + 1; r += 97) t.merge(r, 4, 5);
    t.cell(3, 2).setText("исправлено\rпосле");
    w.appendRow(list);
    t.cell(rows + 2, 1).setText("итого");
    Selection& s = doc.selection();
    t.select();
    s.fontSize(11);
    s.collapse();
    s.insertAfter("Подписи\r");
    s.setAlignment(0);
    s.collapse();
    Table& small = s.tablesAdd(3, 4);
    s.insertAfter("жирный");
    s.setBold(true);
    small.cell(2, 2).setText("a");
    small.cell(2, 3).setText("b");
    small.merge(2, 1, 3);
    small.select();
    s.setAlignment(1);
    s.collapse();
    s.insertAfter("конец");
    w.close(1, {2});
    w.close(16, {list});
}

// The long document's document.xml, byte for byte, as the writer has always given it.
TEST_F(DocxTest, LongDocumentXmlIsUnchanged) {
    Document doc;
    typeLongDocument(doc);
    const std::string xml = readFile(writeAndUnpack(doc) / "word" / "document.xml");
    EXPECT_EQ(xml.size(), 3533471u);
    EXPECT_EQ(fingerprint(xml), 148497317716787263u);
    EXPECT_EQ(docxParts(doc)[2].data, xml);
}

TEST_F(DocxTest, EachWriteMakesNewFile) {
    Document doc;
    doc.selection().insertAfter("a");
    fs::path first = writeDocx(doc, dir);
    doc.selection().insertAfter("b");
    fs::path second = writeDocx(doc, dir);
    EXPECT_NE(first, second);
    EXPECT_NE(readFile(first), readFile(second));
}

// The disk refuses the file part way through (here a limit on file size): the clerk is told the
// file could not be written, and no half-written document is left in the folder.
TEST_F(DocxTest, FileCutShortIsRemoved) {
    Document doc;
    typeLongDocument(doc);
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 16 * 1024;  // a quarter of what the document takes
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string message;
    try {
        writeDocx(doc, dir);
    } catch (const EngineError& e) {
        message = e.what();
    }
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_EQ(message.rfind("Не удалось записать документ: " + dir.string() + "/report-", 0), 0u) << message;
    EXPECT_TRUE(fs::is_empty(dir));
}

// A program killed while it writes a report never leaves half a document under a report's name:
// every report-*.docx there is a whole package, ending with the zip's closing record.
TEST_F(DocxTest, KilledWriteLeavesNoHalfReport) {
    Document doc;
    typeLongDocument(doc);
    std::srand(7);
    for (int kill = 0; kill < 30; ++kill) {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            for (;;) writeDocx(doc, dir);
        }
        usleep(static_cast<useconds_t>(1000 + std::rand() % 150000));
        ::kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
    }
    int reports = 0;
    for (const auto& e : fs::directory_iterator(dir)) {
        const std::string name = e.path().filename().string();
        if (name.size() < 5 || name.compare(name.size() - 5, 5, ".docx") != 0) continue;
        ++reports;
        const std::string bytes = readFile(e.path());
        ASSERT_GE(bytes.size(), 22u) << name;
        EXPECT_EQ(bytes.compare(bytes.size() - 22, 4, "PK\x05\x06"), 0) << name << " is cut short";
    }
    EXPECT_GT(reports, 0);  // the kills came late enough for whole reports to be written as well
}

TEST_F(DocxTest, MissingDirectoryIsEngineError) {
    Document doc;
    EXPECT_THROW(writeDocx(doc, dir / "absent"), EngineError);
}

}  // namespace
}  // namespace zelt::reports
