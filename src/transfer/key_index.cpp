/*
 * Maps a key built from the display texts of the fields in fields_ to the counters N of the
 * records carrying it. build fills the map from one pass over the shown records, add and remove
 * keep it current afterwards, and find looks a key up. keyOf builds the same key from the cursor's
 * current record, and scan walks the table with the cursor to find a key without the map.
 */
#include "transfer/key_index.h"

#include <algorithm>

namespace zelt::transfer {

std::string KeyIndex::join(const std::vector<std::string>& texts) {
    // A separator no display text holds: "a|b" + "c" and "a" + "b|c" stay two keys.
    std::string key;
    for (const std::string& t : texts) {
        key += t;
        // The separator follows every text, the last included: {"a",""} gives "a\x1f\x1f" and
        // {"a"} gives "a\x1f".
        key += '\x1f';
    }
    return key;
}

std::vector<std::string> KeyIndex::readKeys(store::Table& t, std::vector<long long>* counters) const {
    std::vector<int> fields = fields_;
    fields.push_back(0);  // the counter N, which also makes every record take room
    const size_t width = fields.size();
    const std::vector<store::Value> values = t.valuesShown(fields);
    // Values arrive row by row, width per record: two key fields give width 3, so 30 values are 10
    // records.
    const size_t count = values.size() / width;
    std::vector<std::string> keys;
    keys.reserve(count);
    std::vector<std::string> texts(fields_.size());
    for (size_t row = 0; row < count; ++row) {
        const store::Value* rec = &values[row * width];
        for (size_t k = 0; k < fields_.size(); ++k)
            texts[k] = store::displayText(t.layout().fields[static_cast<size_t>(fields_[k])], rec[k]);
        keys.push_back(join(texts));
        if (counters) counters->push_back(static_cast<long long>(rec[width - 1].number));
    }
    return keys;
}

void KeyIndex::build(store::Table& t) {
    records_.clear();
    unordered_.clear();
    std::vector<long long> counters;
    const std::vector<std::string> keys = readKeys(t, &counters);
    records_.reserve(keys.size());
    // Records sharing a key collect their counters under it in reading order.
    for (size_t row = 0; row < keys.size(); ++row) records_[keys[row]].push_back(counters[row]);
}

std::string KeyIndex::keyOf(const store::Table& t) const {
    std::vector<std::string> texts;
    for (int f : fields_) texts.push_back(t.textAt(f));
    return join(texts);
}

std::vector<std::string> KeyIndex::keysShown(store::Table& t) const { return readKeys(t, nullptr); }

const std::vector<long long>* KeyIndex::find(const std::string& key) const {
    const auto it = records_.find(key);
    // A key whose counters were all removed answers like an absent key.
    return it == records_.end() || it->second.empty() ? nullptr : &it->second;
}

void KeyIndex::add(const std::string& key, long long counter) { records_[key].push_back(counter); }

void KeyIndex::remove(const std::string& key, long long counter) {
    const auto it = records_.find(key);
    if (it == records_.end()) return;
    auto& v = it->second;
    // Every occurrence of the counter goes; the key's entry stays, possibly empty.
    v.erase(std::remove(v.begin(), v.end(), counter), v.end());
}

std::optional<long long> KeyIndex::scan(store::Table& t, const std::string& key) const {
    // This moves the table's cursor, settling any pending edit, and leaves it on the first match
    // or at the end.
    for (t.first(); !t.eof(); t.next())
        if (keyOf(t) == key) return t.asInteger("N");
    return std::nullopt;
}

}  // namespace zelt::transfer
