#include "store/record_cursor.h"

#include <algorithm>
#include <atomic>

namespace zelt::store {
namespace {

std::atomic<uint64_t> gWrites{1};

// How many records one read takes for a walk.
constexpr long kRowWindow = 32;

}  // namespace

void noteWrite() { gWrites.fetch_add(1, std::memory_order_relaxed); }

uint64_t writesSoFar() { return gWrites.load(std::memory_order_relaxed); }

const std::vector<std::pair<int64_t, std::vector<Value>>>* RecordCursor::rowsAhead(bool stable) const {
    if (!stable && rowsWrites_ != gWrites.load(std::memory_order_relaxed)) return nullptr;
    return &rows_;
}

void RecordCursor::reset() {
    ids.clear();
    ids.shrink_to_fit();
    valid = false;
    complete = false;
    knownCount = -1;
    pos = -1;
    eof = bof = true;
    rows_.clear();
    lastRow_ = -2;
}

long RecordCursor::find(int64_t id) const {
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : static_cast<long>(it - ids.begin());
}

void RecordCursor::removeAt(long at) {
    ids.erase(ids.begin() + at);
    if (pos >= static_cast<long>(ids.size())) pos = static_cast<long>(ids.size()) - 1;
}

void RecordCursor::ownWrite(int64_t id, const std::vector<Value>* rec) {
    const bool wasValid = rowsWrites_ == gWrites.load(std::memory_order_relaxed);
    const uint64_t now = gWrites.fetch_add(1, std::memory_order_relaxed) + 1;
    if (!wasValid) return;
    rowsWrites_ = now;
    if (rec) {
        for (auto& [cachedId, cached] : rows_)
            if (cachedId == id) cached = *rec;
    } else {
        rows_.erase(std::remove_if(rows_.begin(), rows_.end(), [id](const auto& e) { return e.first == id; }), rows_.end());
    }
}

void RecordCursor::primeRows(std::vector<std::pair<int64_t, std::vector<Value>>> rows) {
    rows_ = std::move(rows);
    rowsWrites_ = gWrites.load(std::memory_order_relaxed);
    rowsFrom_ = 0;
}

const std::vector<Value>* RecordCursor::rowAt(RecordStore& store, long row, bool stable) {
    const int64_t id = ids[static_cast<size_t>(row)];
    // The first row is where walks start (first()); any other is a walk's when it neighbours the last.
    const bool walking = row == 0 || row == lastRow_ + 1 || row == lastRow_ - 1;
    lastRow_ = row;
    const uint64_t writes = stable ? rowsWrites_ : gWrites.load(std::memory_order_relaxed);
    if (rowsWrites_ == writes) {
        for (const auto& [cachedId, rec] : rows_)
            if (cachedId == id) return &rec;
    }
    // A walk reads the window it moves into: forwards from this row, or backwards when it came
    // from after the last window. A jump reads its record alone: the records around it would
    // mostly go unread (a merge jumping from person to person, writing between jumps).
    const long n = static_cast<long>(ids.size());
    long from = row;
    if (walking && rowsWrites_ == writes && !rows_.empty() && row < rowsFrom_) from = std::max(0L, row - kRowWindow + 1);
    const long to = walking ? std::min(n, from + kRowWindow) : row + 1;
    rows_.clear();
    rowsWrites_ = writes;
    rowsFrom_ = from;
    store.readMany(std::vector<int64_t>(ids.begin() + from, ids.begin() + to), [&](std::vector<Value>&& rec) {
        const int64_t got = static_cast<int64_t>(rec[0].number);
        rows_.emplace_back(got, std::move(rec));
    });
    for (const auto& [cachedId, rec] : rows_)
        if (cachedId == id) return &rec;
    return nullptr;
}

}  // namespace zelt::store
