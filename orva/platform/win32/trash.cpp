#include "orva/platform/trash.hpp"

#include <windows.h>

#include <shellapi.h>
#include <shlobj.h>

#include "orva/platform/folders.hpp"
#include "orva/platform/win32/wide.hpp"

namespace orva::platform {

// The Recycle Bin through the shell, with undo allowed. A drive without a Recycle Bin would
// delete for good: that is refused, and the item stays where it is.
Outcome move_to_trash(const std::filesystem::path &path, TrashEntry *entry) {
    if (entry)
        *entry = {};
    const auto absolute = canonical_form(path);
    if (!platform::exists(absolute))
        return Outcome::fail(Failure::System, ERROR_FILE_NOT_FOUND, win32::error_text(ERROR_FILE_NOT_FOUND));
    SHQUERYRBINFO bin{};
    bin.cbSize = sizeof bin;
    const std::wstring anchor = path_anchor(absolute).native();
    if (FAILED(SHQueryRecycleBinW(anchor.c_str(), &bin)))
        return Outcome::fail(Failure::Refused, ERROR_NOT_SUPPORTED,
                             "No Recycle Bin on " + win32::narrow(anchor) + ": it would be deleted for good");

    std::wstring from = absolute.native();
    from.push_back(L'\0'); // the list of paths ends with an empty one
    SHFILEOPSTRUCTW op{};
    op.wFunc = FO_DELETE;
    op.pFrom = from.c_str();
    // FOF_WANTNUKEWARNING: should the shell still decide to delete for good, it asks first
    // instead of doing it quietly.
    op.fFlags = FOF_ALLOWUNDO | FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT | FOF_WANTNUKEWARNING;
    const int result = SHFileOperationW(&op);
    if (result != 0)
        return Outcome::fail(Failure::System, result, win32::error_text(static_cast<DWORD>(result)));
    if (op.fAnyOperationsAborted || platform::exists(absolute))
        return Outcome::fail(Failure::Refused, ERROR_CANCELLED, win32::error_text(ERROR_CANCELLED));
    return Outcome::success();
}

// FIXME: finding the $R/$I pair a recycle made, so that an undo can restore it; until then a
// recycled item is reported as no longer in the bin and its undo is refused.
bool in_trash(const TrashEntry &) {
    return false;
}

std::error_code restore_from_trash(const TrashEntry &, const std::filesystem::path &) {
    return std::make_error_code(std::errc::operation_not_supported);
}

} // namespace orva::platform
