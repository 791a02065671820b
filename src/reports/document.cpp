/*
 * Builds a word-processor document in memory: body blocks that are each a paragraph or a table,
 * driven by one Selection that the reports use as their cursor. A paragraph is a list of runs,
 * text with one character format; after each change the runs are normalized, so none is empty and
 * neighbours differ in format. Offsets are byte offsets into a paragraph's text. The selection
 * lies in the body, in one table cell or over a whole table; a format set on it is also kept as
 * pending, and the next inserted text takes it. Table, row and column numbers are 1-based, and bad
 * ones throw the word processor's message. dumpDocument writes the whole document as text.
 */
#include "reports/document.h"

#include <cstdio>

#include "base/error.h"

namespace zelt::reports {

namespace {

// The word processor's message for an index outside a collection.
const char* const kNoSuchMember = "Запрошенный элемент коллекции не существует.";

size_t length(const Paragraph& p) {
    size_t n = 0;
    for (const Run& r : p.runs) n += r.text.size();
    return n;
}

// Drops empty runs and merges neighbours of equal format, e.g. "ab" bold, "" plain, "c" bold
// become one bold "abc".
void normalize(Paragraph& p) {
    std::vector<Run> out;
    for (Run& r : p.runs) {
        if (r.text.empty()) continue;
        if (!out.empty() && out.back().format == r.format)
            out.back().text += r.text;
        else
            out.push_back(std::move(r));
    }
    p.runs = std::move(out);
}

// Splits the run that straddles `offset` so that a run boundary falls there; returns the index of
// the first run at or after the offset.
size_t splitAt(Paragraph& p, size_t offset) {
    // Example: runs "abc" and "de", offset 4: the second run splits into "d" and "e" and 2 is
    // returned; offset 3 returns 1 without a split; an offset at or past the end returns the run
    // count.
    size_t pos = 0;
    for (size_t i = 0; i < p.runs.size(); ++i) {
        size_t len = p.runs[i].text.size();
        if (offset == pos) return i;
        if (offset < pos + len) {
            Run tail{p.runs[i].text.substr(offset - pos), p.runs[i].format};
            p.runs[i].text.resize(offset - pos);
            p.runs.insert(p.runs.begin() + static_cast<long>(i) + 1, std::move(tail));
            return i + 1;
        }
        pos += len;
    }
    return p.runs.size();
}

// The format text inserted at `offset` takes: that of the character before it, else the mark's.
CharFormat formatBefore(const Paragraph& p, size_t offset) {
    // At a run boundary the earlier run wins, for it holds the character before; an empty
    // paragraph gives its mark.
    if (offset == 0) return p.mark;
    size_t pos = 0;
    for (const Run& r : p.runs) {
        pos += r.text.size();
        if (offset <= pos) return r.format;
    }
    return p.runs.empty() ? p.mark : p.runs.back().format;
}

void insertText(Paragraph& p, size_t offset, const std::string& text, const CharFormat& f) {
    if (text.empty()) return;
    size_t i = splitAt(p, offset);
    // normalize merges the new run into a neighbour of the same format.
    p.runs.insert(p.runs.begin() + static_cast<long>(i), Run{text, f});
    normalize(p);
}

// Cuts the paragraph at `offset`; the tail becomes a new paragraph with the same alignment.
Paragraph splitParagraph(Paragraph& p, size_t offset) {
    Paragraph tail;
    tail.alignment = p.alignment;
    // The new paragraph's mark takes the format at the cut, so text typed at its start goes on in
    // that format.
    tail.mark = formatBefore(p, offset);
    size_t i = splitAt(p, offset);
    tail.runs.assign(p.runs.begin() + static_cast<long>(i), p.runs.end());
    p.runs.erase(p.runs.begin() + static_cast<long>(i), p.runs.end());
    return tail;
}

void formatRange(Paragraph& p, size_t from, size_t to, void (*change)(CharFormat&, double),
                 double value) {
    // A collapsed range changes no run; callers that must affect later typing change the mark or
    // the pending format too.
    if (from >= to) return;
    size_t a = splitAt(p, from);
    size_t b = splitAt(p, to);
    for (size_t i = a; i < b; ++i) change(p.runs[i].format, value);
    normalize(p);
}

// Any nonzero value means bold.
void setBoldTo(CharFormat& f, double v) { f.bold = v != 0; }
void setSizeTo(CharFormat& f, double v) { f.size = v; }

}  // namespace

// ---- Table ---------------------------------------------------------------------------------

Table::Table(Document* doc, int rows, int cols, double totalWidth, const Paragraph& cellTemplate)
    : doc_(doc), widths_(static_cast<size_t>(cols), totalWidth / cols) {
    // Each cell starts as a copy of the template, and the width is shared evenly: 3 columns over
    // 450 points give 150 each.
    Cell empty;
    empty.paragraph_ = cellTemplate;
    rows_.assign(static_cast<size_t>(rows), std::vector<Cell>(static_cast<size_t>(cols), empty));
}

double Table::columnWidth(int c) const {
    if (c < 1 || c > columnCount()) throw EngineError(kNoSuchMember);
    return widths_[static_cast<size_t>(c - 1)];
}

void Table::setColumnWidth(int c, double points) {
    if (c < 1 || c > columnCount()) throw EngineError(kNoSuchMember);
    widths_[static_cast<size_t>(c - 1)] = points;
}

std::vector<Cell>& Table::row(int r) {
    if (r < 1 || r > rowCount()) throw EngineError(kNoSuchMember);
    return rows_.at(static_cast<size_t>(r - 1));
}

std::vector<Cell> Table::rowCells(int r) const {
    if (r < 1 || r > rowCount()) throw EngineError(kNoSuchMember);
    // Returns a copy of the row's cells.
    return rows_.row(static_cast<size_t>(r - 1));
}

Cell& Table::cell(int r, int c) {
    std::vector<Cell>& cells = row(r);
    // Column numbers count the cells left after merges, so they shift once a row is merged.
    if (c < 1 || c > static_cast<int>(cells.size())) throw EngineError(kNoSuchMember);
    return cells[static_cast<size_t>(c - 1)];
}

void Table::rowsAdd() {
    // The new row copies the last row's cells, spans and alignment included, with the text
    // dropped; the first run's format becomes the mark, so text typed into the new cell looks like
    // the row above.
    std::vector<Cell> fresh = rows_.at(rows_.size() - 1);
    for (Cell& c : fresh) {
        if (!c.paragraph_.runs.empty()) c.paragraph_.mark = c.paragraph_.runs.front().format;
        c.paragraph_.runs.clear();
    }
    rows_.push_back(std::move(fresh));
}

void Table::merge(int r, int c1, int c2) {
    std::vector<Cell>& cells = row(r);
    int n = static_cast<int>(cells.size());
    if (c1 < 1 || c2 < 1 || c1 > n || c2 > n) throw EngineError(kNoSuchMember);
    // The columns may come in either order; merging a column with itself does nothing.
    if (c2 < c1) std::swap(c1, c2);
    if (c1 == c2) return;
    Cell& target = cells[static_cast<size_t>(c1 - 1)];
    for (int c = c1 + 1; c <= c2; ++c) {
        Cell& other = cells[static_cast<size_t>(c - 1)];
        target.span_ += other.span_;
        if (other.paragraph_.runs.empty()) continue;
        if (!target.paragraph_.runs.empty()) {
            // The contents of each non-empty cell are joined with a line break in the format of
            // the text before it.
            Run br{"\n", target.paragraph_.runs.back().format};
            target.paragraph_.runs.push_back(br);
        }
        for (Run& run : other.paragraph_.runs) target.paragraph_.runs.push_back(run);
        normalize(target.paragraph_);
    }
    // Erases the cells after the target, columns c1+1 to c2. Example: 5 cells, merge(1, 2, 4)
    // leaves 3.
    cells.erase(cells.begin() + c1, cells.begin() + c2);
    Selection& sel = doc_->selection_;
    // A selection in a merged-away cell moves into the target; one further right shifts left.
    // Example: merging 2 to 4, column 5 (col_ 4) becomes col_ 2; the cursor goes to the end of the
    // cell's text.
    if (sel.table_ == this && sel.where_ == Selection::Where::Cell &&
        sel.row_ == static_cast<size_t>(r - 1) && sel.col_ >= static_cast<size_t>(c1)) {
        sel.col_ = sel.col_ < static_cast<size_t>(c2) ? static_cast<size_t>(c1 - 1)
                                                     : sel.col_ - static_cast<size_t>(c2 - c1);
        sel.cellStart_ = sel.cellEnd_ = length(sel.cellParagraph());
    }
}

void Table::select() {
    Selection& sel = doc_->selection_;
    sel.where_ = Selection::Where::Table;
    sel.table_ = this;
    // Selecting the whole table drops any pending format.
    sel.pending_.reset();
}

// Only the number is kept; the dump prints it.
void Table::autoFormat(int format) { format_ = format; }

// ---- Selection -----------------------------------------------------------------------------

Paragraph& Selection::cellParagraph() {
    // row_ and col_ are 0-based, unlike the Table's public numbers.
    return table_->rows_.at(row_)[col_].paragraph_;
}

CharFormat Selection::formatAtEnd() {
    // A pending format comes first, for it is what the next inserted text gets.
    if (pending_) return *pending_;
    if (where_ == Where::Cell) return formatBefore(cellParagraph(), cellEnd_);
    return formatBefore(doc_->blocks_[endBlock_].paragraph, endOffset_);
}

void Selection::applyFormat(void (*change)(CharFormat&, double), double value) {
    switch (where_) {
        case Where::Table:
            // Every cell's runs and mark change, so text typed into any cell later takes the
            // format too.
            for (size_t r = 0; r < table_->rows_.size(); ++r)
                for (Cell& c : table_->rows_.at(r)) {
                    formatRange(c.paragraph_, 0, length(c.paragraph_), change, value);
                    change(c.paragraph_.mark, value);
                }
            return;
        case Where::Cell:
            formatRange(cellParagraph(), cellStart_, cellEnd_, change, value);
            return;
        case Where::Body:
            for (size_t b = startBlock_; b <= endBlock_; ++b) {
                Block& block = doc_->blocks_[b];
                // Tables inside the range are skipped; the marks of all but the last paragraph
                // change, as their paragraph ends are selected.
                if (block.isTable()) continue;
                size_t from = b == startBlock_ ? startOffset_ : 0;
                size_t to = b == endBlock_ ? endOffset_ : length(block.paragraph);
                formatRange(block.paragraph, from, to, change, value);
                if (b < endBlock_) change(block.paragraph.mark, value);  // its mark is selected too
            }
            return;
    }
}

void Selection::fontSize(double points) {
    applyFormat(setSizeTo, points);
    CharFormat f = formatAtEnd();
    f.size = points;
    // The size stays pending even after a range was formatted, so the text inserted next takes it
    // as well.
    pending_ = f;
}

void Selection::setBold(bool bold) {
    applyFormat(setBoldTo, bold ? 1 : 0);
    // A whole-table selection never counts as collapsed, so bold set on it stays out of the
    // pending format.
    bool collapsed = where_ == Where::Cell   ? cellStart_ == cellEnd_
                     : where_ == Where::Body ? startBlock_ == endBlock_ && startOffset_ == endOffset_
                                             : false;
    if (collapsed) {
        CharFormat f = formatAtEnd();
        f.bold = bold;
        pending_ = f;
    }
}

void Selection::setAlignment(int alignment) {
    switch (where_) {
        case Where::Table:
            for (size_t r = 0; r < table_->rows_.size(); ++r)
                for (Cell& c : table_->rows_.at(r)) c.paragraph_.alignment = alignment;
            return;
        case Where::Cell:
            cellParagraph().alignment = alignment;
            return;
        case Where::Body: {
            size_t last = endBlock_;
            // A range that ends at offset 0 of a later paragraph leaves that paragraph's alignment
            // alone, e.g. blocks 2 to 3 at offset 0 align only block 2.
            if (last > startBlock_ && endOffset_ == 0) --last;
            for (size_t b = startBlock_; b <= last; ++b)
                if (!doc_->blocks_[b].isTable()) doc_->blocks_[b].paragraph.alignment = alignment;
            return;
        }
    }
}

void Selection::collapse() {
    switch (where_) {
        case Where::Table: {
            size_t b = 0;
            while (doc_->blocks_[b].table.get() != table_) ++b;
            // A table is always followed by a paragraph (tablesAdd keeps one below it).
            where_ = Where::Body;
            // A table selection collapses to the start of the paragraph below the table.
            startBlock_ = endBlock_ = b + 1;
            startOffset_ = endOffset_ = 0;
            table_ = nullptr;
            return;
        }
        case Where::Cell:
            // A cell or body selection collapses to its end.
            cellStart_ = cellEnd_;
            return;
        case Where::Body:
            startBlock_ = endBlock_;
            startOffset_ = endOffset_;
            return;
    }
}

void Selection::insertAfter(const std::string& text) {
    if (where_ == Where::Table) collapse();
    // The format is taken before the pending one is cleared, so the inserted text still gets it.
    CharFormat f = formatAtEnd();
    pending_.reset();
    if (where_ == Where::Cell) {
        Paragraph& p = cellParagraph();
        // Offsets are clamped to the cell's text, so an out-of-range cursor inserts at the end.
        if (cellEnd_ > length(p)) cellEnd_ = length(p);
        if (cellStart_ > cellEnd_) cellStart_ = cellEnd_;
        std::string t = withLineBreaks(text);
        insertText(p, cellEnd_, t, f);
        // cellEnd_ moves past the new text while cellStart_ stays, so the selection grows over
        // what was inserted.
        cellEnd_ += t.size();
        return;
    }
    // A collapsed selection keeps its start where the new text begins; a wider one keeps its start.
    size_t begin = 0;
    while (true) {
        // Each paragraph mark in the text splits the paragraph. Example: "ab", mark, "c" at offset
        // 0 of block 0 inserts "ab", splits at 2 into a new block 1, then inserts "c", ending at
        // block 1, offset 1.
        size_t mark = text.find(kParagraphMark, begin);
        std::string piece = text.substr(begin, mark == std::string::npos ? std::string::npos
                                                                         : mark - begin);
        Paragraph& p = doc_->blocks_[endBlock_].paragraph;
        insertText(p, endOffset_, piece, f);
        endOffset_ += piece.size();
        if (mark == std::string::npos) break;
        Block tail;
        tail.paragraph = splitParagraph(p, endOffset_);
        // The new paragraph's mark is the inserted format, whatever the split left.
        tail.paragraph.mark = f;
        doc_->blocks_.insert(doc_->blocks_.begin() + static_cast<long>(endBlock_) + 1,
                             std::move(tail));
        ++endBlock_;
        endOffset_ = 0;
        begin = mark + 1;
    }
}

Table& Selection::tablesAdd(int rows, int cols) {
    if (rows < 1 || cols < 1) throw EngineError(kNoSuchMember);
    if (where_ == Where::Table) collapse();
    if (where_ == Where::Cell) throw EngineError("Вставка таблицы в ячейку таблицы не поддерживается.");
    CharFormat f = formatAtEnd();
    // Collapses to the end, so the table goes where the selection ended.
    collapse();
    pending_.reset();
    // The table goes before the paragraph holding the insertion point; text before the point
    // stays in a paragraph of its own above the table.
    Paragraph& p = doc_->blocks_[endBlock_].paragraph;
    size_t at = endBlock_;
    // Example: the cursor at offset 3 of "abcdef" gives "abc", then the table, then "def", with
    // the cursor at the start of "def"; at offset 0 the table goes straight before the paragraph.
    if (endOffset_ > 0) {
        Block tail;
        tail.paragraph = splitParagraph(p, endOffset_);
        doc_->blocks_.insert(doc_->blocks_.begin() + static_cast<long>(at) + 1, std::move(tail));
        ++at;
    }
    Paragraph cellTemplate;
    // Cells take the alignment of the paragraph below the table and the format found at the
    // insertion point.
    cellTemplate.alignment = doc_->blocks_[at].paragraph.alignment;
    cellTemplate.mark = f;
    Block block;
    block.table.reset(new Table(doc_, rows, cols, doc_->textWidth(), cellTemplate));
    Table* table = block.table.get();
    doc_->blocks_.insert(doc_->blocks_.begin() + static_cast<long>(at), std::move(block));
    // The cursor moves into the first cell; the body position is set to the paragraph after the
    // table.
    where_ = Where::Cell;
    table_ = table;
    row_ = col_ = cellStart_ = cellEnd_ = 0;
    startBlock_ = endBlock_ = at + 1;
    startOffset_ = endOffset_ = 0;
    return *table;
}

// ---- Document ------------------------------------------------------------------------------

Document::Document() : selection_(this) { blocks_.emplace_back(); }

// The k-th table in document order, from 1; any other k throws.
Table& Document::table(int k) {
    int seen = 0;
    for (Block& b : blocks_)
        if (b.isTable() && ++seen == k) return *b.table;
    throw EngineError(kNoSuchMember);
}

int Document::tableCount() const {
    int n = 0;
    for (const Block& b : blocks_) n += b.isTable() ? 1 : 0;
    return n;
}

void Document::setOrientation(int orientation) {
    // 0 is portrait, 1 is landscape, as the dump prints them.
    if (orientation != 0 && orientation != 1) throw EngineError("Недопустимое значение параметра.");
    orientation_ = orientation;
}

double Document::textWidth() const {
    // Landscape measures across the long side; the margin is taken off both sides.
    return (orientation_ == 1 ? kPageLongSide : kPageShortSide) - 2 * kPageMargin;
}

// ---- Dump ----------------------------------------------------------------------------------

namespace {

// Bold runs are wrapped in "**" and line breaks are shown as "\n", so each paragraph stays on one
// line of the dump.
void dumpRuns(std::string& out, const Paragraph& p) {
    for (const Run& r : p.runs) {
        if (r.format.bold) out += "**";
        for (char ch : r.text) {
            if (ch == '\n')
                out += "\\n";
            else
                out += ch;
        }
        if (r.format.bold) out += "**";
    }
}

std::string number(double v) {
    char buf[32];
    // %g gives 150 as "150" and 112.5 as "112.5", with at most six significant digits.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
}

}  // namespace

std::string dumpDocument(const Document& doc) {
    // Each paragraph prints as "[C] text" or "[L] text"; each table prints as "table 1 (format 0,
    // widths 150 150 150)" followed by a line per row such as "| a | b (span 2) |".
    std::string out = doc.orientation() == 1 ? "orientation landscape\n" : "orientation portrait\n";
    int k = 0;
    for (const Block& b : doc.blocks()) {
        if (!b.isTable()) {
            out += b.paragraph.alignment == 1 ? "[C] " : "[L] ";
            dumpRuns(out, b.paragraph);
            out += '\n';
            continue;
        }
        const Table& t = *b.table;
        out += "table " + std::to_string(++k) + " (format " + std::to_string(t.format()) +
               ", widths";
        for (double w : t.widths()) out += " " + number(w);
        out += ")\n";
        t.forEachRow([&out](const std::vector<Cell>& cells) {
            out += "|";
            for (const Cell& c : cells) {
                out += " ";
                dumpRuns(out, c.paragraph());
                if (c.span() > 1) out += " (span " + std::to_string(c.span()) + ")";
                out += " |";
            }
            out += '\n';
        });
    }
    return out;
}

}  // namespace zelt::reports
