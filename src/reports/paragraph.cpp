/*
 * Joins a paragraph's runs, turns paragraph marks into line breaks, and sets a cell's text as a
 * single run.
 */
#include "reports/paragraph.h"

namespace zelt::reports {

std::string Paragraph::text() const {
    std::string s;
    for (const Run& r : runs) s += r.text;
    return s;
}

std::string withLineBreaks(std::string text) {
    for (char& ch : text)
        if (ch == kParagraphMark) ch = '\n';
    return text;
}

void Cell::setText(const std::string& text) {
    // An empty cell's new text takes the mark's format, otherwise the first run's.
    CharFormat f = paragraph_.runs.empty() ? paragraph_.mark : paragraph_.runs.front().format;
    paragraph_.runs.clear();
    if (!text.empty()) paragraph_.runs.push_back(Run{withLineBreaks(text), f});
}

}  // namespace zelt::reports
