/*
 * Turns what is chosen in a tree of folders and zip archives into a path, a description of the
 * image there and a change of drive A. diskpage_pick joins Directory and the item's text into
 * g_diskpage_selected_path and probes that file; diskpage_insert_picked inserts whatever path
 * stands there, so a pick comes first. Insert and eject change g_drive_a and DriveA together, and
 * diskpage_drive_view reads both.
 */
#include "gui/disk_browser.h"

#include <cstdio>
#include <cstring>

#include "app/settings.h"
#include "app/shell.h"
#include "floppy/disk.h"
#include "floppy/zip.h"
#include "gui/page_text.h"

char g_diskpage_selected_path[diskpage_path_capacity] = "";

namespace {

const char* const image_endings[] = {".msa", ".st", ".fdi", ".dim"};

const char* format_name(DiskFormat format)
{
    switch (format) {
    case disk_format_st:
        return "Standard ST Disk Image.";
    case disk_format_msa:
        return "MSA Disk Image.";
    case disk_format_dim:
        return "FCopy Disk Image.";
    case disk_format_fdi:
        return "FDI Image";
    }
    return "";
}

std::string number(const char* format, double value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

std::string number(unsigned value) { return std::to_string(value); }

} // namespace

// A backslash follows each text, the last too: "C:" and "games" give C:\games\. When that and its
// closing zero exceed capacity, out stays untouched.
bool diskpage_item_path(const std::vector<std::string>& texts, char* out, std::size_t capacity)
{
    std::string path;
    for (const std::string& text : texts)
        path += text + "\\";
    if (path.size() >= capacity)
        return false;
    std::memcpy(out, path.c_str(), path.size() + 1);
    return true;
}

bool diskpage_is_tree_entry(const char* name, bool folder)
{
    return folder ? name[0] != '.' : gui_ends_with(name, ".zip");
}

bool diskpage_is_image_name(const char* name)
{
    for (const char* ending : image_endings)
        if (gui_ends_with(name, ending))
            return true;
    return false;
}

bool diskpage_is_archive_path(const char* path) { return gui_ends_with(path, ".zip\\"); }

std::vector<std::string> diskpage_archive_images(const char* path)
{
    std::vector<std::string> names;
    std::string archive = path;
    if (!archive.empty() && archive.back() == '\\')
        archive.pop_back();
    ZipFile* zip = zip_open(archive.c_str(), "rb");
    if (!zip)
        return names;
    for (;;) {
        const char* name = zip_entry_name(zip);
        // zip_open also takes a file that is no archive, as one nameless entry; the null name ends
        // the walk with nothing listed.
        if (!name)
            break;
        // The name is copied here because zip_next_entry frees it.
        if (diskpage_is_image_name(name))
            names.emplace_back(name);
        if (zip_next_entry(zip) != 0)
            break;
    }
    zip_close(zip);
    return names;
}

std::vector<DirectoryStep> diskpage_directory_steps(const char* directory)
{
    std::vector<DirectoryStep> steps;
    const char* p = directory;
    while (*p) {
        const char* end = std::strchr(p, '\\');
        if (!end)
            end = p + std::strlen(p);
        if (end == p)
            break;
        const char* next = *end ? end + 1 : end;
        steps.push_back({std::string(p, end), *next == 0});
        p = next;
    }
    return steps;
}

bool diskpage_item_matches(const char* item, const std::string& component)
{
    return gui_starts_with(item, component.c_str(), component.size());
}

DiskPick diskpage_pick(const char* item_text, DiskInfoTexts& texts)
{
    if (!gui_join(g_diskpage_selected_path, sizeof g_diskpage_selected_path, Directory, item_text)) {
        // An emptied path makes a later diskpage_insert_picked return nothing instead of inserting
        // a cut-off path.
        g_diskpage_selected_path[0] = 0;
        texts = DiskInfoTexts{};
        texts.format = "Path too long.";
        return DiskPick::too_long;
    }
    // Leaves before texts is reset, so the caller's texts stay as they were. The match is exact:
    // another spelling of the same path is probed anew.
    if (g_drive_a.loaded && std::strcmp(g_drive_a.path, g_diskpage_selected_path) == 0)
        return DiskPick::same_image;
    DiskImageInfo info{};
    texts = DiskInfoTexts{};
    if (!disk_probe(g_diskpage_selected_path, &info)) {
        texts.format = "Unknown image format.";
        return DiskPick::unknown;
    }
    texts.size = std::to_string(info.file_size / 1024) + "KB";
    texts.sides = number(static_cast<unsigned>(info.sides));
    texts.tracks = number(static_cast<unsigned>(info.tracks));
    texts.sectors = number(static_cast<unsigned>(info.sectors_per_track));
    texts.completeness = number("%.02f%%", info.completeness);
    texts.write_flush = info.write_back ? "Supported" : "Not supported";
    texts.format = format_name(info.format);
    return DiskPick::recognised;
}

DiskInsert diskpage_insert_picked()
{
    if (!g_diskpage_selected_path[0])
        return DiskInsert::nothing;
    // The image that leaves the drive is written back first; when that
    // fails the user is told before anything else is asked.
    const bool inserted = disk_insert(g_drive_a, g_diskpage_selected_path);
    shell_tell_write_back_failure();
    if (!inserted) {
        // A failed insert leaves the drive empty, and DriveA is cleared to agree with it.
        disk_eject(g_drive_a);
        DriveA[0] = 0;
        return DiskInsert::failed;
    }
    std::snprintf(DriveA, sizeof DriveA, "%s", g_diskpage_selected_path);
    return DiskInsert::inserted;
}

void diskpage_eject()
{
    DriveA[0] = 0;
    disk_eject(g_drive_a);
    // The image is written back as it leaves the drive, so a failure can be told only after
    // disk_eject.
    shell_tell_write_back_failure();
}

DriveView diskpage_drive_view()
{
    // An empty drive shows as unprotected whatever FloppyAProtected holds.
    if (!g_drive_a.loaded)
        return {false, false, ""};
    return {true, FloppyAProtected != 0, gui_file_part(DriveA)};
}
