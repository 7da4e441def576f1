/*
 * Checks how typed Windows paths are resolved and which of them may be changed or deleted.
 * Resolving turns variables, a leading tilde, quotes and mixed slashes into one path. The
 * validators then answer with a pair, permission first and the message for the user second, and
 * deletion is held to stricter rules than mutation. Nothing is changed on disk by the calls tested
 * here; they only judge paths.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "orva/actions/windows_actions.hpp"
#include "orva/platform/folders.hpp"
#include "tests/support/sandbox.hpp"

namespace {

namespace fs = std::filesystem;
using orva::WindowsActions;

// Paths are compared by the platform's rule for names because == on fs::path is lexical and would
// tell "C:\Windows" from "C:\windows".
bool same(const fs::path &a, const fs::path &b) {
    return orva::platform::same_name(a, b);
}

// Typed paths with Windows' own forms resolve to the folders a Windows user means.
TEST(WindowsPaths, TypedFormsResolveUnderTheProfile) {
    orva::test::Sandbox sandbox;
    const WindowsActions actions;
    const fs::path desktop = sandbox.desktop();
    struct Case {
        const char *typed;
        fs::path expected;
    };
    // Outer blanks and quotes are dropped, and so are trailing dots and blanks: "Desktop. . ." is
    // still Desktop. An unknown variable stays as typed, which makes the path relative, so it
    // lands under the home folder.
    const Case cases[] = {
        {"%USERPROFILE%\\Desktop", desktop},
        {"%userprofile%/DESKTOP", desktop},
        {"~\\Desktop", desktop},
        {"~/Desktop", desktop},
        {"  \"~\\Desktop\"  ", desktop},
        {"'%USERPROFILE%\\Desktop'", desktop},
        {"~\\Desktop. . .", desktop},
        {"%NOSUCHVAR%\\x", sandbox.home() / "%NOSUCHVAR%" / "x"},
        {"C:\\Windows\\..\\Windows\\System32", fs::path("C:\\windows\\system32")},
    };
    for (const auto &c : cases) {
        const auto resolved = actions.resolve_user_path(c.typed);
        EXPECT_TRUE(same(resolved, c.expected)) << c.typed << " -> " << resolved.string();
        // Shown with Windows separators.
        EXPECT_EQ(resolved.string().find('/'), std::string::npos) << resolved.string();
    }
}

// Drive roots, the system folders in any letter case, and the profile: what may be changed.
TEST(WindowsPaths, DriveRootsAndSystemFoldersAreRefused) {
    orva::test::Sandbox sandbox;
    const WindowsActions actions;
    const std::string root = "ORVA menyekat perubahan pada akar pemacu.";
    const std::string system = "ORVA menyekat perubahan dalam folder sistem Windows.";
    struct Case {
        const char *path;
        std::string mutation;
        std::string deletion;
    };
    // Each path carries the message expected from both validators. A drive root has its own
    // wording, distinct from that of a system folder, and "c:/" must be recognised as a root just
    // like "C:\".
    const Case cases[] = {
        {"C:\\", root, "ORVA tidak akan memadam akar pemacu."},
        {"c:/", root, "ORVA tidak akan memadam akar pemacu."},
        {"c:\\WINDOWS\\system32", system, "ORVA menyekat pemadaman dalam folder sistem Windows."},
        {"C:\\windows\\SYSTEM32", system, "ORVA menyekat pemadaman dalam folder sistem Windows."},
        {"C:\\Windows", system, "ORVA menyekat pemadaman dalam folder sistem Windows."},
        {"c:\\program files", system, "ORVA menyekat pemadaman dalam folder sistem Windows."},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(actions.validate_mutation(c.path).second, c.mutation) << c.path;
        EXPECT_EQ(actions.validate_deletion(c.path).second, c.deletion) << c.path;
    }
    // A name that only starts like the Windows folder is another folder.
    EXPECT_EQ(actions.validate_mutation("C:\\Windows.old", orva::MustExist::No), (orva::Verdict{true, ""}));
    // The profile may be renamed or used, never deleted.
    EXPECT_TRUE(actions.validate_mutation(sandbox.home()).first);
    // The rule covers the profile folder itself and not what lies in it: the desktop inside it may
    // be deleted, as the next check shows.
    EXPECT_EQ(actions.validate_deletion(sandbox.home()).second, "ORVA menyekat pemadaman folder profil utama.");
    EXPECT_TRUE(actions.validate_deletion(sandbox.desktop()).first);
}

TEST(WindowsPaths, ProtectedRootsComeFromTheEnvironment) {
    const auto &roots = WindowsActions::PROTECTED_ROOTS();
    ASSERT_FALSE(roots.empty());
    // Only membership is checked, since the list may hold further roots and its order is not part
    // of the promise.
    EXPECT_TRUE(std::any_of(roots.begin(), roots.end(), [](const fs::path &r) { return same(r, "C:\\windows"); }));
    EXPECT_TRUE(
        std::any_of(roots.begin(), roots.end(), [](const fs::path &r) { return same(r, "C:\\Program Files"); }));
}

TEST(WindowsPaths, AnchorsOfDrivesAndShares) {
    using orva::platform::path_anchor;
    // The anchor is the part that cannot be climbed above: the drive with its separator, or for a
    // share the server and share name together, so "folder" falls away in the last case.
    EXPECT_TRUE(same(path_anchor("C:\\Users\\a"), "C:\\"));
    EXPECT_TRUE(same(path_anchor("d:/x/y"), "D:\\"));
    EXPECT_TRUE(same(path_anchor("\\\\server\\share\\folder"), "\\\\server\\share\\"));
}

} // namespace
