// Empty note files made on a second thread: a walk that shows many records without notes hands
// them over and its command ends while the file system creates them.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <string_view>
#include <utility>
#include <vector>

namespace zelt::store {

class LaterNotes {
public:
    LaterNotes() = default;
    // Waits for the notes still being made.
    ~LaterNotes();
    LaterNotes(const LaterNotes&) = delete;
    LaterNotes& operator=(const LaterNotes&) = delete;

    // Starts making the notes `files` ("12.vrk") of one table folder empty: `folder` on disk,
    // `storedFolder` as notes are named ("BDS\"). Any earlier batch is finished first.
    void start(std::filesystem::path folder, std::string storedFolder, std::vector<std::string> files);
    // True while the thread may still have notes to make.
    bool busy() const { return busy_.load(std::memory_order_acquire); }
    // True from start() until finish(), the thread done or not. Asked only where start() and
    // finish() are called.
    bool started() const { return thread_.joinable(); }

    enum class Claim { NotWaiting, Made, NotMade };
    // Note `storedName` ("BDS\12.vrk") made at once when it is still waiting, so whoever needs it
    // now does not wait for the notes before it.
    Claim claim(std::string_view storedName);
    // Waits until the batch is done; returns the stored names of the notes that could not be made.
    std::vector<std::string> finish();
    // The stored names of the notes the thread could not make so far (each reported once).
    std::vector<std::string> takeNotMade();

private:
    void run();
    // Makes file i, which nobody has made yet; the lock is held.
    void make(size_t i);

    // A hundred thousand notes to make are a hundred thousand short names, sorted for the claims,
    // with a flag each: no path or set entry per note.
    std::mutex mutex_;
    std::filesystem::path folder_;
    std::string storedFolder_;
    std::vector<std::string> files_;
    std::vector<char> taken_;  // made or being made, by the thread or a claim
    std::vector<std::string> notMade_;
    std::thread thread_;
    std::atomic<bool> busy_{false};
};

// Makes `path` empty if nothing is there: one system call decides (its folder is made when
// missing). True when the file is there afterwards.
bool createEmptyNote(const std::filesystem::path& path);

}  // namespace zelt::store
