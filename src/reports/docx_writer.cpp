/*
 * Turns a Document into the parts of a .docx package and either gathers them in memory or writes
 * them into a new zip file. writeParts alone fixes the order of the parts; docxParts and
 * writePackage differ only in the three callbacks they pass it. document.xml is built in an XmlOut
 * buffer that its writers append to directly, and the buffer is handed on once it reaches a
 * megabyte, checked after each block and each table row, so a long table is never held whole as
 * text. The other parts are built as whole strings. writeDocx wraps writePackage with unique
 * naming and a temporary file that gets the report's name only once it is complete.
 */
#include "reports/docx_writer.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <string>
#include <string_view>

#include <unistd.h>

#include "base/error.h"
#include "base/text.h"

namespace zelt::reports {

namespace {

const char* const kXmlHead = "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n";
const char* const kWordNs =
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"";

// Points to twentieths of a point, rounded to the nearest; the 56.7-point margin becomes 1134.
long twips(double points) { return std::lround(points * 20); }

// Appends `text` with markup characters escaped, what XML 1.0 cannot hold dropped and malformed
// UTF-8 as U+FFFD. Well-formed text is copied a stretch at a time as it stands: a data bank's
// document is megabytes of Cyrillic text, and decoding and encoding it again character by
// character was most of the time spent writing it.
void appendEscaped(std::string& out, std::string_view text) {
    // Printable ASCII other than the four markup characters, and any well-formed non-ASCII
    // character, stays in the uncopied stretch; only characters that are replaced or dropped make
    // the stretch get copied first.
    size_t plain = 0;  // where the stretch not yet copied starts
    size_t pos = 0;
    while (pos < text.size()) {
        const unsigned char c = static_cast<unsigned char>(text[pos]);
        if (c >= 0x20 && c < 0x80 && c != '&' && c != '<' && c != '>' && c != '"') {
            ++pos;
            continue;
        }
        const size_t at = pos;
        // Advances pos past one character, which may take several bytes.
        const char32_t cp = nextCodePoint(text, pos);
        // A character decoded whole is its own bytes again; U+FFFD may stand for malformed ones.
        if (cp >= 0x80 && cp != 0xFFFD && cp != 0xFFFE && cp != 0xFFFF) continue;
        out.append(text, plain, at - plain);
        switch (cp) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default:
                // Control characters other than tab are dropped, newline and carriage return
                // included, as are U+FFFE and U+FFFF. U+FFFD is written back as its three UTF-8
                // bytes, whether the input held it or malformed bytes.
                if ((cp < 0x20 && cp != '\t') || cp == 0xFFFE || cp == 0xFFFF) break;
                appendUtf8(out, cp);
        }
        // The next stretch starts after the character just handled, so a dropped character is
        // never copied.
        plain = pos;
    }
    out.append(text, plain, text.size() - plain);
}

void writeRun(std::string& out, const Run& run) {
    out += "<w:r><w:rPr>";
    if (run.format.bold) out += "<w:b/><w:bCs/>";
    // Sizes are in half-points, so 10.5 points becomes 21.
    const std::string half = std::to_string(std::lround(run.format.size * 2));
    out += "<w:sz w:val=\"";
    out += half;
    out += "\"/><w:szCs w:val=\"";
    out += half;
    out += "\"/></w:rPr>";
    // Line breaks and tabs are elements of their own; a tab inside <w:t> is not a tab to every reader.
    const std::string_view text = run.text;
    size_t begin = 0;
    while (true) {
        const size_t stop = text.find_first_of("\n\t", begin);
        // With npos as the length, substr takes the rest of the text. For "a\tb" this writes a
        // text element for "a", then a tab element, then one for "b". Empty pieces are skipped, so
        // "\n\n" gives just two breaks.
        const std::string_view piece = text.substr(begin, stop == std::string_view::npos ? stop : stop - begin);
        if (!piece.empty()) {
            out += "<w:t xml:space=\"preserve\">";
            appendEscaped(out, piece);
            out += "</w:t>";
        }
        if (stop == std::string_view::npos) break;
        out += text[stop] == '\n' ? "<w:br/>" : "<w:tab/>";
        begin = stop + 1;
    }
    out += "</w:r>";
}

void writeParagraph(std::string& out, const Paragraph& p) {
    out += "<w:p><w:pPr>";
    // Only alignment 1 writes a jc element; any other value is left to the reader's default, which
    // is left.
    if (p.alignment == 1) out += "<w:jc w:val=\"center\"/>";
    // The paragraph mark's own format goes into the paragraph properties, apart from the runs.
    long half = std::lround(p.mark.size * 2);
    out += "<w:rPr>";
    if (p.mark.bold) out += "<w:b/>";
    out += "<w:sz w:val=\"" + std::to_string(half) + "\"/></w:rPr></w:pPr>";
    for (const Run& r : p.runs) writeRun(out, r);
    out += "</w:p>";
}

// Format 16 draws all six edges, format 1 only the top and bottom. Any other value, 0 included,
// writes no tblBorders element at all.
std::string borders(int format) {
    const char* line = "w:val=\"single\" w:sz=\"4\" w:space=\"0\" w:color=\"000000\"/>";
    std::string out;
    auto edge = [&](const char* name) { out += std::string("<w:") + name + " " + line; };
    if (format == 16) {
        for (const char* n : {"top", "left", "bottom", "right", "insideH", "insideV"}) edge(n);
    } else if (format == 1) {
        edge("top");
        edge("bottom");
    }
    return out.empty() ? out : "<w:tblBorders>" + out + "</w:tblBorders>";
}

// Receives document.xml in pieces, so that a report of many rows is compressed as it is written
// instead of being held whole as text.
class XmlOut {
public:
    explicit XmlOut(std::function<void(std::string_view)> sink) : sink_(std::move(sink)) {}
    // Writers append to this string directly. flush clears it without replacing it, so a reference
    // taken here stays valid across flushes.
    std::string& text() { return buf_; }
    // Hands the text so far to the sink once enough has gathered.
    void flushSome() {
        if (buf_.size() >= kChunk) flush();
    }
    void flush() {
        sink_(buf_);
        buf_.clear();
    }

private:
    // One mebibyte. flushSome hands over only at or above this size; flush hands over whatever is
    // there, even nothing.
    static constexpr size_t kChunk = 1 << 20;
    std::function<void(std::string_view)> sink_;
    std::string buf_;
};

void writeTable(XmlOut& xml, const Table& t) {
    std::string& out = xml.text();
    const std::vector<double>& widths = t.widths();
    out += "<w:tbl><w:tblPr><w:tblW w:w=\"0\" w:type=\"auto\"/>" + borders(t.format()) +
           "<w:tblLayout w:type=\"fixed\"/></w:tblPr><w:tblGrid>";
    for (double w : widths) out += "<w:gridCol w:w=\"" + std::to_string(twips(w)) + "\"/>";
    out += "</w:tblGrid>";
    bool header = true;
    t.forEachRow([&](const std::vector<Cell>& cells) {
        out += "<w:tr>";
        // All rows get cantSplit, but only the first row visited is marked as the repeated header.
        if (t.repeatsHeader()) out += header ? "<w:trPr><w:cantSplit/><w:tblHeader/></w:trPr>" : "<w:trPr><w:cantSplit/></w:trPr>";
        header = false;
        size_t grid = 0;
        for (const Cell& c : cells) {
            double w = 0;
            // A cell's width is the sum of the grid columns it spans, starting where the previous
            // cell ended. With widths 100, 200, 300 and a first cell of span 2, that is 300
            // points, or 6000 twips. The grid bound stops the sum at the grid's last column.
            for (int k = 0; k < c.span() && grid < widths.size(); ++k) w += widths[grid++];
            out += "<w:tc><w:tcPr><w:tcW w:w=\"" + std::to_string(twips(w)) + "\" w:type=\"dxa\"/>";
            if (c.span() > 1) out += "<w:gridSpan w:val=\"" + std::to_string(c.span()) + "\"/>";
            out += "</w:tcPr>";
            writeParagraph(out, c.paragraph());
            out += "</w:tc>";
        }
        out += "</w:tr>";
        // Called once per row, so a table's rows leave the buffer in megabyte pieces instead of
        // after the whole table.
        xml.flushSome();
    });
    out += "</w:tbl>";
}

void writeDocumentXml(const Document& doc, XmlOut& xml) {
    std::string& out = xml.text();
    out += kXmlHead;
    out += std::string("<w:document ") + kWordNs + "><w:body>";
    for (const Block& b : doc.blocks()) {
        if (b.isTable())
            writeTable(xml, *b.table);
        else
            writeParagraph(out, b.paragraph);
        xml.flushSome();
    }
    bool landscape = doc.orientation() == 1;
    // 595.3 and 841.9 points times 20. Landscape swaps width and height and sets the orient
    // attribute.
    long shortSide = 11906, longSide = 16838;  // A4 in twentieths of a point
    long margin = twips(kPageMargin);
    out += "<w:sectPr><w:pgSz w:w=\"" + std::to_string(landscape ? longSide : shortSide) +
           "\" w:h=\"" + std::to_string(landscape ? shortSide : longSide) + "\"" +
           (landscape ? " w:orient=\"landscape\"" : " w:orient=\"portrait\"") + "/>";
    std::string m = std::to_string(margin);
    out += "<w:pgMar w:top=\"" + m + "\" w:right=\"" + m + "\" w:bottom=\"" + m + "\" w:left=\"" +
           m + "\" w:header=\"708\" w:footer=\"708\" w:gutter=\"0\"/></w:sectPr>";
    out += "</w:body></w:document>";
    // The final flush hands over the last, possibly small, piece. writeParts relies on it before
    // it goes on to the next part.
    xml.flush();
}

std::string stylesXml(const Document& doc) {
    // noProof is written only when both spelling and grammar checks are off.
    std::string noProof = doc.spellingCheck() || doc.grammarCheck() ? "" : "<w:noProof/>";
    // Defaults for every run: Times New Roman in all four font slots, size 20 half-points (10
    // points) and Russian as the language. The default table style gives cells 108-twip left and
    // right margins.
    return std::string(kXmlHead) + "<w:styles " + kWordNs +
           "><w:docDefaults><w:rPrDefault><w:rPr>"
           "<w:rFonts w:ascii=\"Times New Roman\" w:hAnsi=\"Times New Roman\" "
           "w:cs=\"Times New Roman\" w:eastAsia=\"Times New Roman\"/>" +
           noProof +
           "<w:sz w:val=\"20\"/><w:szCs w:val=\"20\"/><w:lang w:val=\"ru-RU\"/></w:rPr>"
           "</w:rPrDefault><w:pPrDefault/></w:docDefaults>"
           "<w:style w:type=\"paragraph\" w:default=\"1\" w:styleId=\"Normal\">"
           "<w:name w:val=\"Normal\"/></w:style>"
           "<w:style w:type=\"table\" w:default=\"1\" w:styleId=\"TableNormal\">"
           "<w:name w:val=\"Normal Table\"/><w:tblPr><w:tblCellMar>"
           "<w:left w:w=\"108\" w:type=\"dxa\"/><w:right w:w=\"108\" w:type=\"dxa\"/>"
           "</w:tblCellMar></w:tblPr></w:style></w:styles>";
}

std::string settingsXml(const Document& doc) {
    std::string out = std::string(kXmlHead) + "<w:settings " + kWordNs + ">";
    if (!doc.spellingCheck()) out += "<w:hideSpellingErrors/>";
    if (!doc.grammarCheck()) out += "<w:hideGrammaticalErrors/>";
    out += "<w:defaultTabStop w:val=\"708\"/><w:compat/></w:settings>";
    return out;
}

// Files ending in .rels or .xml get a type by extension; the three word parts are overridden with
// their own main, styles and settings types.
const char* const kContentTypes =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
    "<Default Extension=\"rels\" "
    "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
    "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
    "<Override PartName=\"/word/document.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>"
    "<Override PartName=\"/word/styles.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.styles+xml\"/>"
    "<Override PartName=\"/word/settings.xml\" ContentType=\"application/"
    "vnd.openxmlformats-officedocument.wordprocessingml.settings+xml\"/>"
    "</Types>";

const char* const kPackageRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/officeDocument\" Target=\"word/document.xml\"/>"
    "</Relationships>";

const char* const kDocumentRels =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
    "<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
    "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/styles\" Target=\"styles.xml\"/>"
    "<Relationship Id=\"rId2\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/"
    "relationships/settings\" Target=\"settings.xml\"/>"
    "</Relationships>";

std::string timestamp() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    char buf[32];
    // Local time as year, month and day, a hyphen, then hour, minute and second; the 32-byte
    // buffer holds the 15 characters and the terminator.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

const char* const kWriteFailed = "Не удалось записать документ: ";

}  // namespace

namespace {

// Hands the parts over in their stored order: `whole` gets a part's name and bytes, `begin` and
// `piece` get document.xml's name and then its text in pieces.
void writeParts(const Document& doc, const std::function<void(const char*, const std::string&)>& whole,
                const std::function<void(const char*)>& begin, const std::function<void(std::string_view)>& piece) {
    // The order of these calls is the stored order that docx_writer.h lists. Between begin and the
    // end of writeDocumentXml, only piece is called.
    whole("[Content_Types].xml", kContentTypes);
    whole("_rels/.rels", kPackageRels);
    begin("word/document.xml");
    XmlOut xml(piece);
    writeDocumentXml(doc, xml);
    whole("word/styles.xml", stylesXml(doc));
    whole("word/settings.xml", settingsXml(doc));
    whole("word/_rels/document.xml.rels", kDocumentRels);
}

// The package written into `file`, document.xml compressed while it is typed out.
void writePackage(const Document& doc, std::FILE* file) {
    ZipWriter zip(file);
    writeParts(
        doc,
        [&zip](const char* name, const std::string& data) {
            zip.beginEntry(name);
            zip.write(data);
            zip.endEntry();
        },
        [&zip](const char* name) { zip.beginEntry(name); }, [&zip](std::string_view text) { zip.write(text); });
    zip.finish();
}

}  // namespace

// begin adds an empty entry and piece appends to the last entry; this holds only because
// writeParts calls nothing else until document.xml is done.
std::vector<ZipEntry> docxParts(const Document& doc) {
    std::vector<ZipEntry> parts;
    writeParts(
        doc, [&parts](const char* name, const std::string& data) { parts.push_back({name, data}); },
        [&parts](const char* name) { parts.push_back({name, std::string()}); },
        [&parts](std::string_view text) { parts.back().data.append(text); });
    return parts;
}

std::filesystem::path writeDocx(const Document& doc, const std::filesystem::path& directory) {
    std::string stamp = timestamp();
    // Tries n from 1 to 9999 under one timestamp; once all are taken, the error names the
    // directory.
    for (int n = 1; n < 10000; ++n) {
        const std::filesystem::path path = directory / ("report-" + stamp + "-" + std::to_string(n) + ".docx");
        // Written under a name of its own and given the report's name only when whole, so that a
        // program cut short never leaves half a document under a report's name. "x": create only.
        const std::filesystem::path partial = path.string() + ".~tmp";
        // The "x" mode fails with EEXIST if the temporary name exists already, for example from
        // another writer using the same n; that n is then skipped.
        std::FILE* f = std::fopen(partial.c_str(), "wbx");
        if (!f) {
            if (errno == EEXIST) continue;
            throw EngineError(kWriteFailed + path.u8string());
        }
        const auto discard = [&partial] {
            std::error_code ec;
            std::filesystem::remove(partial, ec);
        };
        // Whatever stops the package, the file is closed and removed before the exception goes on.
        // Only a zip write failure becomes an EngineError; other exceptions are rethrown
        // unchanged.
        try {
            writePackage(doc, f);
        } catch (const ZipWriter::WriteFailed&) {
            std::fclose(f);
            discard();
            throw EngineError(kWriteFailed + path.u8string());
        } catch (...) {
            std::fclose(f);
            discard();
            throw;
        }
        // A failed close can mean buffered bytes never reached the file, so the file is treated as
        // a failed write.
        if (std::fclose(f) != 0) {
            discard();
            throw EngineError(kWriteFailed + path.u8string());
        }
        // A link never replaces a report already there; a folder without links takes a rename.
        std::error_code ec;
        // A hard link fails with EEXIST instead of replacing a file of that name. After it
        // succeeds, removing the temporary name leaves only the report's name.
        if (::link(partial.c_str(), path.c_str()) == 0) {
            discard();
            return path;
        }
        const int err = errno;
        if (err == EEXIST) {
            discard();
            continue;
        }
        // Used when linking fails for any reason but EEXIST. The existence check is there because
        // rename would replace a file at the report's path.
        if (!std::filesystem::exists(path, ec)) {
            std::filesystem::rename(partial, path, ec);
            if (!ec) return path;
        }
        discard();
        throw EngineError(kWriteFailed + path.u8string());
    }
    throw EngineError(kWriteFailed + directory.u8string());
}

}  // namespace zelt::reports
