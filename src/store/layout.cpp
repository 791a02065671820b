// Field and layout look-up by name over the fixed record layouts.
#include "store/layout.h"

#include "base/error.h"
#include "store/store_error.h"

namespace zelt::store {

namespace {

// Field and table names are ASCII; the engine treats them case-insensitively, so we do too.
char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lowered(a[i]) != lowered(b[i])) return false;
    return true;
}

// sameName against a stored name, read only as far as it matches: a look-up by name runs for
// every cell of a report, and measuring each of a hundred names first cost more than comparing.
bool sameStoredName(const char* stored, std::string_view b) {
    for (std::size_t i = 0; i < b.size(); ++i)
        if (stored[i] == '\0' || lowered(stored[i]) != lowered(b[i])) return false;
    return stored[b.size()] == '\0';
}

}  // namespace

int Layout::indexOf(std::string_view fieldName) const {
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (sameStoredName(fields[i].name, fieldName)) return static_cast<int>(i);
    }
    return -1;
}

const FieldDef& Layout::field(std::string_view fieldName) const {
    const int i = indexOf(fieldName);
    if (i < 0) throw fileFault(Fault::LayoutFieldMissing, {}, name, {}, std::string(fieldName));
    return fields[static_cast<std::size_t>(i)];
}

std::string Layout::titleOf(const FieldDef& f) {
    return std::string(f.label[0] != '\0' ? f.label : f.name);
}

const Layout& layoutNamed(std::string_view name) {
    for (const Layout& layout : allLayouts()) {
        if (sameName(layout.name, name)) return layout;
    }
    throw valueFault(Fault::UnknownLayout, std::string(name));
}

}  // namespace zelt::store
