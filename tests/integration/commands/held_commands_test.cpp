/*
 * Sends the core several commands in one line, joined by "kemudian" or "dan", and checks what
 * becomes of those standing behind a command that asks for confirmation. Each test first calls
 * handle to leave a question open, then calls it again with the answer, so the order of the calls
 * matters. Outcomes are checked in the reply text and, where folders or files should or should not
 * appear, in the sandbox's home.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "orva/core/engine.hpp"
#include "orva/setup/environment.hpp"
#include "tests/support/sandbox.hpp"

namespace {

using orva::test::Sandbox;

// Commands after one that asks for confirmation wait with it: they run in order after a yes,
// numbered on, and are dropped after a no.
class HeldCommands : public ::testing::Test {
  protected:
    Sandbox sandbox;
    // Declared after the sandbox, so it is destroyed first, while the folders it was given still
    // exist.
    std::unique_ptr<orva::ORVACore> core;

    void SetUp() override {
        std::filesystem::create_directories(sandbox.root() / "project" / "config");
        core = std::make_unique<orva::ORVACore>(sandbox.root() / "project", sandbox.root() / "data",
                                                orva::service_addresses_from_environment());
        std::filesystem::create_directories(sandbox.home() / "Sumber");
        // The temporary stream closes at the end of this statement, so the text is written out
        // before a command moves the file.
        std::ofstream(sandbox.home() / "Sumber" / "a.txt") << "isi";
    }
};

TEST_F(HeldCommands, RunAfterYesNumberedOn) {
    // Four commands: the greeting is answered as 1, the move asks as 2, and the two folder
    // commands behind it make up the count of 2 held.
    const std::string first = core->handle("hello kemudian pindah fail Sumber/a.txt ke Sasaran kemudian buat folder "
                                           "Satu kemudian buat folder Dua");
    EXPECT_TRUE(first.starts_with("1. Hai! Saya sedia membantu."));
    EXPECT_NE(first.find("\n2. PENGESAHAN DIPERLUKAN\n"), std::string::npos);
    EXPECT_TRUE(first.ends_with("\n2 arahan seterusnya ditangguhkan sehingga tindakan ini disahkan.")) << first;
    EXPECT_FALSE(std::filesystem::exists(sandbox.home() / "Satu"));

    // Made while the question is still open, so the confirmed move finds a folder there and the
    // file ends up as Sasaran/a.txt.
    std::filesystem::create_directories(sandbox.home() / "Sasaran");
    const std::string second = core->handle("sahkan");
    const auto lines = [&] {
        std::vector<std::string> out;
        std::stringstream in(second);
        for (std::string line; std::getline(in, line);)
            out.push_back(line);
        return out;
    }();
    // An assertion that stops the test, because lines[1] and lines[2] below would be out of range
    // in a shorter reply. The three lines are the move's result, then commands 3 and 4.
    ASSERT_EQ(lines.size(), 3u) << second;
    EXPECT_TRUE(lines[1].starts_with("3. ")) << second;
    EXPECT_TRUE(lines[2].starts_with("4. ")) << second;
    EXPECT_TRUE(std::filesystem::exists(sandbox.home() / "Sasaran" / "a.txt"));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.home() / "Satu"));
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.home() / "Dua"));
    EXPECT_FALSE(core->confirmations().pending());
}

TEST_F(HeldCommands, DroppedAfterNo) {
    core->handle("pindah fail Sumber/a.txt ke Sasaran kemudian buat folder Satu kemudian buat folder Dua");
    EXPECT_EQ(core->handle("batal"),
              "Baik, tindakan dibatalkan. Tiada perubahan dibuat.\n2 arahan seterusnya turut dibatalkan.");
    EXPECT_FALSE(std::filesystem::exists(sandbox.home() / "Satu"));
    EXPECT_FALSE(core->confirmations().pending());
    // Nothing is held any more: a later confirmation runs only its own action.
    core->handle("pindah fail Sumber/a.txt ke Sumber2");
    EXPECT_EQ(core->handle("batal"), "Baik, tindakan dibatalkan. Tiada perubahan dibuat.");
}

TEST_F(HeldCommands, AHeldCommandThatAsksAgainHoldsTheRest) {
    // A second source file, so that the second move also has something to ask about.
    std::ofstream(sandbox.home() / "Sumber" / "b.txt") << "isi b";
    core->handle("pindah fail Sumber/a.txt ke A kemudian pindah fail Sumber/b.txt ke B kemudian buat folder Tiga");
    // This yes carries out only the first move. The second then asks under its own number, 2,
    // which leaves one command held instead of two.
    const std::string reply = core->handle("ya");
    EXPECT_NE(reply.find("\n2. PENGESAHAN DIPERLUKAN\n"), std::string::npos) << reply;
    EXPECT_TRUE(reply.ends_with("\n1 arahan seterusnya ditangguhkan sehingga tindakan ini disahkan.")) << reply;
    EXPECT_FALSE(std::filesystem::exists(sandbox.home() / "Tiga"));
    const std::string last = core->handle("ya");
    // Searched for rather than expected at the start, since the result of the confirmed move comes
    // before it.
    EXPECT_NE(last.find("\n3. "), std::string::npos) << last;
    EXPECT_TRUE(std::filesystem::is_directory(sandbox.home() / "Tiga"));
    EXPECT_TRUE(std::filesystem::exists(sandbox.home() / "B"));
}

TEST_F(HeldCommands, TheLastCommandAskingHoldsNothing) {
    // The folder command is done at once as 1. Nothing follows the move, so its question must not
    // mention held commands, and the refusal below must not count any.
    const std::string reply = core->handle("buat folder Empat dan pindah fail Sumber/a.txt ke Lima");
    EXPECT_TRUE(reply.starts_with("1. ")) << reply;
    EXPECT_EQ(reply.find("ditangguhkan"), std::string::npos) << reply;
    EXPECT_EQ(core->handle("tak"), "Baik, tindakan dibatalkan. Tiada perubahan dibuat.");
}

} // namespace
