// The rows of a document table, held in blocks: the two blocks last reached as cells, ready to be
// changed, and every other block deflated in its byte form, so that a list of a hundred thousand
// rows costs about its compressed text instead of a heap object per cell and run.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "reports/row_codec.h"

namespace zelt::reports {

class PackedRows {
public:
    using Row = std::vector<Cell>;

    explicit PackedRows(size_t rowsPerBlock = 256);
    ~PackedRows();
    PackedRows(const PackedRows&) = delete;
    PackedRows& operator=(const PackedRows&) = delete;

    size_t size() const { return size_; }
    // Replaces the rows with n copies of `row`.
    void assign(size_t n, const Row& row);
    void push_back(Row row);
    // Row i (0-based, below size()) to read or change. The reference holds until a row of another
    // block is reached.
    Row& at(size_t i);
    // A copy of row i, leaving the blocks in use as they are.
    Row row(size_t i) const;
    // Each row in order; a packed block is unpacked for the visit only.
    void forEach(const std::function<void(const Row&)>& visit) const;

private:
    struct Block;
    Block& reach(size_t block);
    void pack(Block& block);
    std::vector<Row> unpacked(const Block& block) const;

    size_t rowsPerBlock_;
    size_t size_ = 0;
    std::vector<Block> blocks_;
    std::vector<size_t> inUse_;  // the blocks held as cells, the one reached last at the end
    RowCodec codec_;
};

}  // namespace zelt::reports
