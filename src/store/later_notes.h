// Empty note files made on a second thread: a walk that shows many records without notes hands
// them over and its command ends while the file system creates them.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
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

    // A note to make: its stored name ("BDS\12.vrk") and where it goes on disk.
    using Note = std::pair<std::string, std::filesystem::path>;
    // Starts making `notes` empty, in their order. Any earlier batch is finished first.
    void start(std::vector<Note> notes);
    // True while a batch may still have notes to make.
    bool busy() const { return busy_.load(std::memory_order_acquire); }

    enum class Claim { NotWaiting, Made, NotMade };
    // Note `name` made at once when it is still waiting, so whoever needs it now does not wait
    // for the notes before it.
    Claim claim(const std::string& name);
    // Waits until the batch is done; returns the names of the notes that could not be made.
    std::vector<std::string> finish();
    // The names of the notes the thread could not make so far (each reported once).
    std::vector<std::string> takeNotMade();

private:
    void run();

    std::mutex mutex_;
    std::vector<Note> queue_;
    std::unordered_map<std::string, size_t> waiting_;  // queue_ positions nobody has made or claimed yet
    std::vector<std::string> notMade_;
    std::thread thread_;
    std::atomic<bool> busy_{false};
};

// Makes `path` empty if nothing is there: one system call decides (its folder is made when
// missing). True when the file is there afterwards.
bool createEmptyNote(const std::filesystem::path& path);

}  // namespace zelt::store
