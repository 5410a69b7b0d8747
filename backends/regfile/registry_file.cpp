// RegistryFile: the registry as a file in the registry editor's export
// format. See registry_file.h for what is read, what is written and what is
// refused, and registry_text.h for the text itself.
#include "backends/regfile/registry_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "backends/regfile/registry_text.h"
#include "system/atomic_file.h"
#include "system/file_input.h"
#include "system/home_folder.h"

namespace vitrelle::regfile {

namespace {

// ---------------------------------------------------------------------------
// Files.

std::string SystemMessage(int error) { return std::strerror(error); }

// The file the path finally names: the path itself, or for a symlink the
// target it resolves to. False for a link that dangles or loops.
bool ResolveTarget(const std::string& path, std::string* target, std::string* why) {
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
        *target = path;
        return true;
    }
    char resolved[PATH_MAX];
    if (realpath(path.c_str(), resolved) == nullptr) {
        const int error = errno;
        *why = path + ": " +
               (error == ENOENT ? std::string("a symbolic link to a file that does not exist")
                                : error == ELOOP ? std::string("a symbolic link that loops") : SystemMessage(error));
        return false;
    }
    *target = resolved;
    return true;
}

// What the store's path holds now: the file it finally names, that file's
// mode (0 when there is none) and its text, a header only for a missing or
// empty file. False with the reason when the link dangles or loops, or the
// file is unusable (unreadable, not regular, too big, not a settings file).
bool ReadStore(const std::string& path, std::string* target, mode_t* mode, RegDocument* doc, std::string* why) {
    *mode = 0;
    if (path.empty()) {
        *why = "no settings file: no home folder was found";
        return false;
    }
    if (!ResolveTarget(path, target, why)) return false;
    system::InputFile file;
    std::string bytes;
    if (file.Open(target->c_str())) {
        *mode = mode_t(file.Mode());
        file.ReadAll(RegistryFile::kMaxFileBytes, &bytes);
    }
    switch (file.Error()) {
    case system::InputError::None:
        break;
    case system::InputError::Missing:
        *doc = NewRegDocument();  // nothing to keep
        return true;
    case system::InputError::NotRegular:
        *why = *target + ": not a regular file, so it is left as it is";
        return false;
    case system::InputError::TooBig:
        *why = *target + ": larger than 1 MiB, so it is left as it is";
        return false;
    case system::InputError::Unreadable:
        *why = *target + ": cannot be read: " + SystemMessage(file.SystemError());
        return false;
    }
    if (bytes.empty()) {
        *doc = NewRegDocument();
        return true;
    }
    if (!ParseRegDocument(bytes, doc)) {
        *why = *target +
               ": not a settings file (its first line is not \"Windows Registry Editor Version 5.00\"), so it is "
               "left as it is";
        return false;
    }
    return true;
}

// Replaces the store's file with `bytes`, keeping `mode`'s permission bits
// (0600 for a new file, mode 0). False with the reason when it cannot.
bool WriteStore(const std::string& target, const std::string& bytes, mode_t mode, std::string* why) {
    system::ReplaceOptions options;
    options.makeFolders = true;
    if (mode != 0) options.mode = mode & 0777;
    system::ReplaceFailure failure;
    if (system::ReplaceFileAtomically(target, bytes, options, &failure)) return true;
    const std::string folder = system::FolderOf(target);
    std::string what;
    switch (failure.step) {
    case system::ReplaceStep::MakeFolder: what = "cannot make the folder " + folder; break;
    case system::ReplaceStep::OpenFolder: what = "cannot open the folder " + folder; break;
    case system::ReplaceStep::MakeTemporary: what = "cannot make a temporary file in " + folder; break;
    case system::ReplaceStep::Write: what = "cannot write the new file"; break;
    case system::ReplaceStep::Link: what = "cannot link the new file into " + folder; break;
    case system::ReplaceStep::Rename:
    case system::ReplaceStep::None: what = "cannot replace the file"; break;
    }
    *why = target + ": " + what + ": " + SystemMessage(failure.error);
    return false;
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
        const std::string home = system::AbsoluteHomeFolder();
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
    if (key == nullptr || !ValidRegKeyPath(path)) {
        lastError_ = path_ + ": not a key name: " + (path != nullptr ? path : "(none)");
        return false;
    }
    std::string target;
    mode_t mode = 0;
    RegDocument doc;
    // An unusable file holds no keys and is never rewritten.
    if (!ReadStore(path_, &target, &mode, &doc, &lastError_)) return false;
    Key opened;
    opened.path = path;
    if (RegKeyExists(doc, opened.path)) {
        opened.values = RegKeyValues(doc, opened.path);
    } else if (create) {
        opened.created = true;
    } else {
        lastError_ = target + ": no key HKEY_CURRENT_USER\\" + opened.path;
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
    const auto value = found->second.values.find(FoldRegName(name != nullptr ? name : ""));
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
    if (found == keys_.end()) {
        lastError_ = path_ + ": a key that is not open";
        return false;
    }
    const std::string spelled = name != nullptr ? name : "";
    if (!ValidRegValueName(spelled.c_str())) {
        lastError_ = path_ + ": a value name with a line break";
        return false;
    }
    Key& open = found->second;
    const std::string folded = FoldRegName(spelled);
    open.values[folded] = DwordBytes(value);
    for (auto& change : open.changes) {
        if (FoldRegName(change.first) == folded) {
            change.second = value;
            return true;
        }
    }
    open.changes.emplace_back(spelled, value);
    return true;
}

bool RegistryFile::CloseKey(shell::RegistryKey key) {
    const auto found = keys_.find(key);
    if (found == keys_.end()) {
        lastError_ = path_ + ": a key that is not open";
        return false;
    }
    const Key closing = std::move(found->second);
    keys_.erase(found);
    if (!closing.created && closing.changes.empty()) return true;
    return Commit(closing);
}

// Applies the key's changes to the file as it is now and stores it.
bool RegistryFile::Commit(const Key& key) {
    std::string target;
    mode_t mode = 0;
    RegDocument doc;
    if (!ReadStore(path_, &target, &mode, &doc, &lastError_)) return false;
    if (!ApplyDwordChanges(&doc, key.path, key.changes)) return true;  // nothing changes
    // mode is 0 when there was no file to take it from. A file that its
    // owner may not write was made read-only on purpose: it stays.
    if (mode != 0 && (mode & S_IWUSR) == 0) {
        lastError_ = target + ": the file is read-only, so it is left as it is";
        return false;
    }
    std::string bytes;
    if (!EncodeRegDocument(doc, &bytes)) {
        lastError_ = target + ": a name that a UTF-16 file cannot hold";
        return false;
    }
    if (bytes.size() > kMaxFileBytes) {  // it could never be read back
        lastError_ = target + ": the settings would make it larger than 1 MiB, so it is left as it is";
        return false;
    }
    return WriteStore(target, bytes, mode, &lastError_);
}

}  // namespace vitrelle::regfile
