// The text of the registry editor's export format: a file's bytes parsed
// into entries that keep every byte, the values of a key, and a key's dword
// values changed in place. Pure: no files, no state.
//
// The text is UTF-8 (or ASCII), with an optional UTF-8 BOM, or UTF-16LE with
// its BOM as the registry editors write it (then decoded for parsing and
// encoded again when written, so it keeps its encoding). Its first line
// must be "Windows Registry Editor Version 5.00" or "REGEDIT4", with LF or
// CRLF line ends; text without it is not a registry file, nor is a UTF-16
// file of an odd number of bytes. After it, each line that cannot be parsed
// is kept byte for byte and means nothing.
//
// What is understood: "[HKEY_CURRENT_USER\path]" section lines (other hives
// and "[-...]" deletion sections are kept and never match), and under them
// "Name"=value or @=value (the unnamed value) with value one of
//   dword:XXXXXXXX         1 to 8 hex digits, stored as 4 bytes little-endian
//   hex:aa,bb,...          REG_BINARY, any length, "\" continues a line
//   hex(N):aa,bb,...       the same bytes for type N (hex(b) is a QWORD)
//   "text"                 the bytes of the text plus a NUL (\\ and \" escapes)
//   -                      the value is deleted (absent)
// Names and escapes in value names follow the string rules. Key and value
// names compare case-insensitively for ASCII letters, other bytes exactly.
// A key exists when it has a section or a section lies below it. When a key
// or value appears more than once, the last one counts.
//
// Changing a key's dwords: every byte that is not one of the changed values
// stays as it was, line ends included; a changed value line becomes
// "Name"=dword:xxxxxxxx in place (keeping the file's spelling of the name),
// a new value goes after the last line of its key's last section that is
// neither blank nor a comment, a new section (after one blank line) goes at
// the end, all with the file's line end (that of its first line; LF for a
// new document). A value already stored as the same dword is not touched.
// A kept line that means nothing keeps meaning nothing: a last line without
// a line end that ends in a lone CR gets CR LF (LF alone would turn the two
// into one line end), and no blank line is put after a last line that ends
// in a "\" continuation (it would complete the value; a section or value
// line after it never can).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace vitrelle::regfile {

// One physical line.
struct RegLine {
    std::string text;  // without the line end
    std::string eol;   // "\r\n", "\n", or "" for a last line without one
};

enum class RegEntryKind { Header, Section, Value, Other };

// One logical line: a value continued with "\" owns all its physical lines.
struct RegEntry {
    RegEntryKind kind = RegEntryKind::Other;
    std::vector<RegLine> lines;
    // Section: whether it names a key below HKEY_CURRENT_USER, and which
    // (case folded).
    bool ours = false;
    std::string keyFolded;
    // Value.
    std::string name;  // as spelled in the file, unescaped; "" for @
    std::string nameFolded;
    bool deleted = false;
    std::vector<uint8_t> bytes;
    bool isDword = false;
    uint32_t dword = 0;
};

struct RegDocument {
    std::string bom;                // as in the file: "", UTF-8's or UTF-16LE's
    bool utf16 = false;             // the file is UTF-16LE; lines hold its text as UTF-8
    std::vector<RegEntry> entries;  // the header first
    std::string eol = "\n";         // for lines added
};

// A key's values by case-folded name.
using RegValues = std::map<std::string, std::vector<uint8_t>>;
// Dwords to set: value name as the caller spells it, and the value.
using RegDwordChanges = std::vector<std::pair<std::string, uint32_t>>;

// The ASCII case folding names compare under.
std::string FoldRegName(const std::string& name);

// A key path below HKEY_CURRENT_USER as a caller gives it: segments
// separated by '\', none empty, no line breaks (which would break the file).
bool ValidRegKeyPath(const char* path);
// A value name without line breaks.
bool ValidRegValueName(const char* name);

// The 4 bytes of a dword, little-endian.
std::vector<uint8_t> DwordBytes(uint32_t value);

// "Name"=dword:xxxxxxxx with the name quoted, or @=... for "".
std::string FormatDwordLine(const std::string& name, uint32_t value);

// A document of only the header, with LF line ends.
RegDocument NewRegDocument();

// Parses a file's bytes into *doc. False when the first line is not a
// header, as for an empty text; *doc then means nothing.
bool ParseRegDocument(const std::string& bytes, RegDocument* doc);

// The bytes of the document, in its encoding: those parsed, with any changes
// made since. False when a UTF-16 document holds text that is not UTF-8 (a
// caller's name), which it cannot store.
bool EncodeRegDocument(const RegDocument& doc, std::string* bytes);
// The same, or "" where EncodeRegDocument fails.
std::string SerializeRegDocument(const RegDocument& doc);

bool RegKeyExists(const RegDocument& doc, const std::string& keyPath);
RegValues RegKeyValues(const RegDocument& doc, const std::string& keyPath);

// Makes the key exist and gives it the dwords, in a document from
// NewRegDocument or ParseRegDocument, keyPath and names having passed
// ValidRegKeyPath and ValidRegValueName. False when the document is left as
// it was (the key exists and every value already is that dword).
bool ApplyDwordChanges(RegDocument* doc, const std::string& keyPath, const RegDwordChanges& changes);

}  // namespace vitrelle::regfile
