#include "store/later_notes.h"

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

void LaterNotes::start(std::vector<Note> notes) {
    const std::vector<std::string> earlier = finish();
    std::lock_guard<std::mutex> lock(mutex_);
    notMade_ = earlier;
    queue_ = std::move(notes);
    waiting_.clear();
    for (size_t i = 0; i < queue_.size(); ++i) waiting_.emplace(queue_[i].first, i);
    busy_.store(true, std::memory_order_release);
    thread_ = std::thread([this] { run(); });
}

void LaterNotes::run() {
    for (size_t i = 0;; ++i) {
        // The lock is held while a note is made: a claim or a move of the same note never
        // races with its making.
        std::lock_guard<std::mutex> lock(mutex_);
        if (i >= queue_.size()) break;
        const Note& n = queue_[i];
        if (!waiting_.erase(n.first)) continue;  // claimed meanwhile
        if (!createEmptyNote(n.second)) notMade_.push_back(n.first);
    }
    busy_.store(false, std::memory_order_release);
}

LaterNotes::Claim LaterNotes::claim(const std::string& name) {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto at = waiting_.find(name);
    if (at == waiting_.end()) return Claim::NotWaiting;
    const std::filesystem::path& path = queue_[at->second].second;
    waiting_.erase(at);
    return createEmptyNote(path) ? Claim::Made : Claim::NotMade;
}

std::vector<std::string> LaterNotes::finish() {
    if (thread_.joinable()) thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    queue_.clear();
    waiting_.clear();
    return std::move(notMade_);
}

std::vector<std::string> LaterNotes::takeNotMade() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out = std::move(notMade_);
    notMade_.clear();
    return out;
}

}  // namespace zelt::store
