/*
 * Writes a row as its cell count and then, per cell, its span, zigzag alignment, mark format index
 * and runs, each run a format index, a byte length and its bytes. Every number is a base-128
 * varint. Format indices point into a list that encode grows, and decode looks them up in this
 * same codec's list. Short input or an unknown index throws logic_error.
 */
#include "reports/row_codec.h"

#include <cstdint>
#include <stdexcept>

namespace zelt::reports {
namespace {

// Seven bits a byte, low first, the high bit telling that more follow: most counts take one byte.
void putNumber(std::string& out, size_t v) {
    // Example: 300 gives 0xAC then 0x02, low seven bits first.
    while (v >= 0x80) {
        out += static_cast<char>((v & 0x7F) | 0x80);
        v >>= 7;
    }
    out += static_cast<char>(v);
}

size_t getNumber(std::string_view in, size_t& pos) {
    size_t v = 0;
    for (int shift = 0;; shift += 7) {
        // Running out before a byte below 0x80 means the bytes were cut short.
        if (pos >= in.size()) throw std::logic_error("packed table row cut short");
        const auto byte = static_cast<unsigned char>(in[pos++]);
        v |= static_cast<size_t>(byte & 0x7F) << shift;
        if (byte < 0x80) return v;
    }
}

// An alignment is any int a script may set; zigzag keeps a negative one short.
void putSigned(std::string& out, int v) {
    const auto u = static_cast<uint32_t>(v);
    // Zigzag: 0 gives 0, -1 gives 1, 1 gives 2, -2 gives 3, so small values of either sign take
    // one byte.
    putNumber(out, (u << 1) ^ (v < 0 ? 0xFFFFFFFFu : 0u));
}

int getSigned(std::string_view in, size_t& pos) {
    const auto u = static_cast<uint32_t>(getNumber(in, pos));
    // The low bit says whether to flip every bit, e.g. 3 gives 1 flipped, which is -2.
    return static_cast<int>((u >> 1) ^ (0u - (u & 1u)));
}

}  // namespace

// A linear search is enough since a table has few formats; a new format takes the next index, so
// rows already encoded keep their numbers.
size_t RowCodec::formatNumber(const CharFormat& format) {
    for (size_t i = 0; i < formats_.size(); ++i)
        if (formats_[i] == format) return i;
    formats_.push_back(format);
    return formats_.size() - 1;
}

void RowCodec::encode(const Row& row, std::string& out) {
    putNumber(out, row.size());
    for (const Cell& cell : row) {
        const Paragraph& p = cell.paragraph_;
        putNumber(out, static_cast<size_t>(cell.span_));
        putSigned(out, p.alignment);
        putNumber(out, formatNumber(p.mark));
        putNumber(out, p.runs.size());
        for (const Run& run : p.runs) {
            putNumber(out, formatNumber(run.format));
            putNumber(out, run.text.size());
            out += run.text;
        }
    }
}

RowCodec::Row RowCodec::decode(std::string_view in, size_t& pos) const {
    const auto format = [&]() -> const CharFormat& {
        const size_t n = getNumber(in, pos);
        if (n >= formats_.size()) throw std::logic_error("packed table row names an unknown format");
        return formats_[n];
    };
    Row row(getNumber(in, pos));
    for (Cell& cell : row) {
        Paragraph& p = cell.paragraph_;
        cell.span_ = static_cast<int>(getNumber(in, pos));
        p.alignment = getSigned(in, pos);
        p.mark = format();
        p.runs.resize(getNumber(in, pos));
        for (Run& run : p.runs) {
            run.format = format();
            const size_t length = getNumber(in, pos);
            // Comparing with the bytes left rather than pos + length keeps a huge length from
            // overflowing past the check.
            if (length > in.size() - pos) throw std::logic_error("packed table row cut short");
            run.text.assign(in.substr(pos, length));
            pos += length;
        }
    }
    return row;
}

}  // namespace zelt::reports
