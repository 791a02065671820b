// The questions a table object answers over the records it shows, asked of its store in one read
// of each file, moving no cursor and firing no hook.
#include "store/table.h"

#include "store/store_error.h"

namespace zelt::store {

void Table::forEachRow(ListQuery q, const std::vector<int>& read, const std::function<void(const StoredRow&)>& row) const {
    store_->scan(listQuery(q, read), [&](const StoredRow& r) {
        row(r);
        return true;
    });
}

std::map<std::string, long> Table::countsByText(std::string_view field) {
    requireActive();
    checkBrowseMode();
    ensureFirst();
    const int f = fieldIndex(field);
    const FieldDef& def = layout_.fields[static_cast<size_t>(f)];
    std::map<std::string, long> counts;
    forEachRow(ListQuery::Rows, {f}, [&](const StoredRow& row) {
        ++counts[displayText(def, row.value(f))];
    });
    return counts;
}

std::vector<Value> Table::valuesShown(const std::vector<int>& fields) {
    requireActive();
    checkBrowseMode();
    ensureList();
    const size_t width = fields.size();
    std::unordered_map<int64_t, size_t> rowOf;
    rowOf.reserve(list_.ids.size());
    for (size_t r = 0; r < list_.ids.size(); ++r) rowOf.emplace(list_.ids[r], r);
    // A record gone from the file since the list was read shows blank, as a walk would find it.
    std::vector<Value> out(list_.ids.size() * width);
    forEachRow(ListQuery::Rows, fields, [&](const StoredRow& row) {
        const auto at = rowOf.find(row.id());
        if (at == rowOf.end()) return;
        for (size_t k = 0; k < width; ++k) out[at->second * width + k] = row.value(fields[k]);
    });
    return out;
}

void Table::forEachShown(const std::vector<int>& fields, const std::function<void(const std::vector<Value>&)>& row) {
    requireActive();
    checkBrowseMode();
    ensureFirst();
    std::vector<Value> values(fields.size());
    forEachRow(ListQuery::Rows, fields, [&](const StoredRow& r) {
        for (size_t k = 0; k < fields.size(); ++k) values[k] = r.value(fields[k]);
        row(values);
    });
}

std::optional<std::string> Table::linkKey(const StoredRow& row, const std::vector<int>& linkFields) const {
    std::string key;
    for (int f : linkFields) {
        const std::optional<std::string> part = row.equalityKey(f);
        if (!part) return std::nullopt;  // equal to no value a master binds
        key += *part;
        key += '\0';
    }
    return key;
}

Table::MasterKeys Table::masterKeysShown(std::vector<int>& linkFields) {
    Table& m = master_->table();
    m.checkBrowseMode();
    m.ensureList();
    linkFields.clear();
    for (int mi : masterFieldIdx_) linkFields.push_back(layout_.indexOf(m.layout_.fields[static_cast<size_t>(mi)].name));
    // Keys are numbered as they come, so each distinct key is one small entry and every count
    // over them an index into a vector: on a large register the counts stay in the processor's
    // cache where maps of a hundred thousand keys each would not.
    const size_t shown = m.list_.ids.size();
    std::unordered_map<int64_t, size_t> recordOf;
    recordOf.reserve(shown);
    for (size_t r = 0; r < shown; ++r) recordOf.emplace(m.list_.ids[r], r);
    MasterKeys keys;
    keys.number.reserve(shown);
    keys.ofRecord.assign(shown, -1);
    std::string key;
    // The master's link values as its records read them, converted as the range converts them.
    m.forEachRow(ListQuery::Rows, masterFieldIdx_, [&](const StoredRow& row) {
        const auto r = recordOf.find(row.id());
        if (r == recordOf.end()) return;  // written since the list was read: not shown
        key.clear();
        for (size_t k = 0; k < masterFieldIdx_.size(); ++k) {
            const FieldDef& mf = m.layout_.fields[static_cast<size_t>(masterFieldIdx_[k])];
            const FieldDef& df = layout_.fields[static_cast<size_t>(linkFields[k])];
            key += store_->equalityKey(df, convertForField(df, row.value(masterFieldIdx_[k]), mf));
            key += '\0';
        }
        const auto [at, added] = keys.number.try_emplace(key, static_cast<int>(keys.records.size()));
        if (added) keys.records.push_back(0);
        keys.ofRecord[r->second] = at->second;
        ++keys.records[static_cast<size_t>(at->second)];
    });
    return keys;
}

std::vector<long> Table::countsPerMasterRecord() {
    requireActive();
    checkBrowseMode();
    ensureFirst();
    if (!currentRange().active) {
        // No range (the master closed or its source disabled): every master shows the same records.
        const long all = countShown();
        const long masters = master_ && master_->table().active() ? master_->table().recordCount() : 0;
        return std::vector<long>(static_cast<size_t>(masters), all);
    }
    std::vector<int> linkFields;
    const MasterKeys keys = masterKeysShown(linkFields);
    // This table's records by the stored values of its link fields, as SQL equality groups them.
    std::vector<long> perKey(keys.records.size(), 0);
    forEachRow(ListQuery::AllMasters, linkFields, [&](const StoredRow& row) {
        if (const std::optional<std::string> key = linkKey(row, linkFields)) {
            const auto k = keys.number.find(*key);
            if (k != keys.number.end()) ++perKey[static_cast<size_t>(k->second)];
        }
    });
    std::vector<long> out;
    out.reserve(keys.ofRecord.size());
    for (int k : keys.ofRecord) out.push_back(k < 0 ? 0 : perKey[static_cast<size_t>(k)]);
    return out;
}

std::map<std::string, long> Table::countsByTextOverMasterRecords(std::string_view field) {
    requireActive();
    checkBrowseMode();
    ensureFirst();
    const int f = fieldIndex(field);
    const FieldDef& def = layout_.fields[static_cast<size_t>(f)];
    std::map<std::string, long> counts;
    if (!currentRange().active) {
        const long masters = master_ && master_->table().active() ? master_->table().recordCount() : 0;
        for (auto& [text, n] : countsByText(field)) counts[text] = n * masters;
        return counts;
    }
    std::vector<int> linkFields;
    const MasterKeys keys = masterKeysShown(linkFields);
    std::vector<int> read = linkFields;
    read.push_back(f);
    forEachRow(ListQuery::AllMasters, read, [&](const StoredRow& row) {
        const std::optional<std::string> key = linkKey(row, linkFields);
        if (!key) return;
        const auto k = keys.number.find(*key);
        if (k == keys.number.end()) return;
        counts[displayText(def, row.value(f))] += keys.records[static_cast<size_t>(k->second)];
    });
    return counts;
}

}  // namespace zelt::store
