// Creating, copying, moving, renaming and recycling files and folders. Nothing is ever
// overwritten, and nothing is deleted except a source that has been copied in full.
#include <system_error>

#include "orva/actions/path_rules.hpp"
#include "orva/actions/windows_actions.hpp"
#include "orva/platform/error_reason.hpp"
#include "orva/platform/files.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/trash.hpp"
#include "orva/text/path.hpp"
#include "orva/text/utf8.hpp"

namespace fs = std::filesystem;

namespace orva {
namespace {

// An error with the place where it happened, as messages show it.
struct Failure {
    std::error_code code;
    fs::path where;

    explicit operator bool() const { return static_cast<bool>(code); }
    std::string text() const { return platform::error_reason(code) + ": " + path_text(where); }
};

// Copies one entry and everything below it, never replacing anything, keeping every entry's
// times. Links are copied as links.
Failure copy_tree(const fs::path &from, const fs::path &to) {
    std::error_code ec;
    const auto status = fs::symlink_status(from, ec);
    if (ec)
        return {ec, from};
    if (fs::is_symlink(status)) {
        fs::copy_symlink(from, to, ec);
    } else if (fs::is_directory(status)) {
        if (!fs::create_directory(to, ec) && !ec)
            ec = std::make_error_code(std::errc::file_exists);
        if (ec)
            return {ec, to};
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec)) {
            if (auto failure = copy_tree(it->path(), to / it->path().filename()))
                return failure;
        }
        if (ec)
            return {ec, from};
    } else if (fs::is_regular_file(status)) {
        fs::copy_file(from, to, fs::copy_options::none, ec);
    } else {
        // Pipes, sockets and devices have no content to copy.
        ec = std::make_error_code(std::errc::operation_not_supported);
    }
    if (ec)
        return {ec, to};
    if (auto times = platform::copy_times(from, to))
        return {times, to};
    return {};
}

// Removes a half-made copy; it did not exist before we started it.
void discard_partial(const fs::path &copy) {
    std::error_code ec;
    fs::remove_all(copy, ec);
}

Failure copy_whole(const fs::path &from, const fs::path &to) {
    auto failure = copy_tree(from, to);
    // Someone else took the name first: that is not ours to remove.
    const bool ours = !(failure.code == std::errc::file_exists && failure.where == to);
    if (failure && ours)
        discard_partial(to);
    return failure;
}

enum class Transfer { Copy, Move };

// Where a copy or move puts the source, or why it may not happen.
struct TransferPlan {
    fs::path final;
    std::string refusal; // empty when the transfer may go ahead
};

// The checks that copy and move share, in their order.
TransferPlan plan_transfer(const WindowsActions &actions, const fs::path &source, const fs::path &destination,
                           Transfer kind) {
    if (auto [ok, reason] = actions.validate_mutation(source); !ok)
        return {{}, reason};
    auto final = actions._destination(source, destination);
    if (auto [ok, reason] = actions.validate_mutation(final, MustExist::No); !ok)
        return {final, reason};
    if (platform::exists(final))
        return {final, "Destinasi sudah wujud, jadi tiada fail ditindih: " + path_text(final)};
    if (!platform::exists(final.parent_path()))
        return {final, "Folder destinasi tidak wujud: " + path_text(final.parent_path())};
    if (platform::is_dir(source) && is_same_or_below(platform::canonical_form(final), platform::canonical_form(source)))
        return {final, (kind == Transfer::Copy ? "Folder tidak boleh disalin ke dalam dirinya sendiri: "
                                               : "Folder tidak boleh dipindahkan ke dalam dirinya sendiri: ") +
                           path_text(final)};
    return {final, ""};
}

// What a file action did, for the undo journal: `done` names the action, the paths are where
// things were and went.
ActionResult with_done(ActionResult result, nlohmann::ordered_json done) {
    result.data = nlohmann::ordered_json{{"done", std::move(done)}};
    return result;
}

// The first folder on the way to `path` that is missing: creating `path` creates it and
// everything below, so that is what an undo takes away.
fs::path first_missing(const fs::path &path) {
    auto top = path;
    while (top.has_parent_path() && top.parent_path() != top && !platform::exists(top.parent_path()))
        top = top.parent_path();
    return top;
}

bool has_invalid_name_char(std::string_view name) {
    // The nine characters that Windows forbids in a name, and NUL, which would cut it short.
    return name.find_first_of(std::string_view("<>:\"/\\|?*\0", 10)) != std::string_view::npos;
}

} // namespace

ActionResult WindowsActions::create_folder(const fs::path &path) {
    if (auto [ok, reason] = validate_mutation(path, MustExist::No); !ok)
        return ActionResult::fail(reason);
    if (platform::exists(path))
        return ActionResult::fail_at("Folder sudah wujud: ", path_text(path));
    const auto created = first_missing(path);
    std::error_code ec;
    fs::create_directories(path.parent_path(), ec);
    Failure failure{ec, path.parent_path()};
    if (!ec) {
        if (!fs::create_directory(path, ec) && !ec)
            ec = std::make_error_code(std::errc::file_exists);
        failure = {ec, path};
    }
    if (failure)
        return ActionResult::fail("Tidak dapat mencipta folder: " + failure.text());
    return with_done(ActionResult::ok_at("Folder telah dicipta: ", path_text(path)),
                     {{"kind", "create_folder"}, {"path", path_text(created)}});
}

ActionResult WindowsActions::create_file(const fs::path &path) {
    if (auto [ok, reason] = validate_mutation(path, MustExist::No); !ok)
        return ActionResult::fail(reason);
    if (platform::exists(path))
        return ActionResult::fail_at("Fail sudah wujud dan tidak ditindih: ", path_text(path));
    if (!platform::exists(path.parent_path()))
        return ActionResult::fail("Folder induk tidak wujud: " + path_text(path.parent_path()));
    if (auto ec = platform::create_new_file(path))
        return ActionResult::fail("Tidak dapat mencipta fail: " + Failure{ec, path}.text());
    return with_done(ActionResult::ok_at("Fail kosong telah dicipta: ", path_text(path)),
                     {{"kind", "create_file"}, {"path", path_text(path)}});
}

ActionResult WindowsActions::copy_path(const fs::path &source, const fs::path &destination) {
    const auto [final, refusal] = plan_transfer(*this, source, destination, Transfer::Copy);
    if (!refusal.empty())
        return ActionResult::fail(refusal);
    if (auto failure = copy_whole(source, final))
        return ActionResult::fail("Salinan gagal: " + failure.text());
    return with_done(ActionResult::ok_at(text::utf8(source.filename()) + " telah disalin ke ", path_text(final)),
                     {{"kind", "copy"}, {"from", path_text(source)}, {"path", path_text(final)}});
}

ActionResult WindowsActions::move_path(const fs::path &source, const fs::path &destination) {
    const auto [final, refusal] = plan_transfer(*this, source, destination, Transfer::Move);
    if (!refusal.empty())
        return ActionResult::fail(refusal);
    const auto done =
        with_done(ActionResult::ok_at(text::utf8(source.filename()) + " telah dipindahkan ke ", path_text(final)),
                  {{"kind", "move"}, {"from", path_text(source)}, {"path", path_text(final)}});

    auto ec = platform::rename_no_replace(source, final);
    if (!ec)
        return done;
    if (ec != std::errc::cross_device_link)
        return ActionResult::fail("Pemindahan gagal: " + Failure{ec, final}.text());
    // Another file system: copy in full first, and let go of the source only then.
    if (auto failure = copy_whole(source, final))
        return ActionResult::fail("Pemindahan gagal: " + failure.text());
    std::error_code removal;
    fs::remove_all(source, removal);
    if (removal)
        return ActionResult::fail("Pemindahan gagal: " + Failure{removal, source}.text());
    return done;
}

ActionResult WindowsActions::rename_path(const fs::path &source, std::string_view new_name) {
    if (auto [ok, reason] = validate_mutation(source); !ok)
        return ActionResult::fail(reason);
    const std::string name(text::trim_chars(text::trim(new_name), "\"'"));
    if (name.empty() || has_invalid_name_char(name))
        return ActionResult::fail("Nama baharu tidak sah untuk Windows.");
    const auto destination = source.parent_path() / text::to_path(name);
    if (platform::exists(destination))
        return ActionResult::fail("Nama tersebut sudah digunakan: " + path_text(destination));
    if (auto ec = platform::rename_no_replace(source, destination))
        return ActionResult::fail("Tukar nama gagal: " + Failure{ec, destination}.text());
    return with_done(ActionResult::ok(text::utf8(source.filename()) + " telah ditukar nama kepada " + name + "."),
                     {{"kind", "rename"}, {"from", path_text(source)}, {"path", path_text(destination)}});
}

ActionResult WindowsActions::recycle(const fs::path &path) {
    // Checked again here: the file system may have changed since the question was asked.
    if (auto [ok, reason] = validate_deletion(path); !ok)
        return ActionResult::fail(reason);
    const auto name = text::utf8(path.filename());
    platform::TrashEntry entry;
    if (const auto trashed = platform::move_to_trash(path, &entry); !trashed.ok())
        return ActionResult::fail("Windows gagal memindahkan " + name + " ke Recycle Bin (kod " +
                                  std::to_string(trashed.code) + ").");
    return with_done(ActionResult::ok(name + " telah dipindahkan ke Recycle Bin."),
                     {{"kind", "recycle"},
                      {"from", path_text(path)},
                      {"path", path_text(entry.item)},
                      {"record", path_text(entry.info)}});
}

std::vector<fs::path> WindowsActions::available_drives() const {
    return platform::drive_roots();
}

} // namespace orva
