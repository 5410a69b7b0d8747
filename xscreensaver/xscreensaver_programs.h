// The X screen-saver daemon's list of display modes, its `programs:`
// resource, and adding Vitrelle to a user's list (vitrelle
// --add-to-xscreensaver).
//
// The daemon (xscreensaver 6) lists what `programs:` names: the value in the
// user's ~/.xscreensaver when that file sets it, otherwise the value in its
// app-defaults file; then it appends each system entry whose name the user's
// list lacks. It rereads ~/.xscreensaver when the file's modification time
// (in whole seconds) changes, and so does xscreensaver-settings.
//
// The text is read the way the daemon reads ~/.xscreensaver: a line that ends
// in a backslash continues on the next; then `\n`, `\r`, `\t` and `\x` are
// escapes; blank lines and lines starting with `#`, `!` or `;` are comments;
// otherwise the key runs up to the first colon and the value follows. The last
// `programs` key holds. Each line of the value is one entry:
//   [-] [visual:] ["Name"] command
// where `-` leaves the entry out of the random choice and Name is what the
// settings list shows (the command's capitalised program name without it).
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vitrelle::platform {

struct ProgramEntry {
    bool enabled = true;
    std::string visual;   // "GL", or empty
    std::string name;     // the quoted name, or empty
    std::string command;  // the rest, trimmed
};

// A `programs` resource found in a text, or none.
struct ProgramsResource {
    bool found = false;
    size_t begin = 0;  // the first byte of the first line of the resource
    size_t end = 0;    // past the last line, its line end included
    std::vector<ProgramEntry> entries;
};

enum class ResourceSyntax {
    UserFile,     // ~/.xscreensaver: the key is exactly "programs", any case
    AppDefaults,  // the app-defaults file: "*programs", "XScreenSaver.programs", ...
};

ProgramsResource FindPrograms(const std::string& text, ResourceSyntax syntax);

// The value of the last setting `name` (compared ignoring case), read as
// above; empty when the text sets none.
std::string LastSettingValue(const std::string& text, const std::string& name, ResourceSyntax syntax);

// An entry whose program (the command's first word, any folder) is vitrelle.
bool IsVitrelleCommand(const std::string& command);

// The name that the settings list shows for the entry that is added.
inline constexpr const char* kVitrelleEntryName = "Vitrelle screen saver";

enum class AddOutcome {
    Added,         // text is the new file
    AlreadyThere,  // nothing to write; entryNumber is the entry that is there
    NeedsSystemList,  // the user's file sets no list and the system list is unknown
    Unusable,      // the user's file cannot be edited safely (message says why)
};

struct AddResult {
    AddOutcome outcome = AddOutcome::Unusable;
    std::string text;
    int entryNumber = 0;      // 1-based place of the Vitrelle entry in the list
    int systemEntries = 0;    // entries taken over from the system list
    std::string message;      // for Unusable
};

// Adds `GL: "Vitrelle screen saver" COMMAND` as the last entry of the list.
// userText is null when the user has no file; systemText is null when the
// app-defaults file cannot be read. Every byte of the user's text stays as
// it was except where the entry goes in: after the last line of the
// resource, or, when that line ends the resource itself, at the end of that
// line (which then continues). A user's file that sets no list gets one at its
// end: the system list, then Vitrelle. The result is read back, and it must
// hold the old entries and then the new one, or nothing is written.
AddResult AddVitrelleEntry(const std::string* userText, const std::string* systemText,
                           const std::string& command);

// --- Files -----------------------------------------------------------------

inline constexpr const char* kXScreenSaverAppDefaults = "/etc/X11/app-defaults/XScreenSaver";
inline constexpr const char* kXScreenSaverHacksDir = "/usr/libexec/xscreensaver";

// Neither file is read past this size; a user's file that is larger is not
// changed.
inline constexpr size_t kMaxResourceFileBytes = size_t(1) << 20;

// $HOME/.xscreensaver (the password database's home folder when HOME is not
// an absolute path), as the daemon names it; empty when there is no home.
std::string XScreenSaverUserFile();

// The command the daemon is to run: "vitrelle --root" when the program that
// the daemon finds as `vitrelle` (in its hacks folder, then on PATH) is this
// one, else this program's absolute path and --root. Empty (with a message)
// when the path would not survive the daemon's command line.
std::string DaemonCommandForSelf(std::string* message);

// Adds the entry to userFile, starting from systemFile's list when the user
// has none. The file is read only when it is a regular file (a link is
// followed to one) of at most kMaxResourceFileBytes, without blocking, and
// replaced atomically: a temporary file in the same folder, fsync, rename; a
// new file is mode 0644 less the umask, an old one keeps its mode. When the
// new file's modification time would fall in the same second as the old
// one's, it is set a second later, so that the daemon sees the change. A
// program that writes the file between the read and the rename loses its
// write, never the file. Returns
// the exit status (0 added or already there, 1 not changed) and what to tell
// the user in *message.
int AddToXScreenSaver(const std::string& userFile, const std::string& systemFile, const std::string& command,
                      std::string* message);

}  // namespace vitrelle::platform
