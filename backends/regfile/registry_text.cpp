// The registry editor's export format as text. See registry_text.h for what
// is understood and how a change is written.
#include "backends/regfile/registry_text.h"

#include <cstdio>
#include <cstring>

#include "backends/regfile/utf16_text.h"

namespace vitrelle::regfile {

namespace {

constexpr const char* kHeader5 = "Windows Registry Editor Version 5.00";
constexpr const char* kHeader4 = "REGEDIT4";
constexpr const char* kRoot = "HKEY_CURRENT_USER\\";
constexpr const char kBom[] = "\xEF\xBB\xBF";
constexpr const char kBom16[] = "\xFF\xFE";

// ---------------------------------------------------------------------------
// Text helpers. Case folding is ASCII only, as the file's bytes are not
// decoded.

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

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

// ---------------------------------------------------------------------------
// Parsing: every physical line goes into exactly one entry, so the text
// comes back byte for byte when nothing is changed.

std::vector<RegLine> SplitLines(const std::string& text, size_t start) {
    std::vector<RegLine> lines;
    size_t at = start;
    while (at < text.size()) {
        const size_t nl = text.find('\n', at);
        RegLine line;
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

RegEntry OneLineEntry(RegEntryKind kind, const RegLine& line) {
    RegEntry entry;
    entry.kind = kind;
    entry.lines.push_back(line);
    return entry;
}

RegEntry ParseSection(const RegLine& line) {
    RegEntry entry = OneLineEntry(RegEntryKind::Section, line);
    const std::string text = TrimRight(line.text);
    const size_t open = SkipBlanks(text, 0);
    if (text.size() < open + 2 || text.back() != ']') return entry;  // a section of nothing we know
    const std::string inner = text.substr(open + 1, text.size() - open - 2);
    if (!StartsWithNoCase(inner, 0, kRoot)) return entry;
    const std::string path = inner.substr(std::strlen(kRoot));
    if (!ValidRegKeyPath(path.c_str())) return entry;
    entry.ours = true;
    entry.keyFolded = FoldRegName(path);
    return entry;
}

// A value entry starting at lines[*index]; on success *index moves past its
// last continuation line.
bool ParseValue(const std::vector<RegLine>& lines, size_t* index, RegEntry* entry) {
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

    entry->kind = RegEntryKind::Value;
    entry->name = name;
    entry->nameFolded = FoldRegName(name);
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
        entry->bytes = DwordBytes(v);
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

// ---------------------------------------------------------------------------
// Keys in the document.

// Whether the entry is a section line of the key (case-folded path).
bool SectionOf(const RegEntry& entry, const std::string& keyFolded) {
    return entry.kind == RegEntryKind::Section && entry.ours && entry.keyFolded == keyFolded;
}

bool KeyExistsFolded(const RegDocument& doc, const std::string& keyFolded) {
    const std::string below = keyFolded + "\\";
    for (const RegEntry& entry : doc.entries) {
        if (entry.kind != RegEntryKind::Section || !entry.ours) continue;
        if (entry.keyFolded == keyFolded || entry.keyFolded.compare(0, below.size(), below) == 0) return true;
    }
    return false;
}

bool IsBlankOrComment(const RegEntry& entry) {
    if (entry.kind != RegEntryKind::Other) return false;
    const std::string& text = entry.lines[0].text;
    const size_t at = SkipBlanks(text, 0);
    return at == text.size() || text[at] == ';';
}

// Gives the entry's last line a line end before a line is added after it. A
// line that ends in a lone CR gets CR LF, which keeps that CR part of its
// text: with LF alone the two would read as one line end, and the line
// could gain a meaning.
void EndLine(RegEntry* entry, const std::string& eol) {
    if (entry->lines.empty() || !entry->lines.back().eol.empty()) return;
    RegLine& last = entry->lines.back();
    last.eol = !last.text.empty() && last.text.back() == '\r' ? "\r\n" : eol;
}

// Whether the entry's last line ends in "\", so that a line after it would
// continue it (a value cut off at the end of the file).
bool Continues(const RegEntry& entry) {
    if (entry.lines.empty()) return false;
    const std::string text = TrimRight(entry.lines.back().text);
    return !text.empty() && text.back() == '\\';
}

RegEntry DwordEntry(const std::string& name, uint32_t value, const std::string& eol) {
    RegEntry entry = OneLineEntry(RegEntryKind::Value, RegLine{FormatDwordLine(name, value), eol});
    entry.name = name;
    entry.nameFolded = FoldRegName(name);
    entry.isDword = true;
    entry.dword = value;
    entry.bytes = DwordBytes(value);
    return entry;
}

}  // namespace

std::string FoldRegName(const std::string& name) {
    std::string out = name;
    for (char& c : out) c = Lower(c);
    return out;
}

bool ValidRegKeyPath(const char* path) {
    if (path == nullptr || *path == '\0') return false;
    char previous = '\\';
    for (const char* p = path; *p != '\0'; ++p) {
        if (*p == '\r' || *p == '\n') return false;
        if (*p == '\\' && previous == '\\') return false;
        previous = *p;
    }
    return previous != '\\';
}

bool ValidRegValueName(const char* name) { return std::strpbrk(name, "\r\n") == nullptr; }

std::vector<uint8_t> DwordBytes(uint32_t value) {
    return {uint8_t(value), uint8_t(value >> 8), uint8_t(value >> 16), uint8_t(value >> 24)};
}

std::string FormatDwordLine(const std::string& name, uint32_t value) {
    char digits[16];
    std::snprintf(digits, sizeof(digits), "%08x", unsigned(value));
    return (name.empty() ? std::string("@") : Quote(name)) + "=dword:" + digits;
}

RegDocument NewRegDocument() {
    RegDocument doc;
    doc.entries.push_back(OneLineEntry(RegEntryKind::Header, RegLine{kHeader5, "\n"}));
    return doc;
}

bool ParseRegDocument(const std::string& bytes, RegDocument* doc) {
    *doc = RegDocument();
    size_t start = 0;
    std::string decoded;
    const std::string* text = &bytes;
    if (bytes.compare(0, 3, kBom) == 0) {
        doc->bom = kBom;
        start = 3;
    } else if (bytes.compare(0, 2, kBom16) == 0) {
        if (bytes.size() % 2 != 0) return false;  // not whole code units
        doc->bom = kBom16;
        doc->utf16 = true;
        decoded = DecodeUtf16(bytes, 2);
        text = &decoded;
    }
    const std::vector<RegLine> lines = SplitLines(*text, text == &bytes ? start : 0);
    if (lines.empty()) return false;
    const std::string header = TrimRight(lines[0].text);
    if (header != kHeader5 && header != kHeader4) return false;
    doc->entries.push_back(OneLineEntry(RegEntryKind::Header, lines[0]));
    if (!lines[0].eol.empty()) doc->eol = lines[0].eol;

    for (size_t i = 1; i < lines.size(); ++i) {
        const std::string& line = lines[i].text;
        const size_t at = SkipBlanks(line, 0);
        if (at < line.size() && line[at] == '[') {
            doc->entries.push_back(ParseSection(lines[i]));
        } else if (at < line.size() && (line[at] == '"' || line[at] == '@')) {
            RegEntry value;
            size_t index = i;
            if (ParseValue(lines, &index, &value)) {
                doc->entries.push_back(std::move(value));
                i = index;
            } else {
                doc->entries.push_back(OneLineEntry(RegEntryKind::Other, lines[i]));  // kept, means nothing
            }
        } else {
            doc->entries.push_back(OneLineEntry(RegEntryKind::Other, lines[i]));  // blank, comment or unknown
        }
    }
    return true;
}

bool EncodeRegDocument(const RegDocument& doc, std::string* bytes) {
    std::string text;
    for (const RegEntry& entry : doc.entries) {
        for (const RegLine& line : entry.lines) {
            text += line.text;
            text += line.eol;
        }
    }
    *bytes = doc.bom;
    if (!doc.utf16) {
        *bytes += text;
        return true;
    }
    return EncodeUtf16(text, bytes);
}

std::string SerializeRegDocument(const RegDocument& doc) {
    std::string bytes;
    return EncodeRegDocument(doc, &bytes) ? bytes : std::string();
}

bool RegKeyExists(const RegDocument& doc, const std::string& keyPath) {
    return KeyExistsFolded(doc, FoldRegName(keyPath));
}

RegValues RegKeyValues(const RegDocument& doc, const std::string& keyPath) {
    const std::string keyFolded = FoldRegName(keyPath);
    RegValues values;
    bool inKey = false;
    for (const RegEntry& entry : doc.entries) {
        if (entry.kind == RegEntryKind::Section) inKey = SectionOf(entry, keyFolded);
        if (!inKey || entry.kind != RegEntryKind::Value) continue;
        if (entry.deleted) {
            values.erase(entry.nameFolded);
        } else {
            values[entry.nameFolded] = entry.bytes;
        }
    }
    return values;
}

bool ApplyDwordChanges(RegDocument* doc, const std::string& keyPath, const RegDwordChanges& changes) {
    std::vector<RegEntry>& entries = doc->entries;
    const std::string keyFolded = FoldRegName(keyPath);
    bool changed = false;

    // The key's last section, or a new one at the end.
    size_t section = entries.size();
    for (size_t i = 0; i < entries.size(); ++i) {
        if (SectionOf(entries[i], keyFolded)) section = i;
    }
    if (section == entries.size() && (!changes.empty() || !KeyExistsFolded(*doc, keyFolded))) {
        EndLine(&entries.back(), doc->eol);
        const RegLine& last = entries.back().lines.back();
        // The blank line that sets a new section apart would complete a value
        // cut off after a "\"; the section line itself never can.
        if ((entries.back().kind != RegEntryKind::Other || !OnlyBlanksFrom(last.text, 0)) && !Continues(entries.back())) {
            entries.push_back(OneLineEntry(RegEntryKind::Other, RegLine{"", doc->eol}));
        }
        RegEntry entry =
            OneLineEntry(RegEntryKind::Section, RegLine{std::string("[") + kRoot + keyPath + "]", doc->eol});
        entry.ours = true;
        entry.keyFolded = keyFolded;
        entries.push_back(std::move(entry));
        section = entries.size() - 1;
        changed = true;
    }

    for (const auto& change : changes) {
        const std::string nameFolded = FoldRegName(change.first);
        // The value's last definition in any of the key's sections.
        size_t at = entries.size();
        bool inKey = false;
        for (size_t i = 0; i < entries.size(); ++i) {
            const RegEntry& entry = entries[i];
            if (entry.kind == RegEntryKind::Section) inKey = SectionOf(entry, keyFolded);
            if (inKey && entry.kind == RegEntryKind::Value && entry.nameFolded == nameFolded) at = i;
        }
        if (at < entries.size()) {
            RegEntry& old = entries[at];
            if (!old.deleted && old.isDword && old.dword == change.second) continue;  // already so
            old = DwordEntry(old.name, change.second, old.lines.back().eol);
        } else {
            // After the last line of the section that is neither blank nor a
            // comment (the section line at least).
            size_t after = section;
            for (size_t i = section + 1; i < entries.size() && entries[i].kind != RegEntryKind::Section; ++i) {
                if (!IsBlankOrComment(entries[i])) after = i;
            }
            EndLine(&entries[after], doc->eol);
            entries.insert(entries.begin() + long(after + 1), DwordEntry(change.first, change.second, doc->eol));
        }
        changed = true;
    }
    return changed;
}

}  // namespace vitrelle::regfile
