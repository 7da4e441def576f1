// The top of the file system is out of reach whatever is typed and confirmed. The lines run
// through the real orva-cli as root on a throw-away copy of this machine's root (an overlay in a
// private mount namespace), so a faulty build changes nothing real.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <set>

#include <nlohmann/json.hpp>

#include "orva/database/database.hpp"
#include "orva/platform/process.hpp"
#include "tests/support/mount_namespace.hpp"
#include "tests/support/replies.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using orva::test::confirmation;
using orva::test::read_file;
using orva::test::TempDir;

const std::string SYSTEM_CHANGE = "ORVA menyekat perubahan dalam folder sistem Windows.";
const std::string SYSTEM_DELETE = "ORVA menyekat pemadaman dalam folder sistem Windows.";

// Fingerprints the top of the real root as one string, so two calls can be compared with ==. The
// set sorts the names because directory_iterator promises no order. The last line adds the device
// and inode of /tmp, e.g. "tmp 2049:12": a /tmp renamed away and made anew would keep the name but
// not the inode. Changes deeper down do not show.
std::string real_top() {
    std::set<std::string> names;
    for (const auto &entry : fs::directory_iterator("/"))
        names.insert(entry.path().filename().string());
    struct stat st {};
    ::lstat("/tmp", &st);
    std::string listing;
    for (const auto &name : names)
        listing += name + "\n";
    return listing + "tmp " + std::to_string(st.st_dev) + ":" + std::to_string(st.st_ino);
}

// Turns each JSON line into one string, so that index i here matches step i of the test. An error
// object becomes "error: ..." instead of being dropped, which keeps the later replies aligned. A
// line that is not JSON throws and fails the test; a file that cannot be opened gives an empty
// list, which the size check catches.
std::vector<std::string> replies_of(const fs::path &file) {
    std::vector<std::string> replies;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) {
        const auto object = nlohmann::json::parse(line);
        replies.push_back(object.contains("reply") ? object["reply"].get<std::string>()
                                                   : "error: " + object["error"].get<std::string>());
    }
    return replies;
}

TEST(SystemTop, TopLevelFoldersAreRefusedWithOrWithoutAConfirmation) {
    if (::geteuid() != 0)
        GTEST_SKIP() << "a private mount namespace with a throw-away root needs root";
    TempDir box("orva-top");
    struct Step {
        std::string line;
        // The exact reply expected, or "…" where only the start of a confirmation request is
        // checked.
        std::string reply;
    };
    // Order matters: "sahkan" and "ya" answer the request raised by the line just before them, and
    // the file must be made before it can be deleted.
    const std::vector<Step> steps = {
        {"tukar nama /tmp kepada x", confirmation("Tukar nama tmp kepada x?")},
        {"sahkan", SYSTEM_CHANGE},
        {"pindah folder /home ke Documents", "…"},
        {"ya", SYSTEM_CHANGE},
        {"padam /mnt", SYSTEM_DELETE},
        {"buat folder /Projek", SYSTEM_CHANGE},
        {"buat folder /Projek/Dalam", SYSTEM_CHANGE},
        {"salin fail nota.txt ke /", SYSTEM_CHANGE},
        {"padam /home", SYSTEM_DELETE},
        {"padam /root", SYSTEM_DELETE},
        // Below the top, the usual rules still hold.
        {"buat fail /tmp/nota-orva.txt", "Fail kosong telah dicipta: /tmp/nota-orva.txt"},
        {"padam /tmp/nota-orva.txt", "…"},
        {"sahkan", "nota-orva.txt telah dipindahkan ke Recycle Bin."},
    };
    {
        // The inner block closes the stream, so the lines are flushed to disk before the run reads
        // them.
        std::ofstream lines(box / "lines");
        for (const auto &step : steps)
            lines << step.line << "\n";
    }
    const auto before = real_top();
    const auto run = orva::test::run_in_mount_namespace(
        {"/bin/sh", ORVA_SOURCE_DIR "/tests/integration/system_top/throwaway_root.sh", box.path().string(),
         ORVA_CLI_PATH, ORVA_SOURCE_DIR, (box / "lines").string()},
        150s);
    // Checked before the run's own result, since a failed ASSERT leaves the test and would hide a
    // change to the real root.
    EXPECT_EQ(real_top(), before) << "the real root changed";
    ASSERT_TRUE(run.ok()) << run.start_error << run.err;
    EXPECT_EQ(read_file(box / "out" / "top-after"), read_file(box / "out" / "top-before"))
        << "the throw-away root's top changed";

    const auto replies = replies_of(box / "out" / "replies");
    // Must stop the test on a mismatch, as the loop indexes both lists by the same i.
    ASSERT_EQ(replies.size(), steps.size());
    for (std::size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].reply == "…")
            EXPECT_TRUE(replies[i].starts_with("PENGESAHAN DIPERLUKAN")) << steps[i].line << "\n" << replies[i];
        else
            EXPECT_EQ(replies[i], steps[i].reply) << steps[i].line;
    }

    struct Audit {
        std::string action, risk;
        bool success;
        std::string details;
        bool operator==(const Audit &) const = default;
    };
    std::vector<Audit> audit;
    // Inserting at the front reverses the rows returned, to match the typed order of the expected
    // list. The limit of 100 is well above the ten rows expected, so surplus rows show up in the
    // size check.
    for (const auto &row : orva::ORVADatabase(box / "out" / "data" / "database" / "orva.db").recent_audit(100))
        audit.insert(audit.begin(), {row.action, row.risk, row.success != 0, row.details});
    // Thirteen steps leave ten rows: the three that only ask for confirmation write none, and the
    // outcome is recorded when the answer comes. A refused action is still recorded, with success
    // false and the reply as its details.
    const std::vector<Audit> expected = {
        {"rename_path", "critical", false, SYSTEM_CHANGE},
        {"move_path", "critical", false, SYSTEM_CHANGE},
        {"recycle", "critical", false, SYSTEM_DELETE},
        {"create_folder", "safe", false, SYSTEM_CHANGE},
        {"create_folder", "safe", false, SYSTEM_CHANGE},
        {"copy_path", "sensitive", false, SYSTEM_CHANGE},
        {"recycle", "critical", false, SYSTEM_DELETE},
        {"recycle", "critical", false, SYSTEM_DELETE},
        {"create_file", "safe", true, "Fail kosong telah dicipta: /tmp/nota-orva.txt"},
        {"recycle", "critical", true, "nota-orva.txt telah dipindahkan ke Recycle Bin."},
    };
    EXPECT_EQ(audit.size(), expected.size());
    // The size check above does not stop the test, so the shorter length bounds the loop and the
    // first differing row is still reported.
    for (std::size_t i = 0; i < std::min(audit.size(), expected.size()); ++i)
        EXPECT_EQ(audit[i], expected[i]) << "audit row " << i + 1 << ": " << audit[i].action << " " << audit[i].details;
}

} // namespace
