// The note files of master records (operational information): the one owner of finding, creating,
// reading, writing, moving and copying them on disk, with the cost of a few looks per note however
// many notes its folder holds.
#pragma once

#include "store/store_error.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

namespace zelt::store {

class LaterNotes;

// Notes are named as stored ("ZELT\12.vrk", "Arxiv\BDS\7.vrk"; see noteFileName in store/tree.h)
// and found whatever the case of their name on disk. Failures a user must hear of are StoreErrors
// (NoteNotCreated, NoteUnreadable, NoteUnwritable) naming the note; the steps a command's journal
// runs (move, copy, replace, dropCopy) are best effort and silent, as a journal step must be
// repeatable.
class NoteStore {
public:
    explicit NoteStore(std::filesystem::path dataDir);
    // Waits for the notes still being made in the background.
    ~NoteStore();

    // Where note `name` is on disk: the spelling that exists, or this program's spelling when none does.
    std::filesystem::path locate(std::string_view name) const;

    // Creates note `name` empty when no spelling of it exists (a record shown without a note gets
    // one); returns its path. NoteNotCreated when it cannot be made.
    std::filesystem::path ensure(std::string_view name) const;
    // ensure() for each of `names` from position `from` on, in order, all of them notes of the
    // table folder `folder` ("ZELT\"): the folder is listed once instead of looking for each note.
    // Returns the position of the first note that cannot be made (those before it are made), or
    // names.size().
    // With MayFinishLater, when kMadeLaterFrom notes or more are missing, the first is made here and
    // the others on a second thread after this returns (a walk of a register command then ends
    // while the file system makes them); any use of one of them makes it at once, and anything that
    // moves, copies or lists notes waits for them all. One the thread cannot make stays unknown, so
    // showing its record tries again and tells why it cannot.
    enum class Making { Now, MayFinishLater };
    // Fewer notes take under about 0.2 s to make, where a second thread gained nothing measurable.
    static constexpr size_t kMadeLaterFrom = 10000;
    size_t ensureAll(std::string_view folder, const std::vector<std::string>& names, size_t from,
                     Making making = Making::Now) const;
    // Waits until the notes being made in the background are there.
    void settle() const;

    // The names (in lower case) of what table folder `folder` ("Perenos\ZELT\", found in any case)
    // holds, from one listing of it: whether a note is there at all, for many notes at once.
    // Nothing when the folder cannot be listed; empty when there is no folder.
    std::optional<std::unordered_set<std::string>> namesIn(std::string_view folder) const;

    // The bytes of note `name`; nothing when there is no note. NoteUnreadable when something
    // that is not a readable file stands in its place (a folder, a file the user may not read).
    std::optional<std::string> read(std::string_view name) const;
    // Replaces note `name` with `bytes`, made first when missing: written beside and renamed over
    // it, so a crash never leaves half a note, keeping the note's permissions. A note the user may
    // not write is left as it is: NoteUnwritable.
    void write(std::string_view name, const std::string& bytes) const;

    // Journal steps over notes.
    // Moves `from` to `to` unless `to` already holds text (an empty `to` gives way).
    void move(std::string_view from, std::string_view to) const;
    // Copies `from` to `to` unless `to` already holds text (NoteCopyBatch for many).
    void copy(std::string_view from, std::string_view to) const;
    // Puts the bytes of `from` in place of `to`, whatever `to` holds; no `from` leaves `to` alone.
    void replace(std::string_view from, std::string_view to) const;
    // Takes back a note a command put at `name`: removed when empty, or when it holds the same
    // bytes as `original` (the note it was copied from), when one is given.
    void dropCopy(std::string_view name, std::optional<std::string_view> original) const;

private:
    // A note waiting to be made in the background is made now; false when it cannot be made or
    // is not known to be there.
    bool claimIfWaiting(std::string_view name) const;
    void forgetNotMade(const std::vector<std::string>& names) const;

    std::filesystem::path dataDir_;
    // Notes seen or made at the spelling this program writes: a walk shows the same records again
    // and again, and each note is looked for on disk once. A note removed behind the program's
    // back stays here until it is read; showing its record then makes no empty note, and a
    // missing note reads as an empty one does.
    mutable std::unordered_set<std::string> known_;
    std::unique_ptr<LaterNotes> later_;
};

// The note copies of one list of journal steps (a transfer group's copy-note and replace-note),
// made durable together rather than with a sync of each note and of its folder: each copy is
// written beside its place, one sync takes them all to the disk, then each is renamed into place
// and each folder is synced once. A crash before the renames leaves only files beside the notes
// (never taken for notes, and written again when the steps run again); a note renamed is whole.
class NoteCopyBatch {
public:
    // Waits for the notes being made in the background: a copy must find them where they go.
    explicit NoteCopyBatch(const NoteStore& notes) : notes_(notes) { notes.settle(); }
    // What is written and not finished is removed.
    ~NoteCopyBatch();
    NoteCopyBatch(const NoteCopyBatch&) = delete;
    NoteCopyBatch& operator=(const NoteCopyBatch&) = delete;

    // NoteStore::copy and NoteStore::replace, the copy put in place by finish().
    void copy(std::string_view from, std::string_view to);
    void replace(std::string_view from, std::string_view to);
    // Syncs the copies written, renames each into place and syncs their folders.
    void finish();

private:
    struct Copy {
        std::filesystem::path beside, to;
    };
    struct Places {
        std::filesystem::path from, to;
    };
    // Where a step's note comes from and goes to, once any copy waiting for `to` is in place;
    // nothing when there is no source note.
    std::optional<Places> placesOf(std::string_view fromName, std::string_view toName);
    void stage(const std::filesystem::path& from, const std::filesystem::path& to);
    // A note already waiting to be put in place is decided on again only once it is there.
    void finishIfWaiting(const std::filesystem::path& to);

    const NoteStore& notes_;
    std::vector<Copy> waiting_;
    std::unordered_set<std::string> waitingPlaces_;  // the `to` of each copy waiting
};

// The failure of a note `name` that cannot be read, as NoteStore::read reports it.
StoreError noteUnreadable(std::string_view name);

}  // namespace zelt::store
