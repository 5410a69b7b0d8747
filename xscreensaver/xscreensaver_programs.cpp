// The daemon's `programs:` list: reading it as the daemon does, adding the
// Vitrelle entry, and replacing ~/.xscreensaver atomically. See
// xscreensaver_programs.h.
#include "xscreensaver/xscreensaver_programs.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "system/atomic_file.h"
#include "system/file_input.h"
#include "system/home_folder.h"

namespace vitrelle::platform {

namespace {

// ---------------------------------------------------------------------------
// Text.

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Strip(const std::string& s) {
    size_t first = 0, last = s.size();
    while (first < last && IsBlank(s[first])) ++first;
    while (last > first && IsBlank(s[last - 1])) --last;
    return s.substr(first, last - first);
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

// One logical line: physical lines joined where one ends in a backslash
// (dropping the backslash and line end), as the daemon joins them.
struct LogicalLine {
    size_t begin = 0;
    size_t end = 0;       // past the last physical line
    size_t lastLine = 0;  // where the last physical line starts
    int lines = 0;
    std::string joined;
};

size_t PhysicalLineEnd(const std::string& text, size_t at) {
    const size_t newline = text.find('\n', at);
    return newline == std::string::npos ? text.size() : newline + 1;
}

LogicalLine ReadLogicalLine(const std::string& text, size_t at) {
    LogicalLine line;
    line.begin = line.lastLine = at;
    line.end = PhysicalLineEnd(text, at);
    line.lines = 1;
    line.joined = text.substr(at, line.end - at);
    std::string& buf = line.joined;
    while (buf.size() > 2 && (buf.back() != '\n' || buf[buf.size() - 2] == '\\')) {
        if (buf[buf.size() - 2] == '\\') buf.resize(buf.size() - 2);
        if (line.end >= text.size()) break;
        line.lastLine = line.end;
        line.end = PhysicalLineEnd(text, line.end);
        ++line.lines;
        buf += text.substr(line.lastLine, line.end - line.lastLine);
    }
    return line;
}

// The escapes \n, \r, \t, and a backslash before anything else standing for
// that character; a backslash at the very end stands for nothing.
std::string Unescape(const std::string& s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (++i >= s.size()) break;
        switch (s[i]) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            default: out += s[i]; break;
        }
    }
    return out;
}

// A setting: the key as the daemon compares it (up to the colon, blanks in
// front dropped) and the value, blanks around it dropped.
struct Setting {
    LogicalLine line;
    std::string key, value;
};

std::vector<Setting> ReadSettings(const std::string& text) {
    std::vector<Setting> settings;
    for (size_t at = 0; at < text.size();) {
        Setting s;
        s.line = ReadLogicalLine(text, at);
        at = s.line.end;
        const std::string content = Strip(Unescape(s.line.joined));
        if (content.empty() || content[0] == '#' || content[0] == '!' || content[0] == ';') continue;
        const size_t colon = content.find(':');
        if (colon == std::string::npos) continue;
        s.key = content.substr(0, colon);
        s.value = Strip(content.substr(colon + 1));
        settings.push_back(std::move(s));
    }
    return settings;
}

// Whether a setting's key names the resource `lowerName` (in lower case).
bool KeyNames(const std::string& key, const char* lowerName, ResourceSyntax syntax) {
    if (syntax == ResourceSyntax::UserFile) return Lower(key) == lowerName;
    std::string name = Lower(Strip(key));
    for (const char* prefix : {"*", "xscreensaver.", "xscreensaver*"}) {
        if (name.rfind(prefix, 0) == 0) {
            name = name.substr(std::strlen(prefix));
            break;
        }
    }
    return name == lowerName;
}

bool IsSpace(char c) { return std::isspace((unsigned char)c) != 0; }

ProgramEntry ParseEntry(const std::string& line) {
    ProgramEntry entry;
    size_t at = 0;
    while (at < line.size() && IsSpace(line[at])) ++at;
    if (at < line.size() && line[at] == '-') {
        entry.enabled = false;
        ++at;
        while (at < line.size() && IsSpace(line[at])) ++at;
    }
    size_t word = at;
    while (word < line.size() && line[word] != ':' && line[word] != '"' && !IsSpace(line[word])) ++word;
    if (word < line.size() && line[word] == ':') {
        entry.visual = line.substr(at, word - at);
        at = word + 1;
        while (at < line.size() && IsSpace(line[at])) ++at;
    }
    if (at < line.size() && line[at] == '"') {
        const size_t close = line.find('"', at + 1);
        const size_t stop = close == std::string::npos ? line.size() : close;
        entry.name = line.substr(at + 1, stop - at - 1);
        at = close == std::string::npos ? line.size() : close + 1;
        while (at < line.size() && IsSpace(line[at])) ++at;
    }
    entry.command = Strip(line.substr(at));
    return entry;
}

std::vector<ProgramEntry> ParseEntries(const std::string& value) {
    std::vector<ProgramEntry> entries;
    size_t at = 0;
    while (at < value.size()) {
        while (at < value.size() && (value[at] == ' ' || value[at] == '\t' || value[at] == '\n')) ++at;
        if (at >= value.size()) break;
        size_t end = value.find('\n', at);
        if (end == std::string::npos) end = value.size();
        entries.push_back(ParseEntry(value.substr(at, end - at)));
        at = end + 1;
    }
    return entries;
}

std::string ProgramOf(const std::string& command) {
    const size_t space = command.find_first_of(" \t");
    std::string program = command.substr(0, space);
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// The name the daemon matches system entries by, in lower case: the quoted
// name, else the program's name (at most 50 characters).
std::string MatchName(const ProgramEntry& entry) {
    return Lower(entry.name.empty() ? ProgramOf(entry.command).substr(0, 50) : entry.name);
}

bool SameEntry(const ProgramEntry& a, const ProgramEntry& b) {
    return a.enabled == b.enabled && a.visual == b.visual && a.name == b.name && a.command == b.command;
}

// One line of a `programs:` value in the file: the entry, its \n, and the
// backslash that continues the resource on the next line.
std::string EntryLine(const ProgramEntry& entry) {
    std::string line = entry.enabled ? "\t\t" : "-\t\t";
    if (!entry.visual.empty()) line += entry.visual + ": ";
    if (!entry.name.empty()) line += "\"" + entry.name + "\" ";
    for (char c : entry.command) {
        if (c == '\\') line += '\\';
        line += c;
    }
    return line + " \\n\\\n";
}

// The settings of a text other than its `programs`, for checking that an
// edit changed nothing else.
std::vector<std::pair<std::string, std::string>> OtherSettings(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> others;
    for (const Setting& s : ReadSettings(text))
        if (!KeyNames(s.key, "programs", ResourceSyntax::UserFile)) others.emplace_back(s.key, s.value);
    return others;
}

// Whether the resource's value, read up to `at`, still needs a line break
// before another entry: it holds something and does not end in one.
bool NeedsBreakBefore(const std::string& text, size_t begin, size_t at) {
    // Read as if the line ended at `at`, without that line end.
    std::string joined = ReadLogicalLine(text.substr(begin, at - begin) + "\n", 0).joined;
    if (!joined.empty() && joined.back() == '\n') joined.pop_back();
    const std::string soFar = Unescape(joined);
    const size_t colon = soFar.find(':');
    if (colon == std::string::npos) return false;
    size_t last = soFar.size();
    while (last > colon + 1 && (soFar[last - 1] == ' ' || soFar[last - 1] == '\t' || soFar[last - 1] == '\r'))
        --last;
    if (last == colon + 1) return false;
    return soFar[last - 1] != '\n';
}

}  // namespace

ProgramsResource FindPrograms(const std::string& text, ResourceSyntax syntax) {
    ProgramsResource found;
    for (const Setting& s : ReadSettings(text)) {
        if (!KeyNames(s.key, "programs", syntax)) continue;
        found.found = true;
        found.begin = s.line.begin;
        found.end = s.line.end;
        found.entries = ParseEntries(s.value);
    }
    return found;
}

std::string LastSettingValue(const std::string& text, const std::string& name, ResourceSyntax syntax) {
    const std::string lowerName = Lower(name);
    std::string value;
    for (const Setting& s : ReadSettings(text))
        if (KeyNames(s.key, lowerName.c_str(), syntax)) value = s.value;
    return value;
}

bool IsVitrelleCommand(const std::string& command) { return ProgramOf(command) == "vitrelle"; }

AddResult AddVitrelleEntry(const std::string* userText, const std::string* systemText, const std::string& command) {
    AddResult result;
    const std::string empty;
    const std::string& user = userText != nullptr ? *userText : empty;
    const ProgramsResource mine = FindPrograms(user, ResourceSyntax::UserFile);

    // The list the daemon shows: the user's entries, then the system's entries
    // whose names the user's list lacks.
    std::vector<ProgramEntry> shown = mine.entries;
    std::vector<ProgramEntry> fromSystem;
    if (systemText != nullptr) {
        for (const ProgramEntry& entry : FindPrograms(*systemText, ResourceSyntax::AppDefaults).entries) {
            bool named = false;
            for (const ProgramEntry& have : shown) named = named || MatchName(have) == MatchName(entry);
            if (!named) {
                fromSystem.push_back(entry);
                shown.push_back(entry);
            }
        }
    }
    for (size_t i = 0; i < shown.size(); ++i) {
        if (IsVitrelleCommand(shown[i].command)) {
            result.outcome = AddOutcome::AlreadyThere;
            result.entryNumber = int(i) + 1;
            return result;
        }
    }
    if (mine.entries.empty() && fromSystem.empty()) {
        result.outcome = AddOutcome::NeedsSystemList;
        return result;
    }

    ProgramEntry vitrelle;
    vitrelle.visual = "GL";
    vitrelle.name = kVitrelleEntryName;
    vitrelle.command = command;
    std::string lines;
    for (const ProgramEntry& entry : fromSystem) lines += EntryLine(entry);
    lines += EntryLine(vitrelle);

    std::string text = user;
    if (!mine.found) {
        // A resource of its own at the end, after a blank line that also ends
        // any line continued before it.
        if (text.empty()) {
            text = "# XScreenSaver Preferences File\n"
                   "# Begun by vitrelle --add-to-xscreensaver with the system's list of display modes.\n";
        } else if (text.back() != '\n') {
            text += '\n';
        }
        text += "\nprograms:\t\\\n" + lines + "\n";
    } else {
        const LogicalLine resource = ReadLogicalLine(user, mine.begin);
        const size_t lastLine = resource.lastLine;
        if (resource.lines > 1 && Strip(user.substr(lastLine, mine.end - lastLine)).empty()) {
            // The resource ends with a blank line: the new lines go before it.
            const std::string brk = NeedsBreakBefore(user, mine.begin, lastLine) ? "\\n\\\n" : "";
            text.insert(lastLine, brk + lines);
        } else {
            // The last line of the resource continues into the new lines.
            const size_t at = mine.end > mine.begin && user[mine.end - 1] == '\n' ? mine.end - 1 : mine.end;
            const std::string brk = NeedsBreakBefore(user, mine.begin, at) ? "\\n" : "";
            std::string added = lines;
            added.resize(added.size() - 2);  // the new last line ends the resource
            text.insert(at, brk + "\\\n" + added);
        }
    }

    // Read back: the old entries, then the new ones, and nothing else changed.
    std::vector<ProgramEntry> expected = mine.entries;
    expected.insert(expected.end(), fromSystem.begin(), fromSystem.end());
    expected.push_back(vitrelle);
    const ProgramsResource written = FindPrograms(text, ResourceSyntax::UserFile);
    bool same = written.found && written.entries.size() == expected.size();
    for (size_t i = 0; same && i < expected.size(); ++i) same = SameEntry(written.entries[i], expected[i]);
    if (!same || OtherSettings(text) != OtherSettings(user)) {
        result.outcome = AddOutcome::Unusable;
        result.message = "its programs: setting is written in a way that this command does not edit";
        return result;
    }
    result.outcome = AddOutcome::Added;
    result.text = std::move(text);
    result.entryNumber = int(expected.size());
    result.systemEntries = int(fromSystem.size());
    return result;
}

// ---------------------------------------------------------------------------
// Files.

namespace {

enum class ReadStatus { Missing, Read, Refused };

// What a replacement keeps of the file it replaces.
struct OldFile {
    mode_t mode = 0;
    time_t modified = 0;
};

// The bytes of a regular file of at most the cap, opened without blocking;
// *why says what is wrong with anything else.
ReadStatus ReadResourceFile(const std::string& path, std::string* bytes, OldFile* old, std::string* why) {
    InputFile file;
    if (!file.Open(path.c_str()) || !file.ReadAll(kMaxResourceFileBytes, bytes)) {
        const int error = file.SystemError();
        if (file.Error() == InputError::Missing && error == ENOENT) return ReadStatus::Missing;
        if (file.Error() == InputError::TooBig) {
            *why = "it is larger than 1 MiB";
        } else if (file.Error() == InputError::NotRegular && error == 0) {
            *why = "it is not a regular file";
        } else {
            *why = std::strerror(error);  // a folder on the way that is a file, a loop of links, no permission
        }
        return ReadStatus::Refused;
    }
    old->mode = mode_t(file.Mode());
    old->modified = time_t(file.ModifiedSeconds());
    if (bytes->find('\0') != std::string::npos) {
        *why = "it holds NUL bytes, so it is not a settings file";
        return ReadStatus::Refused;
    }
    return ReadStatus::Read;
}

// Replaces the file whole, keeping the old file's mode (a new one gets 0644
// less the umask). The daemon sees a change by the modification time in
// whole seconds, so the new file's is later than the old one's.
bool ReplaceResourceFile(const std::string& target, const std::string& bytes, const OldFile* old,
                         std::string* why) {
    ReplaceOptions options;
    if (old != nullptr) {
        options.mode = old->mode & 07777;
        options.laterThan = old->modified;
    } else {
        const mode_t mask = umask(0);
        umask(mask);
        options.mode = 0644 & ~mask;
    }
    ReplaceFailure failure;
    if (ReplaceFileAtomically(target, bytes, options, &failure)) return true;
    const std::string cause = std::strerror(failure.error);
    switch (failure.step) {
    case ReplaceStep::MakeFolder:
    case ReplaceStep::OpenFolder:
    case ReplaceStep::MakeTemporary:
        *why = "cannot make a temporary file in " + FolderOf(target) + ": " + cause;
        break;
    case ReplaceStep::Write:
    case ReplaceStep::Link:
        *why = "cannot write the temporary file: " + cause;
        break;
    case ReplaceStep::Rename:
    case ReplaceStep::None:
        *why = "cannot put the new file in place: " + cause;
        break;
    }
    return false;
}

std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

const char* const kPickIt =
    "xscreensaver and xscreensaver-settings read the file again when it changes:\n"
    "choose \"Vitrelle screen saver\" in xscreensaver-settings.\n";

}  // namespace

std::string XScreenSaverUserFile() {
    std::string home = AbsoluteHomeFolder();
    if (home.empty()) return std::string();
    if (home.back() != '/') home += '/';
    return home + ".xscreensaver";
}

std::string DaemonCommandForSelf(std::string* message) {
    const std::string self = RealPath("/proc/self/exe");
    if (self.empty()) {
        *message = "cannot tell where this program is";
        return std::string();
    }
    // The daemon looks in its hacks folder first, then on PATH.
    std::string path = std::string(kXScreenSaverHacksDir) + ":";
    if (const char* env = std::getenv("PATH"); env != nullptr) path += env;
    for (size_t at = 0; at <= path.size();) {
        size_t colon = path.find(':', at);
        if (colon == std::string::npos) colon = path.size();
        const std::string dir = path.substr(at, colon - at);
        at = colon + 1;
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = dir + "/vitrelle";
        if (access(candidate.c_str(), X_OK) != 0) continue;
        if (RealPath(candidate) == self) return "vitrelle --root";
        break;  // the daemon would run another vitrelle: name this one in full
    }
    for (char c : self) {
        if (!(std::isalnum((unsigned char)c) || std::strchr("/._+-", c) != nullptr)) {
            *message = "the path " + self + " holds characters that the daemon's command line would split";
            return std::string();
        }
    }
    return self + " --root";
}

int AddToXScreenSaver(const std::string& userFile, const std::string& systemFile, const std::string& command,
                      std::string* message) {
    if (userFile.empty()) {
        *message = "vitrelle: no home folder, so no ~/.xscreensaver to add to\n";
        return 1;
    }
    const auto refuse = [&](const std::string& why) {
        *message = "vitrelle: " + userFile + " is not changed: " + why + "\n";
        return 1;
    };
    // A link is followed to the file it names, which is then replaced.
    std::string target = userFile;
    struct stat link;
    if (lstat(userFile.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        target = RealPath(userFile);
        if (target.empty()) return refuse("it is a link to nothing, or a loop of links");
    }
    std::string user, why;
    OldFile info;
    const ReadStatus status = ReadResourceFile(target, &user, &info, &why);
    if (status == ReadStatus::Refused) return refuse(why);
    const bool exists = status == ReadStatus::Read;

    std::string system, systemWhy;
    OldFile systemInfo;
    const bool haveSystem = ReadResourceFile(systemFile, &system, &systemInfo, &systemWhy) == ReadStatus::Read;

    const AddResult added = AddVitrelleEntry(exists ? &user : nullptr, haveSystem ? &system : nullptr, command);
    switch (added.outcome) {
        case AddOutcome::AlreadyThere:
            *message = std::string("\"") + kVitrelleEntryName + "\" is already in the display modes of " +
                       userFile + " (entry " + std::to_string(added.entryNumber) + "); nothing is changed.\n"
                       "Choose it in xscreensaver-settings.\n";
            return 0;
        case AddOutcome::NeedsSystemList:
            return refuse("the system's list of display modes in " + systemFile +
                          " cannot be read, and a list of Vitrelle alone would hide all the others" +
                          (systemWhy.empty() ? std::string() : " (" + systemWhy + ")"));
        case AddOutcome::Unusable:
            return refuse(added.message);
        case AddOutcome::Added:
            break;
    }
    if (added.text.size() > kMaxResourceFileBytes) return refuse("it would grow larger than 1 MiB");
    if (!ReplaceResourceFile(target, added.text, exists ? &info : nullptr, &why)) return refuse(why);

    std::string told;
    const std::string entry = std::string("\"") + kVitrelleEntryName + "\" (entry " +
                              std::to_string(added.entryNumber) + " of the list)";
    if (!exists) {
        told = "Made " + userFile + " with the system's " + std::to_string(added.systemEntries) +
               " display modes and " + entry + ".\n";
    } else {
        told = "Added " + entry + " to the display modes in " + userFile + ".\n";
        if (added.systemEntries > 0)
            told += "The system's " + std::to_string(added.systemEntries) +
                    " display modes that the file did not name yet came with it, as xscreensaver adds them itself.\n";
    }
    *message = told + kPickIt;
    return 0;
}

}  // namespace vitrelle::platform
