/*
 * Keeps the window's wording in one place and maps a provider key to the look of the header's
 * badge. The texts are plain char pointers to UTF-8 literals, so code that shows one has to decode
 * it as UTF-8, as the mute button does. The badge's looks carry their own colour strings.
 */
#pragma once

#include <string_view>

#include "orva/core/error_text.hpp"

namespace orva {

// The shell's own words.
inline constexpr const char *WINDOW_TITLE = "ORVA AI \u2014 Desktop Assistant";
inline constexpr const char *PLACEHOLDER = "Taip arahan atau soalan untuk ORVA...";
inline constexpr const char *WELCOME =
    "Sistem ORVA aktif dalam mod teks. Taip arahan atau soalan, kemudian tekan Enter.";
inline constexpr const char *STATUS_READY = "READY \u2022 MENUNGGU ARAHAN";
inline constexpr const char *STATUS_PROCESSING = "PROCESSING \u2022 MENGANALISIS ARAHAN";
inline constexpr const char *STATUS_ERROR = "READY \u2022 RALAT DIREKOD";
// An alias of the core's prefix, so the wording is changed there; the failure's text is joined
// straight on.
inline constexpr const char *ERROR_PREFIX = CONTROLLED_ERROR_PREFIX;
inline constexpr const char *AUTHOR_USER = "ANDA";
inline constexpr const char *AUTHOR_SYSTEM = "ORVA";
inline constexpr const char *AUDIT_TITLE = "ORVA Audit Log";
inline constexpr const char *AUDIT_EMPTY = "Belum ada tindakan direkodkan.";
inline constexpr const char *CONFIRMATION_HEADING = "PENGESAHAN DIPERLUKAN";
inline constexpr const char *CONFIRMATION_LAPSED = "Pengesahan ini tamat apabila ORVA ditutup.";
inline constexpr const char *HELP_HEADING = "ARAHAN ORVA\n";
inline constexpr const char *WORKER_FAILED = "Arahan tidak dapat diproses: benang kerja baharu tidak dapat dimulakan.";
// The two lines that stop what runs instead of going to the engine (any letter case).
inline constexpr const char *STOP_WORD = "berhenti";
inline constexpr const char *STOP_WORD_EN = "stop";
inline constexpr const char *STOP_BUTTON = "Henti";
// A line sent while another runs, shown under the chat until its turn.
inline constexpr const char *WAITING_PREFIX = "MENUNGGU \u2022 ";
inline constexpr const char *WAITING_DROPPED = "Arahan yang menunggu tidak dijalankan: ";
// The header's voice toggle.
inline constexpr const char *VOICE_ON = "SUARA";
inline constexpr const char *VOICE_OFF = "SENYAP";
inline constexpr const char *VOICE_ON_NAME = "Suara: hidup. Tekan untuk senyapkan (Ctrl+M)";
inline constexpr const char *VOICE_OFF_NAME = "Suara: senyap. Tekan untuk hidupkan (Ctrl+M)";

// How the header's badge shows one provider key.
struct BadgeLook {
    const char *text;
    const char *colour;
    const char *background;
};

// badge_look never returns this one; the caller picks it directly.
inline constexpr BadgeLook BADGE_CHECKING{"  CHECKING AI  ", "#ffc857", "#2c2717"};

// Keys are compared whole and with their case, so the order of the tests does not matter:
// "ollama_fallback" never matches "ollama".
inline BadgeLook badge_look(std::string_view key) {
    if (key == "google")
        return {"  GOOGLE AI READY  ", "#47f5a6", "#102a25"};
    if (key == "ollama_fallback")
        return {"  GOOGLE LIMIT \u2022 AI LOCAL  ", "#ffc857", "#2c2717"};
    if (key == "ollama")
        return {"  AI LOCAL ONLINE  ", "#47f5a6", "#102a25"};
    if (key == "google_error")
        return {"  GOOGLE LIMIT  ", "#ff5f70", "#35171d"};
    // Every other key, the empty one included, ends here.
    return {"  COMMAND MODE  ", "#ffc857", "#2c2717"};
}

} // namespace orva
