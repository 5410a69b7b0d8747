// The X screen-saver daemon's list of display modes, its `programs:`
// resource, and adding Vitrelle to a user's list (vitrelle
// --add-to-xscreensaver). The text is read as xscreensaver_resources.h says.
//
// The daemon (xscreensaver 6) lists what `programs:` names: the value in the
// user's ~/.xscreensaver when that file sets it, otherwise the value in its
// app-defaults file; then it appends each system entry whose name the user's
// list lacks.
//
// Each line of the value is one entry:
//   [-] [visual:] ["Name"] command
// where `-` leaves the entry out of the random choice and Name is what the
// settings list shows. White space is C's isspace (space, \t, \n, \v, \f,
// \r), except that a line's leading \r (not space, \t or \n) makes it an
// entry of its own; an empty line of the value is none.
//
// The daemon matches a system entry to the user's by name, ignoring ASCII
// case: the quoted name when there is one (even ""), else the name the
// app-defaults file gives the program (`*hacks.PROGRAM.name:`, PROGRAM in
// its exact case; `XScreenSaver.hacks...` before `XScreenSaver*hacks...`
// before `*hacks...`), else the program's name. The program is the command
// up to its first white space, without its folders, cut to 50 bytes. Names
// that the user's file or the X server's resources (xrdb) give programs do
// not count.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "xscreensaver/xscreensaver_resources.h"

namespace vitrelle::xscreensaver {

struct ProgramEntry {
    bool enabled = true;
    std::string visual;   // "GL", or empty
    bool hasName = false; // a quoted name, which may be empty
    std::string name;     // the quoted name
    std::string command;  // the rest, trimmed
};

// A `programs` resource found in a text, or none.
struct ProgramsResource {
    bool found = false;
    size_t begin = 0;  // the first byte of the first line of the resource
    size_t end = 0;    // past the last line, its line end included
    std::vector<ProgramEntry> entries;
};

// The last `programs` resource of the text.
ProgramsResource FindPrograms(const std::string& text, ResourceSyntax syntax);

// An entry whose program (the command's first word, any folder) is vitrelle.
bool IsVitrelleCommand(const std::string& command);

// The names that an app-defaults text gives programs, by program name.
std::map<std::string, std::string> ReadHackNames(const std::string& systemText);

// The name by which the daemon matches the entry, in lower case (see above).
std::string MatchName(const ProgramEntry& entry, const std::map<std::string, std::string>& hackNames);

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

// Adds `GL: "Vitrelle screen saver" COMMAND` as the last entry of the list,
// unless the list the daemon shows has an entry whose program is vitrelle or
// whose name matches the added entry's.
// userText is null when the user has no file; systemText is null when the
// app-defaults file cannot be read. Every byte of the user's text stays as
// it was except where the entry goes in: after the last line of the
// resource, or, when that line ends the resource itself, at the end of that
// line (which then continues). A user's file that sets no list gets one at its
// end: the system list, then Vitrelle. The result is read back, and it must
// hold the old entries and then the new one, or nothing is written.
AddResult AddVitrelleEntry(const std::string* userText, const std::string* systemText,
                           const std::string& command);

}  // namespace vitrelle::xscreensaver
