// The shell's settings store on Linux: the keys under HKEY_CURRENT_USER kept
// in one text file in the registry editor's export format (registry_text.h
// says what of the text is understood and how a change is written into it).
//
//   Windows Registry Editor Version 5.00
//
//   [HKEY_CURRENT_USER\Software\Ostrel\Gleamwork]
//   "UseMirrors"=dword:00000001
//   "ScopeTypes"=dword:00000007
//
// Reading. The file is read through InputFile (system/file_input.h): opened
// without blocking and only when it is a regular file of at most
// kMaxFileBytes; a FIFO, device, directory, socket or oversized file is
// never read. It may be UTF-8 or UTF-16LE with a BOM, as the registry
// editors export it, and is written back in the encoding it came in. A file
// that is missing (or empty) holds no keys. A file that cannot be read, is
// not a regular file, is too big, or whose first line is not a header is
// *unusable*: it holds no keys for lookups and is never rewritten, so
// CreateKey fails on it and nothing of the user's is lost; LastError says
// so. Inside a usable file, each line that cannot be parsed is kept byte for
// byte and means nothing.
//
// Writing. SetDword changes the open key only; CloseKey of a key that was
// changed or created reads the file again, applies the key's changes to
// what is there now, and replaces the file atomically (a temporary file in
// the same folder, fsync, rename, fsync of the folder). Missing folders are
// made with mode 0700, a new file gets mode 0600, an old file keeps its
// mode. A file whose owner may not write it (mode 0400, say) is never
// replaced: CloseKey fails. Every byte of the file that is not one of the
// changed values stays as it was, line ends included (registry_text.h says
// where changed and new lines go). A value already stored as the same dword
// is not touched, and nothing is written when nothing changes. Any failure
// (full disk, read-only folder, a file that cannot be replaced) makes
// CloseKey return false with the reason in LastError, removes the temporary
// file and leaves the old file whole. A writer killed half-way may leave its
// temporary file (".registry.reg.XXXXXX"); writers lock theirs, and each
// write first removes those that no live writer holds.
//
// Symbolic links: when the path itself is a symlink the write goes through
// to the file it finally names (the temporary file is made in that file's
// folder and renamed over it), so a settings file kept elsewhere and linked
// in stays linked. A link that names nothing (dangling) or loops is refused:
// no file is created through it.
//
// Not shared between processes beyond the atomic rename: two programs that
// write at the same moment may lose one of the writes, never the file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "shell/registry.h"

namespace vitrelle::regfile {

// $XDG_CONFIG_HOME/vitrelle/registry.reg when XDG_CONFIG_HOME is an absolute
// path; otherwise $HOME/.config/vitrelle/registry.reg, with HOME (when unset,
// empty or relative) taken from the password database. Empty when no home
// folder can be found; a RegistryFile on an empty path holds no keys and
// stores nothing.
std::string DefaultRegistryPath();

class RegistryFile : public shell::Registry {
public:
    // A larger file is refused unread, and a write that would make one fails.
    static constexpr size_t kMaxFileBytes = size_t(1) << 20;

    explicit RegistryFile(std::string path);
    ~RegistryFile() override;
    RegistryFile(const RegistryFile&) = delete;
    RegistryFile& operator=(const RegistryFile&) = delete;

    bool OpenKey(const char* path, shell::RegistryKey* key) override;
    bool CreateKey(const char* path, shell::RegistryKey* key) override;
    // data may be null to ask only for the length.
    bool QueryValue(shell::RegistryKey key, const char* name, uint8_t* data, uint32_t* size) override;
    bool SetDword(shell::RegistryKey key, const char* name, uint32_t value) override;
    bool CloseKey(shell::RegistryKey key) override;
    // "<file>: <cause>", e.g. ".../registry.reg: the file is read-only, so it
    // is left as it is".
    std::string LastError() const override { return lastError_; }

private:
    struct Key {
        std::string path;  // as the caller spelled it, validated
        // Values of the key when it was opened, by lower-case name.
        std::map<std::string, std::vector<uint8_t>> values;
        // Values set since, in the order first set: name as spelled, value.
        std::vector<std::pair<std::string, uint32_t>> changes;
        bool created = false;  // the key had no section when opened
    };

    bool Open(const char* path, bool create, shell::RegistryKey* key);
    bool Commit(const Key& key);

    std::string path_;
    std::string lastError_;
    std::map<shell::RegistryKey, Key> keys_;
    shell::RegistryKey nextKey_ = 1;
};

}  // namespace vitrelle::regfile
