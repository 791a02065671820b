/*
 * Finds the note file of a master table's current record from its Sv and reads that note back as
 * plain text.
 */
#include "editing/note_files.h"

#include "base/text.h"
#include "editing/rich_text.h"
#include "store/note_store.h"
#include "store/tree.h"

#include <cmath>

namespace zelt::editing {

std::string noteFileOf(store::TableSet& tables, int number) {
    store::Table& t = tables.table(number);
    const store::TableObjectDef& d = tables.def(number);
    // Sv is truncated toward zero, e.g. 12.7 gives note 12.
    const long long sv = static_cast<long long>(std::trunc(t.asNumber("Sv")));
    return store::noteFileName(d.copy, d.table, sv);
}

std::string notePlainText(store::TableSet& tables, int number) {
    const std::optional<std::string> bytes = tables.session().notes().read(noteFileOf(tables, number));
    if (!bytes) return std::string();
    // Tables whose notes are plain text hold cp1251 bytes; the others are parsed by readNote,
    // which gives the text.
    if (store::hasPlainTextNotes(tables.def(number).table)) return utf8FromCp1251(*bytes);
    return readNote(*bytes).text;
}

}  // namespace zelt::editing
