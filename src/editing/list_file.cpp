/*
 * Reads and writes list files, which hold one entry per line as cp1251 text. readListFile first
 * creates a missing file empty, so a new installation gets an empty list instead of an error.
 * readExistingListFile splits the bytes at CR, LF or CR LF and converts each line to UTF-8.
 * writeListFile converts back, ends every line with CR LF, and replaces the file through a
 * temporary sibling, so a failed write leaves the old file as it was. Every failure is an
 * EngineError that names the file.
 */
#include "editing/list_file.h"

#include "base/error.h"
#include "base/text.h"

#include <cstdio>
#include <memory>
#include <system_error>

namespace zelt::editing {

namespace {

// Closes the handle with fclose when the File leaves scope, so each early throw below still closes
// it.
struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

std::string nameOf(const std::filesystem::path& path) { return path.filename().string(); }

void createIfMissing(const std::filesystem::path& path) {
    // An error while checking counts as "missing", and the file is then created or the creation
    // fails.
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return;
    // "ab" never truncates, so a file that appeared meanwhile keeps its content.
    File f(std::fopen(path.c_str(), "ab"));
    if (!f) throw EngineError("Не удаётся создать файл " + nameOf(path));
}

// Reads the whole file in 8 KiB chunks; an empty file gives "".
std::string readBytes(const std::filesystem::path& path) {
    File f(std::fopen(path.c_str(), "rb"));
    if (!f) throw EngineError("Ошибка ввода-вывода: не удаётся открыть файл " + nameOf(path));
    std::string bytes;
    char buf[8192];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f.get())) > 0) bytes.append(buf, n);
    // A directory opens on some systems and fails only here.
    if (std::ferror(f.get())) throw EngineError("Ошибка ввода-вывода: не удаётся прочитать файл " + nameOf(path));
    return bytes;
}

}  // namespace

std::vector<std::string> readListFile(const std::filesystem::path& path) {
    createIfMissing(path);
    return readExistingListFile(path);
}

std::vector<std::string> readExistingListFile(const std::filesystem::path& path) {
    const std::string bytes = readBytes(path);
    std::vector<std::string> lines;
    size_t start = 0;
    // Example: "a\r\nb\n\nc" gives "a", "b", "" and "c"; "a\r\n" gives only "a", because a final
    // line end adds no empty entry; an empty file gives no lines.
    while (start < bytes.size()) {
        size_t end = bytes.find_first_of("\r\n", start);
        if (end == std::string::npos) {
            lines.push_back(utf8FromCp1251(std::string_view(bytes).substr(start)));
            break;
        }
        lines.push_back(utf8FromCp1251(std::string_view(bytes).substr(start, end - start)));
        // CR LF is stepped over as one break; a lone CR or a CR as the last byte counts as one
        // break of its own.
        start = end + (bytes[end] == '\r' && end + 1 < bytes.size() && bytes[end + 1] == '\n' ? 2 : 1);
    }
    return lines;
}

// Creates the file if it is missing; "" for an empty file.
std::string firstLine(const std::filesystem::path& path) {
    const std::vector<std::string> lines = readListFile(path);
    return lines.empty() ? std::string() : lines.front();
}

void writeListFile(const std::filesystem::path& path, const std::vector<std::string>& lines) {
    std::string bytes;
    for (const std::string& line : lines) {
        bytes += cp1251FromUtf8(line);
        bytes += "\r\n";
    }
    // The temporary file sits beside the target, e.g. "ul.vrk.~tmp".
    std::filesystem::path temp = path;
    temp += ".~tmp";
    const std::string failure = "Ошибка ввода-вывода: не удаётся записать файл " + nameOf(path);
    std::error_code ec;
    {
        File f(std::fopen(temp.c_str(), "wb"));
        if (!f) throw EngineError(failure);
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f.get()) == bytes.size() &&
                             std::fflush(f.get()) == 0;
        // release() hands the handle over so that the closer does not close it a second time;
        // fclose's result counts, because buffered bytes may fail only on close.
        if (std::fclose(f.release()) != 0 || !written) {
            std::filesystem::remove(temp, ec);
            throw EngineError(failure);
        }
    }
    // Replaces the old file only after the whole content is written; if the rename fails the
    // temporary file is removed, so no stray copy is left.
    std::filesystem::rename(temp, path, ec);
    if (ec) {
        std::filesystem::remove(temp, ec);
        throw EngineError(failure);
    }
}

}  // namespace zelt::editing
