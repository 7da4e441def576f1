// Turning typed paths into absolute ones, and the rules that decide what may be touched.
#include <algorithm>
#include <array>
#include <cstdio>

#include "orva/actions/path_rules.hpp"
#include "orva/actions/windows_actions.hpp"
#include "orva/platform/environment.hpp"
#include "orva/platform/files.hpp"
#include "orva/platform/folders.hpp"
#include "orva/text/numbers.hpp"
#include "orva/text/path.hpp"
#include "orva/text/utf8.hpp"

namespace fs = std::filesystem;

namespace orva {
namespace {

constexpr std::size_t SUMMARY_CAP = 10000;

// ASCII only, whatever the locale: a byte of a non-ASCII letter ends a $NAME reference.
bool is_name_char(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

// A leading "~" is home; "~name" is the folder `name` beside home.
std::string expand_home(std::string_view text) {
    if (!text.starts_with('~'))
        return std::string(text);
    const auto home = platform::home_dir();
    const auto slash = text.find_first_of(platform::path_separators());
    // For "~tamu/x" the separator is at 5, so the head is "tamu" and the rest "/x". For "~" alone
    // both are empty and the result is home itself.
    const auto head = text.substr(1, slash == std::string_view::npos ? std::string_view::npos : slash - 1);
    const auto rest = slash == std::string_view::npos ? std::string_view() : text.substr(slash);
    const fs::path base = head.empty() ? home : home.parent_path() / text::to_path(head);
    // Joined as text because `rest` starts with a separator: the path operator / would take it as
    // a rooted path and drop the base.
    return text::utf8(base) + std::string(rest);
}

// %NAME%, $NAME and ${NAME}; a reference to an absent variable stays as written, "%%" is "%".
std::string expand_variables(std::string_view text) {
    // One pass from left to right: a value goes straight to `out` and is never scanned again, so a
    // "%" or "$" inside it stays literal and expansion always ends.
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    auto lookup = [](std::string_view name) { return platform::get_env_any_case(std::string(name)); };
    while (i < text.size()) {
        const char c = text[i];
        if (c == '%') {
            if (i + 1 < text.size() && text[i + 1] == '%') {
                out += '%';
                i += 2;
                continue;
            }
            const auto close = text.find('%', i + 1);
            // An opening "%" without a partner means no reference, so the rest is copied
            // unchanged, including any "$NAME" in it.
            if (close == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            // Any characters may stand between the signs. In "100% siap 50%" the name is " siap
            // 50"; with no such variable the whole piece is put back as typed.
            const auto name = text.substr(i + 1, close - i - 1);
            const auto value = lookup(name);
            out.append(value ? std::string_view(*value) : text.substr(i, close - i + 1));
            i = close + 1;
        } else if (c == '$' && i + 1 < text.size() && text[i + 1] == '{') {
            const auto close = text.find('}', i + 2);
            if (close == std::string_view::npos) {
                out.append(text.substr(i));
                break;
            }
            const auto name = text.substr(i + 2, close - i - 2);
            // An empty name is not looked up, so "${}" stays as written.
            const auto value = name.empty() ? std::nullopt : lookup(name);
            out.append(value ? std::string_view(*value) : text.substr(i, close - i + 1));
            i = close + 1;
        } else if (c == '$' && i + 1 < text.size() && is_name_char(text[i + 1])) {
            auto end = i + 1;
            // Takes the longest run of name characters: "$HOME_lama" asks for HOME_lama, not HOME.
            // Braces are the way to end the name earlier.
            while (end < text.size() && is_name_char(text[end]))
                ++end;
            const auto value = lookup(text.substr(i + 1, end - i - 1));
            out.append(value ? std::string_view(*value) : text.substr(i, end - i));
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

bool same_path(const fs::path &a, const fs::path &b) {
    return is_same_or_below(a, b) && is_same_or_below(b, a);
}

// A drive root (C:\), a share root, or "/".
bool is_anchor(const fs::path &canonical) {
    return same_path(canonical, platform::path_anchor(canonical));
}

std::vector<fs::path> make_protected_roots() {
    std::vector<fs::path> roots;
    // The folders are put in canonical form once here because is_protected compares them with
    // canonical paths.
    for (const auto &folder : platform::system_folders()) {
        auto canonical = platform::canonical_form(folder);
        // Merged-/usr systems make /bin and /usr/bin one folder: keep one entry.
        if (std::none_of(roots.begin(), roots.end(), [&](const fs::path &root) { return same_path(root, canonical); }))
            roots.push_back(std::move(canonical));
    }
    return roots;
}

// Expects a canonical path: the roots are canonical, and the comparison goes component by
// component without resolving anything.
bool is_protected(const fs::path &canonical) {
    const auto &roots = WindowsActions::PROTECTED_ROOTS();
    return platform::touches_root_entry(canonical) ||
           std::any_of(roots.begin(), roots.end(),
                       [&](const fs::path &root) { return is_same_or_below(canonical, root); });
}

} // namespace

// Walks both paths in step: "/usr/binary" is not below "/usr/bin", since "binary" and "bin" differ
// as components. A ".." is compared like any other name, so callers pass canonical paths when the
// answer decides what may be touched.
bool is_same_or_below(const fs::path &path, const fs::path &base) {
    auto p = path.begin();
    for (auto b = base.begin(); b != base.end(); ++b, ++p) {
        if (b->empty())
            continue; // a trailing separator on the base
        // The path ran out first, so it lies above the base and not below it.
        if (p == path.end() || !platform::same_name(*p, *b))
            return false;
    }
    return true;
}

std::string expand_typed_path(std::string_view typed) {
    // Home goes first, so a "~" that comes out of a variable's value is not expanded.
    return expand_variables(expand_home(typed));
}

std::string path_text(const fs::path &path) {
    return text::utf8(path);
}

const std::vector<fs::path> &WindowsActions::PROTECTED_ROOTS() {
    // Built on the first call and kept for the life of the process; the language makes that
    // initialization happen once even with several threads.
    static const std::vector<fs::path> roots = make_protected_roots();
    return roots;
}

fs::path WindowsActions::resolve_user_path(std::string_view raw) const {
    std::string_view typed = text::trim(raw);
    typed = text::trim_chars(typed, "\"'");
    // Drops the period that ends a sentence: "laporan.txt." becomes "laporan.txt". This comes
    // before expansion, so the end of a variable's value is left as it is.
    while (!typed.empty() && (typed.back() == '.' || typed.back() == ' '))
        typed.remove_suffix(1);

    fs::path path = text::to_path(expand_typed_path(typed));
    if (!path.is_absolute()) {
        const auto folders = platform::user_folders();
        const std::array<fs::path, 4> bases{platform::working_dir(), folders[platform::UserFolder::Desktop],
                                            folders[platform::UserFolder::Downloads],
                                            folders[platform::UserFolder::Documents]};
        // The first base that has the entry wins: a "nota.txt" on both the Desktop and in
        // Documents resolves to the Desktop one, unless the working folder has one too.
        for (const auto &base : bases) {
            if (auto candidate = base / path; platform::exists(candidate))
                return platform::canonical_form(candidate);
        }
        // A plain name found nowhere lands in the working folder, which is canonical already.
        const bool plain_name = !path.empty() && std::next(path.begin()) == path.end() && path != "." && path != "..";
        if (plain_name)
            return bases[0] / path;
        // A relative path of several components can hold steps such as "..", so unlike a plain
        // name it still goes through canonical_form below.
        path = bases[0] / path;
    }
    return platform::canonical_form(path);
}

// Existence is checked on the path as given, the rules on its canonical form. MustExist::No is for
// targets about to be created; plan_transfer calls this once for the source and once more for the
// final destination.
Verdict WindowsActions::validate_mutation(const fs::path &path, MustExist must_exist) const {
    if (must_exist == MustExist::Yes && !platform::exists(path))
        return {false, "Lokasi tidak ditemui: " + path_text(path)};
    const auto canonical = platform::canonical_form(path);
    // Tested before the system folders so that a root gets its own message.
    if (is_anchor(canonical))
        return {false, "ORVA menyekat perubahan pada akar pemacu."};
    if (is_protected(canonical))
        return {false, "ORVA menyekat perubahan dalam folder sistem Windows."};
    return {true, ""};
}

Verdict WindowsActions::validate_deletion(const fs::path &path) const {
    if (!platform::exists(path))
        return {false, "Fail atau folder tidak ditemui: " + path_text(path)};
    const auto canonical = platform::canonical_form(path);
    if (is_anchor(canonical))
        return {false, "ORVA tidak akan memadam akar pemacu."};
    if (is_protected(canonical))
        return {false, "ORVA menyekat pemadaman dalam folder sistem Windows."};
    // The arguments are the reverse of the protected-folder test: home must not lie inside what is
    // deleted. With home at /home/u, both /home/u and /home are refused, while /home/u/a passes.
    if (is_same_or_below(platform::canonical_form(platform::home_dir()), canonical))
        return {false, "ORVA menyekat pemadaman folder profil utama."};
    return {true, ""};
}

fs::path WindowsActions::_destination(const fs::path &source, const fs::path &destination) const {
    // An existing folder receives the source under its own name: "a.txt" to "Kerja" gives
    // "Kerja/a.txt". Anything else is taken as the full new path. plan_transfer validates the
    // result again, since it can differ from what the user typed.
    if (platform::is_dir(destination))
        return destination / source.filename();
    return destination;
}

std::string WindowsActions::deletion_summary(const fs::path &path) const {
    const auto name = text::utf8(path.filename());
    if (platform::is_file(path)) {
        std::error_code ec;
        const auto size = fs::file_size(path, ec);
        // On failure file_size returns the largest value of its type, so the error is checked and
        // 0.0 shown instead. A file of 1536 bytes reads "1.5 KB".
        return "fail " + name + " (" + text::one_decimal(ec ? 0.0 : static_cast<double>(size) / 1024.0) + " KB)";
    }
    // Past the cap the exact number no longer matters to the question, so stop walking there.
    std::size_t count = 0;
    platform::walk_tree(path, [&](const platform::WalkEntry &) {
        // Counts before comparing, so the walk stops at entry 10001, one past the cap. That extra
        // entry tells the cases apart: exactly 10000 reads "10000", more reads "10000+".
        return ++count > SUMMARY_CAP ? platform::WalkStep::Stop : platform::WalkStep::Continue;
    });
    const bool over = count > SUMMARY_CAP;
    return "folder " + name + " yang mengandungi " + std::to_string(std::min(count, SUMMARY_CAP)) + (over ? "+" : "") +
           " item";
}

} // namespace orva
