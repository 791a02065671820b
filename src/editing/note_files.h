// Note files (operational information) of master records as the records see them: which note is
// the current record's, and its text as the reports print it. The files themselves are the note
// store's (store/note_store).
#pragma once

#include "store/table_set.h"

#include <string>

namespace zelt::editing {

// The note file of the current record of master table object `number`, as stored name
// ("ZELT\12.vrk"), built from the record's Sv as a whole number (0 before the first post).
std::string noteFileOf(store::TableSet& tables, int number);

// The operational information of the current record of master table object `number` as plain
// text, lines separated by CR LF, as the reports print it; "" when the record has no note file.
// A note that cannot be read is the note store's NoteUnreadable.
std::string notePlainText(store::TableSet& tables, int number);

}  // namespace zelt::editing
