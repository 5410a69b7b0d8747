// The daemon's `programs:` list: reading its entries and adding the Vitrelle
// entry to a user's text. See xscreensaver_programs.h.
#include "xscreensaver/xscreensaver_programs.h"

#include <utility>

namespace vitrelle::xscreensaver {

namespace {

// ---------------------------------------------------------------------------
// Entries.

// C's isspace in the C locale, whatever the locale.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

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
        entry.hasName = true;
        const size_t close = line.find('"', at + 1);
        const size_t stop = close == std::string::npos ? line.size() : close;
        entry.name = line.substr(at + 1, stop - at - 1);
        at = close == std::string::npos ? line.size() : close + 1;
        while (at < line.size() && IsSpace(line[at])) ++at;
    }
    entry.command = StripBlanks(line.substr(at));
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

// The program: the command up to its first white space, without folders.
std::string ProgramOf(const std::string& command) {
    size_t space = 0;
    while (space < command.size() && !IsSpace(command[space])) ++space;
    const std::string program = command.substr(0, space);
    const size_t slash = program.rfind('/');
    return slash == std::string::npos ? program : program.substr(slash + 1);
}

// How closely an app-defaults key binds `hacks.P.name` to the daemon, and
// P; -1 for a key the daemon does not look up. As the daemon's resource
// lookup ranks them: "XScreenSaver." before "XScreenSaver*" before "*",
// whatever their order; "xscreensaver." and "xscreensaver*" never count.
int HackNameRank(const std::string& key, std::string* program) {
    static const char* const kPrefixes[] = {"*", "XScreenSaver*", "XScreenSaver."};
    int rank = -1;
    std::string rest;
    for (int i = 0; i < 3; ++i) {
        const std::string prefix = kPrefixes[i];
        if (key.compare(0, prefix.size(), prefix) == 0) rank = i, rest = key.substr(prefix.size());
    }
    const std::string head = "hacks.", tail = ".name";
    if (rank < 0 || rest.size() <= head.size() + tail.size() || rest.compare(0, head.size(), head) != 0 ||
        rest.compare(rest.size() - tail.size(), tail.size(), tail) != 0) {
        return -1;
    }
    *program = rest.substr(head.size(), rest.size() - head.size() - tail.size());
    return program->find_first_of(".*?") == std::string::npos ? rank : -1;
}

bool SameEntry(const ProgramEntry& a, const ProgramEntry& b) {
    return a.enabled == b.enabled && a.visual == b.visual && a.hasName == b.hasName && a.name == b.name &&
           a.command == b.command;
}

// Text as the resource reader reads it back: backslashes and carriage
// returns escaped.
std::string Escaped(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\\\";
        else if (c == '\r') out += "\\r";
        else out += c;
    }
    return out;
}

// One line of a `programs:` value in the file: the entry, its \n, and the
// backslash that continues the resource on the next line.
std::string EntryLine(const ProgramEntry& entry) {
    std::string line = entry.enabled ? "\t\t" : "-\t\t";
    if (!entry.visual.empty()) line += Escaped(entry.visual) + ": ";
    if (entry.hasName) line += "\"" + Escaped(entry.name) + "\" ";
    return line + Escaped(entry.command) + " \\n\\\n";
}

// ---------------------------------------------------------------------------
// The list the daemon shows.

using HackNames = std::map<std::string, std::string>;

bool ListNames(const std::vector<ProgramEntry>& list, const ProgramEntry& entry, const HackNames& names) {
    const std::string name = MatchName(entry, names);
    for (const ProgramEntry& have : list)
        if (MatchName(have, names) == name) return true;
    return false;
}

// The system's entries that the daemon appends to the user's list: each one
// whose name neither the user's list nor an earlier system entry has.
std::vector<ProgramEntry> SystemEntriesToAppend(const std::vector<ProgramEntry>& mine, const std::string* systemText,
                                                const HackNames& names) {
    std::vector<ProgramEntry> shown = mine;
    std::vector<ProgramEntry> fromSystem;
    if (systemText == nullptr) return fromSystem;
    for (const ProgramEntry& entry : FindPrograms(*systemText, ResourceSyntax::AppDefaults).entries) {
        if (ListNames(shown, entry, names)) continue;
        fromSystem.push_back(entry);
        shown.push_back(entry);
    }
    return fromSystem;
}

// The 1-based place of the first entry that runs vitrelle or that the daemon
// takes for the added one by its name; 0 when none.
int VitrelleEntryNumber(const std::vector<ProgramEntry>& list, const HackNames& names) {
    const std::string ours = LowerCase(kVitrelleEntryName);
    for (size_t i = 0; i < list.size(); ++i)
        if (IsVitrelleCommand(list[i].command) || MatchName(list[i], names) == ours) return int(i) + 1;
    return 0;
}

ProgramEntry VitrelleEntry(const std::string& command) {
    ProgramEntry vitrelle;
    vitrelle.visual = "GL";
    vitrelle.hasName = true;
    vitrelle.name = kVitrelleEntryName;
    vitrelle.command = command;
    return vitrelle;
}

// ---------------------------------------------------------------------------
// Editing the text.

// Whether the resource's value, read up to `at`, still needs a line break
// before another entry: it holds something and does not end in one.
bool NeedsBreakBefore(const std::string& text, size_t begin, size_t at) {
    // Read as if the line ended at `at`, without that line end.
    std::string joined = ReadLogicalLine(text.substr(begin, at - begin) + "\n", 0).joined;
    if (!joined.empty() && joined.back() == '\n') joined.pop_back();
    const std::string soFar = UnescapeResource(joined);
    const size_t colon = soFar.find(':');
    if (colon == std::string::npos) return false;
    size_t last = soFar.size();
    while (last > colon + 1 && (soFar[last - 1] == ' ' || soFar[last - 1] == '\t' || soFar[last - 1] == '\r'))
        --last;
    if (last == colon + 1) return false;
    return soFar[last - 1] != '\n';
}

// A text that sets no list gets a resource of its own at the end, after a
// blank line that also ends any line continued before it; an empty text
// starts with the heading the daemon writes.
std::string WithNewResource(std::string text, const std::string& lines) {
    if (text.empty()) {
        text = "# XScreenSaver Preferences File\n"
               "# Begun by vitrelle --add-to-xscreensaver with the system's list of display modes.\n";
    } else if (text.back() != '\n') {
        text += '\n';
    }
    return text + "\nprograms:\t\\\n" + lines + "\n";
}

// Whether the resource goes on to a last line that is blank, and so ends it.
bool EndsWithBlankLine(const std::string& user, const ProgramsResource& mine, const LogicalLine& resource) {
    return resource.lines > 1 && StripBlanks(user.substr(resource.lastLine, mine.end - resource.lastLine)).empty();
}

// The new lines go in before the blank line that ends the resource.
std::string InsertedBeforeBlankLine(const std::string& user, const ProgramsResource& mine,
                                    const LogicalLine& resource, const std::string& lines) {
    const std::string brk = NeedsBreakBefore(user, mine.begin, resource.lastLine) ? "\\n\\\n" : "";
    std::string text = user;
    text.insert(resource.lastLine, brk + lines);
    return text;
}

// The last line of the resource continues into the new lines, the last of
// which then ends the resource.
std::string ContinuedLastLine(const std::string& user, const ProgramsResource& mine, const std::string& lines) {
    const size_t at = mine.end > mine.begin && user[mine.end - 1] == '\n' ? mine.end - 1 : mine.end;
    const std::string brk = NeedsBreakBefore(user, mine.begin, at) ? "\\n" : "";
    std::string added = lines;
    added.resize(added.size() - 2);  // the new last line ends the resource
    std::string text = user;
    text.insert(at, brk + "\\\n" + added);
    return text;
}

// The user's text with `lines` (entry lines, each continued) at the end of
// its list, or with a list of its own when it sets none.
std::string WithLinesAdded(const std::string& user, const ProgramsResource& mine, const std::string& lines) {
    if (!mine.found) return WithNewResource(user, lines);
    const LogicalLine resource = ReadLogicalLine(user, mine.begin);
    if (EndsWithBlankLine(user, mine, resource)) return InsertedBeforeBlankLine(user, mine, resource, lines);
    return ContinuedLastLine(user, mine, lines);
}

// ---------------------------------------------------------------------------
// Reading the edit back.

// The settings of a text other than its `programs`, for checking that an
// edit changed nothing else.
std::vector<std::pair<std::string, std::string>> OtherSettings(const std::string& text) {
    std::vector<std::pair<std::string, std::string>> others;
    for (const ResourceSetting& s : ReadResourceSettings(text))
        if (!KeyNamesResource(s.key, "programs", ResourceSyntax::UserFile)) others.emplace_back(s.key, s.value);
    return others;
}

// Whether the edited text lists exactly `expected` and keeps every other
// setting of the user's text.
bool ReadsBackAs(const std::string& text, const std::string& user, const std::vector<ProgramEntry>& expected) {
    const ProgramsResource written = FindPrograms(text, ResourceSyntax::UserFile);
    bool same = written.found && written.entries.size() == expected.size();
    for (size_t i = 0; same && i < expected.size(); ++i) same = SameEntry(written.entries[i], expected[i]);
    return same && OtherSettings(text) == OtherSettings(user);
}

AddResult Outcome(AddOutcome outcome, int entryNumber = 0) {
    AddResult result;
    result.outcome = outcome;
    result.entryNumber = entryNumber;
    return result;
}

}  // namespace

ProgramsResource FindPrograms(const std::string& text, ResourceSyntax syntax) {
    ProgramsResource found;
    for (const ResourceSetting& s : ReadResourceSettings(text)) {
        if (!KeyNamesResource(s.key, "programs", syntax)) continue;
        found.found = true;
        found.begin = s.line.begin;
        found.end = s.line.end;
        found.entries = ParseEntries(s.value);
    }
    return found;
}

bool IsVitrelleCommand(const std::string& command) { return ProgramOf(command) == "vitrelle"; }

std::map<std::string, std::string> ReadHackNames(const std::string& systemText) {
    std::map<std::string, std::string> names;
    std::map<std::string, int> ranks;
    for (const ResourceSetting& s : ReadResourceSettings(systemText)) {
        std::string program;
        const int rank = HackNameRank(StripBlanks(s.key), &program);
        if (rank < 0) continue;
        // Of equal bindings the later one holds.
        const auto had = ranks.find(program);
        if (had != ranks.end() && had->second > rank) continue;
        ranks[program] = rank;
        names[program] = s.value;
    }
    return names;
}

std::string MatchName(const ProgramEntry& entry, const std::map<std::string, std::string>& hackNames) {
    if (entry.hasName) return LowerCase(entry.name);
    const std::string program = ProgramOf(entry.command).substr(0, 50);
    const auto named = hackNames.find(program);
    return LowerCase(named != hackNames.end() ? named->second : program);
}

AddResult AddVitrelleEntry(const std::string* userText, const std::string* systemText, const std::string& command) {
    const std::string empty;
    const std::string& user = userText != nullptr ? *userText : empty;
    const ProgramsResource mine = FindPrograms(user, ResourceSyntax::UserFile);
    const HackNames names = systemText != nullptr ? ReadHackNames(*systemText) : HackNames();
    const std::vector<ProgramEntry> fromSystem = SystemEntriesToAppend(mine.entries, systemText, names);

    // The list the daemon shows: the user's entries, then the system's.
    std::vector<ProgramEntry> shown = mine.entries;
    shown.insert(shown.end(), fromSystem.begin(), fromSystem.end());
    if (const int there = VitrelleEntryNumber(shown, names); there > 0) return Outcome(AddOutcome::AlreadyThere, there);
    if (shown.empty()) return Outcome(AddOutcome::NeedsSystemList);

    const ProgramEntry vitrelle = VitrelleEntry(command);
    std::string lines;
    for (const ProgramEntry& entry : fromSystem) lines += EntryLine(entry);
    lines += EntryLine(vitrelle);
    std::string text = WithLinesAdded(user, mine, lines);

    shown.push_back(vitrelle);
    if (!ReadsBackAs(text, user, shown)) {
        AddResult result = Outcome(AddOutcome::Unusable);
        result.message = "its programs: setting is written in a way that this command does not edit";
        return result;
    }
    AddResult result = Outcome(AddOutcome::Added, int(shown.size()));
    result.text = std::move(text);
    result.systemEntries = int(fromSystem.size());
    return result;
}

}  // namespace vitrelle::xscreensaver
