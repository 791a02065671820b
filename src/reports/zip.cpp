#include "reports/zip.h"

#include <zlib.h>

#include <algorithm>

#include "base/error.h"

namespace zelt::reports {

namespace {

void put16(std::string& out, uint32_t v) {
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void put32(std::string& out, uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

// 1980-01-01 00:00, the earliest DOS date: the archive does not depend on the clock.
constexpr uint32_t kDosTime = 0;
constexpr uint32_t kDosDate = (0 << 9) | (1 << 5) | 1;
constexpr uint32_t kVersion = 20;
constexpr uint32_t kDeflated = 8;
// Where the CRC, packed size and size stand in an entry's local header.
constexpr long kHeaderSums = 14;

const char* const kTooLarge = "Документ слишком велик для записи.";

}  // namespace

// Raw deflate (no zlib header), as ZIP's method 8 stores it, with the CRC and sizes of what went
// in and came out; the packed bytes go to `out` as zlib gives them.
struct ZipWriter::Deflater {
    z_stream z{};
    uint32_t crc = 0;
    uint64_t size = 0;
    uint64_t packedSize = 0;

    Deflater() {
        if (deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw EngineError("Не удаётся сжать документ.");
        crc = static_cast<uint32_t>(::crc32(0, nullptr, 0));
    }
    ~Deflater() { deflateEnd(&z); }

    // Compresses `data`; with `finish`, also everything zlib still holds.
    template <class Out>
    void run(std::string_view data, bool finish, Out&& out) {
        // zlib counts in uInt: feed a huge piece in slices.
        const size_t kSlice = 1u << 30;
        do {
            const size_t n = std::min(data.size(), kSlice);
            const bool last = n == data.size();
            // crc32 with no buffer answers its initial value: only real bytes go in.
            if (n > 0)
                crc = static_cast<uint32_t>(::crc32(crc, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(n)));
            size += n;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
            z.avail_in = static_cast<uInt>(n);
            const int flush = finish && last ? Z_FINISH : Z_NO_FLUSH;
            int rc;
            do {
                char buf[64 * 1024];
                z.next_out = reinterpret_cast<Bytef*>(buf);
                z.avail_out = sizeof buf;
                rc = deflate(&z, flush);
                if (rc == Z_STREAM_ERROR) throw EngineError("Не удаётся сжать документ.");
                const size_t produced = sizeof buf - z.avail_out;
                packedSize += produced;
                out(std::string_view(buf, produced));
            } while (z.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
            data.remove_prefix(n);
        } while (!data.empty());
    }
};

ZipWriter::ZipWriter(std::FILE* file) : file_(file) {}
ZipWriter::~ZipWriter() = default;

void ZipWriter::put(std::string_view bytes) {
    if (bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) throw WriteFailed();
    offset_ += bytes.size();
    if (offset_ >= 0xFFFFFFFFu) throw EngineError(kTooLarge);
}

void ZipWriter::beginEntry(const std::string& name) {
    if (entry_) endEntry();
    if (count_ >= 0xFFFF) throw EngineError(kTooLarge);
    name_ = name;
    headerOffset_ = static_cast<uint32_t>(offset_);
    // The sums and sizes are not known yet: they are written over the zeros when the entry ends.
    std::string header;
    put32(header, 0x04034b50);
    put16(header, kVersion);
    put16(header, 0);  // flags
    put16(header, kDeflated);
    put16(header, kDosTime);
    put16(header, kDosDate);
    put32(header, 0);  // CRC
    put32(header, 0);  // packed size
    put32(header, 0);  // size
    put16(header, static_cast<uint32_t>(name_.size()));
    put16(header, 0);  // extra
    header += name_;
    put(header);
    entry_ = std::make_unique<Deflater>();
}

void ZipWriter::write(std::string_view data) {
    if (!data.empty()) entry_->run(data, false, [this](std::string_view packed) { put(packed); });
}

void ZipWriter::endEntry() {
    if (!entry_) return;
    entry_->run(std::string_view(), true, [this](std::string_view packed) { put(packed); });
    const Deflater& e = *entry_;
    if (e.size >= 0xFFFFFFFFu) throw EngineError(kTooLarge);
    std::string sums;
    put32(sums, e.crc);
    put32(sums, static_cast<uint32_t>(e.packedSize));
    put32(sums, static_cast<uint32_t>(e.size));
    if (std::fseek(file_, static_cast<long>(headerOffset_) + kHeaderSums, SEEK_SET) != 0 ||
        std::fwrite(sums.data(), 1, sums.size(), file_) != sums.size() || std::fseek(file_, 0, SEEK_END) != 0)
        throw WriteFailed();

    put32(central_, 0x02014b50);
    put16(central_, kVersion);  // made by
    put16(central_, kVersion);  // needed
    put16(central_, 0);  // flags
    put16(central_, kDeflated);
    put16(central_, kDosTime);
    put16(central_, kDosDate);
    central_ += sums;
    put16(central_, static_cast<uint32_t>(name_.size()));
    put16(central_, 0);  // extra
    put16(central_, 0);  // comment
    put16(central_, 0);  // disk
    put16(central_, 0);  // internal attributes
    put32(central_, 0);  // external attributes
    put32(central_, headerOffset_);
    central_ += name_;
    ++count_;
    entry_.reset();
}

void ZipWriter::finish() {
    endEntry();
    const uint32_t centralOffset = static_cast<uint32_t>(offset_);
    std::string end = central_;
    put32(end, 0x06054b50);
    put16(end, 0);
    put16(end, 0);
    put16(end, count_);
    put16(end, count_);
    put32(end, static_cast<uint32_t>(central_.size()));
    put32(end, centralOffset);
    put16(end, 0);  // comment
    put(end);
}

}  // namespace zelt::reports
