/*
 * Turns a request for a Windows change into a PowerShell script proposed by the cloud model and
 * parked behind a typed confirmation. Cheap local checks come first (settings, wording, client
 * configuration), so a line that fails one costs no request. The returned plan is then checked
 * field by field. An empty result means no plan was made, and no confirmation is left waiting.
 */
#include "orva/core/engine.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

const text::Regex &question_start() {
    static const text::Regex re(
        R"(^(?:apa|apakah|siapa|mengapa|kenapa|bila|berapa|bagaimana|macam mana|boleh terangkan|cara)\b)");
    return re;
}

const text::Regex &action_word() {
    static const text::Regex re(
        R"(\b(?:pasang|install|uninstall|nyahpasang|muat turun|download|aktifkan|disable|enable|tetapkan|)"
        R"(setkan|ubah|tukar|sambung|connect|hantar|send|cetak|print|scan|ekstrak|extract|compress|zip|)"
        R"(buatkan|bukakan|jalankan|run|execute|bersihkan|kemas kini|update)\b)");
    return re;
}

// Settings follow the usual truth of JSON values; a missing switch is on.
bool switch_on(const Settings &settings, const char *key) {
    const auto it = settings.find(key);
    if (it == settings.end())
        return true;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0.0;
    if (it->is_string())
        return !it->get<std::string>().empty();
    // JSON `empty()` is false for every string and number, so those needed their own branches
    // above; here null, [] and {} count as off.
    return !it->is_null() && !it->empty();
}

// A missing or null field reads as empty text, and a non-string is taken as its JSON text, so 5
// gives "5".
std::string plan_field(const nlohmann::ordered_json &plan, const char *key) {
    const auto it = plan.find(key);
    if (it == plan.end() || it->is_null())
        return {};
    return std::string(text::trim(it->is_string() ? it->get<std::string>() : it->dump()));
}

} // namespace

// A question opening outweighs an action word: "cara install python" is not a request, while
// "pasang python" is.
bool ORVACore::_looks_like_action_request(std::string_view text) {
    const auto plain = text::fold(text::trim(text));
    return !question_start().contains_match(plain) && action_word().contains_match(plain);
}

// The model only proposes a script; nothing runs before the user types the confirmation.
std::optional<std::string> ORVACore::_plan_windows_action(std::string_view typed, bool force) {
    if (!switch_on(settings, "full_access_mode") || !switch_on(settings, "ai_windows_planner"))
        return std::nullopt;
    // `force` skips only this wording test; the switches and the client check still apply.
    if (!force && !_looks_like_action_request(typed))
        return std::nullopt;
    if (!GoogleAIClient::configured())
        return std::nullopt;
    std::optional<nlohmann::ordered_json> plan;
    try {
        plan = google.plan_windows_action(typed, limits.cloud_plan);
    } catch (const RuntimeError &error) {
        set_last_google_error(error.what());
        return std::nullopt;
    }
    if (!plan || !plan->is_object() || plan_field(*plan, "type") != "powershell")
        return std::nullopt;
    auto script = plan_field(*plan, "script");
    auto description = plan_field(*plan, "description");
    if (script.empty())
        return std::nullopt;
    if (description.empty())
        description = "ORVA merancang tindakan Windows berikut. Jalankan?";
    // The callback holds its own copy of the script because it runs on a later line, after this
    // call has returned.
    return _confirm_shell(
        "PowerShell", script, [this, script] { return actions.run_powershell(script); }, std::move(description),
        ShellPreview::whole);
}

} // namespace orva
