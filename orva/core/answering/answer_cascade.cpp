/*
 * Answers a question by trying sources in a fixed order and returns the text together with the
 * model and source behind it. Arithmetic, verified facts and the cloud model are tried in
 * answer(); if they give no reply, local_answer() takes over with the local model, lookups and
 * translation. The caller is told of outside services through a callback, and a stop signal is
 * passed on to the model requests. A separate path asks the cloud model for a PowerShell plan and
 * hands it back without running it. Both paths record cloud failures in one mutex-guarded message,
 * from which provider() works out which model serves.
 */
#include <algorithm>
#include <array>
#include <optional>
#include <utility>
#include <vector>

#include "orva/core/answering/answer_cascade.hpp"
#include "orva/core/answering/answer_prompts.hpp"
#include "orva/core/answering/arithmetic.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using namespace answer_prompts;
using Messages = std::vector<ChatMessage>;

// One of the nine is normally the line being answered, which earlier_conversation removes, leaving
// eight.
constexpr int RECENT_MESSAGES = 9;
constexpr std::size_t FOLLOW_UP_ENTRIES = 6;
// Applies to each earlier entry on its own, so six entries carry at most six times this much text;
// the new question is not cut.
constexpr std::size_t FOLLOW_UP_CHARS = 1200;
// The four token limits cap what the local model may write: a search query, a follow-up, an answer
// from a reference and a plain answer.
constexpr int QUERY_TOKENS = 32;
constexpr int FOLLOW_UP_TOKENS = 260;
constexpr int CONTEXT_TOKENS = 220;
constexpr int PLAIN_TOKENS = 240;

// Matched against folded text, hence the lower case. A question containing "negara mana" asks for
// the country itself, so it counts as naming one and gets no default.
const text::Regex &country_named() {
    static const text::Regex re(R"(\b(?:malaysia|singapura|indonesia|thailand|pakistan|india|jepun|australia|)"
                                R"(britain|united kingdom|canada|negara mana)\b)");
    return re;
}

// An opening "terangkan" is enough to match, whatever comes after it, so the caller also checks
// that there is an earlier conversation.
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

// Tested with match_start, so the word must open the question; the closing boundary stops
// "apabila" from passing as "apa".
const text::Regex &question_word() {
    static const text::Regex re(R"((?:siapa|siapakah|apa|apakah|bila|bilakah|di mana|dimanakah|berapa|)"
                                R"(berapakah|mengapa|kenapa|bagaimana|terangkan|jelaskan)\b)");
    return re;
}

const text::Regex &wants_english_words() {
    static const text::Regex re(R"(\b(?:dalam bahasa inggeris|in english|answer in english)\b)");
    return re;
}

// An answer grounded by `context`, its source named below it.
Answer grounded_answer(std::string_view reply, const KnowledgeContext &context, Provider provider = Provider::none) {
    // The source is given twice on purpose: as a footer in the text shown, and as a Grounding that
    // can be read without parsing that text. The provider stays none when no model wrote the
    // reply.
    return {std::string(reply) + "\n\nSumber: " + context.source_label + "\n" + context.source_url, provider,
            Grounding{context.source_label, context.source_url}};
}

bool from_english_wikipedia(const std::optional<KnowledgeContext> &context) {
    return context && context->source_label.starts_with("Wikipedia English");
}

// The stored conversation before this line; the current line was stored before routing.
Messages earlier_conversation(const ORVADatabase &db) {
    Messages conversation;
    for (auto &row : db.recent_messages(RECENT_MESSAGES))
        conversation.push_back({std::move(row.role), std::move(row.content)});
    // Removes a closing user row, which is the question now being answered; left in, the model
    // would be given that question twice.
    if (!conversation.empty() && conversation.back().role == "user")
        conversation.pop_back();
    return conversation;
}

// The last few turns, so that "terangkan lagi" has something to go on.
Messages follow_up_messages(const Messages &conversation, const std::string &system, const std::string &question) {
    Messages messages{{"system", system}};
    // Guards an unsigned subtraction: with four entries, 4 - 6 would wrap and the loop would send
    // nothing. With eight entries it starts at index 2.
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

// Used when the local model was reachable but its request failed, so the text can name the error.
// It is marked failed and credits no provider.
Answer local_failure_reply(std::string_view local_error, const std::optional<std::string> &cloud_error) {
    std::string reply = "Model AI lokal terputus (" + std::string(local_error) + ").";
    if (cloud_error)
        reply += " Google AI: " + as_sentence(*cloud_error);
    return {reply + " Arahan PC masih boleh digunakan.", Provider::none, std::nullopt, true};
}

// No model answered. When this line's cloud request failed, that failure is the news.
Answer no_model_reply(const std::optional<std::string> &cloud_error) {
    if (!cloud_error)
        return {std::string(FINAL_REPLY), Provider::none, std::nullopt, true};
    return {"Google AI: " + as_sentence(*cloud_error) + std::string(NO_LOCAL_MODEL_TAIL), Provider::none, std::nullopt,
            true};
}

// Anchored at the start, and used to rule out an action: "bagaimana nak download fail" asks how,
// so it is not a request to do it.
const text::Regex &question_start() {
    static const text::Regex re(
        R"(^(?:apa|apakah|siapa|mengapa|kenapa|bila|berapa|bagaimana|macam mana|boleh terangkan|cara)\b)");
    return re;
}

// Matches whole words anywhere in the line, so "run" counts but "running" does not.
const text::Regex &action_word() {
    static const text::Regex re(
        R"(\b(?:pasang|install|uninstall|nyahpasang|muat turun|download|aktifkan|disable|enable|tetapkan|)"
        R"(setkan|ubah|tukar|sambung|connect|hantar|send|cetak|print|scan|ekstrak|extract|compress|zip|)"
        R"(buatkan|bukakan|jalankan|run|execute|bersihkan|kemas kini|update)\b)");
    return re;
}

// Makes any field usable as trimmed text: a missing or null one becomes empty, and a value that is
// not a string becomes its JSON form. The caller can then treat empty as absent.
std::string plan_field(const nlohmann::ordered_json &plan, const char *key) {
    const auto it = plan.find(key);
    if (it == plan.end() || it->is_null())
        return {};
    return std::string(text::trim(it->is_string() ? it->get<std::string>() : it->dump()));
}

} // namespace

// The enumerator's number is the index, so web, the fourth, gives KEYS[3]. The table must keep the
// order of AnswerSource, and a new enumerator needs a new entry, as the index is not checked.
std::string_view source_key(AnswerSource source) {
    static constexpr std::array<std::string_view, 5> KEYS{"cloud", "local_model", "encyclopedia", "web", "translation"};
    return KEYS[static_cast<std::size_t>(source)];
}

// Indexed by the enumerator's number as well, so reordering Provider means reordering this table
// with it.
std::string_view provider_key(Provider provider) {
    static constexpr std::array<std::string_view, 5> KEYS{"none", "google", "ollama", "ollama_fallback",
                                                          "google_error"};
    return KEYS[static_cast<std::size_t>(provider)];
}

// The limits are held by reference, so the caller's object must live as long as the cascade; the
// settings are its own copy.
AnswerCascade::AnswerCascade(AnswerServices services, AnswerSettings settings, const AnswerLimits &limits)
    : services_(services), settings_(std::move(settings)), limits_(limits) {}

// Leaves the question unchanged unless it mentions "perdana menteri", names no listed country and
// a default is set. "Siapa perdana menteri?" then becomes "Siapa perdana menteri Malaysia?".
std::string AnswerCascade::add_default_context(std::string_view question) const {
    const std::string country(text::trim(settings_.default_country));
    const auto folded = text::fold(question);
    if (country.empty() || !text::contains(folded, "perdana menteri") || country_named().contains_match(folded))
        return std::string(question);
    const auto kept = question.find_last_not_of(" ?");
    return std::string(question.substr(0, kept == std::string_view::npos ? 0 : kept + 1)) + " " + country + "?";
}

// The cheapest and surest source answers first; the first step with a reply ends the cascade.
Answer AnswerCascade::answer(std::string_view question, const Asking &asking_in, const TextPieces &pieces,
                             const StopSignal *stop) {
    // Calling an empty std::function throws, so a missing callback is replaced by one that does
    // nothing; the code below can then call it without checking.
    const Asking asking = asking_in ? asking_in : [](AnswerSource) {};
    // Arithmetic reads the question exactly as typed.
    if (auto solved = solve_arithmetic(question))
        return {*solved};

    const auto grounded = add_default_context(question);
    if (const auto fact = KnowledgeRetriever::verified_fact(grounded); fact && fact->direct_answer)
        return grounded_answer(*fact->direct_answer, *fact);

    // Read once: the cloud and the local model are told the same conversation.
    const auto conversation = earlier_conversation(services_.store);
    std::optional<std::string> cloud_error;
    if (GoogleAIClient::configured()) {
        try {
            asking(AnswerSource::cloud);
            auto reply = services_.google.answer(grounded, conversation, limits_.cloud_answer, pieces, stop);
            // Comes after the request, so an earlier failure stays on record until the cloud has
            // really answered.
            set_last_cloud_error({});
            return {std::move(reply), Provider::google};
        } catch (const RuntimeError &error) {
            // Kept in two places: the local copy explains this answer's outcome, the stored one
            // tells provider() about later lines.
            cloud_error = error.what();
            set_last_cloud_error(*cloud_error);
        }
    }
    return local_answer(question, grounded, conversation, cloud_error, asking, pieces, stop);
}

// Answers with the local model in stages: check that it is available, look for a reference, choose
// the prompt, ask, then translate and credit the source. The completed question drives these
// stages; the typed one is read only to see whether English was asked for.
Answer AnswerCascade::local_answer(std::string_view question, const std::string &grounded,
                                   const std::vector<ChatMessage> &conversation,
                                   const std::optional<std::string> &cloud_error, const Asking &asking,
                                   const TextPieces &pieces, const StopSignal *stop) {
    auto &knowledge = services_.knowledge;
    auto &ollama = services_.ollama;
    asking(AnswerSource::local_model);
    if (!ollama.ensure_available(limits_.local_start))
        return no_model_reply(cloud_error);
    // Depends on this question's cloud failure alone, not on the stored message, so an answer
    // without a cloud attempt is credited to plain ollama.
    const auto served_by = cloud_error ? Provider::ollama_fallback : Provider::ollama;

    const auto folded = text::fold(text::trim(grounded));
    const bool follow_up = !conversation.empty() && follow_up_words().contains_match(folded);
    const std::string malay_system =
        std::string(SYSTEM_PROMPT) + "\nTarikh sistem: " + services_.clock.local_time_text("%Y-%m-%d") + ".";
    auto to_english = [&](const std::string &text) {
        asking(AnswerSource::translation);
        return knowledge.translate_to_english(text, limits_.translation);
    };
    std::optional<KnowledgeContext> context;
    // Becomes English when the translation succeeds, and is used only beside an English reference;
    // the other prompts start again from the completed question.
    std::string model_question = grounded;
    // A follow-up such as "kenapa begitu" holds no subject to search for, and a comparison is left
    // to the model, so neither is looked up.
    if (KnowledgeRetriever::looks_factual(grounded) && !comparison_words().contains_match(folded) && !follow_up) {
        std::string query = grounded;
        if (question_word().match_start(folded)) {
            if (auto english = to_english(grounded)) {
                query = *english;
                model_question = *english;
            } else {
                // A failure here costs only a better query, so it is swallowed and the search goes
                // on with the question as it stands.
                try {
                    asking(AnswerSource::local_model);
                    const auto made = ollama.chat({{"system", std::string(QUERY_PROMPT)}, {"user", grounded}},
                                                  limits_.chat, QUERY_TOKENS, {}, stop);
                    std::string cleaned(text::trim_chars(made, " \t\r\n\"'"));
                    // A reply written like a page title, such as "Mount_Kinabalu", becomes
                    // ordinary search words.
                    std::replace(cleaned.begin(), cleaned.end(), '_', ' ');
                    // An empty query would search for nothing; the question itself is better.
                    if (!cleaned.empty())
                        query = std::move(cleaned);
                } catch (const RuntimeError &) {
                }
            }
        }
        // Captures the query by reference, so it must be defined after the query is settled to
        // read naturally, and it announces the web at each call.
        auto web = [&] {
            asking(AnswerSource::web);
            return knowledge.web_lookup(query, limits_.web);
        };
        auto encyclopedia = [&](const std::string &text, const char *language) {
            asking(AnswerSource::encyclopedia);
            return knowledge.wikipedia_lookup(text, language, limits_.encyclopedia);
        };
        // Prices, weather and news go stale in an encyclopedia: the web is asked first.
        if (KnowledgeRetriever::needs_live_web(grounded))
            context = web();
        // Each lookup runs only while there is no context, so the first source that finds
        // something wins. The English encyclopedia gets the query, the Malay one the completed
        // question.
        if (!context)
            context = encyclopedia(query, "en");
        if (!context)
            context = encyclopedia(grounded, "ms");
        if (!context)
            context = web();
    }

    const bool english_context = from_english_wikipedia(context);
    // Falls back to the English text when translation fails: a reply in the wrong language is kept
    // rather than lost.
    auto to_malay = [&](const std::string &english) {
        asking(AnswerSource::translation);
        return knowledge.translate_text(english, "en", "ms", limits_.translation).value_or(english);
    };
    // The source already states the answer, so no model is asked and the provider stays none.
    if (context && context->direct_answer) {
        const auto &direct = *context->direct_answer;
        return grounded_answer(english_context ? to_malay(direct) : direct, *context);
    }

    Messages messages;
    bool translate_back = false;
    // Reference, question and instructions are kept in one language: an English reference goes
    // with the English prompt, any other with the Malay one.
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
        // Read from the typed question; if it asks for English, the reply is neither translated
        // back nor withheld while it is written.
        const bool wants_english = wants_english_words().contains_match(text::fold(question));
        if (auto english = to_english(grounded)) {
            messages = {{"system", std::string(ENGLISH_PLAIN_PROMPT)}, {"user", *english}};
            translate_back = !wants_english;
        } else {
            messages = {{"system", malay_system}, {"user", grounded}};
        }
    }

    // A follow-up is tested first, but it never has a context, since the lookup above is skipped
    // for it.
    const int num_predict = follow_up ? FOLLOW_UP_TOKENS : context ? CONTEXT_TOKENS : PLAIN_TOKENS;
    std::string reply;
    try {
        // Announced again because lookups or a translation may have been the last service named.
        asking(AnswerSource::local_model);
        // A reply translated afterwards is not shown while it is written: it would be English.
        reply = ollama.chat(messages, limits_.chat, num_predict, translate_back ? TextPieces{} : pieces, stop);
    } catch (const RuntimeError &error) {
        return local_failure_reply(error.what(), cloud_error);
    }
    // A blank reply is treated like a missing model, so the user never gets an empty answer or a
    // lone source footer.
    if (reply.empty())
        return no_model_reply(cloud_error);
    // Must come before the footer is added, or the source label and address would go through the
    // translator as well.
    if (translate_back)
        reply = to_malay(reply);
    if (context)
        return grounded_answer(reply, *context, served_by);
    return {std::move(reply), served_by};
}

// True when an action word appears and the line does not open as a question. "download fail ini"
// passes; "cara download fail" does not, because "cara" opens it.
bool AnswerCascade::looks_like_action_request(std::string_view text) {
    const auto plain = text::fold(text::trim(text));
    return !question_start().contains_match(plain) && action_word().contains_match(plain);
}

// The model only proposes a script; nothing runs before the user types the confirmation.
std::optional<Plan> AnswerCascade::plan(std::string_view typed, Planning when) {
    // The setting, the wording and the key are checked before the request, so a line that cannot
    // lead to a plan costs no cloud call.
    if (!settings_.planner)
        return std::nullopt;
    if (when == Planning::action_words && !looks_like_action_request(typed))
        return std::nullopt;
    if (!GoogleAIClient::configured())
        return std::nullopt;
    std::optional<nlohmann::ordered_json> plan;
    try {
        plan = services_.google.plan_windows_action(typed, limits_.cloud_plan);
    } catch (const RuntimeError &error) {
        // A failed plan gives no text of its own; the message is stored, which also takes
        // provider() off google.
        set_last_cloud_error(error.what());
        return std::nullopt;
    }
    // The checks run left to right, so the value is read only when there is one. Any type other
    // than exactly "powershell" is turned down.
    if (!plan || !plan->is_object() || plan_field(*plan, "type") != "powershell")
        return std::nullopt;
    auto script = plan_field(*plan, "script");
    auto description = plan_field(*plan, "description");
    // A plan without a script is no plan, while a missing description is replaced by a general
    // question to confirm.
    if (script.empty())
        return std::nullopt;
    if (description.empty())
        description = "ORVA merancang tindakan Windows berikut. Jalankan?";
    return Plan{std::move(script), std::move(description)};
}

// Returns a copy made under the lock, so the caller's text cannot change when another thread
// stores a new message.
std::string AnswerCascade::last_cloud_error() const {
    const std::lock_guard guard(status_lock_);
    return last_cloud_error_;
}

void AnswerCascade::set_last_cloud_error(std::string message) {
    const std::lock_guard guard(status_lock_);
    last_cloud_error_ = std::move(message);
}

// Reads the stored error once, so all the choices below rest on the same message. With a stored
// error, a reachable local model gives ollama_fallback and an unreachable one google_error;
// without an error they give ollama and none, unless a key makes it google.
Provider AnswerCascade::provider() {
    const auto cloud_error = last_cloud_error();
    if (GoogleAIClient::configured() && cloud_error.empty())
        return Provider::google;
    if (services_.ollama.available())
        return cloud_error.empty() ? Provider::ollama : Provider::ollama_fallback;
    return cloud_error.empty() ? Provider::none : Provider::google_error;
}

// With a key the cloud serves, so the local model is not loaded for nothing.
Provider AnswerCascade::warm() {
    if (GoogleAIClient::configured())
        return Provider::google;
    return services_.ollama.warmup() ? Provider::ollama : Provider::none;
}

// The local model is checked only when no cloud key is set; a key counts as online without a
// request being made.
bool AnswerCascade::online() const {
    return GoogleAIClient::configured() || services_.ollama.ensure_available();
}

} // namespace orva
