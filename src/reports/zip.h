// A minimal ZIP archive writer with deflated entries, enough for Office documents.
#pragma once

#include <cstdint>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace zelt::reports {

struct ZipEntry {
    std::string name;  // path inside the archive, '/' separated
    std::string data;
};

// Writes an archive into a new file entry by entry. An entry's bytes may arrive in pieces; they are
// compressed and written as they come, and the entry's header, written first, is completed once
// the entry ends, so no part is ever held whole, packed or not. An archive beyond the 4 GB of a ZIP
// without extensions is an EngineError; a failure of the file itself is WriteFailed.
class ZipWriter {
public:
    struct WriteFailed : std::exception {
        const char* what() const noexcept override { return "the archive file could not be written"; }
    };

    // `file` is empty, open for writing, and stays the caller's to close.
    explicit ZipWriter(std::FILE* file);
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void beginEntry(const std::string& name);
    void write(std::string_view data);
    void endEntry();
    // Ends the last entry and writes the directory of entries that closes the archive.
    void finish();

private:
    struct Deflater;
    void put(std::string_view bytes);

    std::FILE* file_;
    uint64_t offset_ = 0;  // bytes written so far
    std::unique_ptr<Deflater> entry_;
    std::string name_;
    uint32_t headerOffset_ = 0;
    std::string central_;
    uint32_t count_ = 0;
};

}  // namespace zelt::reports
