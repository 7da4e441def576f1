#include "orva/core/engine.hpp"

namespace orva {

std::string ORVACore::_answer_question(std::string_view question) {
    (void)question;
    return "AI belum aktif. Sambungkan Google AI melalui pemboleh ubah GEMINI_API_KEY, atau pasang Ollama untuk mod "
           "lokal. Saya masih boleh mengawal fungsi PC yang dibenarkan. Taip \u2018bantuan\u2019 untuk senarai "
           "arahan. Rujuk README untuk langkah persediaan.";
}

} // namespace orva
