#include "store/note_store.h"

#include "store/later_notes.h"
#include "store/store_error.h"
#include "store/tree.h"

#include <cerrno>
#include <fstream>
#include <functional>
#include <sstream>
#include <system_error>
#include <set>
#include <unordered_set>

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace zelt::store {
namespace {

namespace fs = std::filesystem;

std::string slashed(std::string_view name) {
    std::string out(name);
    for (char& c : out)
        if (c == '\\') c = '/';
    return out;
}

std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    return s;
}

// The note's own file name, as the messages about reading and writing it name it ("2.vrk").
std::string fileNameOf(std::string_view name) {
    const size_t slash = name.find_last_of("\\/");
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

StoreError noteFault(Fault kind, std::string_view name, std::string value) {
    FaultInfo info;
    info.kind = kind;
    info.file = std::string(name);
    info.value = std::move(value);
    return StoreError(std::move(info));
}

// Best effort: a note move the next power loss must not undo.
void syncDir(const fs::path& dir) {
    const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

bool emptyOrMissing(const fs::path& p, bool& exists) {
    std::error_code ec;
    exists = fs::exists(p, ec);
    if (!exists) return true;
    const auto size = fs::file_size(p, ec);
    return !ec && size == 0;
}

// Calls `name` with each name in `dir`; false when it cannot be listed whole. Read with readdir
// itself: a note folder holds a name per record, and a path object per name would cost more than
// the listing.
bool forEachName(const fs::path& dir, const std::function<void(std::string_view)>& name) {
    DIR* d = ::opendir(dir.c_str());
    if (!d) return false;
    errno = 0;
    while (const dirent* e = ::readdir(d)) {
        const std::string_view file(e->d_name);
        if (file != "." && file != "..") name(file);
        errno = 0;
    }
    const bool whole = errno == 0;
    ::closedir(d);
    return whole;
}

bool hasUpperAscii(std::string_view s) {
    for (char c : s)
        if (c >= 'A' && c <= 'Z') return true;
    return false;
}

// The names of one folder as they are spelt, and the lower case of those spelt with a capital:
// whether any spelling of a name is there is asked of both, without a second copy of every name.
struct FolderNames {
    std::unordered_set<std::string> spelt, capitalsLowered;
    bool list(const fs::path& dir) {
        return forEachName(dir, [&](std::string_view file) {
            spelt.emplace(file);
            if (hasUpperAscii(file)) capitalsLowered.insert(lowerAscii(std::string(file)));
        });
    }
    bool anySpelling(const std::string& file) const {
        const std::string lowered = lowerAscii(file);
        return spelt.count(lowered) || capitalsLowered.count(lowered);
    }
    void add(const std::string& file) {
        spelt.insert(file);
        if (hasUpperAscii(file)) capitalsLowered.insert(lowerAscii(file));
    }
};

bool sameBytes(const fs::path& a, const fs::path& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    if (!x || !y) return false;
    std::ostringstream xs, ys;
    xs << x.rdbuf();
    ys << y.rdbuf();
    return xs.str() == ys.str();
}

// The rename in write() would replace a note whatever its own permissions say; a note the user
// may not write must stay as it is.
bool writable(const fs::path& p) {
    std::error_code ec;
    if (!fs::is_regular_file(p, ec)) return false;
    const int fd = ::open(p.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

StoreError noteUnreadable(std::string_view name) { return noteFault(Fault::NoteUnreadable, name, fileNameOf(name)); }

NoteStore::NoteStore(fs::path dataDir) : dataDir_(std::move(dataDir)), later_(std::make_unique<LaterNotes>()) {}

fs::path NoteStore::locate(std::string_view name) const { return resolvePath(dataDir_, name); }

NoteStore::~NoteStore() = default;

fs::path NoteStore::ensure(std::string_view name) const {
    // The spelling this program writes is found with one look; other spellings need the lookup.
    const fs::path direct = dataDir_ / slashed(name);
    if (known_.count(std::string(name))) {
        if (claimIfWaiting(name)) return direct;
    } else {
        std::error_code ec;
        if (fs::exists(direct, ec)) {
            known_.emplace(name);
            return direct;
        }
    }
    const fs::path path = locate(name);
    if (!createEmptyNote(path)) throw noteFault(Fault::NoteNotCreated, name, std::string(name));
    if (path == direct) known_.emplace(name);
    return path;
}

bool NoteStore::claimIfWaiting(std::string_view name) const {
    if (!later_->started()) return true;
    const std::string stored(name);
    if (!later_->busy()) {
        // Done: what it could not make is forgotten before the note is taken as there.
        settle();
        return known_.count(stored) > 0;
    }
    forgetNotMade(later_->takeNotMade());
    switch (later_->claim(name)) {
    case LaterNotes::Claim::NotWaiting:
        return known_.count(stored) > 0;
    case LaterNotes::Claim::Made:
        return true;
    case LaterNotes::Claim::NotMade:
        known_.erase(stored);
        return false;
    }
    return false;
}

void NoteStore::forgetNotMade(const std::vector<std::string>& names) const {
    // Not known, such a note is tried again when its record is shown, where its failure is told.
    for (const std::string& n : names) known_.erase(n);
}

void NoteStore::settle() const { forgetNotMade(later_->finish()); }

size_t NoteStore::ensureAll(std::string_view folder, const std::vector<std::string>& names, size_t from,
                            Making making) const {
    settle();
    // Notes already seen need no look at the disk (as in ensure()); the folder is listed only when
    // some note is not known yet, which a walk over the same records again never needs.
    size_t first = from;
    while (first < names.size() && known_.count(names[first])) ++first;
    if (first == names.size()) return first;
    // The folder as this program spells it; when it is spelt otherwise on disk, or cannot be
    // read, every note takes the one-note path.
    const fs::path dir = dataDir_ / slashed(folder);
    FolderNames present;
    const bool listed = present.list(dir);
    const auto inDir = [&](const std::string& stored, const std::string& file) {
        return listed && stored.size() == folder.size() + file.size() && stored.compare(0, folder.size(), folder) == 0;
    };
    // Many notes to make are made on a second thread once the first of them is made here: that
    // one shows the folder takes notes, and a folder that does not still stops the walk at it.
    bool later = false;
    if (making == Making::MayFinishLater) {
        size_t toMake = 0;
        for (size_t i = first; i < names.size() && toMake < kMadeLaterFrom; ++i) {
            const std::string file = fileNameOf(names[i]);
            toMake += !known_.count(names[i]) && inDir(names[i], file) && !present.anySpelling(file);
        }
        later = toMake >= kMadeLaterFrom;
    }
    bool oneMadeHere = false;
    std::vector<std::string> toMakeLater;
    for (size_t i = first; i < names.size(); ++i) {
        const std::string& stored = names[i];
        if (known_.count(stored)) continue;
        const std::string file = fileNameOf(stored);
        const bool here = inDir(stored, file);
        if (here && present.spelt.count(file)) {
            known_.insert(stored);
            continue;
        }
        if (here && !present.anySpelling(file)) {
            // No spelling of it is there: it is made right here, as the one-note path would.
            if (later && oneMadeHere) {
                toMakeLater.push_back(file);
                present.add(file);
                known_.insert(stored);
                continue;
            }
            if (createEmptyNote(dir / file)) {
                oneMadeHere = true;
                present.add(file);
                known_.insert(stored);
                continue;
            }
        }
        try {
            ensure(stored);
        } catch (const StoreError&) {
            return i;
        }
    }
    if (!toMakeLater.empty()) later_->start(dir, std::string(folder), std::move(toMakeLater));
    return names.size();
}

std::optional<std::unordered_set<std::string>> NoteStore::namesIn(std::string_view folder) const {
    settle();
    const fs::path dir = locate(folder);
    std::error_code ec;
    std::unordered_set<std::string> lowered;
    if (!fs::exists(dir, ec)) {
        if (ec) return std::nullopt;
        return lowered;
    }
    if (!forEachName(dir, [&](std::string_view file) { lowered.insert(lowerAscii(std::string(file))); })) return std::nullopt;
    return lowered;
}

std::optional<std::string> NoteStore::read(std::string_view name) const {
    claimIfWaiting(name);
    const fs::path path = locate(name);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (status.type() == fs::file_type::not_found) {
        known_.erase(std::string(name));
        return std::nullopt;
    }
    const StoreError unreadable = noteUnreadable(name);
    // A folder or device in the note's place opens on some systems and reads as nothing.
    if (ec || status.type() != fs::file_type::regular) throw unreadable;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw unreadable;
    std::string bytes;
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) bytes.append(buffer, static_cast<size_t>(in.gcount()));
    if (in.bad()) throw unreadable;
    return bytes;
}

void NoteStore::write(std::string_view name, const std::string& bytes) const {
    const fs::path path = ensure(name);
    const StoreError failure = noteFault(Fault::NoteUnwritable, name, fileNameOf(name));
    if (!writable(path)) throw failure;
    const fs::path temp = path.string() + ".~tmp";
    std::error_code ec;
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out << bytes;
        out.close();
        if (!out) {
            fs::remove(temp, ec);
            throw failure;
        }
    }
    fs::permissions(temp, fs::status(path, ec).permissions(), ec);
    fs::rename(temp, path, ec);
    if (ec) {
        fs::remove(temp, ec);
        throw failure;
    }
}

void NoteStore::move(std::string_view fromName, std::string_view toName) const {
    settle();
    const fs::path from = locate(fromName), to = locate(toName);
    std::error_code ec;
    if (!fs::exists(from, ec)) return;
    bool exists = false;
    if (!emptyOrMissing(to, exists)) return;  // a note with text is never overwritten
    if (exists && !fs::remove(to, ec)) return;
    fs::create_directories(to.parent_path(), ec);
    fs::rename(from, to, ec);
    if (ec) return;
    known_.erase(std::string(fromName));
    syncDir(to.parent_path());
    syncDir(from.parent_path());
}

void NoteStore::copy(std::string_view fromName, std::string_view toName) const {
    NoteCopyBatch one(*this);
    one.copy(fromName, toName);
    one.finish();
}

void NoteStore::replace(std::string_view fromName, std::string_view toName) const {
    NoteCopyBatch one(*this);
    one.replace(fromName, toName);
    one.finish();
}

NoteCopyBatch::~NoteCopyBatch() {
    std::error_code ec;
    for (const Copy& c : waiting_) fs::remove(c.beside, ec);
}

std::optional<NoteCopyBatch::Places> NoteCopyBatch::placesOf(std::string_view fromName, std::string_view toName) {
    Places p{notes_.locate(fromName), {}};
    std::error_code ec;
    if (!fs::exists(p.from, ec)) return std::nullopt;  // no source note: the step leaves `to` alone
    p.to = notes_.locate(toName);
    finishIfWaiting(p.to);
    return p;
}

void NoteCopyBatch::copy(std::string_view fromName, std::string_view toName) {
    const std::optional<Places> p = placesOf(fromName, toName);
    if (!p) return;
    bool exists = false;
    if (!emptyOrMissing(p->to, exists)) return;  // a note with text is never overwritten
    stage(p->from, p->to);
}

void NoteCopyBatch::replace(std::string_view fromName, std::string_view toName) {
    const std::optional<Places> p = placesOf(fromName, toName);
    if (p && !sameBytes(p->from, p->to)) stage(p->from, p->to);
}

void NoteCopyBatch::finishIfWaiting(const fs::path& to) {
    if (waitingPlaces_.count(to.string())) finish();
}

// A copy that cannot be written leaves `to` as it is: the steps are best effort.
void NoteCopyBatch::stage(const fs::path& from, const fs::path& to) {
    std::error_code ec;
    fs::create_directories(to.parent_path(), ec);
    fs::path beside = to;
    beside += ".~tmp";
    if (!fs::copy_file(from, beside, fs::copy_options::overwrite_existing, ec)) return;
    waiting_.push_back({beside, to});
    waitingPlaces_.insert(to.string());
}

void NoteCopyBatch::finish() {
    if (waiting_.empty()) return;
    // A few copies are synced one by one; many at once with one sync of their file system, which
    // costs about what one sync of a file does.
    constexpr size_t kSyncedOneByOne = 4;
    if (waiting_.size() <= kSyncedOneByOne) {
        for (const Copy& c : waiting_) {
            const int fd = ::open(c.beside.c_str(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) continue;
            ::fsync(fd);
            ::close(fd);
        }
    } else {
        // Each folder's file system: a folder of the tree may lie on another disk.
        std::set<fs::path> folders;
        for (const Copy& c : waiting_) folders.insert(c.to.parent_path());
        for (const fs::path& folder : folders) {
            const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (fd < 0) continue;
            ::syncfs(fd);
            ::close(fd);
        }
    }
    std::set<fs::path> folders;
    std::error_code ec;
    for (const Copy& c : waiting_) {
        fs::rename(c.beside, c.to, ec);
        if (ec) fs::remove(c.beside, ec);
        else folders.insert(c.to.parent_path());
    }
    waiting_.clear();
    waitingPlaces_.clear();
    for (const fs::path& folder : folders) syncDir(folder);
}

void NoteStore::dropCopy(std::string_view name, std::optional<std::string_view> original) const {
    settle();
    const fs::path p = locate(name);
    bool exists = false;
    const bool drop = emptyOrMissing(p, exists) || (original && sameBytes(p, locate(*original)));
    std::error_code ec;
    if (exists && drop && fs::remove(p, ec)) known_.erase(std::string(name));
}

}  // namespace zelt::store
