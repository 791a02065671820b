#include "store/later_notes.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

namespace zelt::store {

bool createEmptyNote(const std::filesystem::path& path) {
    // O_EXCL: a note that is there (made by anyone meanwhile) is never truncated.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno == ENOENT) {
        std::error_code ec;
        std::filesystem::create_directories(path.parent_path(), ec);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    }
    if (fd < 0) return errno == EEXIST;
    ::close(fd);
    return true;
}

LaterNotes::~LaterNotes() { finish(); }

void LaterNotes::start(std::filesystem::path folder, std::string storedFolder, std::vector<std::string> files) {
    const std::vector<std::string> earlier = finish();
    std::lock_guard<std::mutex> lock(mutex_);
    notMade_ = earlier;
    folder_ = std::move(folder);
    storedFolder_ = std::move(storedFolder);
    files_ = std::move(files);
    std::sort(files_.begin(), files_.end());
    taken_.assign(files_.size(), 0);
    busy_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
}

void LaterNotes::make(size_t i) {
    taken_[i] = 1;
    if (!createEmptyNote(folder_ / files_[i])) notMade_.push_back(storedFolder_ + files_[i]);
}

void LaterNotes::run() {
    for (size_t i = 0;; ++i) {
        // The lock is held while a note is made: a claim or a move of the same note never
        // races with its making.
        std::lock_guard<std::mutex> lock(mutex_);
        if (i >= files_.size()) break;
        if (!taken_[i]) make(i);
    }
    busy_.store(false, std::memory_order_release);
}

LaterNotes::Claim LaterNotes::claim(std::string_view storedName) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (storedName.substr(0, storedFolder_.size()) != storedFolder_) return Claim::NotWaiting;
    const std::string_view file = storedName.substr(storedFolder_.size());
    const auto at = std::lower_bound(files_.begin(), files_.end(), file);
    if (at == files_.end() || *at != file) return Claim::NotWaiting;
    const size_t i = static_cast<size_t>(at - files_.begin());
    if (taken_[i]) return Claim::NotWaiting;
    const size_t failures = notMade_.size();
    make(i);
    if (notMade_.size() == failures) return Claim::Made;
    notMade_.pop_back();  // the claimer is told instead
    return Claim::NotMade;
}

std::vector<std::string> LaterNotes::finish() {
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    // Given back, not kept: a batch may have held a hundred thousand names.
    std::vector<std::string>().swap(files_);
    std::vector<char>().swap(taken_);
    std::vector<std::string> out;
    out.swap(notMade_);
    return out;
}

std::vector<std::string> LaterNotes::takeNotMade() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    out.swap(notMade_);
    return out;
}

}  // namespace zelt::store
