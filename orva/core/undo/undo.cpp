/*
 * Writes down file actions so that they can be reversed later, and reverses them. `record` turns a
 * successful result into a JSON record with the paths and a snapshot of the item; the other
 * methods parse it back into `Facts` and hold it against the disk. `plan`, `standing` and
 * `perform` share the checks in `obstacle`, so what is offered and what is carried out follow the
 * same rules. `record` must run right after the action, because its snapshot is what later states
 * are compared with.
 */
#include "orva/core/undo/undo.hpp"

#include <nlohmann/json.hpp>

#include "orva/core/undo/snapshot.hpp"
#include "orva/platform/files.hpp"
#include "orva/platform/folders.hpp"
#include "orva/platform/trash.hpp"
#include "orva/text/path.hpp"

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace orva {
namespace {

constexpr std::string_view DONE_HEAD = "Tindakan diurungkan: ";
constexpr std::string_view REFUSED_HEAD = "Tidak boleh diurungkan: ";

// `unknown` covers both a record that cannot be parsed and an action not listed here; neither is
// ever undone.
enum class Kind { create, copy, move, rename, recycle, unknown };

// What one journal record says, read back.
struct Facts {
    Kind kind = Kind::unknown;
    fs::path from; // where the item was before the action (move, rename, recycle)
    fs::path path; // where the action left it (in the trash, for a recycle)
    fs::path info; // a recycle's record in the trash
    Json shot;     // how the item looked right after the action
};

// Creating a folder and creating a file share one kind, since both are undone by moving the item
// to the bin.
Kind kind_of(std::string_view key) {
    if (key == "create_folder" || key == "create_file")
        return Kind::create;
    if (key == "copy")
        return Kind::copy;
    if (key == "move")
        return Kind::move;
    if (key == "rename")
        return Kind::rename;
    if (key == "recycle")
        return Kind::recycle;
    return Kind::unknown;
}

// A missing key or a value that is not text gives an empty string, so an incomplete record still
// reads, with empty paths.
std::string text_of(const Json &json, const char *key) {
    const auto it = json.find(key);
    return it != json.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Facts read(const JournalRow &entry) {
    // Parsing without exceptions turns a damaged record into a value that is not an object, and so
    // into default `Facts` of kind `unknown`.
    const auto json = Json::parse(entry.record, nullptr, false);
    if (!json.is_object())
        return {};
    // The values follow the order of the fields in `Facts`. The key is checked before the snapshot
    // is read because `[]` on a constant object requires the key to exist.
    return {kind_of(text_of(json, "kind")), text::to_path(text_of(json, "from")), text::to_path(text_of(json, "path")),
            text::to_path(text_of(json, "record")), json.contains("snapshot") ? json["snapshot"] : Json()};
}

std::string name_of(const fs::path &path) {
    return "\u2018" + text::utf8(path.filename()) + "\u2019";
}

std::string quoted(const fs::path &path) {
    return "\u2018" + text::utf8(path) + "\u2019";
}

// Why the world no longer is as the action left it, or nothing when it is.
std::optional<std::string> obstacle(const WindowsActions &actions, const Facts &facts) {
    switch (facts.kind) {
    case Kind::unknown:
        return "rekod tindakan ini tidak dapat dibaca.";
    case Kind::create:
    case Kind::copy: {
        if (!platform::exists(facts.path))
            return name_of(facts.path) + " tiada lagi di " + text::utf8(facts.path.parent_path()) + ".";
        // For a folder this compares everything below it: once nota.txt is put into a folder
        // created empty, its listing has an entry the record lacks, and the undo is refused rather
        // than binning the new file.
        if (snapshot(facts.path) != facts.shot)
            return name_of(facts.path) + " telah diubah selepas tindakan itu.";
        // It goes to the bin, so the deletion rules hold.
        if (auto [ok, reason] = actions.validate_deletion(facts.path); !ok)
            return reason;
        return std::nullopt;
    }
    case Kind::move:
    case Kind::rename:
    case Kind::recycle: {
        // A recycled item is looked up in the trash by its two paths, and the mutation rules are
        // asked only about the place it returns to.
        if (facts.kind == Kind::recycle) {
            if (!platform::in_trash({facts.path, facts.info}))
                return name_of(facts.from) + " tiada lagi dalam Recycle Bin.";
        } else {
            if (!platform::exists(facts.path))
                return name_of(facts.path) + " tiada lagi di " + text::utf8(facts.path.parent_path()) + ".";
            if (auto [ok, reason] = actions.validate_mutation(facts.path); !ok)
                return reason;
        }
        if (snapshot(facts.path) != facts.shot)
            return name_of(facts.path) + " telah diubah selepas tindakan itu.";
        // The old place is checked as a destination, so it has to be permitted but need not exist.
        if (auto [ok, reason] = actions.validate_mutation(facts.from, MustExist::No); !ok)
            return reason;
        // Something else may have taken the old name since; the undo refuses rather than put the
        // item on top of it.
        if (platform::exists(facts.from))
            return quoted(facts.from) + " sudah wujud.";
        // The undo does not recreate a folder that has gone, so the old parent must still be
        // there.
        if (!platform::is_dir(facts.from.parent_path()))
            return quoted(facts.from.parent_path()) + " tidak wujud lagi.";
        return std::nullopt;
    }
    }
    return std::nullopt;
}

// What the undo will do, as the confirmation says it.
std::string account(const Facts &facts) {
    switch (facts.kind) {
    case Kind::create:
        return "pindahkan " + name_of(facts.path) + " yang dicipta di " + text::utf8(facts.path.parent_path()) +
               " ke Recycle Bin";
    case Kind::copy:
        return "pindahkan salinan " + name_of(facts.path) + " di " + text::utf8(facts.path.parent_path()) +
               " ke Recycle Bin";
    case Kind::move:
        // A move can also have changed the name. If x.txt went to another folder as y.txt, the
        // sentence adds that it gets the name x.txt back.
        if (facts.path.filename() != facts.from.filename())
            return "pindahkan " + name_of(facts.path) + " kembali ke " + text::utf8(facts.from.parent_path()) +
                   " dengan nama " + name_of(facts.from);
        return "pindahkan " + name_of(facts.path) + " kembali ke " + text::utf8(facts.from.parent_path());
    case Kind::rename:
        return "tukar nama " + name_of(facts.path) + " kembali kepada " + name_of(facts.from) + " di " +
               text::utf8(facts.from.parent_path());
    case Kind::recycle:
        return "pulihkan " + name_of(facts.from) + " dari Recycle Bin ke " + text::utf8(facts.from.parent_path());
    case Kind::unknown:
        break;
    }
    // Reached only for `unknown`, which `plan` has already refused through `obstacle`.
    return {};
}

// What the undo did, as its reply says it.
std::string outcome(const Facts &facts) {
    switch (facts.kind) {
    case Kind::create:
        return name_of(facts.path) + " telah dipindahkan ke Recycle Bin.";
    case Kind::copy:
        return "salinan " + name_of(facts.path) + " telah dipindahkan ke Recycle Bin.";
    case Kind::move:
        return name_of(facts.from) + " telah dipindahkan kembali ke " + text::utf8(facts.from.parent_path()) + ".";
    case Kind::rename:
        return name_of(facts.path) + " telah ditukar nama kembali kepada " + name_of(facts.from) + ".";
    case Kind::recycle:
        return name_of(facts.from) + " telah dipulihkan ke " + text::utf8(facts.from.parent_path()) + ".";
    case Kind::unknown:
        break;
    }
    return {};
}

ActionResult refused(std::string why) {
    return ActionResult::fail(std::string(REFUSED_HEAD) + why);
}

} // namespace

std::string_view standing_text(Standing standing) {
    switch (standing) {
    case Standing::undoable:
        return "boleh diurungkan";
    case Standing::undone:
        return "sudah diurungkan";
    case Standing::blocked:
        break;
    }
    return "tidak boleh diurungkan lagi";
}

// Gives nothing for an action that failed, carries no "done" object or is of a kind that cannot be
// undone, so no record exists for those.
std::optional<std::string> Undo::record(const ActionResult &result) const {
    if (!result.success || !result.data || !result.data->contains("done"))
        return std::nullopt;
    // A copy, so the additions below stay out of the caller's result.
    auto done = (*result.data)["done"];
    if (!done.is_object() || kind_of(text_of(done, "kind")) == Kind::unknown)
        return std::nullopt;
    // Taken at the place where the action left the item, which is the place `obstacle` looks at
    // later.
    done["snapshot"] = snapshot(text::to_path(text_of(done, "path")));
    done["description"] = result.message;
    // Written on one line. Invalid UTF-8 in a name or message is replaced, where the default
    // handler would throw.
    return done.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::string Undo::description(const JournalRow &entry) {
    const auto json = Json::parse(entry.record, nullptr, false);
    return json.is_object() ? text_of(json, "description") : std::string();
}

// Changes nothing on disk: returns true with the sentence to confirm, or false with the reason for
// refusing.
Undo::Plan Undo::plan(const JournalRow &entry) const {
    const auto facts = read(entry);
    if (auto why = obstacle(actions_, facts))
        return {false, std::string(REFUSED_HEAD) + *why};
    return {true, account(facts)};
}

Standing Undo::standing(const JournalRow &entry) const {
    // The stored state comes first because an undone action would otherwise look blocked: its item
    // is no longer where the action left it.
    if (entry.state == "undone")
        return Standing::undone;
    return obstacle(actions_, read(entry)) ? Standing::blocked : Standing::undoable;
}

ActionResult Undo::perform(const JournalRow &entry) const {
    const auto facts = read(entry);
    // Checked again even after a successful `plan`, since the disk may have changed while the user
    // was confirming.
    if (auto why = obstacle(actions_, facts))
        return refused(*why);
    ActionResult result;
    switch (facts.kind) {
    case Kind::create:
    case Kind::copy:
        // The item goes to the bin instead of being deleted, so it can still be recovered after
        // the undo.
        result = actions_.recycle(facts.path);
        break;
    case Kind::move:
    case Kind::rename:
        // `from` is the full old path, so one call brings back both the folder and the name.
        result = actions_.move_path(facts.path, facts.from);
        break;
    case Kind::recycle:
        // An error code that converts to true means failure, and its message becomes the reason in
        // the refusal.
        if (auto ec = platform::restore_from_trash({facts.path, facts.info}, facts.from))
            result = ActionResult::fail(ec.message());
        break;
    case Kind::unknown:
        return refused("rekod tindakan ini tidak dapat dibaca.");
    }
    if (!result.success)
        return refused(result.message);
    auto done = ActionResult::ok(std::string(DONE_HEAD) + outcome(facts));
    // The folder the reply names, for the window to link.
    if (facts.kind == Kind::move || facts.kind == Kind::recycle)
        done.paths = {text::utf8(facts.from.parent_path())};
    return done;
}

// Judges from the disk alone whether the undo has taken effect, whatever state the journal row
// has.
bool Undo::finished(const JournalRow &entry) const {
    const auto facts = read(entry);
    switch (facts.kind) {
    case Kind::create:
    case Kind::copy:
        // The undo leaves nothing behind at this path, so absence is the whole test.
        return !platform::exists(facts.path);
    case Kind::move:
    case Kind::rename:
        // Both halves are needed: an item missing from its new place may have been deleted rather
        // than put back. The comparison works across places because a snapshot names a folder's
        // entries relative to the folder and leaves out the item's own path.
        return !platform::exists(facts.path) && snapshot(facts.from) == facts.shot;
    case Kind::recycle:
        return !platform::in_trash({facts.path, facts.info}) && snapshot(facts.from) == facts.shot;
    case Kind::unknown:
        break;
    }
    return false;
}

} // namespace orva
