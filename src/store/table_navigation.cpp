/*
 * Moves the table's cursor over list_.ids, the ids of the shown records in order, where list_.pos
 * is the index of the current record (-1 when there is none) and bof/eof are kept beside it. Each
 * moving method first requires an active table, then settles a pending edit through
 * checkBrowseMode, then makes sure the list is read before it sets the flags. Every position
 * change then goes through moveTo. Reading methods such as eof, bookmark and currentRow move
 * nothing.
 */
#include "store/table.h"

#include "store/store_error.h"
#include "store/table_fault.h"

#include <algorithm>

namespace zelt::store {

// ---------------------------------------------------------------------------------------------
// Navigation

void Table::checkBrowseMode() {
    // A pending edit or insert is stored if modified and dropped otherwise, so a move never leaves
    // the table in Edit or Insert.
    if (state_ == State::Edit || state_ == State::Insert) {
        source_.notifyUpdateRecord();
        if (modified_) post();
        else cancel();
    }
}

// The record is loaded before links and scroll listeners are told, so they run after the new
// current record is in place.
void Table::moveTo(long pos) {
    list_.pos = pos;
    loadCurrent();
    notifyLinks();
    fireScroll();
}

void Table::first() {
    requireActive();
    checkBrowseMode();
    ensureFirst();
    list_.bof = true;
    list_.eof = list_.ids.empty();
    // On an empty list the position is -1 with both bof and eof true.
    moveTo(list_.ids.empty() ? -1 : 0);
}

void Table::last() {
    requireActive();
    checkBrowseMode();
    ensureList();
    list_.eof = true;
    list_.bof = list_.ids.empty();
    // On an empty list size()-1 gives -1 and bof is set as well.
    moveTo(static_cast<long>(list_.ids.size()) - 1);
}

void Table::next() {
    requireActive();
    checkBrowseMode();
    ensureList();
    if (list_.eof) return;
    list_.bof = false;
    // At the last record the cursor stays and only eof is set: with 3 ids and pos 2, 3 < 3 fails
    // and moveTo(2) reloads the same row.
    if (list_.pos + 1 < static_cast<long>(list_.ids.size())) moveTo(list_.pos + 1);
    else {
        list_.eof = true;
        moveTo(list_.pos);
    }
}

void Table::prior() {
    requireActive();
    checkBrowseMode();
    ensureList();
    if (list_.bof) return;
    list_.eof = false;
    // At the first record the cursor stays and bof is set, mirroring next.
    if (list_.pos > 0) moveTo(list_.pos - 1);
    else {
        list_.bof = true;
        moveTo(list_.pos);
    }
}

bool Table::eof() const {
    if (!active()) return true;
    ensureFirst();
    return list_.eof;
}

bool Table::bof() const {
    if (!active()) return true;
    ensureFirst();
    return list_.bof;
}

bool Table::isEmpty() {
    if (!active()) return true;
    if (state_ == State::Insert) return false;
    ensureFirst();
    return list_.ids.empty();
}

Table::Bookmark Table::bookmark() const {
    requireActive();
    ensureFirst();
    // With no current record the bookmark is 0, which tryGotoBookmark treats as no record.
    return list_.pos < 0 ? 0 : list_.ids[static_cast<size_t>(list_.pos)];
}

void Table::gotoBookmark(Bookmark b) {
    requireActive();
    checkBrowseMode();
    ensureList();
    const auto it = std::find(list_.ids.begin(), list_.ids.end(), b);
    // Read through the cursor, so that the move finds the record already read.
    const bool found = it != list_.ids.end() && rowAt(static_cast<long>(it - list_.ids.begin())) != nullptr;
    if (!found) {
        // Gone, perhaps through another object on the same file: stay where we are.
        if (it != list_.ids.end()) {
            const long at = static_cast<long>(it - list_.ids.begin());
            // The vanished id is dropped and pos shifted so it still names the same record: ids
            // a,b,c at pos 2 with b gone gives at 1, and pos becomes 1, still c.
            list_.ids.erase(it);
            if (at < list_.pos) --list_.pos;
        }
        throw tableFault(*this, Fault::RecordNotFound);
    }
    list_.eof = list_.bof = false;
    moveTo(static_cast<long>(it - list_.ids.begin()));
}

bool Table::tryGotoBookmark(Bookmark b) {
    requireActive();
    checkBrowseMode();
    ensureList();
    // A bookmark not in the list returns false without a fault; one that vanishes on reading makes
    // gotoBookmark throw, caught below.
    if (b == 0 || std::find(list_.ids.begin(), list_.ids.end(), b) == list_.ids.end()) return false;
    try {
        gotoBookmark(b);
    } catch (const EngineError&) {
        return false;
    }
    return true;
}

void Table::gotoRow(long row) {
    requireActive();
    checkBrowseMode();
    ensureList();
    // The fault reports the row one-based.
    if (row < 0 || row >= static_cast<long>(list_.ids.size())) throw tableFault(*this, Fault::NoRecordAt, {}, std::to_string(row + 1));
    list_.eof = false;
    list_.bof = row == 0;
    moveTo(row);
}

void Table::refresh() {
    requireActive();
    checkBrowseMode();
    // The current id is taken before the list is rebuilt; it is 0 when there is no valid current
    // record.
    const Bookmark b = list_.pos >= 0 && list_.valid ? list_.ids[static_cast<size_t>(list_.pos)] : 0;
    const long oldPos = list_.pos;
    dropRowCache();  // another object may have changed the file
    buildList();
    const auto it = std::find(list_.ids.begin(), list_.ids.end(), b);
    // If the record is gone, the old index is kept but clamped: old pos 5 with 3 rows left gives
    // 2; an empty list gives -1.
    long p = it != list_.ids.end() ? static_cast<long>(it - list_.ids.begin())
                              : std::min(oldPos, static_cast<long>(list_.ids.size()) - 1);
    // An old position of -1 on a non-empty list lands on the first row.
    if (p < 0 && !list_.ids.empty()) p = 0;
    list_.eof = list_.ids.empty();
    list_.bof = list_.ids.empty() || p == 0;
    moveTo(p);
}

std::vector<std::string> Table::rowTexts(int row, const std::vector<int>& fields) {
    requireActive();
    ensureList();
    if (row < 0 || row >= static_cast<int>(list_.ids.size())) throw tableFault(*this, Fault::NoRecordAt, {}, std::to_string(row + 1));
    const std::vector<Value>* rec = rowAt(row);
    // A row that cannot be read still yields texts, from a blank record.
    const std::vector<Value>& values = rec ? *rec : blankRecord(layout_.fields.size());
    std::vector<std::string> out;
    for (int f : fields) out.push_back(displayText(layout_.fields[static_cast<size_t>(f)], values[static_cast<size_t>(f)]));
    return out;
}

long Table::currentRow() const {
    if (!active()) return -1;
    ensureFirst();
    // -1 when there is no current record.
    return list_.pos;
}

int Table::recordCount() {
    requireActive();
    ensureFirst();
    // A list not read whole is counted by the store: no list of counters is built for a count.
    return static_cast<int>(countShown());
}

}  // namespace zelt::store
