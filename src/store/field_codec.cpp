/*
 * Converts field values to and from the text a field shows, between field types, and into filter
 * operands, and orders them. Whole numbers below 1e15 print as integers, others with 15
 * significant digits and a comma, and parsing takes either separator. valueOfDisplayed skips the
 * text round trip where the value would come back unchanged. convertForField turns unreadable text
 * into a blank instead of failing.
 */
#include "store/field_codec.h"

#include "base/date.h"
#include "base/text.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zelt::store {

std::string numberText(double v) {
    char buf[40];
    // The 1e15 bound keeps the long long cast in range, so 16.0 shows as "16".
    if (std::isfinite(v) && v == std::trunc(v) && std::fabs(v) < 1e15) {
        std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(v));
        return buf;
    }
    // Example: 16.5 prints "16.5" and becomes "16,5".
    std::snprintf(buf, sizeof buf, "%.15g", v);
    std::string s = buf;
    std::replace(s.begin(), s.end(), '.', ',');  // the Russian decimal separator
    return s;
}

std::string displayText(const FieldDef& f, const Value& v) {
    if (v.null) return std::string();
    switch (f.type) {
        case FieldType::Alpha:
        case FieldType::Memo: return v.text;
        case FieldType::Date: return formatDate(static_cast<int>(v.number));
        default: return numberText(v.number);
    }
}

std::optional<double> parseNumber(std::string_view text) {
    // Only spaces are trimmed; a tab makes the text unreadable.
    size_t b = 0, e = text.size();
    while (b < e && text[b] == ' ') ++b;
    while (e > b && text[e - 1] == ' ') --e;
    std::string s(text.substr(b, e - b));
    size_t i = 0;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    bool digits = false, point = false;
    for (; i < s.size(); ++i) {
        if (s[i] >= '0' && s[i] <= '9') digits = true;
        else if ((s[i] == '.' || s[i] == ',') && !point) { point = true; s[i] = '.'; }
        else return std::nullopt;
    }
    // Rejects a bare sign or separator, such as "-" or ",".
    if (!digits) return std::nullopt;
    return std::strtod(s.c_str(), nullptr);
}

std::optional<Value> valueOfText(const FieldDef& f, std::string_view text, int limit) {
    Value v;
    switch (f.type) {
        case FieldType::Alpha:
        case FieldType::Memo:
            if (!text.empty()) {
                v.null = false;
                v.text = fitToField(text, limit);
            }
            return v;
        case FieldType::Number:
        case FieldType::Date: {
            // Text of spaces only reads as blank.
            if (text.find_first_not_of(' ') == std::string_view::npos) return v;
            std::optional<double> n;
            if (f.type == FieldType::Number) n = parseNumber(text);
            else if (const auto d = parseDate(text)) n = *d;
            // Unreadable text gives nothing rather than a blank, so the caller can refuse it.
            if (!n) return std::nullopt;
            v.null = false;
            v.number = *n;
            return v;
        }
        // Typed text never changes an AutoInc value; the default Value is returned.
        case FieldType::AutoInc: break;
    }
    return v;
}

std::optional<Value> valueOfDisplayed(const FieldDef& f, const Value& v, const FieldDef& from, int limit) {
    const bool text = f.type == FieldType::Alpha || f.type == FieldType::Memo;
    const bool fromText = from.type == FieldType::Alpha || from.type == FieldType::Memo;
    if (v.null) return Value{};
    if (text && fromText) {
        if (v.text.empty()) return Value{};
        Value out;
        out.null = false;
        out.text = fitToField(v.text, limit);
        return out;
    }
    // A date shows as day.month.year with a four-digit year, which reads back as the same day; a
    // whole number shows in digits and reads back exactly. Anything else goes by its text (a
    // fraction shows with 15 digits).
    const auto readableYear = [&] {
        const int year = civilFromSerial(static_cast<int>(v.number)).year;
        return year >= 1 && year <= 9999;
    };
    // The 4e6 bound is tested before readableYear, which keeps the int cast passed to
    // civilFromSerial in range.
    const bool sameDay = f.type == FieldType::Date && from.type == FieldType::Date && v.number == std::trunc(v.number) &&
                         std::fabs(v.number) < 4e6 && readableYear();
    // This is the same bound as numberText's integer form, which reads back exactly.
    const bool wholeNumber = f.type == FieldType::Number && from.type == FieldType::Number && v.number == std::trunc(v.number) &&
                             std::fabs(v.number) < 1e15;
    if (sameDay || wholeNumber) return v;
    // Example: 16.5 going from a number field into an Alpha field passes through "16,5" and is cut
    // to limit.
    return valueOfText(f, displayText(from, v), limit);
}

Value convertForField(const FieldDef& f, const Value& v, const FieldDef& from) {
    if (v.null) return v;
    Value out;
    out.null = false;
    const bool fromText = from.type == FieldType::Alpha || from.type == FieldType::Memo;
    const auto text = [&]() {
        if (fromText) return v.text;
        if (from.type == FieldType::Date) return formatDate(static_cast<int>(v.number));
        return numberText(v.number);
    };
    switch (f.type) {
        case FieldType::Alpha:
        case FieldType::Memo:
            // A Memo field has no limit (0); an Alpha field is cut to its size.
            out.text = fitToField(text(), f.type == FieldType::Memo ? 0 : f.size);
            return out;
        case FieldType::Date:
            if (!fromText) {
                // Only the whole day is kept, e.g. 45000.75 becomes 45000.
                out.number = std::trunc(v.number);
                return out;
            }
            if (const auto d = parseDate(v.text)) out.number = *d;
            else out.null = true;
            return out;
        default:
            if (!fromText) {
                out.number = v.number;
                return out;
            }
            if (const auto n = parseNumber(v.text)) out.number = *n;
            else out.null = true;
            return out;
    }
}

bool sameValue(const Value& a, const Value& b) {
    if (a.null || b.null) return a.null == b.null;
    return a.number == b.number && a.text == b.text;
}

int compareValues(const Value& a, const Value& b) {
    // A blank sorts before any value.
    if (a.null || b.null) return a.null == b.null ? 0 : (a.null ? -1 : 1);
    if (a.number != b.number) return a.number < b.number ? -1 : 1;
    // Compares the number first, then the text bytewise.
    return a.text.compare(b.text) < 0 ? -1 : (a.text == b.text ? 0 : 1);
}

const std::vector<Value>& blankRecord(size_t n) {
    static std::vector<Value> blanks;
    // The shared list only grows, and a larger n can reallocate it, so callers get at least n
    // blanks and must not keep pointers into an earlier result.
    if (blanks.size() < n) blanks.resize(n);
    return blanks;
}

filter::FieldKind filterKindOf(FieldType t) {
    switch (t) {
        case FieldType::Alpha:
        case FieldType::Memo: return filter::FieldKind::Text;
        case FieldType::Date: return filter::FieldKind::Date;
        default: return filter::FieldKind::Number;
    }
}

filter::Operand RecordReader::field(int index) const {
    const Value& v = rec_[static_cast<size_t>(index)];
    filter::Operand op;
    op.blank = v.null;
    if (v.null) return op;
    const FieldType t = layout_.fields[static_cast<size_t>(index)].type;
    // Dates and numbers both reach the filter as their number.
    if (t == FieldType::Alpha || t == FieldType::Memo) op.text = v.text;
    else op.number = v.number;
    return op;
}

}  // namespace zelt::store
