// What the disk browser page decides, apart from its dialog: which names
// its tree and its list show, the paths it builds (never longer than their
// 512-character buffers), what it shows of an image it probes, and what
// drive A and the "DriveA" setting become when the user inserts or ejects.
// The dialog (gui/disk_browser_dialog.cpp) shows the results.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr std::size_t diskpage_path_capacity = 512;

// The image last picked in the list: "Directory" followed by the item's
// text; empty when nothing is picked. Emptied each time the page opens.
extern char g_diskpage_selected_path[diskpage_path_capacity];

// A tree item's path: the texts from the root to the item, each followed
// by a backslash ("C:", "Games", "disks.zip" -> "C:\Games\disks.zip\").
// False, with out as it was, when it would not fit.
bool diskpage_item_path(const std::vector<std::string>& texts, char* out, std::size_t capacity);
// A folder's entry that becomes a child in the tree: a folder whose name
// does not begin with ".", or a file whose name ends with ".zip".
bool diskpage_is_tree_entry(const char* name, bool folder);
// A name the list shows: ".msa", ".st", ".fdi" or ".dim" at its end.
bool diskpage_is_image_name(const char* name);
// A tree item's path that names an archive (ends with ".zip\").
bool diskpage_is_archive_path(const char* path);
// The images inside the archive that a tree path names (ending ".zip\"),
// by their names in the archive, folders included ("games/BOOT.ST"); none
// when the archive does not open.
std::vector<std::string> diskpage_archive_images(const char* path);

// The folder that "Directory" names, one component at a time: the text up
// to each backslash, and whether nothing follows it (the tree selects that
// item; it expands the others). A last component without its backslash
// still counts; an empty one ends the walk.
struct DirectoryStep {
    std::string text;
    bool last;
};
std::vector<DirectoryStep> diskpage_directory_steps(const char* directory);
// A tree item is taken for a component when its text begins with it.
bool diskpage_item_matches(const char* item, const std::string& component);

// What the information fields show of the picked image.
struct DiskInfoTexts {
    std::string size, format, tracks, sectors, sides, completeness, write_flush;
};
enum class DiskPick {
    same_image,   // drive A holds it already: only its name is shown
    recognised,   // every field filled
    unknown,      // the format says so, the other fields are empty
    too_long,     // the path would not fit: nothing is picked
};
// The user picked the list item of that text: g_diskpage_selected_path
// becomes "Directory" followed by it, and the image is probed.
DiskPick diskpage_pick(const char* item_text, DiskInfoTexts& texts);

enum class DiskInsert { nothing, failed, inserted };
// Inserts the picked image into drive A. Only an image that loaded
// becomes "DriveA"; after a failure drive A is empty and "DriveA" too. An
// image in the drive before whose changes could not be written back is
// told of in a message box first.
DiskInsert diskpage_insert_picked();
// Drive A and "DriveA" emptied (a changed image written back first, a
// failed write-back told in a message box).
void diskpage_eject();

// What the page shows of drive A.
struct DriveView {
    bool loaded;
    bool protect; // the write-protection box, ticked from "FloppyAProtected"
    const char* image_name; // the file part of "DriveA"; empty while no image is in
};
DriveView diskpage_drive_view();
