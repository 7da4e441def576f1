// The undo part alone: what a snapshot notices, and which results leave a journal record.
#include <gtest/gtest.h>

#include <functional>

#include "orva/core/undo/snapshot.hpp"
#include "orva/core/undo/undo.hpp"
#include "tests/support/sandbox.hpp"
#include "tests/support/temp_dir.hpp"

namespace fs = std::filesystem;
using orva::snapshot;
using orva::test::write_file;

namespace {

// Each case compares two snapshots of the same folder, taken just before and just after one
// change.
TEST(Snapshot, NoticesEveryChangeToAFileOrAFoldersListing) {
    struct Case {
        const char *name;
        std::function<void(const fs::path &)> change;
        bool noticed;
    };
    const Case cases[] = {
        {"nothing", [](const fs::path &) {}, false},
        {"reading it", [](const fs::path &root) { orva::test::read_file(root / "a" / "f.txt"); }, false},
        {"same size, new time",
         [](const fs::path &root) {
             const auto file = root / "a" / "f.txt";
             // Moving the time on from its present value leaves the content and its size of 3
             // bytes alone, so the time is all that can give the change away. Writing the file
             // again could land on the same timestamp.
             fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(1));
         },
         true},
        {"a file grew", [](const fs::path &root) { write_file(root / "a" / "f.txt", "isi lebih panjang"); }, true},
        {"an entry added deep down", [](const fs::path &root) { write_file(root / "a" / "b" / "baru", ""); }, true},
        {"an entry renamed", [](const fs::path &root) { fs::rename(root / "a" / "f.txt", root / "a" / "g.txt"); },
         true},
        {"a file became a folder",
         [](const fs::path &root) {
             // The name has to be free before a folder can take it. The listing then shows the
             // same names as before, and only the kind of entry differs.
             fs::remove(root / "a" / "f.txt");
             fs::create_directory(root / "a" / "f.txt");
         },
         true},
        {"gone", [](const fs::path &root) { fs::remove_all(root / "a"); }, true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Built anew in every round, so that a case which renames or deletes does not alter the
        // start of the next one.
        orva::test::TempDir dir;
        write_file(dir / "a" / "f.txt", "isi");
        // Adding "baru" in here leaves the names directly inside a as they were, so the snapshot
        // has to look below the first level to notice it.
        fs::create_directories(dir / "a" / "b");
        write_file(dir / "a" / "ملف.txt", "نص");
        // The change receives the parent folder while the snapshot starts at a, which lets the
        // last case remove the snapshot's own root.
        const auto before = snapshot(dir / "a");
        c.change(dir.path());
        EXPECT_EQ(snapshot(dir / "a") != before, c.noticed);
    }
}

TEST(Snapshot, OfAFileAndOfNothing) {
    orva::test::TempDir dir;
    write_file(dir / "f", "12345");
    const auto shot = snapshot(dir / "f");
    EXPECT_EQ(shot["type"], "file");
    EXPECT_EQ(shot["size"], 5);
    // A missing path gives a null value instead of an error, so a deleted item simply compares as
    // different.
    EXPECT_TRUE(snapshot(dir / "tiada").is_null());
}

// Only file actions that succeeded are journalled: shell text, opening, searches and failures
// are not.
TEST(UndoRecord, OnlySuccessfulFileActionsLeaveARecord) {
    orva::test::Sandbox box;
    orva::WindowsActions actions;
    orva::Undo undo(actions);
    write_file(box.home() / "nota.txt", "isi");

    // This has to succeed before the table below is built: the same call there fails only because
    // the file now exists.
    const auto made = actions.create_file(box.home() / "baru.txt");
    const auto record = undo.record(made);
    ASSERT_TRUE(record);
    const auto json = nlohmann::json::parse(*record);
    EXPECT_EQ(json["kind"], "create_file");
    EXPECT_EQ(json["path"], (box.home() / "baru.txt").string());
    EXPECT_EQ(json["snapshot"]["size"], 0);
    EXPECT_EQ(json["description"], made.message);

    // Building the array runs the actions, in the order written. The last entry is a success that
    // names no file action, so success alone does not earn a record.
    const orva::ActionResult not_journalled[] = {
        actions.create_file(box.home() / "baru.txt"), // failed: it exists
        actions.search_files("nota"),
        actions.run_cmd("echo hai"),
        orva::ActionResult::ok("Selesai."),
    };
    for (const auto &result : not_journalled)
        EXPECT_FALSE(undo.record(result)) << result.message;
}

TEST(UndoRecord, AnUnreadableRecordIsNeverUndoable) {
    orva::WindowsActions actions;
    orva::Undo undo(actions);
    // Four ways to be unusable: empty, not JSON, JSON without a kind, and a kind that is no file
    // action.
    for (const char *record : {"", "not json", "{}", R"({"kind": "run_cmd"})"}) {
        const orva::JournalRow entry{1, "", 1, "x", record, "done"};
        EXPECT_FALSE(undo.plan(entry).ready) << record;
        EXPECT_EQ(undo.standing(entry), orva::Standing::blocked) << record;
        // perform is called directly, whatever plan answered, so it has to refuse such a record by
        // itself.
        EXPECT_FALSE(undo.perform(entry).success) << record;
    }
}

} // namespace
