/*
 * Turns RGBA pixels into an RGB PNG file by way of a temporary file beside the target.
 * CreateTemporary opens that file both for the writability check and for the real write, so the
 * two give the same message on failure. In WritePng, libpng's errors pass through OnPngError,
 * which stores a reason and jumps back to the setjmp point. The target's name is touched only by
 * the final rename, and the error paths remove the temporary file.
 */
#include "tools/png_writer.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace vitrelle::tools {
namespace {

// Creates the temporary file for `path` with the usual permissions.
FILE* CreateTemporary(const std::string& path, std::string* error) {
    const std::string temporary = TemporaryPngPath(path);
    const int fd = open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    // The message is built before close and unlink, which may change errno. A valid fd here means
    // that fdopen failed.
    if (file == nullptr) {
        *error = path + ": " + std::strerror(errno);
        if (fd >= 0) {
            close(fd);
            unlink(temporary.c_str());
        }
    }
    return file;
}

// libpng's errors end the write through the jump buffer, quietly: the
// caller reports them. A failed write says why, in the system's words.
void OnPngError(png_structp png, png_const_charp message) {
    auto* reason = static_cast<std::string*>(png_get_error_ptr(png));
    const int saved = errno;
    *reason = std::strcmp(message, "Write Error") == 0 && saved != 0 ? std::strerror(saved) : message;
    // libpng requires that an error handler does not return.
    png_longjmp(png, 1);
}

void OnPngWarning(png_structp, png_const_charp) {}

}  // namespace

// For process 42, "out/a.png" gives "out/.a.png.42.tmp", and a path without a slash is all name.
// Sharing the folder keeps the rename within one file system.
std::string TemporaryPngPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t name = slash == std::string::npos ? 0 : slash + 1;
    return path.substr(0, name) + "." + path.substr(name) + "." + std::to_string(getpid()) + ".tmp";
}

bool CheckPngWritable(const std::string& path, std::string* error) {
    FILE* file = CreateTemporary(path, error);
    if (file == nullptr) return false;
    std::fclose(file);
    unlink(TemporaryPngPath(path).c_str());
    return true;
}

bool WritePng(const std::string& path, int width, int height, const uint8_t* rgba, std::string* error) {
    FILE* file = CreateTemporary(path, error);
    if (file == nullptr) return false;
    const std::string temporary = TemporaryPngPath(path);
    // For failures while the stream is still open. After fclose the steps below clean up by
    // themselves, as closing twice is undefined.
    auto fail = [&](const std::string& why) {
        std::fclose(file);
        unlink(temporary.c_str());
        *error = path + ": " + why;
        return false;
    };
    std::string reason = "out of memory";
    // Keeps an older errno from being reported as the cause of a write error.
    errno = 0;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &reason, &OnPngError, &OnPngWarning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (png == nullptr || info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return fail("out of memory");
    }
    // Opaque RGB: the saver's pictures have no meaningful alpha.
    std::vector<png_byte> row(size_t(width) * 3);
    // The row buffer is made before this point, so a jump back here skips no destructor.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return fail("cannot write the PNG file: " + reason);
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // PNG stores the top row first, so the rows are taken from last to first.
    for (int y = height - 1; y >= 0; --y) {
        const uint8_t* src = rgba + size_t(y) * width * 4;
        for (int x = 0; x < width; ++x) std::memcpy(&row[size_t(x) * 3], src + size_t(x) * 4, 3);
        png_write_row(png, row.data());
    }
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    // libpng's stdio writes do not report errors: ask the stream itself.
    if (std::fflush(file) != 0 || std::ferror(file) || fsync(fileno(file)) != 0) return fail(std::strerror(errno));
    if (std::fclose(file) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        *error = path + ": " + std::strerror(saved);
        return false;
    }
    if (std::rename(temporary.c_str(), path.c_str()) != 0) {
        const int saved = errno;
        unlink(temporary.c_str());
        *error = path + ": " + std::strerror(saved);
        return false;
    }
    return true;
}

}  // namespace vitrelle::tools
