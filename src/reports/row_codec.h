// The byte form of a table's rows, so that rows not in use can be kept packed: a row is its cells,
// a cell its span, alignment, mark and runs, and each character format is a number in a list the
// codec keeps, since a table uses only a few.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "reports/paragraph.h"

namespace zelt::reports {

class RowCodec {
public:
    using Row = std::vector<Cell>;

    // Appends the row's bytes to `out`.
    void encode(const Row& row, std::string& out);
    // The row whose bytes start at `pos` of `in`; moves `pos` past them.
    Row decode(std::string_view in, size_t& pos) const;

private:
    size_t formatNumber(const CharFormat& format);
    std::vector<CharFormat> formats_;
};

}  // namespace zelt::reports
