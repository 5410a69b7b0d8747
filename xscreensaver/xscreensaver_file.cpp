// The daemon's files on disk: the user's ~/.xscreensaver found, read with
// care and replaced atomically with the Vitrelle entry added. See
// xscreensaver_file.h.
#include "xscreensaver/xscreensaver_file.h"

#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "system/atomic_file.h"
#include "system/file_input.h"
#include "system/home_folder.h"
#include "xscreensaver/xscreensaver_programs.h"

namespace vitrelle::xscreensaver {

namespace {

// Missing is kept apart from Refused because a user file that does not exist can be made new,
// while one that cannot be read must be left alone.
enum class ReadStatus { Missing, Read, Refused };

// What a replacement keeps of the file it replaces.
struct OldFile {
    // The mode as the file system gives it, file type bits included; ReplaceResourceFile masks
    // those off.
    mode_t mode = 0;
    time_t modified = 0;
};

// The bytes of a regular file of at most the cap, opened without blocking;
// *why says what is wrong with anything else.
ReadStatus ReadResourceFile(const std::string& path, std::string* bytes, OldFile* old, std::string* why) {
    system::InputFile file;
    if (!file.Open(path.c_str()) || !file.ReadAll(kMaxResourceFileBytes, bytes)) {
        const int error = file.SystemError();
        // Only a plain "no such file" counts as missing, and it leaves *why empty, which
        // AddToXScreenSaver relies on when it words its message.
        if (file.Error() == system::InputError::Missing && error == ENOENT) return ReadStatus::Missing;
        if (file.Error() == system::InputError::TooBig) {
            *why = "it is larger than 1 MiB";
        } else if (file.Error() == system::InputError::NotRegular && error == 0) {
            *why = "it is not a regular file";
        } else {
            *why = std::strerror(error);  // a folder on the way that is a file, a loop of links, no permission
        }
        return ReadStatus::Refused;
    }
    // Filled only once the whole file has been read; a missing file leaves the defaults.
    old->mode = mode_t(file.Mode());
    old->modified = time_t(file.ModifiedSeconds());
    if (bytes->find('\0') != std::string::npos) {
        *why = "it holds NUL bytes, so it is not a settings file";
        // *bytes already holds the content at this point, so callers must go by the status and not
        // by whether the text is empty.
        return ReadStatus::Refused;
    }
    return ReadStatus::Read;
}

// Replaces the file whole, keeping the old file's mode (a new one gets 0644
// less the umask). The daemon sees a change by the modification time in
// whole seconds, so the new file's is later than the old one's.
bool ReplaceResourceFile(const std::string& target, const std::string& bytes, const OldFile* old,
                         std::string* why) {
    system::ReplaceOptions options;
    if (old != nullptr) {
        // Keeps the permission, set-id and sticky bits and drops the file type: 0100600 becomes
        // 0600.
        options.mode = old->mode & 07777;
        options.laterThan = old->modified;
    } else {
        // umask can be read only by setting it, so it is set to 0 and put back at once. It belongs
        // to the whole process, so no other thread should create files in between. A umask of 022
        // gives 0644, and 077 gives 0600.
        const mode_t mask = umask(0);
        umask(mask);
        options.mode = 0644 & ~mask;
    }
    system::ReplaceFailure failure;
    if (system::ReplaceFileAtomically(target, bytes, options, &failure)) return true;
    // The failed step picks the wording, and the error number saved with it gives the cause.
    const std::string cause = std::strerror(failure.error);
    switch (failure.step) {
    case system::ReplaceStep::MakeFolder:
    case system::ReplaceStep::OpenFolder:
    case system::ReplaceStep::MakeTemporary:
        *why = "cannot make a temporary file in " + system::FolderOf(target) + ": " + cause;
        break;
    case system::ReplaceStep::Write:
    case system::ReplaceStep::Link:
        *why = "cannot write the temporary file: " + cause;
        break;
    case system::ReplaceStep::Rename:
    case system::ReplaceStep::None:
        *why = "cannot put the new file in place: " + cause;
        break;
    }
    return false;
}

// The absolute path with links resolved, or empty when it cannot be resolved. Two names of one
// program reached through links thus compare equal as strings.
std::string RealPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : std::string();
}

const char* const kPickIt =
    "xscreensaver and xscreensaver-settings read the file again when it changes:\n"
    "choose \"Vitrelle screen saver\" in xscreensaver-settings.\n";

}  // namespace

std::string XScreenSaverUserFile() {
    std::string home = system::AbsoluteHomeFolder();
    if (home.empty()) return std::string();
    // Without this test a home of "/" would give "//.xscreensaver".
    if (home.back() != '/') home += '/';
    return home + ".xscreensaver";
}

// Gives the short "vitrelle --root" when the first executable vitrelle on the search path is this
// very program, otherwise its full path. An empty result means failure, with the reason in
// *message.
std::string DaemonCommandForSelf(std::string* message) {
    const std::string self = RealPath("/proc/self/exe");
    if (self.empty()) {
        *message = "cannot tell where this program is";
        return std::string();
    }
    // The daemon looks in its hacks folder first, then on PATH.
    std::string path = std::string(kXScreenSaverHacksDir) + ":";
    // This is the PATH of the present process, added after the hacks folder to keep the order of
    // the search.
    if (const char* env = std::getenv("PATH"); env != nullptr) path += env;
    // For "/a:/b" at goes 0, 3, 6: the last part has no colon, so colon becomes the size 5 and the
    // next start lies past the end, which stops the loop.
    for (size_t at = 0; at <= path.size();) {
        size_t colon = path.find(':', at);
        if (colon == std::string::npos) colon = path.size();
        const std::string dir = path.substr(at, colon - at);
        at = colon + 1;
        // Empty and relative entries depend on the current folder, so they cannot tell which
        // program would be found elsewhere.
        if (dir.empty() || dir[0] != '/') continue;
        const std::string candidate = dir + "/vitrelle";
        if (access(candidate.c_str(), X_OK) != 0) continue;
        if (RealPath(candidate) == self) return "vitrelle --root";
        break;  // the daemon would run another vitrelle: name this one in full
    }
    for (char c : self) {
        // Only the full path needs this check; the short command has no unusual characters. A
        // blank, as in "/opt/my apps/vitrelle", is refused. The cast keeps isalnum defined for
        // bytes above 0x7f.
        if (!(std::isalnum((unsigned char)c) || std::strchr("/._+-", c) != nullptr)) {
            *message = "the path " + self + " holds characters that the daemon's command line would split";
            return std::string();
        }
    }
    return self + " --root";
}

// Returns an exit status: 0 when the entry was added or is already there, 1 when nothing was
// changed. *message is set in each case. All checks come before the one write at the end, so a
// refusal up to then leaves the disk untouched.
int AddToXScreenSaver(const std::string& userFile, const std::string& systemFile, const std::string& command,
                      std::string* message) {
    if (userFile.empty()) {
        *message = "vitrelle: no home folder, so no ~/.xscreensaver to add to\n";
        return 1;
    }
    // Returns 1 so that a refusal is a single return statement. It names the path the user knows,
    // even when a link leads elsewhere.
    const auto refuse = [&](const std::string& why) {
        *message = "vitrelle: " + userFile + " is not changed: " + why + "\n";
        return 1;
    };
    // A link is followed to the file it names, which is then replaced.
    std::string target = userFile;
    struct stat link;
    // lstat looks at the link itself, where stat would already follow it. Replacing userFile
    // directly would put a plain file where the link was. If nothing is there, the read below
    // reports it as missing.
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
    // A failure here does not end the work: the user's file may be enough, and AddVitrelleEntry
    // answers NeedsSystemList when it is not.
    const bool haveSystem = ReadResourceFile(systemFile, &system, &systemInfo, &systemWhy) == ReadStatus::Read;

    // Null means that there is no such file, which is different from an empty one: that is passed
    // as an empty string.
    const AddResult added = AddVitrelleEntry(exists ? &user : nullptr, haveSystem ? &system : nullptr, command);
    switch (added.outcome) {
        case AddOutcome::AlreadyThere:
            *message = std::string("\"") + kVitrelleEntryName + "\" is already in the display modes of " +
                       userFile + " (entry " + std::to_string(added.entryNumber) + "); nothing is changed.\n"
                       "Choose it in xscreensaver-settings.\n";
            return 0;
        case AddOutcome::NeedsSystemList:
            // systemWhy is empty when the system's file is simply missing, and then the brackets
            // are left out.
            return refuse("the system's list of display modes in " + systemFile +
                          " cannot be read, and a list of Vitrelle alone would hide all the others" +
                          (systemWhy.empty() ? std::string() : " (" + systemWhy + ")"));
        case AddOutcome::Unusable:
            return refuse(added.message);
        case AddOutcome::Added:
            break;
    }
    // The same cap as for reading: a larger file would be refused by the next run of this
    // function.
    if (added.text.size() > kMaxResourceFileBytes) return refuse("it would grow larger than 1 MiB");
    // Passing null for a file that did not exist selects the mode of a new file; info would hold
    // only zeros then.
    if (!ReplaceResourceFile(target, added.text, exists ? &info : nullptr, &why)) return refuse(why);

    std::string told;
    const std::string entry = std::string("\"") + kVitrelleEntryName + "\" (entry " +
                              std::to_string(added.entryNumber) + " of the list)";
    // A new file is reported with the count of system entries in it, an existing one mentions them
    // only when some were added.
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

}  // namespace vitrelle::xscreensaver
