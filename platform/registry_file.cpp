// RegistryFile: the registry as a file in the registry editor's export
// format. See registry_file.h for what is read, what is written and what is
// refused.
#include "platform/registry_file.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace vitrelle::platform {

namespace {

constexpr const char* kHeader5 = "Windows Registry Editor Version 5.00";
constexpr const char* kHeader4 = "REGEDIT4";
constexpr const char* kRoot = "HKEY_CURRENT_USER\\";
constexpr const char kBom[] = "\xEF\xBB\xBF";

// ---------------------------------------------------------------------------
// Text helpers. Case folding is ASCII only, as the file's bytes are not
// decoded.

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string LowerCopy(const std::string& text) {
    std::string out = text;
    for (char& c : out) c = Lower(c);
    return out;
}

bool StartsWithNoCase(const std::string& text, size_t at, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (text.size() < at + n) return false;
    for (size_t i = 0; i < n; ++i) {
        if (Lower(text[at + i]) != Lower(prefix[i])) return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& text, size_t at) {
    while (at < text.size() && IsBlank(text[at])) ++at;
    return at;
}

std::string TrimRight(const std::string& text) {
    size_t end = text.size();
    while (end > 0 && IsBlank(text[end - 1])) --end;
    return text.substr(0, end);
}

bool OnlyBlanksFrom(const std::string& text, size_t at) { return SkipBlanks(text, at) == text.size(); }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// 1 to maxDigits hex digits at *at, advancing past them.
bool ParseHexNumber(const std::string& text, size_t* at, int maxDigits, uint32_t* value) {
    uint32_t v = 0;
    int digits = 0;
    while (*at < text.size() && HexDigit(text[*at]) >= 0) {
        if (++digits > maxDigits) return false;
        v = v << 4 | uint32_t(HexDigit(text[*at]));
        ++*at;
    }
    if (digits == 0) return false;
    *value = v;
    return true;
}

// A quoted string at *at (which holds the opening quote): \\ and \" are the
// only escapes. Advances past the closing quote.
bool ParseQuoted(const std::string& text, size_t* at, std::string* out) {
    if (*at >= text.size() || text[*at] != '"') return false;
    out->clear();
    for (size_t i = *at + 1; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            *at = i + 1;
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= text.size() || (text[i + 1] != '\\' && text[i + 1] != '"')) return false;
            out->push_back(text[++i]);
            continue;
        }
        out->push_back(c);
    }
    return false;
}

std::string Quote(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '\\' || c == '"') out.push_back('\\');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Comma-separated bytes of one or two hex digits, blanks around each; an
// empty list is zero bytes.
bool ParseHexBytes(const std::string& text, std::vector<uint8_t>* bytes) {
    bytes->clear();
    if (OnlyBlanksFrom(text, 0)) return true;
    size_t at = 0;
    for (;;) {
        at = SkipBlanks(text, at);
        uint32_t v = 0;
        if (!ParseHexNumber(text, &at, 2, &v)) return false;
        bytes->push_back(uint8_t(v));
        at = SkipBlanks(text, at);
        if (at == text.size()) return true;
        if (text[at] != ',') return false;
        ++at;
    }
}

// A key path below HKEY_CURRENT_USER as the caller gives it: segments
// separated by '\', none empty, no line breaks (which would break the file).
bool ValidKeyPath(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    char previous = '\\';
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') return false;
        if (*p == '\\' && previous == '\\') return false;
        previous = *p;
    }
    return previous != '\\';
}

bool ValidValueName(const char* name) { return std::strpbrk(name, "\r\n") == nullptr; }

// ---------------------------------------------------------------------------
// The document: the file as entries, each owning its physical lines, so the
// file comes back byte for byte when nothing is changed.

struct Line {
    std::string text;  // without the line end
    std::string eol;   // "\r\n", "\n", or "" for a last line without one
};

enum class Kind { Header, Section, Value, Other };

struct Entry {
    Kind kind = Kind::Other;
    std::vector<Line> lines;
    // Section: whether it names a key below HKEY_CURRENT_USER, and which
    // (lower case).
    bool ours = false;
    std::string keyLower;
    // Value.
    std::string name;  // as spelled in the file, unescaped; "" for @
    std::string nameLower;
    bool deleted = false;
    std::vector<uint8_t> bytes;
    bool isDword = false;
    uint32_t dword = 0;
};

struct Document {
    std::string bom;
    std::vector<Entry> entries;
    std::string eol = "\n";  // for lines added
};

enum class ReadResult { Missing, Usable, Unusable };

std::vector<Line> SplitLines(const std::string& text, size_t start) {
    std::vector<Line> lines;
    size_t at = start;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        Line line;
        if (nl == std::string::npos) {
            line.text = text.substr(at);
            at = text.size();
        } else {
            size_t end = nl;
            if (end > at && text[end - 1] == '\r') {
                --end;
                line.eol = "\r\n";
            } else {
                line.eol = "\n";
            }
            line.text = text.substr(at, end - at);
            at = nl + 1;
        }
        lines.push_back(std::move(line));
    }
    return lines;
}

Entry OtherEntry(const Line& line) {
    Entry entry;
    entry.lines.push_back(line);
    return entry;
}

Entry ParseSection(const Line& line) {
    Entry entry;
    entry.kind = Kind::Section;
    entry.lines.push_back(line);
    const std::string text = TrimRight(line.text);
    const size_t open = SkipBlanks(text, 0);
    if (text.size() < open + 2 || text.back() != ']') return entry;  // a section of nothing we know
    const std::string inner = text.substr(open + 1, text.size() - open - 2);
    if (!StartsWithNoCase(inner, 0, kRoot)) return entry;
    const std::string path = inner.substr(std::strlen(kRoot));
    if (!ValidKeyPath(path.c_str())) return entry;
    entry.ours = true;
    entry.keyLower = LowerCopy(path);
    return entry;
}

// A value entry starting at lines[*index]; on success *index moves past its
// last continuation line.
bool ParseValue(const std::vector<Line>& lines, size_t* index, Entry* entry) {
    const std::string& text = lines[*index].text;
    size_t at = SkipBlanks(text, 0);
    std::string name;
    if (at < text.size() && text[at] == '@') {
        ++at;
    } else if (!ParseQuoted(text, &at, &name)) {
        return false;
    }
    at = SkipBlanks(text, at);
    if (at >= text.size() || text[at] != '=') return false;
    at = SkipBlanks(text, at + 1);

    entry->kind = Kind::Value;
    entry->name = name;
    entry->nameLower = LowerCopy(name);
    entry->lines.assign(1, lines[*index]);
    size_t last = *index;

    if (at < text.size() && text[at] == '-') {
        if (!OnlyBlanksFrom(text, at + 1)) return false;
        entry->deleted = true;
    } else if (at < text.size() && text[at] == '"') {
        std::string value;
        if (!ParseQuoted(text, &at, &value) || !OnlyBlanksFrom(text, at)) return false;
        entry->bytes.assign(value.begin(), value.end());
        entry->bytes.push_back(0);
    } else if (StartsWithNoCase(text, at, "dword:")) {
        at += 6;
        uint32_t v = 0;
        if (!ParseHexNumber(text, &at, 8, &v) || !OnlyBlanksFrom(text, at)) return false;
        entry->isDword = true;
        entry->dword = v;
        entry->bytes = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    } else if (StartsWithNoCase(text, at, "hex")) {
        at += 3;
        if (at < text.size() && text[at] == '(') {
            ++at;
            uint32_t type = 0;
            if (!ParseHexNumber(text, &at, 8, &type) || at >= text.size() || text[at] != ')') return false;
            ++at;
        }
        if (at >= text.size() || text[at] != ':') return false;
        // The bytes, with the exporter's "\" continuations joined.
        std::string data = TrimRight(text.substr(at + 1));
        while (!data.empty() && data.back() == '\\') {
            data.pop_back();
            if (++last >= lines.size()) return false;
            entry->lines.push_back(lines[last]);
            const std::string& next = lines[last].text;
            data += TrimRight(next.substr(SkipBlanks(next, 0)));
        }
        if (!ParseHexBytes(data, &entry->bytes)) return false;
    } else {
        return false;
    }
    *index = last;
    return true;
}

bool ParseDocument(const std::string& text, Document* doc) {
    size_t start = 0;
    if (text.compare(0, 3, kBom) == 0) {
        doc->bom = kBom;
        start = 3;
    }
    const std::vector<Line> lines = SplitLines(text, start);
    if (lines.empty()) return false;
    const std::string header = TrimRight(lines[0].text);
    if (header != kHeader5 && header != kHeader4) return false;
    Entry head;
    head.kind = Kind::Header;
    head.lines.push_back(lines[0]);
    doc->entries.push_back(std::move(head));
    if (!lines[0].eol.empty()) doc->eol = lines[0].eol;

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i].text;
        const size_t at = SkipBlanks(line, 0);
        if (at < line.size() && line[at] == '[') {
            doc->entries.push_back(ParseSection(lines[i]));
        } else if (at < line.size() && (line[at] == '"' || line[at] == '@')) {
            Entry value;
            size_t index = i;
            if (ParseValue(lines, &index, &value)) {
                doc->entries.push_back(std::move(value));
                i = index;
            } else {
                doc->entries.push_back(OtherEntry(lines[i]));  // kept, means nothing
            }
        } else {
            doc->entries.push_back(OtherEntry(lines[i]));  // blank, comment or unknown
        }
    }
    return true;
}

std::string Serialize(const Document& doc) {
    std::string out = doc.bom;
    for (const Entry& entry : doc.entries) {
        for (const Line& line : entry.lines) {
            out += line.text;
            out += line.eol;
        }
    }
    return out;
}

// Whether the entry is a section line of the key (lower-case path).
bool SectionOf(const Entry& entry, const std::string& keyLower) {
    return entry.kind == Kind::Section && entry.ours && entry.keyLower == keyLower;
}

// A key exists when it has a section or one lies below it.
bool KeyExists(const Document& doc, const std::string& keyLower) {
    const std::string below = keyLower + "\\";
    for (const Entry& entry : doc.entries) {
        if (entry.kind != Kind::Section || !entry.ours) continue;
        if (entry.keyLower == keyLower || entry.keyLower.compare(0, below.size(), below) == 0) return true;
    }
    return false;
}

// The key's values, later ones overriding earlier ones.
std::map<std::string, std::vector<uint8_t>> ValuesOf(const Document& doc, const std::string& keyLower) {
    std::map<std::string, std::vector<uint8_t>> values;
    bool inKey = false;
    for (const Entry& entry : doc.entries) {
        if (entry.kind == Kind::Section) inKey = SectionOf(entry, keyLower);
        if (!inKey || entry.kind != Kind::Value) continue;
        if (entry.deleted) {
            values.erase(entry.nameLower);
        } else {
            values[entry.nameLower] = entry.bytes;
        }
    }
    return values;
}

// ---------------------------------------------------------------------------
// Files.

// The bytes of a regular file of at most the cap, never blocking and never
// reading anything else.
ReadResult ReadFileBytes(const std::string& path, std::string* bytes, mode_t* mode) {
    if (path.empty()) return ReadResult::Unusable;
    struct stat info;
    // Devices are never opened: opening some has effects of its own.
    if (stat(path.c_str(), &info) != 0) {
        return errno == ENOENT || errno == ENOTDIR ? ReadResult::Missing : ReadResult::Unusable;
    }
    if (!S_ISREG(info.st_mode) || uint64_t(info.st_size) > RegistryFile::kMaxFileBytes) return ReadResult::Unusable;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return errno == ENOENT ? ReadResult::Missing : ReadResult::Unusable;
    // The descriptor decides: the path may have been swapped since the stat.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size < 0 ||
        uint64_t(info.st_size) > RegistryFile::kMaxFileBytes) {
        close(fd);
        return ReadResult::Unusable;
    }
    *mode = info.st_mode;
    // Up to one byte past the cap, in case the file grew since the fstat.
    bytes->assign(RegistryFile::kMaxFileBytes + 1, '\0');
    size_t done = 0;
    while (done < bytes->size()) {
        const ssize_t n = read(fd, &(*bytes)[done], bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return ReadResult::Unusable;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    close(fd);
    if (done > RegistryFile::kMaxFileBytes) return ReadResult::Unusable;
    bytes->resize(done);
    return ReadResult::Usable;
}

// The file the path finally names: the path itself, or for a symlink the
// target it resolves to. False for a link that dangles or loops.
bool ResolveTarget(const std::string& path, std::string* target) {
    struct stat info;
    if (path.empty()) return false;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        *target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) return false;
    *target = resolved;
    return true;
}

// Reads and parses the file: Missing (or empty) gives a document with only
// the header; Unusable covers unreadable, non-regular, too big, malformed.
ReadResult LoadDocument(const std::string& path, Document* doc, mode_t* mode) {
    *doc = Document();
    std::string bytes;
    ReadResult result = ReadFileBytes(path, &bytes, mode);
    if (result == ReadResult::Usable && bytes.empty()) result = ReadResult::Missing;  // nothing to keep
    if (result == ReadResult::Missing) {
        Entry head;
        head.kind = Kind::Header;
        head.lines.push_back(Line{kHeader5, "\n"});
        doc->entries.push_back(std::move(head));
        return ReadResult::Missing;
    }
    if (result == ReadResult::Unusable) return result;
    if (!ParseDocument(bytes, doc)) {
        *doc = Document();
        return ReadResult::Unusable;
    }
    return ReadResult::Usable;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string BaseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// mkdir -p with mode 0700 for the folders that are missing.
bool MakeFolders(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
    if (errno != ENOENT) return false;
    const std::string parent = FolderOf(folder);
    if (parent != folder && !MakeFolders(parent)) return false;
    if (mkdir(folder.c_str(), 0700) == 0) return true;
    return errno == EEXIST && stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool WriteAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

// Temporary file in the target's folder, fsync, rename over the target,
// fsync of the folder. On failure the temporary file is gone and the target
// is as it was.
bool ReplaceFile(const std::string& target, const std::string& bytes, bool keepMode, mode_t mode) {
    const std::string folder = FolderOf(target);
    if (!MakeFolders(folder)) return false;
    std::string temp = folder + "/." + BaseOf(target) + ".XXXXXX";
    const int fd = mkostemp(&temp[0], O_CLOEXEC);  // mode 0600
    if (fd < 0) return false;
    if (keepMode) fchmod(fd, mode & 0777);  // on failure it stays 0600, which is no worse
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    ok = close(fd) == 0 && ok;
    ok = ok && rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    // The rename is done; a folder that cannot be synced changes nothing now.
    const int dir = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        fsync(dir);
        close(dir);
    }
    return true;
}

std::string DwordLine(const std::string& name, uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%08x", unsigned(value));
    return (name.empty() ? std::string("@") : Quote(name)) + "=dword:" + digits;
}

bool IsBlankOrComment(const Entry& entry) {
    if (entry.kind != Kind::Other) return false;
    const std::string& text = entry.lines[0].text;
    const size_t at = SkipBlanks(text, 0);
    return at == text.size() || text[at] == ';';
}

// Gives the last line of the document a line end before a line is added
// after it.
void EndLine(Entry* entry, const std::string& eol) {
    if (!entry->lines.empty() && entry->lines.back().eol.empty()) entry->lines.back().eol = eol;
}

std::string HomeFolder() {
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') return home;
    long size = sysconf(_SC_GETPW_R_SIZE_MAX);
    std::vector<char> buffer(size_t(size > 0 ? size : 16384));
    struct passwd entry;
    struct passwd* found = nullptr;
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
        found->pw_dir == nullptr || found->pw_dir[0] != '/') {
        return std::string();
    }
    return found->pw_dir;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string DefaultRegistryPath() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string folder;
    if (config != nullptr && config[0] == '/') {
        folder = WithoutTrailingSlashes(config);
    } else {
        const std::string home = HomeFolder();
        if (home.empty()) return std::string();
        folder = WithoutTrailingSlashes(home) + "/.config";
    }
    if (folder == "/") folder.clear();
    return folder + "/vitrelle/registry.reg";
}

RegistryFile::RegistryFile(std::string path) : path_(std::move(path)) {}

RegistryFile::~RegistryFile() {
    // Keys left open are stored as if closed.
    while (!keys_.empty()) CloseKey(keys_.begin()->first);
}

bool RegistryFile::Open(const char* path, bool create, shell::RegistryKey* key) {
    if (key == nullptr || !ValidKeyPath(path)) return false;
    std::string target;
    if (!ResolveTarget(path_, &target)) return false;
    Document doc;
    mode_t mode = 0;
    const ReadResult result = LoadDocument(target, &doc, &mode);
    // An unusable file holds no keys and is never rewritten.
    if (result == ReadResult::Unusable) return false;
    Key opened;
    opened.path = path;
    const std::string keyLower = LowerCopy(opened.path);
    if (KeyExists(doc, keyLower)) {
        opened.values = ValuesOf(doc, keyLower);
    } else if (create) {
        opened.created = true;
    } else {
        return false;
    }
    if (nextKey_ == 0) ++nextKey_;  // 0 is never a key
    *key = nextKey_++;
    keys_[*key] = std::move(opened);
    return true;
}

bool RegistryFile::OpenKey(const char* path, shell::RegistryKey* key) { return Open(path, false, key); }

bool RegistryFile::CreateKey(const char* path, shell::RegistryKey* key) { return Open(path, true, key); }

bool RegistryFile::QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return false;
    const auto value = found->second.values.find(LowerCopy(name != nullptr ? name : ""));
    if (value == found->second.values.end()) return false;
    const std::vector<uint8_t>& bytes = value->second;
    if (size == nullptr) return data == nullptr;
    const uint32_t capacity = *size;
    *size = uint32_t(bytes.size());
    if (data == nullptr) return true;
    if (bytes.size() > capacity) return false;
    if (!bytes.empty()) std::memcpy(data, bytes.data(), bytes.size());
    return true;
}

bool RegistryFile::SetDword(shell::RegistryKey key, const char* name, uint32_t value) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return false;
    const std::string spelled = name != nullptr ? name : "";
    if (!ValidValueName(spelled.c_str())) return false;
    Key& open = found->second;
    const std::string lower = LowerCopy(spelled);
    open.values[lower] = {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
    for (auto& change : open.changes) {
        if (LowerCopy(change.first) == lower) {
            change.second = value;
            return true;
        }
    }
    open.changes.emplace_back(spelled, value);
    return true;
}

void RegistryFile::CloseKey(shell::RegistryKey key) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) return;
    const Key closing = std::move(found->second);
    keys_.erase(found);
    if (closing.created || !closing.changes.empty()) Commit(closing);
}

// Applies the key's changes to the file as it is now and stores it.
bool RegistryFile::Commit(const Key& key) {
    std::string target;
    if (!ResolveTarget(path_, &target)) return false;
    Document doc;
    mode_t mode = 0;
    const ReadResult result = LoadDocument(target, &doc, &mode);
    if (result == ReadResult::Unusable) return false;
    const std::string keyLower = LowerCopy(key.path);
    bool changed = false;

    // The key's last section, or a new one at the end of the file.
    size_t section = doc.entries.size();
    for (size_t i = 0; i < doc.entries.size(); ++i) {
        if (SectionOf(doc.entries[i], keyLower)) section = i;
    }
    if (section == doc.entries.size() && (!key.changes.empty() || !KeyExists(doc, keyLower))) {
        EndLine(&doc.entries.back(), doc.eol);
        const Line& last = doc.entries.back().lines.back();
        if (doc.entries.back().kind != Kind::Other || !OnlyBlanksFrom(last.text, 0)) {
            doc.entries.push_back(OtherEntry(Line{"", doc.eol}));
        }
        Entry entry;
        entry.kind = Kind::Section;
        entry.ours = true;
        entry.keyLower = keyLower;
        entry.lines.push_back(Line{std::string("[") + kRoot + key.path + "]", doc.eol});
        doc.entries.push_back(std::move(entry));
        section = doc.entries.size() - 1;
        changed = true;
    }

    for (const auto& change : key.changes) {
        const std::string nameLower = LowerCopy(change.first);
        // The value's last definition in any of the key's sections.
        size_t at = doc.entries.size();
        bool inKey = false;
        for (size_t i = 0; i < doc.entries.size(); ++i) {
            const Entry& entry = doc.entries[i];
            if (entry.kind == Kind::Section) inKey = SectionOf(entry, keyLower);
            if (inKey && entry.kind == Kind::Value && entry.nameLower == nameLower) at = i;
        }
        Entry line;
        line.kind = Kind::Value;
        line.isDword = true;
        line.dword = change.second;
        if (at < doc.entries.size()) {
            Entry& old = doc.entries[at];
            if (!old.deleted && old.isDword && old.dword == change.second) continue;  // already so
            line.name = old.name;
            line.nameLower = nameLower;
            line.lines.push_back(Line{DwordLine(old.name, change.second), old.lines.back().eol});
            old = std::move(line);
        } else {
            // After the last line of the section that is neither blank nor a
            // comment (the section line at least).
            size_t after = section;
            for (size_t i = section + 1; i < doc.entries.size() && doc.entries[i].kind != Kind::Section; ++i) {
                if (!IsBlankOrComment(doc.entries[i])) after = i;
            }
            EndLine(&doc.entries[after], doc.eol);
            line.name = change.first;
            line.nameLower = nameLower;
            line.lines.push_back(Line{DwordLine(change.first, change.second), doc.eol});
            doc.entries.insert(doc.entries.begin() + long(after + 1), std::move(line));
        }
        changed = true;
    }

    if (!changed) return true;
    const std::string bytes = Serialize(doc);
    if (bytes.size() > kMaxFileBytes) return false;  // it could never be read back
    // mode is 0 when there was no file to take it from.
    return ReplaceFile(target, bytes, mode != 0, mode);
}

}  // namespace vitrelle::platform
