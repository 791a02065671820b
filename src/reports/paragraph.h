// What a document's text is made of: character formats, runs of text, paragraphs, and the table
// cells that hold one paragraph each.
#pragma once

#include <string>
#include <vector>

namespace zelt::reports {

// Character 13 ends a paragraph in typed text and starts a new line inside a table cell.
constexpr char kParagraphMark = '\r';

struct CharFormat {
    bool bold = false;
    double size = 10;  // points

    bool operator==(const CharFormat& o) const { return bold == o.bold && size == o.size; }
    bool operator!=(const CharFormat& o) const { return !(*this == o); }
};

// A stretch of text in one character format. '\n' inside the text is a line break.
struct Run {
    std::string text;
    CharFormat format;
};

struct Paragraph {
    int alignment = 0;      // 0 left, 1 centred
    std::vector<Run> runs;  // adjacent runs always differ in format; none is empty
    CharFormat mark;        // the paragraph mark's format: what text typed into it while empty takes

    std::string text() const;
};

// The text as a table cell holds it: each character 13 becomes a line break.
std::string withLineBreaks(std::string text);

// A table cell holds one paragraph; its line breaks come from character 13 in the cell text.
class Cell {
public:
    // Replaces the cell's text; character 13 starts a new line. The text takes the cell's format.
    void setText(const std::string& text);
    std::string text() const { return paragraph_.text(); }
    int span() const { return span_; }  // grid columns the cell covers
    const Paragraph& paragraph() const { return paragraph_; }

private:
    friend class Table;
    friend class Selection;
    friend class RowCodec;
    Paragraph paragraph_;
    int span_ = 1;
};

}  // namespace zelt::reports
