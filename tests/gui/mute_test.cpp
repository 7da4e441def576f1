// The voice toggle: Ctrl+M and the header's button quiet the voice and bring it back at once,
// and the choice is kept in the user's settings file, which keeps everything else it holds.
#include <QAccessible>
#include <QFile>

#include "orva/ui/texts.hpp"
#include "window_fixture.hpp"

namespace orva::test {
namespace {

// Drives the voice toggle by key and by mouse and follows the effect in four places: the window's
// flag, the calls made to the speech engine, the button's text and accessible name, and the
// settings file on disk. The helpers write and read that file inside the fixture's temporary
// folder, so a test can prepare its content, press the toggle and compare what was saved. Closing
// and reopening the window then shows that the saved choice is read at start.
class MuteTest : public WindowTest {
  protected:
    std::filesystem::path settings_file() const {
        return std::filesystem::path(folder.path().toStdString()) / "data" / "config" / "settings.json";
    }

    void write_settings(const std::string &text) {
        std::filesystem::create_directories(settings_file().parent_path());
        QFile file(QString::fromStdString(settings_file().string()));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.c_str());
    }

    // A missing file reads as empty text, which the JSON parser rejects with an exception, so the
    // test fails instead of passing unnoticed.
    std::string read_settings() const {
        QFile file(QString::fromStdString(settings_file().string()));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }

    // Asks the accessibility interface, so the check sees the name a screen reader would get.
    QString accessible_name() const {
        QAccessibleInterface *face = QAccessible::queryAccessibleInterface(app->mute_button);
        return face ? face->text(QAccessible::Name) : QString();
    }
};

TEST_F(MuteTest, CtrlMAndTheToggleQuietTheVoiceAndTheChoiceIsKept) {
    // The window is already open at this point, so keeping these keys means that the toggle reads
    // the file when it is pressed.
    write_settings(R"({"tts_voice": "ms-MY-YasminNeural", "speak_responses": true, "tts_rate": "+0%"})");
    EXPECT_FALSE(app->muted);
    EXPECT_EQ(accessible_name(), QString::fromUtf8(VOICE_ON_NAME));

    struct Step {
        const char *name;
        std::function<void()> press;
        bool muted;
    };
    // The steps build on each other: muted goes from false to true, false and true again. Ending
    // on true is what the restart below relies on.
    const Step steps[] = {
        {"Ctrl+M", [this] { QTest::keyClick(app->entry, Qt::Key_M, Qt::ControlModifier); }, true},
        {"Ctrl+M again", [this] { QTest::keyClick(app->entry, Qt::Key_M, Qt::ControlModifier); }, false},
        {"the toggle", [this] { QTest::mouseClick(app->mute_button, Qt::LeftButton); }, true},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.name);
        speech_calls.clear();
        step.press();
        EXPECT_EQ(app->muted, step.muted);
        EXPECT_EQ(speech_calls, std::vector<std::string>{step.muted ? "mute" : "unmute"});
        EXPECT_EQ(app->mute_button->isChecked(), step.muted);
        EXPECT_EQ(app->mute_button->text(), QString::fromUtf8(step.muted ? VOICE_OFF : VOICE_ON));
        EXPECT_EQ(accessible_name(), QString::fromUtf8(step.muted ? VOICE_OFF_NAME : VOICE_ON_NAME));
        EXPECT_EQ(app->mute_button->toolTip(), accessible_name());
        // Only its own key changes; the rest keeps its values and order.
        const auto saved = nlohmann::ordered_json::parse(read_settings());
        // ordered_json stores its members in sequence, so equal values in another order would not
        // match.
        EXPECT_EQ(saved, nlohmann::ordered_json::parse(R"({"tts_voice": "ms-MY-YasminNeural", "speak_responses": )" +
                                                       std::string(step.muted ? "false" : "true") +
                                                       R"(, "tts_rate": "+0%"})"));
        // Clicking the button must not take the keyboard away from the entry.
        EXPECT_TRUE(app->entry->hasFocus());
    }

    // The next start begins quiet.
    app.reset();
    // Cleared after the old window is gone, so the list below holds just what the new one calls as
    // it starts.
    speech_calls.clear();
    open_window();
    EXPECT_TRUE(app->muted);
    EXPECT_TRUE(app->mute_button->isChecked());
    EXPECT_EQ(speech_calls, std::vector<std::string>{"mute"});
}

TEST_F(MuteTest, AFileThatIsNoSettingsObjectIsLeftAloneAndTheFailureShown) {
    write_settings("{ ini bukan JSON");
    QTest::keyClick(app->entry, Qt::Key_M, Qt::ControlModifier);
    EXPECT_TRUE(app->muted) << "the voice still goes quiet for this session";
    // The broken text must survive byte for byte, as overwriting it would lose whatever the user
    // had in the file.
    EXPECT_EQ(read_settings(), "{ ini bukan JSON");
    EXPECT_EQ(last_block().first, QStringLiteral("critical"));
    EXPECT_TRUE(last_block().second.contains(QStringLiteral("bukan objek JSON"))) << last_block().second.toStdString();
}

TEST_F(MuteTest, WithoutAUserSettingsFileOneIsWritten) {
    // Opening the window alone must not create the file, or the check below would prove nothing
    // about the toggle.
    ASSERT_FALSE(std::filesystem::exists(settings_file()));
    QTest::keyClick(app->entry, Qt::Key_M, Qt::ControlModifier);
    EXPECT_EQ(nlohmann::ordered_json::parse(read_settings()), nlohmann::ordered_json({{"speak_responses", false}}));
    EXPECT_FALSE(std::filesystem::exists(settings_file().string() + ".baharu"));
}

} // namespace
} // namespace orva::test
