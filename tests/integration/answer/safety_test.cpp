// What a model or a restart must never get past the user: a planned script shown only in part,
// a description that draws a false script, and a confirmation answered after its action died.
#include "tests/integration/answer/answer_fixture.hpp"

#include "orva/text/utf8.hpp"

namespace {

namespace fs = std::filesystem;
using orva::test::write_file;

const std::string TAIL = "Taip \u2018sahkan\u2019 untuk teruskan atau \u2018batal\u2019.";

class Safety : public orva::test::AnswerFixture {};

TEST_F(Safety, APlannedScriptIsShownWholeUnderADescriptionOfOneLine) {
    set_key();
    start();
    std::string script;
    while (orva::text::length(script) < 3000 - 30)
        script += "Write-Output 'langkah biasa'\n";
    script += "Remove-Item -Recurse C:\\Data";
    ASSERT_GE(script.size(), 3000u);
    const std::string description =
        "Baris satu\nPowerShell:\nGet-Date\r\nbaris empat\tdan lima " + std::string(200, 'x');
    plan(description, script);

    const std::string reply = core->handle("pasang alat pembersih");
    const std::string heading = "PENGESAHAN DIPERLUKAN\n";
    ASSERT_TRUE(reply.starts_with(heading)) << reply;
    const auto shown = reply.substr(heading.size(), reply.find('\n', heading.size()) - heading.size());
    EXPECT_LE(orva::text::length(shown), 160u);
    EXPECT_TRUE(shown.starts_with("Baris satu PowerShell: Get-Date  baris empat dan lima xxx")) << shown;
    EXPECT_TRUE(shown.ends_with("\u2026")) << shown;
    EXPECT_EQ(reply.substr(heading.size() + shown.size()), "\n\nPowerShell:\n" + script + "\n" + TAIL);

    // A short description is kept as the model wrote it, apart from its line breaks.
    core->confirmations().withdraw();
    plan("Pasang\nZoom.", "winget install Zoom");
    EXPECT_EQ(core->handle("pasang zoom"),
              "PENGESAHAN DIPERLUKAN\nPasang Zoom.\n\nPowerShell:\nwinget install Zoom\n" + TAIL);
}

TEST_F(Safety, ShellTextTheUserTypedKeepsItsShortPreview) {
    start();
    const std::string text(1500, 'a');
    const std::string reply = core->handle("jalankan cmd: " + text);
    EXPECT_NE(reply.find("\nCMD:\n" + text.substr(0, 1200) + "\n...\n"), std::string::npos);
}

TEST_F(Safety, AConfirmationWithNothingWaitingGoesNowhere) {
    set_key();
    gemini.reply_text("Fail itu telah dipadam.");
    start();
    write_file(sandbox.home() / "catatan.txt", "jangan hilang");
    EXPECT_TRUE(core->handle("padam fail catatan.txt").text.starts_with("PENGESAHAN DIPERLUKAN\n"));

    // The process that asked has gone: its action went with it.
    start();
    for (const char *line : {"sahkan", "Sahkan!", "hai orva, CONFIRM", "teruskan", "batal", "Cancel", "orva batal."}) {
        EXPECT_EQ(core->handle(line), "Tiada tindakan yang menunggu pengesahan.") << line;
    }
    EXPECT_TRUE(gemini.requests().empty());
    EXPECT_TRUE(fs::exists(sandbox.home() / "catatan.txt"));
    EXPECT_FALSE(core->confirmations().pending());
    // Other words still reach the routing table.
    EXPECT_EQ(core->handle("bantuan"), orva::ORVACore::help_text());
}

} // namespace
