#include "reports/packed_rows.h"

#include <zlib.h>

#include <algorithm>
#include <new>
#include <stdexcept>

namespace zelt::reports {
namespace {

// Rows are filled one after another, and a cell of the row before is sometimes touched again:
// two blocks as cells keep every report from packing a block it still works in.
constexpr size_t kBlocksInUse = 2;

// The fastest deflate level: the rows are packed once and unpacked once, while writing the file.
constexpr int kPackLevel = 1;

std::string deflated(const std::string& bytes) {
    uLongf length = compressBound(static_cast<uLong>(bytes.size()));
    std::string out(length, '\0');
    const int rc = compress2(reinterpret_cast<Bytef*>(out.data()), &length,
                             reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uLong>(bytes.size()), kPackLevel);
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK) throw std::logic_error("a table block could not be packed");
    // A string of its own length: the bound is far above what a block of text packs to.
    return std::string(out.data(), length);
}

std::string inflated(const std::string& packed, size_t size) {
    std::string out(size, '\0');
    uLongf length = static_cast<uLongf>(size);
    const int rc = uncompress(reinterpret_cast<Bytef*>(out.data()), &length,
                              reinterpret_cast<const Bytef*>(packed.data()), static_cast<uLong>(packed.size()));
    if (rc == Z_MEM_ERROR) throw std::bad_alloc();
    if (rc != Z_OK || length != size) throw std::logic_error("a packed table block is damaged");
    return out;
}

}  // namespace

// A run of consecutive rows: held as cells while in use, otherwise as deflated bytes.
struct PackedRows::Block {
    size_t count = 0;
    std::unique_ptr<std::vector<Row>> cells;  // the rows while in use; the packed bytes are then stale
    std::string packed;
    size_t bytes = 0;  // the length of the byte form before deflating
};

PackedRows::PackedRows(size_t rowsPerBlock) : rowsPerBlock_(std::max<size_t>(rowsPerBlock, 1)) {}

PackedRows::~PackedRows() = default;

void PackedRows::assign(size_t n, const Row& row) {
    blocks_.clear();
    inUse_.clear();
    size_ = 0;
    if (n <= rowsPerBlock_) {
        for (size_t i = 0; i < n; ++i) push_back(row);
        return;
    }
    // Every full block holds the same rows, so it is packed once and copied.
    std::string bytes;
    codec_.encode(row, bytes);
    const std::string one = bytes;
    for (size_t i = 1; i < rowsPerBlock_; ++i) bytes += one;
    const std::string packed = deflated(bytes);
    for (; size_ + rowsPerBlock_ <= n; size_ += rowsPerBlock_) {
        blocks_.emplace_back();
        blocks_.back().count = rowsPerBlock_;
        blocks_.back().packed = packed;
        blocks_.back().bytes = bytes.size();
    }
    while (size_ < n) push_back(row);
}

void PackedRows::push_back(Row row) {
    if (blocks_.empty() || blocks_.back().count == rowsPerBlock_) {
        blocks_.emplace_back();
        blocks_.back().cells = std::make_unique<std::vector<Row>>();
        blocks_.back().cells->reserve(rowsPerBlock_);
    }
    Block& last = reach(blocks_.size() - 1);
    last.cells->push_back(std::move(row));
    ++last.count;
    ++size_;
}

PackedRows::Row& PackedRows::at(size_t i) {
    if (i >= size_) throw std::out_of_range("table row out of range");
    return (*reach(i / rowsPerBlock_).cells)[i % rowsPerBlock_];
}

PackedRows::Row PackedRows::row(size_t i) const {
    if (i >= size_) throw std::out_of_range("table row out of range");
    const Block& block = blocks_[i / rowsPerBlock_];
    if (block.cells) return (*block.cells)[i % rowsPerBlock_];
    return unpacked(block)[i % rowsPerBlock_];
}

void PackedRows::forEach(const std::function<void(const Row&)>& visit) const {
    for (const Block& block : blocks_) {
        if (block.cells) {
            for (const Row& r : *block.cells) visit(r);
            continue;
        }
        for (const Row& r : unpacked(block)) visit(r);
    }
}

PackedRows::Block& PackedRows::reach(size_t index) {
    Block& block = blocks_[index];
    const auto seen = std::find(inUse_.begin(), inUse_.end(), index);
    if (seen != inUse_.end()) {
        std::rotate(seen, seen + 1, inUse_.end());
        return block;
    }
    if (!block.cells) {
        block.cells = std::make_unique<std::vector<Row>>(unpacked(block));
        block.packed = std::string();
    }
    inUse_.push_back(index);
    while (inUse_.size() > kBlocksInUse) {
        pack(blocks_[inUse_.front()]);
        inUse_.erase(inUse_.begin());
    }
    return block;
}

void PackedRows::pack(Block& block) {
    std::string bytes;
    for (const Row& r : *block.cells) codec_.encode(r, bytes);
    block.packed = deflated(bytes);
    block.bytes = bytes.size();
    block.cells.reset();
}

std::vector<PackedRows::Row> PackedRows::unpacked(const Block& block) const {
    const std::string bytes = inflated(block.packed, block.bytes);
    std::vector<Row> rows;
    rows.reserve(rowsPerBlock_);  // a row added to the last block moves none of its rows
    size_t pos = 0;
    while (rows.size() < block.count) rows.push_back(codec_.decode(bytes, pos));
    return rows;
}

}  // namespace zelt::reports
