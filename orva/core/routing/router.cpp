/*
 * Cuts one typed line into the commands it holds, and sorts the target of an open command into
 * power program, web site, existing path or application by tests in a fixed order, where the first
 * match wins.
 */
#include "orva/core/routing/router.hpp"

#include "orva/actions/app_tables.hpp"
#include "orva/platform/folders.hpp"
#include "orva/text/regex.hpp"
#include "orva/text/utf8.hpp"

namespace orva {
namespace {

using text::Regex;
using text::RegexFlags;

const Regex &strong_connector() {
    static const Regex re(R"(\s+(?:kemudian|selepas itu|lepas itu|seterusnya|dan kemudian|then|after that)\s+)",
                          RegexFlags::CaseInsensitive);
    return re;
}

const Regex &dan_before_verb() {
    // The lookahead leaves the verb in the next piece: "buka chrome dan cari lagu" is cut before
    // "cari", while "cari nasi dan ayam" stays whole.
    static const Regex re(R"(\s+dan\s+(?=(?:buka|open|lancarkan|cari|search|main|mainkan|putar|pasang|play|tutup|)"
                          R"(close|ambil|padam|delete|salin|copy|pindah|move|tukar nama|rename|buat|cipta|create|)"
                          R"(naikkan|turunkan|mute|shutdown|restart)\b))",
                          RegexFlags::CaseInsensitive);
    return re;
}

} // namespace

std::vector<std::string> Router::split_commands(std::string_view line) {
    auto pieces = strong_connector().split(line);
    // A line already cut at a strong connector keeps its "dan" uncut.
    if (pieces.size() == 1)
        pieces = dan_before_verb().split(line);
    std::vector<std::string> commands;
    for (auto piece : pieces) {
        auto trimmed = text::trim_chars(piece, " ,");
        if (!trimmed.empty())
            commands.emplace_back(trimmed);
    }
    return commands;
}

OpenTarget Router::open_target(std::string_view target) const {
    if (names_power_program(target))
        return {OpenTarget::Kind::power_program};
    const auto web = WindowsActions::website_address(target);
    if (web && web->named)
        return {OpenTarget::Kind::website};
    auto path = actions_.resolve_user_path(target);
    if (platform::exists(path))
        return {OpenTarget::Kind::path, std::move(path)};
    // An address that is not `named` waits until after the path test, so an existing file of that
    // name wins over the web site.
    if (web)
        return {OpenTarget::Kind::website};
    return {OpenTarget::Kind::app};
}

} // namespace orva
