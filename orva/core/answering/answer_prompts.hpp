/*
 * Holds the fixed texts for answering a question: English and Malay instructions worded for a
 * language model, and Malay wording for the user when no model answers. The views point at string
 * literals, which live as long as the program, so a copied view never dangles. Adjacent literals
 * are joined with nothing between them, so the space that ends a piece is what keeps two words
 * apart.
 */
#pragma once

#include <string_view>

namespace orva::answer_prompts {

// Malay is the default, but the text lets the user ask for another language. Its last two
// sentences keep a reply from claiming a PC action that was not carried out, since a model's words
// control nothing on the computer.
inline constexpr std::string_view SYSTEM_PROMPT =
    "Anda ialah ORVA, pembantu AI desktop peribadi. Jawab dalam Bahasa Melayu yang jelas, tepat dan lengkap "
    "secukupnya kecuali pengguna meminta bahasa lain. Untuk soalan penerangan, gunakan 2 hingga 5 perenggan pendek "
    "atau senarai yang sesuai; jangan memotong jawapan selepas satu ayat. Bezakan fakta, penjelasan dan risiko. "
    "Jangan mereka nama, nombor, jawatan, tarikh atau fakta. Jika maklumat tidak pasti, sumber tidak mencukupi atau "
    "mungkin sudah berubah, nyatakan perkara itu dengan jujur. Jika pengguna mengatakan jawapan terdahulu salah, "
    "semak semula konteks dan betulkan secara terus. Jangan mendakwa telah melakukan tindakan PC yang sebenarnya "
    "belum dilakukan. Kawalan komputer hanya dilakukan oleh enjin tindakan ORVA, bukan melalui jawapan model.";

// Confines the answer to the supplied references, so it makes sense only when some are sent along;
// ENGLISH_PLAIN_PROMPT mentions none.
inline constexpr std::string_view ENGLISH_CONTEXT_PROMPT =
    "Answer accurately in plain English using only the supplied references. Give a complete explanation in 2 to 5 "
    "short paragraphs or a useful list. If the references are insufficient, say so instead of inventing facts.";

inline constexpr std::string_view ENGLISH_PLAIN_PROMPT =
    "Give an accurate and sufficiently complete answer in plain English. Use 2 to 5 short paragraphs or a useful "
    "list for explanations. Define important terms, include relevant caveats, and do not invent facts. If unsure, "
    "clearly state what cannot be verified.";

// Asks for the bare query because any introduction or explanation around it would become part of
// the search terms.
inline constexpr std::string_view QUERY_PROMPT =
    "Translate the Malay question into a concise English Wikipedia search query. Output only the query, with "
    "spaces.";

inline constexpr std::string_view FINAL_REPLY =
    "AI belum aktif. Sambungkan Google AI melalui pemboleh ubah GEMINI_API_KEY, atau pasang Ollama untuk mod "
    "lokal. Saya masih boleh mengawal fungsi PC yang dibenarkan. Taip \u2018bantuan\u2019 untuk senarai arahan. "
    "Rujuk README untuk langkah persediaan.";

// After "Google AI: " and the cloud's error, when no model answered though a key is set: the
// setup advice of FINAL_REPLY would send the user after a key they already have.
inline constexpr std::string_view NO_LOCAL_MODEL_TAIL =
    " Model AI lokal tidak tersedia. Saya masih boleh mengawal fungsi PC yang dibenarkan. Taip \u2018bantuan\u2019 "
    "untuk senarai arahan.";

} // namespace orva::answer_prompts
