/*
 * Answers a typed question by trying sources in a fixed order: arithmetic, verified facts, the
 * cloud model, then the local model. The question first gets a default country where it needs one,
 * and that completed form feeds the later steps. The local path may look up an encyclopedia or the
 * web, puts what it finds into the prompt, and translates an English reply into Malay. A cloud
 * failure is kept both in the engine's shared status and in a local variable, so that the final
 * text can tell the user about it.
 */
#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "orva/core/answer_prompts.hpp"
#include "orva/core/engine.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using namespace answer_prompts;
using Messages = std::vector<ChatMessage>;

// Counts the current line too, which earlier_conversation drops again, so a full read leaves eight
// earlier entries.
constexpr int RECENT_MESSAGES = 9;
// Counted before entries are filtered by role and content, so fewer than six may reach the model.
constexpr std::size_t FOLLOW_UP_ENTRIES = 6;
constexpr std::size_t FOLLOW_UP_CHARS = 1200;
// This and the three limits below cap the length of a local model reply: a search query needs a
// few words, an explanation of earlier turns gets the most room.
constexpr int QUERY_TOKENS = 32;
constexpr int FOLLOW_UP_TOKENS = 260;
constexpr int CONTEXT_TOKENS = 220;
constexpr int PLAIN_TOKENS = 240;

// The word boundaries keep "indian" from counting as "india". "negara mana" is listed because a
// question that asks which country must not be given one.
const text::Regex &country_named() {
    static const text::Regex re(R"(\b(?:malaysia|singapura|indonesia|thailand|pakistan|india|jepun|australia|)"
                                R"(britain|united kingdom|canada|negara mana)\b)");
    return re;
}

// The first group counts only at the start of the line, the second anywhere. The third needs a
// pointing word after the question word: "kenapa begitu" matches, "kenapa langit biru" does not.
const text::Regex &follow_up_words() {
    static const text::Regex re(R"(^(?:terangkan|jelaskan|huraikan|ceritakan)(?:\s|$)|)"
                                R"(\b(?:lebih jelas|dengan lanjut|yang tadi|topik tadi|sambung lagi)\b|)"
                                R"(^(?:kenapa|mengapa|bagaimana)\s+(?:begitu|itu|ia|dia)\b)");
    return re;
}

const text::Regex &comparison_words() {
    static const text::Regex re(R"(\b(?:perbezaan|bandingkan|bezakan|difference between|compare)\b)");
    return re;
}

// Has no anchor of its own, so it is used through match_start. The closing boundary lets
// "siapakah" match as a whole and keeps "apabila" from matching through "apa".
const text::Regex &question_word() {
    static const text::Regex re(R"((?:siapa|siapakah|apa|apakah|bila|bilakah|di mana|dimanakah|berapa|)"
                                R"(berapakah|mengapa|kenapa|bagaimana|terangkan|jelaskan)\b)");
    return re;
}

const text::Regex &wants_english_words() {
    static const text::Regex re(R"(\b(?:dalam bahasa inggeris|in english|answer in english)\b)");
    return re;
}

// A setting read as text: a string as it is, null as nothing, anything else as its JSON form.
std::string setting_text(const Settings &settings, const char *key) {
    const auto it = settings.find(key);
    if (it == settings.end() || it->is_null())
        return {};
    // dump() would put quotes around a string, so strings are read directly; a number such as 5
    // becomes "5".
    return it->is_string() ? it->get<std::string>() : it->dump();
}

std::string with_source_footer(std::string_view reply, const KnowledgeContext &context) {
    return std::string(reply) + "\n\nSumber: " + context.source_label + "\n" + context.source_url;
}

bool from_english_wikipedia(const std::optional<KnowledgeContext> &context) {
    return context && context->source_label.starts_with("Wikipedia English");
}

// The stored conversation before this line; the current line was stored before routing.
Messages earlier_conversation(const ORVADatabase &db) {
    Messages conversation;
    for (auto &row : db.recent_messages(RECENT_MESSAGES))
        conversation.push_back({std::move(row.role), std::move(row.content)});
    // Relies on the rows running from oldest to newest. If the last row is not the user's, nothing
    // is dropped.
    if (!conversation.empty() && conversation.back().role == "user")
        conversation.pop_back();
    return conversation;
}

// The last few turns, so that "terangkan lagi" has something to go on.
Messages follow_up_messages(const Messages &conversation, const std::string &system, const std::string &question) {
    Messages messages{{"system", system}};
    // The comparison comes first because the sizes are unsigned: 4 - 6 would wrap to a huge index.
    // With eight entries the loop starts at index 2.
    const auto first = conversation.size() > FOLLOW_UP_ENTRIES ? conversation.size() - FOLLOW_UP_ENTRIES : 0;
    for (auto i = first; i < conversation.size(); ++i) {
        const auto &entry = conversation[i];
        if ((entry.role == "user" || entry.role == "assistant") && !entry.content.empty())
            messages.push_back({entry.role, std::string(text::prefix(entry.content, FOLLOW_UP_CHARS))});
    }
    messages.push_back({"user", question});
    return messages;
}

// Cloud messages are full sentences already, but for a transport's own words.
std::string as_sentence(std::string_view message) {
    return std::string(message) + (message.ends_with('.') ? "" : ".");
}

std::string local_failure_reply(std::string_view local_error, const std::optional<std::string> &cloud_error) {
    std::string reply = "Model AI lokal terputus (" + std::string(local_error) + ").";
    if (cloud_error)
        reply += " Google AI: " + as_sentence(*cloud_error);
    return reply + " Arahan PC masih boleh digunakan.";
}

// No model answered. When this line's cloud request failed, that failure is the news.
std::string no_model_reply(const std::optional<std::string> &cloud_error) {
    if (!cloud_error)
        return std::string(FINAL_REPLY);
    return "Google AI: " + as_sentence(*cloud_error) + std::string(NO_LOCAL_MODEL_TAIL);
}

} // namespace

// Adds the configured country to a question about a prime minister that names none. With
// "Malaysia" set, "Siapa perdana menteri?" becomes "Siapa perdana menteri Malaysia?". The checks
// use folded text, but the result is built from the question as typed.
std::string ORVACore::_add_default_context(std::string_view question) const {
    const std::string country(text::trim(setting_text(settings, "default_country")));
    const auto folded = text::fold(question);
    if (country.empty() || !text::contains(folded, "perdana menteri") || country_named().contains_match(folded))
        return std::string(question);
    // Cuts trailing spaces and question marks together, so that the country lands before a single
    // closing "?".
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

    const auto conversation = earlier_conversation(db);
    const auto folded = text::fold(text::trim(grounded));
    // Without an earlier conversation there is nothing to follow up, so a line such as "terangkan
    // fotosintesis" is then handled as a fresh question.
    const bool follow_up = !conversation.empty() && follow_up_words().contains_match(folded);

    std::optional<std::string> cloud_error;
    if (GoogleAIClient::configured()) {
        try {
            auto reply = google.answer(grounded, conversation, limits.cloud_answer);
            // Cleared only once an answer has arrived, which lets ai_provider report the cloud
            // again.
            set_last_google_error({});
            return reply;
        } catch (const RuntimeError &error) {
            cloud_error = error.what();
            set_last_google_error(*cloud_error);
        }
    }

    if (!ollama.ensure_available(limits.local_start))
        return no_model_reply(cloud_error);

    const std::string malay_system =
        std::string(SYSTEM_PROMPT) + "\nTarikh sistem: " + clock.local_time_text("%Y-%m-%d") + ".";
    std::optional<KnowledgeContext> context;
    std::string model_question = grounded;
    // Comparisons and follow-ups skip retrieval: a comparison goes to the model without a
    // reference, and a follow-up relies on the earlier turns.
    if (KnowledgeRetriever::looks_factual(grounded) && !comparison_words().contains_match(folded) && !follow_up) {
        std::string query = grounded;
        if (question_word().match_start(folded)) {
            // A translation serves twice, as the search query and as the question set beside an
            // English reference. Failing that, the local model is asked for a query; if that also
            // fails, the question itself stays the query.
            if (auto english = knowledge.translate_to_english(grounded, limits.translation)) {
                query = *english;
                model_question = *english;
            } else {
                try {
                    const auto made = ollama.chat({{"system", std::string(QUERY_PROMPT)}, {"user", grounded}},
                                                  limits.chat, QUERY_TOKENS);
                    std::string cleaned(text::trim_chars(made, " \t\r\n\"'"));
                    // Turns a title-like reply such as "Mount_Kinabalu" into plain search words.
                    std::replace(cleaned.begin(), cleaned.end(), '_', ' ');
                    // An empty query would search for nothing; the question itself is better.
                    if (!cleaned.empty())
                        query = std::move(cleaned);
                } catch (const RuntimeError &) {
                }
            }
        }
        // Prices, weather and news go stale in an encyclopedia: the web is asked first.
        if (KnowledgeRetriever::needs_live_web(grounded))
            context = knowledge.web_lookup(query, limits.web);
        if (!context)
            context = knowledge.wikipedia_lookup(query, "en", limits.encyclopedia);
        // The Malay encyclopedia gets the Malay question, not the query, which may be English by
        // now.
        if (!context)
            context = knowledge.wikipedia_lookup(grounded, "ms", limits.encyclopedia);
        if (!context)
            context = knowledge.web_lookup(query, limits.web);
    }

    const bool english_context = from_english_wikipedia(context);
    // If the translation fails, the English text is returned as it is, so an answer is not lost.
    auto to_malay = [this](const std::string &english) {
        return knowledge.translate_text(english, "en", "ms", limits.translation).value_or(english);
    };
    // A source that already states the answer needs no model; only its language may have to
    // change.
    if (context && context->direct_answer) {
        const auto &direct = *context->direct_answer;
        return with_source_footer(english_context ? to_malay(direct) : direct, *context);
    }

    Messages messages;
    bool translate_back = false;
    if (english_context) {
        messages = {{"system", std::string(ENGLISH_CONTEXT_PROMPT)},
                    {"user", "REFERENCE:\n" + context->text + "\n\nQUESTION:\n" + model_question}};
        translate_back = true;
    } else if (context) {
        messages = {{"system", malay_system},
                    {"user", "KONTEKS RUJUKAN:\n" + context->text + "\n\nSOALAN:\n" + grounded}};
    } else if (follow_up) {
        messages = follow_up_messages(conversation, malay_system, grounded);
    } else {
        // Looks at the question as typed; a request for an English reply turns off the translation
        // back into Malay.
        const bool wants_english = wants_english_words().contains_match(text::fold(question));
        if (auto english = knowledge.translate_to_english(grounded, limits.translation)) {
            messages = {{"system", std::string(ENGLISH_PLAIN_PROMPT)}, {"user", *english}};
            translate_back = !wants_english;
        } else {
            messages = {{"system", malay_system}, {"user", grounded}};
        }
    }

    const int num_predict = follow_up ? FOLLOW_UP_TOKENS : context ? CONTEXT_TOKENS : PLAIN_TOKENS;
    std::string reply;
    try {
        reply = ollama.chat(messages, limits.chat, num_predict);
    } catch (const RuntimeError &error) {
        return local_failure_reply(error.what(), cloud_error);
    }
    if (reply.empty())
        return no_model_reply(cloud_error);
    // Translated before the footer is added, so the source label and address stay untouched.
    if (translate_back)
        reply = to_malay(reply);
    return context ? with_source_footer(reply, *context) : reply;
}

} // namespace orva
