/*
 * Reads and writes the fields of a table object's record and sets its write limits, filter and
 * index order. Reads go through current(), so they see the record as stored. Writes first pass
 * requireEditing and land in the edit buffer, where setValueAt marks the field dirty and the
 * record modified and then calls notifyLinks. Number and date writes to alpha or memo fields
 * become text writes, so the text limit and parse rules apply to them too. Filter and index
 * changes call checkBrowseMode before they change state, and then rebuild or invalidate the list
 * and move the cursor.
 */
#include "store/table.h"

#include "store/store_error.h"
#include "store/table_fault.h"

#include "base/date.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>

namespace zelt::store {
namespace {

// The fault of a text that field `f` cannot read as its number or date.
StoreError unreadableText(const Table& t, const FieldDef& f, std::string text) {
    // Any field type other than Number reports NotADate, so only number fields get the number
    // fault.
    return tableFault(t, f.type == FieldType::Number ? Fault::NotANumber : Fault::NotADate, f.name, std::move(text));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Fields

void Table::setWriteLimit(std::string_view field, int limit) { writeLimits_[static_cast<size_t>(fieldIndex(field))] = limit; }

// A limit of zero or less counts as unset and the field's size is reported; unlike textLimit, memo
// fields get no special case here.
int Table::writeLimit(std::string_view field) const {
    const int i = fieldIndex(field);
    return writeLimits_[static_cast<size_t>(i)] > 0 ? writeLimits_[static_cast<size_t>(i)] : layout_.fields[static_cast<size_t>(i)].size;
}

std::string Table::textAt(int index) const {
    return displayText(layout_.fields[static_cast<size_t>(index)], current()[static_cast<size_t>(index)]);
}

// A blank reads 0. Alpha and memo fields hold text, which must parse as a number or the read
// throws; other types hold the number itself.
double Table::numberAt(int index) const {
    const Value& v = current()[static_cast<size_t>(index)];
    if (v.null) return 0;
    const FieldDef& f = layout_.fields[static_cast<size_t>(index)];
    if (f.type == FieldType::Alpha || f.type == FieldType::Memo) {
        const auto n = parseNumber(v.text);
        if (!n) throw tableFault(*this, Fault::NotANumber, f.name, v.text);
        return *n;
    }
    return v.number;
}

// Rounds half away from zero: 2.5 reads 3 and -2.5 reads -3.
long long Table::integerAt(int index) const { return std::llround(numberAt(index)); }

// A date held as a number is cut toward zero by the cast, so 45000.9 reads 45000.
int Table::dateAt(int index) const {
    const Value& v = current()[static_cast<size_t>(index)];
    if (v.null) return 0;
    const FieldDef& f = layout_.fields[static_cast<size_t>(index)];
    if (f.type == FieldType::Alpha || f.type == FieldType::Memo) {
        const auto d = parseDate(v.text);
        if (!d) throw tableFault(*this, Fault::NotADate, f.name, v.text);
        return *d;
    }
    return static_cast<int>(v.number);
}

// Every field write ends here, so every write marks the field dirty and the record modified.
void Table::setValueAt(int index, Value v) {
    requireEditing(index);
    buf_[static_cast<size_t>(index)] = std::move(v);
    dirty_[static_cast<size_t>(index)] = true;
    modified_ = true;
    notifyLinks();
}

// A memo returns 0 and its text is never cut. Otherwise a set limit wins over the size: a limit of
// 8 on a size-20 field keeps 8 characters.
int Table::textLimit(int index) const {
    const FieldDef& f = layout_.fields[static_cast<size_t>(index)];
    if (f.type == FieldType::Memo) return 0;
    return writeLimits_[static_cast<size_t>(index)] > 0 ? writeLimits_[static_cast<size_t>(index)] : f.size;
}

void Table::setTextAt(int index, std::string_view text) {
    requireEditing(index);
    const FieldDef& f = layout_.fields[static_cast<size_t>(index)];
    std::optional<Value> v = valueOfText(f, text, textLimit(index));
    if (!v) throw unreadableText(*this, f, std::string(text));
    setValueAt(index, std::move(*v));
}

void Table::setFromField(int index, const Table& from, int fromIndex) {
    requireEditing(index);
    const FieldDef& f = layout_.fields[static_cast<size_t>(index)];
    const FieldDef& source = from.layout_.fields[static_cast<size_t>(fromIndex)];
    const Value& shown = from.current()[static_cast<size_t>(fromIndex)];
    std::optional<Value> v = valueOfDisplayed(f, shown, source, textLimit(index));
    if (!v) throw unreadableText(*this, f, displayText(source, shown));
    // A field that would store just what the file holds is left out of the update: a record's
    // update rewrites the index of every field it writes, and a minor's grid has one per column.
    const Value& held = buf_[static_cast<size_t>(index)];
    // Skipped only when editing a stored record, on a field not yet written since edit(), whose
    // held value is canonical and equal. modified_ is still set, so the record still posts.
    if (state_ == State::Edit && !dirty_[static_cast<size_t>(index)] && held.canonical && sameValue(held, *v)) {
        modified_ = true;
        notifyLinks();
        return;
    }
    setValueAt(index, std::move(*v));
}

void Table::setNumberAt(int index, double n) {
    requireEditing(index);
    const FieldDef& f = layout_.fields[static_cast<size_t>(index)];
    if (f.type == FieldType::Alpha || f.type == FieldType::Memo) {
        setTextAt(index, numberText(n));
        return;
    }
    Value v;
    v.null = false;
    // A date field drops the fraction: 45000.7 is stored as 45000.
    v.number = f.type == FieldType::Date ? std::trunc(n) : n;
    setValueAt(index, std::move(v));
}

void Table::setDateAt(int index, int serial) {
    requireEditing(index);
    const FieldDef& f = layout_.fields[static_cast<size_t>(index)];
    if (f.type == FieldType::Alpha || f.type == FieldType::Memo) {
        setTextAt(index, formatDate(serial));
        return;
    }
    Value v;
    v.null = false;
    v.number = serial;
    setValueAt(index, std::move(v));
}

// ---------------------------------------------------------------------------------------------
// Filter, index, master link

filter::Filter Table::parseFilter(const std::string& text) const {
    return filter::Filter::parse(text, [this](std::string_view name) -> std::optional<filter::FieldRef> {
        const int i = layout_.indexOf(name);
        if (i < 0) return std::nullopt;
        return filter::FieldRef{i, filterKindOf(layout_.fields[static_cast<size_t>(i)].type)};
    });
}

void Table::setFilterText(const std::string& text) {
    // Parsing comes before any state change, so a refused text leaves filterText_ and filter_ as
    // they were.
    filter::Filter parsed = parseFilter(text);  // refused here: the old filter stays
    if (active()) checkBrowseMode();
    filterText_ = text;
    filter_ = std::move(parsed);
    // With filtering off, the new text is only stored, and the list and cursor stay as they are.
    if (active() && filtered_) {
        list_.valid = false;
        first();
    }
}

void Table::setFiltered(bool on) {
    if (active()) checkBrowseMode();
    filtered_ = on;
    if (active()) {
        list_.valid = false;
        first();
    }
}

void Table::setIndexName(const std::string& name) {
    // A closed table only keeps the name and does not check it here.
    if (!active()) {
        indexName_ = name;
        return;
    }
    checkBrowseMode();
    const std::string old = indexName_;
    indexName_ = name;
    // An unknown index restores the old name and rethrows, before the list is touched.
    try {
        resolveSortFields();
    } catch (...) {
        indexName_ = old;
        throw;
    }
    // The cursor follows its record's counter into the new order. When that record is missing it
    // goes to the first row, or to -1 on an empty list.
    const Bookmark b = list_.pos >= 0 ? list_.ids[static_cast<size_t>(list_.pos)] : 0;
    buildList();
    const auto it = std::find(list_.ids.begin(), list_.ids.end(), b);
    list_.pos = it != list_.ids.end() ? static_cast<long>(it - list_.ids.begin()) : (list_.ids.empty() ? -1 : 0);
    list_.eof = list_.ids.empty();
    list_.bof = list_.ids.empty();
    loadCurrent();
    notifyLinks();
}

}  // namespace zelt::store
