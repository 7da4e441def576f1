#include "orva/core/engine.hpp"

#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

constexpr std::string_view FINAL_REPLY =
    "AI belum aktif. Sambungkan Google AI melalui pemboleh ubah GEMINI_API_KEY, atau pasang Ollama untuk mod "
    "lokal. Saya masih boleh mengawal fungsi PC yang dibenarkan. Taip \u2018bantuan\u2019 untuk senarai arahan. "
    "Rujuk README untuk langkah persediaan.";

const text::Regex &country_named() {
    static const text::Regex re(R"(\b(?:malaysia|singapura|indonesia|thailand|pakistan|india|jepun|australia|)"
                                R"(britain|united kingdom|canada|negara mana)\b)");
    return re;
}

// A setting read as text: a string as it is, null as nothing, anything else as its JSON form.
std::string setting_text(const Settings &settings, const char *key) {
    const auto it = settings.find(key);
    if (it == settings.end() || it->is_null())
        return {};
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string with_source_footer(std::string_view reply, const KnowledgeContext &context) {
    return std::string(reply) + "\n\nSumber: " + context.source_label + "\n" + context.source_url;
}

} // namespace

std::string ORVACore::_add_default_context(std::string_view question) const {
    const std::string country(text::trim(setting_text(settings, "default_country")));
    const auto folded = text::fold(question);
    if (country.empty() || !text::contains(folded, "perdana menteri") || country_named().contains_match(folded))
        return std::string(question);
    const auto kept = question.find_last_not_of(" ?");
    return std::string(question.substr(0, kept == std::string_view::npos ? 0 : kept + 1)) + " " + country + "?";
}

// The cheapest and surest source answers first; the first step with a reply ends the cascade.
std::string ORVACore::_answer_question(std::string_view question) {
    // Arithmetic reads the question exactly as typed.
    if (auto solved = _solve_arithmetic(question))
        return *solved;

    const auto grounded = _add_default_context(question);
    if (const auto fact = KnowledgeRetriever::verified_fact(grounded); fact && fact->direct_answer)
        return with_source_footer(*fact->direct_answer, *fact);

    // The models come in here: the cloud model when a key is configured, otherwise the local
    // model grounded by encyclopedia and web lookups. Until one answers, the final reply stands.
    return std::string(FINAL_REPLY);
}

} // namespace orva
