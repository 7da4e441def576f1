// The voice toggle in the header and Ctrl+M: the voice goes quiet or speaks again at once, and
// the choice is kept in the user's settings file for the next start.
#include <QPushButton>

#include "orva/setup/settings_file.hpp"
#include "orva/ui/app.hpp"
#include "orva/ui/texts.hpp"
#include "orva/ui/theme.hpp"

namespace orva {

QPushButton *ORVAApp::_build_mute_button() {
    mute_button = new QPushButton;
    mute_button->setObjectName(QStringLiteral("mute_button"));
    mute_button->setFont(theme::font(theme::Face::ui_semibold, 8));
    mute_button->setFlat(true);
    mute_button->setCheckable(true);
    mute_button->setCursor(Qt::PointingHandCursor);
    // Like the other buttons, a click leaves the focus in the entry.
    mute_button->setFocusPolicy(Qt::TabFocus);
    QObject::connect(mute_button, &QPushButton::clicked, root, [this] { _toggle_mute(); });
    _show_mute_state();
    return mute_button;
}

void ORVAApp::_toggle_mute() {
    muted = !muted;
    speech.set_muted(muted);
    _show_mute_state();
    if (auto failure = save_setting(data_root, "speak_responses", !muted))
        _append_message(AUTHOR_SYSTEM, ERROR_PREFIX + *failure, true);
}

void ORVAApp::_show_mute_state() {
    mute_button->setChecked(muted);
    mute_button->setText(QString::fromUtf8(muted ? VOICE_OFF : VOICE_ON));
    const QString name = QString::fromUtf8(muted ? VOICE_OFF_NAME : VOICE_ON_NAME);
    mute_button->setToolTip(name);
    mute_button->setAccessibleName(name);
}

} // namespace orva
