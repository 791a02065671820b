// Tests of the notes a walk leaves to the background: all of them there once settled, none
// overwritten, one used meanwhile made at once, a move meanwhile leaving no note behind, and a
// note that cannot be made told when its record is shown.
#include "fixture.h"

#include "store/later_notes.h"
#include "store/note_store.h"

#include <fstream>
#include <string>
#include <vector>

namespace zelt::store::testing {
namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class NotesMadeLater : public ::testing::Test {
protected:
    TempDir dir;
    NoteStore notes{dir.path()};
    std::vector<std::string> names;

    void SetUp() override {
        fs::create_directories(dir.path() / "BDS");
        // More than enough for the background, with two notes already holding text among them.
        for (size_t k = 1; k <= NoteStore::kMadeLaterFrom + 500; ++k) names.push_back("BDS\\" + std::to_string(k) + ".vrk");
        for (const char* kept : {"1.vrk", "1500.vrk"}) std::ofstream(dir.path() / "BDS" / kept) << "{\\rtf1 kept}";
    }
    fs::path onDisk(const std::string& stored) const { return dir.path() / "BDS" / stored.substr(4); }
};

TEST_F(NotesMadeLater, EveryMissingNoteIsThereOnceSettledAndNoNoteWithTextIsTouched) {
    ASSERT_EQ(notes.ensureAll("BDS\\", names, 0, NoteStore::Making::MayFinishLater), names.size());
    notes.settle();
    for (const std::string& n : names) {
        ASSERT_TRUE(fs::exists(onDisk(n))) << n;
        if (n != "BDS\\1.vrk" && n != "BDS\\1500.vrk") EXPECT_EQ(fs::file_size(onDisk(n)), 0u) << n;
    }
    EXPECT_EQ(readAll(onDisk("BDS\\1.vrk")), "{\\rtf1 kept}");
    EXPECT_EQ(readAll(onDisk("BDS\\1500.vrk")), "{\\rtf1 kept}");
}

TEST_F(NotesMadeLater, ANoteUsedOrMovedWhileTheOthersAreMadeIsWhereItBelongs) {
    ASSERT_EQ(notes.ensureAll("BDS\\", names, 0, NoteStore::Making::MayFinishLater), names.size());
    // The last notes are the ones most likely still waiting.
    const std::string shown = names[names.size() - 1], edited = names[names.size() - 2], moved = names[names.size() - 3];
    EXPECT_EQ(notes.ensure(shown), onDisk(shown));
    EXPECT_TRUE(fs::exists(onDisk(shown)));
    EXPECT_EQ(notes.read(shown), std::optional<std::string>(""));
    notes.write(edited, "{\\rtf1 typed}");
    EXPECT_EQ(readAll(onDisk(edited)), "{\\rtf1 typed}");
    const std::string archived = "Arxiv\\BDS\\" + moved.substr(4);
    notes.move(moved, archived);
    notes.settle();
    // The moved note is not made again behind the move, and the typed one stays typed.
    EXPECT_FALSE(fs::exists(onDisk(moved)));
    EXPECT_TRUE(fs::exists(dir.path() / "Arxiv" / "BDS" / moved.substr(4)));
    EXPECT_EQ(readAll(onDisk(edited)), "{\\rtf1 typed}");
}

TEST_F(NotesMadeLater, ANoteTheBackgroundCannotMakeIsToldWhenItsRecordIsShown) {
    // A name longer than any file name the file system takes.
    const std::string tooLong = "BDS\\" + std::string(300, '7') + ".vrk";
    names.push_back(tooLong);
    ASSERT_EQ(notes.ensureAll("BDS\\", names, 0, NoteStore::Making::MayFinishLater), names.size());
    // Shown before the thread is waited for (at work or done) and after: told each time.
    for (int shown = 0; shown < 2; ++shown) {
        try {
            notes.ensure(tooLong);
            FAIL() << "a note that cannot be made was taken as made";
        } catch (const StoreError& e) {
            EXPECT_EQ(e.info().kind, Fault::NoteNotCreated);
        }
        notes.settle();
    }
}

TEST_F(NotesMadeLater, FewMissingNotesAreMadeBeforeTheWalkGoesOn) {
    names.resize(10);
    ASSERT_EQ(notes.ensureAll("BDS\\", names, 0, NoteStore::Making::MayFinishLater), names.size());
    for (const std::string& n : names) EXPECT_TRUE(fs::exists(onDisk(n))) << n;
}

TEST(LaterNotes, ReportsEachNoteItCannotMakeAndMakesAClaimedOneAtOnce) {
    TempDir dir;
    fs::create_directories(dir.path() / "BDS");
    std::ofstream(dir.path() / "BDS" / "file") << "x";
    LaterNotes later;
    later.start(dir.path() / "BDS", "BDS\\", {"3.vrk", "file/2.vrk", "1.vrk"});
    const LaterNotes::Claim c = later.claim("BDS\\3.vrk");
    EXPECT_TRUE(c == LaterNotes::Claim::Made || c == LaterNotes::Claim::NotWaiting);
    EXPECT_TRUE(fs::exists(dir.path() / "BDS" / "3.vrk"));
    EXPECT_EQ(later.claim("ZELT\\1.vrk"), LaterNotes::Claim::NotWaiting);  // another folder's
    EXPECT_EQ(later.finish(), std::vector<std::string>{"BDS\\file/2.vrk"});
    EXPECT_TRUE(fs::exists(dir.path() / "BDS" / "1.vrk"));
    EXPECT_FALSE(later.busy());
    EXPECT_EQ(later.claim("BDS\\1.vrk"), LaterNotes::Claim::NotWaiting);
}

}  // namespace
}  // namespace zelt::store::testing
