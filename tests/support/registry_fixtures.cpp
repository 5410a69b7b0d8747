/*
 * Builds registry file contents and pairs them with the settings a reader should get from them.
 * The table's texts are joined from the shared header and section lines, then passed through
 * ToCrlf and Utf16 where a case needs the line ends or encoding of a real export. Line ends have
 * to be converted before the encoding, because ToCrlf works on single bytes and would break up
 * UTF-16 units.
 */
#include "tests/support/registry_fixtures.h"

#include <iconv.h>

#include <stdexcept>

namespace vitrelle::test {

// Puts a CR before every LF without looking at what precedes it, so the input must have plain LF
// ends: "a\n" becomes "a\r\n", but "a\r\n" would become "a\r\r\n".
std::string ToCrlf(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// Through the C library's converter, so that the fixtures do not share the
// store's own encoder.
std::string Utf16Units(const std::string& text) {
    // Naming the byte order keeps iconv from writing a BOM of its own; Utf16 adds it where one is
    // wanted.
    const iconv_t converter = iconv_open("UTF-16LE", "UTF-8");
    if (converter == iconv_t(-1)) throw std::runtime_error("no UTF-8 to UTF-16LE converter");
    // Four bytes of room per input byte is more than enough: one ASCII byte becomes two, and a
    // four-byte character becomes a surrogate pair of four.
    std::string in = text, out(text.size() * 4, '\0');
    char* from = in.data();
    char* to = out.data();
    size_t fromLeft = in.size(), toLeft = out.size();
    // iconv advances both pointers and lowers both counts, so afterwards toLeft is the unused part
    // of the output.
    const size_t converted = iconv(converter, &from, &fromLeft, &to, &toLeft);
    iconv_close(converter);
    // Malformed or cut-off UTF-8 throws, so a broken fixture cannot pass for a case about broken
    // files. The converter is already closed by then and does not leak.
    if (converted == size_t(-1) || fromLeft != 0) throw std::runtime_error("not UTF-8: " + text);
    // For "ab" the buffer has 8 bytes and 4 stay unused, so 4 are kept.
    out.resize(out.size() - toLeft);
    return out;
}

std::string Utf16(const std::string& text) { return "\xFF\xFE" + Utf16Units(text); }

// GoogleTest finds this overload by its argument's type and prints the label alone, which keeps
// the NULs and BOMs of the contents out of the test output.
void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.label; }

// Expected values stand in the order of Values: password delay, mouse threshold, mirrors, scope
// types. Four-byte data is taken as a little-endian number whatever its notation: hex:2a,01,00,00
// gives 0x012a, and the string "abc" with its closing NUL gives 0x00636261, while "abcd" makes
// five bytes and is ignored. The mouse threshold is signed, so ffffffd8 means -40. A value that is
// malformed or of the wrong size leaves the default or an earlier good value standing, and
// "UseMirrors"=- brings the default back.
const std::vector<ReadCase>& ReadCases() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid; kHeader, kSystem and kOwn must be initialised by then. Strings with embedded NULs are
    // given an explicit length, such as the 11 bytes of the binary line, because a plain literal
    // would end at the first NUL. A missing file is nullopt and an empty one is an empty string:
    // both expect the defaults, but they are separate cases.
    static const std::vector<ReadCase> cases = {
        {"missing_file", std::nullopt, kDefaults},
        {"empty_file", std::string(), kDefaults},
        {"header_only", kHeader, kDefaults},
        {"all_four", kHeader + "\n" + kSystem + "\"Password Delay\"=dword:0000003c\n\"Mouse Threshold\"=dword:00000064\n\n" +
                         kOwn + "\"UseMirrors\"=dword:00000000\n\"ScopeTypes\"=dword:00000003\n",
         {60, 100, 0, 3}},
        {"only_password_delay", kHeader + "\n" + kSystem + "\"Password Delay\"=dword:00000078\n", {120, 50, 1, 7}},
        {"eight_byte_qword_ignored",
         kHeader + "\n" + kSystem + "\"Password Delay\"=hex(b):05,00,00,00,00,00,00,00\n" +
             "\"Mouse Threshold\"=dword:00000014\n",
         {15, 20, 1, 7}},
        {"eight_byte_binary_ignored", kHeader + "\n" + kOwn + "\"ScopeTypes\"=hex:01,00,00,00,00,00,00,00\n", kDefaults},
        {"two_byte_value_ignored", kHeader + "\n" + kSystem + "\"Mouse Threshold\"=hex:05,00\n", kDefaults},
        {"use_mirrors_missing", kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000002\n", {15, 50, 1, 2}},
        {"mask_zero_kept", kHeader + "\n" + kOwn + "\"UseMirrors\"=dword:00000000\n\"ScopeTypes\"=dword:00000000\n",
         {15, 50, 0, 0}},
        {"mask_used_whole", kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:ffff00f1\n", {15, 50, 1, 0xffff00f1u}},
        {"negative_mouse_threshold", kHeader + "\n" + kSystem + "\"Mouse Threshold\"=dword:ffffffd8\n", {15, -40, 1, 7}},
        {"four_byte_binary_taken", kHeader + "\n" + kSystem + "\"Mouse Threshold\"=hex:2a,00,00,00\n", {15, 42, 1, 7}},
        {"binary_with_continuation",
         kHeader + "\n" + kSystem + "\"Password Delay\"=hex:2a,\\\n  01,\\\n  00,00\n\"Mouse Threshold\"=dword:00000007\n",
         {0x012a, 7, 1, 7}},
        {"three_character_string_is_four_bytes", kHeader + "\n" + kOwn + "\"ScopeTypes\"=\"abc\"\n",
         {15, 50, 1, 0x00636261u}},
        {"longer_string_ignored", kHeader + "\n" + kOwn + "\"ScopeTypes\"=\"abcd\"\n", kDefaults},
        {"short_dword_digits", kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:1f\n", {15, 50, 1, 31}},
        {"garbage_lines",
         kHeader + "\n" + "this is not a registry line\n" + kSystem + "\"Password Delay\"=dword:zz\n" +
             "\"Mouse Threshold\"=dword:000000090\n" + "Password Delay=dword:00000001\n" + "\"Password Delay\"\n" +
             "\"Mouse Threshold\"=qword:00000001\n" + "\"Unterminated=dword:00000001\n" + "=dword:00000001\n" +
             std::string("\0\x01\xff binary\n", 11) + "\"Password Delay\"=dword:00000021\n" + kOwn +
             "\"UseMirrors\"=hex:zz,00,00,00\n" + "\"ScopeTypes\"=hex:01,00,00,00,\n" + "\"ScopeTypes\"=hex:01,\\\n",
         {33, 50, 1, 7}},
        {"crlf_line_ends",
         ToCrlf(kHeader + "\n" + kSystem + "\"Password Delay\"=dword:00000005\n\"Mouse Threshold\"=hex:09,\\\n  00,00,00\n\n" +
                kOwn + "\"UseMirrors\"=dword:00000000\n\"ScopeTypes\"=dword:00000001\n"),
         {5, 9, 0, 1}},
        {"bom_and_regedit4", "\xEF\xBB\xBF" "REGEDIT4\r\n\r\n" + ToCrlf(kOwn) + "\"ScopeTypes\"=dword:00000004\r\n",
         {15, 50, 1, 4}},
        {"no_final_line_end", kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000006", {15, 50, 1, 6}},
        {"names_compare_without_case",
         kHeader + "\n[hkey_current_user\\SOFTWARE\\ostrel\\GleamWork]\n\"usemirrors\"=dword:00000000\n" +
             "\"SCOPETYPES\"=dword:00000002\n",
         {15, 50, 0, 2}},
        {"last_definition_counts",
         kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000001\n\"UseMirrors\"=dword:00000000\n\n" + kOwn +
             "\"ScopeTypes\"=dword:00000002\n\"UseMirrors\"=-\n",
         {15, 50, 1, 2}},
        {"other_hives_and_deleted_sections_ignored",
         kHeader + "\n[HKEY_LOCAL_MACHINE\\Software\\Ostrel\\Gleamwork]\n\"ScopeTypes\"=dword:00000001\n" +
             "[-HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork]\n\"UseMirrors\"=dword:00000000\n",
         kDefaults},
        {"values_outside_any_section_ignored", kHeader + "\"ScopeTypes\"=dword:00000001\n", kDefaults},
        {"comments_and_blanks", kHeader + "; a comment\n\n   \n" + kOwn + "; \"ScopeTypes\"=dword:00000001\n" +
                                    "  \"ScopeTypes\" = dword:00000003  \n",
         {15, 50, 1, 3}},
        {"bad_header_means_no_keys", "Windows Registry Editor Version 4.00\n\n" + kOwn + "\"ScopeTypes\"=dword:00000001\n",
         kDefaults},
        {"utf16_file_is_unusable", std::string("\xff\xfeW\0i\0n\0\n\0", 10) + kOwn, kDefaults},
        {"header_not_first", "\n" + kHeader + kOwn + "\"ScopeTypes\"=dword:00000001\n", kDefaults},
        // What the registry editors export: UTF-16LE with a BOM and CRLF.
        {"utf16_export",
         Utf16(ToCrlf(kHeader + "\n" + kSystem + "\"Mouse Threshold\"=dword:00000021\n\n" + kOwn +
                      "\"UseMirrors\"=dword:00000000\n\"ScopeTypes\"=dword:00000005\n")),
         {15, 33, 0, 5}},
        {"utf16_beyond_ascii",
         Utf16(ToCrlf(kHeader + "\n[HKEY_CURRENT_USER\\Software\\Ostrel\\Gleamwork\\Fotos \u00fcber \u2728]\n" +
                      "\"ScopeTypes\"=dword:00000001\n\n" + kOwn + "\"Titel \u00e4\u00f6\"=\"Kaleidoskop \U0001F308\"\n" +
                      "\"ScopeTypes\"=dword:00000006\n")),
         {15, 50, 1, 6}},
        {"utf16_odd_length_is_unusable",
         Utf16(ToCrlf(kHeader + "\n" + kOwn + "\"ScopeTypes\"=dword:00000001\n")) + std::string(1, '\0'), kDefaults},
        // A value cut off after a "\\" or ending in a lone CR means nothing.
        {"cut_off_continuation", kHeader + "\n" + kSystem + "\"Mouse Threshold\"=hex:0a,00,00,00\\\n", kDefaults},
        {"lone_cr_at_the_end", kHeader + "\n" + kSystem + "\"Mouse Threshold\"=dword:0000000a\r", kDefaults},
    };
    return cases;
}

}  // namespace vitrelle::test
