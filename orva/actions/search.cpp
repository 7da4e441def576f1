// Finding files and folders by a part of their name.
#include <nlohmann/json.hpp>

#include "orva/actions/path_rules.hpp"
#include "orva/actions/windows_actions.hpp"
#include "orva/platform/files.hpp"
#include "orva/platform/folders.hpp"
#include "orva/text/ascii.hpp"
#include "orva/text/quotes.hpp"
#include "orva/text/utf8.hpp"

namespace fs = std::filesystem;

namespace orva {
namespace {

bool is_ascii(std::string_view text) {
    for (unsigned char c : text)
        if (c >= 0x80)
            return false;
    return true;
}

// Whether the folded needle occurs in the folded name. Most names are ASCII, whose full case
// folding is plain lower case, so ICU is asked only about the others.
class NameMatcher {
  public:
    explicit NameMatcher(std::string needle) : needle_(std::move(needle)), ascii_needle_(is_ascii(needle_)) {}

    bool operator()(std::string_view name) {
        if (is_ascii(name)) {
            if (!ascii_needle_)
                return false; // folded ASCII stays ASCII, so it cannot hold this needle
            lowered_.assign(name);
            text::ascii_lower_in_place(lowered_);
            return lowered_.find(needle_) != std::string::npos;
        }
        return text::fold(text::decode_lossy(name)).find(needle_) != std::string::npos;
    }

  private:
    std::string needle_;
    bool ascii_needle_;
    std::string lowered_;
};

} // namespace

ActionResult WindowsActions::search_files(std::string_view term_in, int limit) {
    const std::string term(text::trim_chars(text::trim(term_in), "\"'"));
    if (term.empty())
        return ActionResult::fail("Nyatakan nama fail yang mahu dicari.");
    NameMatcher matches_name(text::fold(term));
    const auto wanted = static_cast<std::size_t>(std::max(limit, 0));

    std::vector<std::string> found;
    for (const auto &root : available_drives()) {
        if (found.size() >= wanted)
            break;
        if (!platform::exists(root))
            continue;
        // A walk that fails keeps what it found; the next root is still searched.
        platform::walk_tree(root, [&](const platform::WalkEntry &entry) {
            if (matches_name(entry.name))
                found.emplace_back(entry.path);
            return found.size() >= wanted ? platform::WalkStep::Stop : platform::WalkStep::Continue;
        });
    }
    if (found.empty())
        return ActionResult::fail("Tiada fail sepadan dengan " + text::quoted(term) + " ditemui.");

    std::string message = "Saya jumpa " + std::to_string(found.size()) + " hasil:";
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (const auto &path : found) {
        message += "\n\u2022 " + text::decode_lossy(path);
        list.push_back(text::decode_lossy(path));
    }
    ActionResult result = ActionResult::ok(std::move(message));
    for (const auto &match : list)
        result.paths.push_back(match.get<std::string>());
    result.data = nlohmann::ordered_json{{"matches", std::move(list)}};
    return result;
}

} // namespace orva
