/*
 * Checks that the environment prepared for child processes leaves out two cloud API keys and keeps
 * other variables. The name filter behind it is tested directly as well.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "orva/platform/child_environment.hpp"
#include "tests/support/scoped_env.hpp"

namespace {

TEST(ChildEnvironment, LeavesOutTheCloudKeyInAnyLetterCaseAndKeepsTheRest) {
    // Set for this test alone; the variable with the longer name catches a filter that compares
    // prefixes.
    orva::test::ScopedEnv env{{"GEMINI_API_KEY", "k1"},
                              {"GOOGLE_API_KEY", "k2"},
                              {"ORVA_CHILD_MARK", "nampak"},
                              {"GEMINI_API_KEY_HINT", "kept"}};
    const auto entries = orva::platform::child_environment();
    const auto has = [&](const std::string &entry) {
        return std::find(entries.begin(), entries.end(), entry) != entries.end();
    };
    EXPECT_TRUE(has("ORVA_CHILD_MARK=nampak"));
    EXPECT_TRUE(has("GEMINI_API_KEY_HINT=kept"));
    for (const auto &entry : entries) {
        // The "=" in the prefix keeps GEMINI_API_KEY_HINT from tripping this check.
        EXPECT_FALSE(entry.starts_with("GEMINI_API_KEY=")) << entry;
        EXPECT_FALSE(entry.starts_with("GOOGLE_API_KEY=")) << entry;
    }
    // Names are compared in full and without regard to letter case.
    for (const char *name : {"GEMINI_API_KEY", "google_api_key", "Gemini_Api_Key"})
        EXPECT_TRUE(orva::platform::withheld_from_children(name)) << name;
    for (const char *name : {"GEMINI_API_KEY_HINT", "GEMINI", "PATH", ""})
        EXPECT_FALSE(orva::platform::withheld_from_children(name)) << name;
}

} // namespace
