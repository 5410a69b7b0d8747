// The decoder program's side: limits first, then the file, then the result
// on standard output.
#include <malloc.h>
#include <sched.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "pictures/decoder_process.h"

namespace vitrelle {

namespace {

// The largest side asked for: beyond it a square alone would need more
// than the address space allows.
constexpr unsigned long kLargestSide = 8192;

// Lowers a limit to `value`, or to the hard limit already set when that is
// lower (a limit can only be raised up to it).
void Limit(int resource, rlim_t soft, rlim_t hard) {
    struct rlimit now;
    if (getrlimit(resource, &now) == 0 && now.rlim_max != RLIM_INFINITY) {
        if (hard > now.rlim_max) hard = now.rlim_max;
        if (soft > hard) soft = hard;
    }
    const struct rlimit wanted = {soft, hard};
    setrlimit(resource, &wanted);
}

// At most this many of the CPUs it may run on, from one that its process id
// picks: the AV1 decoder starts a thread for each, and each takes address
// space.
constexpr int kDecoderCpus = 4;

void KeepFewCpus() {
    cpu_set_t allowed, kept;
    if (sched_getaffinity(0, sizeof(allowed), &allowed) != 0 || CPU_COUNT(&allowed) <= kDecoderCpus) return;
    const int count = CPU_COUNT(&allowed), first = int(getpid() % count);
    CPU_ZERO(&kept);
    for (int cpu = 0, seen = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (!CPU_ISSET(cpu, &allowed)) continue;
        // The allowed CPUs in a ring, kDecoderCpus of them from `first` on.
        if ((seen - first + count) % count < kDecoderCpus) CPU_SET(cpu, &kept);
        ++seen;
    }
    sched_setaffinity(0, sizeof(kept), &kept);
}

void SetLimits() {
    KeepFewCpus();
    // One malloc arena: the codecs' threads would each reserve 64 MB of
    // address space for one of their own.
    mallopt(M_ARENA_MAX, 1);
    // Blocks of a megabyte and more straight from the system and back to it
    // when freed: otherwise the threshold rises with every large block freed,
    // and a HEIF decode's planes and buffers pile up in the heap (264 MB at
    // most for 48 megapixels instead of 341).
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    Limit(RLIMIT_CORE, 0, 0);
    // SIGXCPU at the soft limit ends it; SIGKILL a second later if not.
    Limit(RLIMIT_CPU, kDecoderCpuSeconds, kDecoderCpuSeconds + 1);
#if !defined(VITRELLE_SANITIZED)
    Limit(RLIMIT_AS, kDecoderAddressSpaceBytes, kDecoderAddressSpaceBytes);
#endif
    // Ends with the saver's thread that started it.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
}

bool WriteAll(int fd, const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes += n;
        size -= size_t(n);
    }
    return true;
}

}  // namespace

int RunDecoderProgram(int argc, char** argv, SquareDecodeFn decode) {
    char* end = nullptr;
    const unsigned long maxSide = argc == 3 ? std::strtoul(argv[2], &end, 10) : 0;
    if (argc != 3 || end == argv[2] || *end != '\0' || maxSide == 0 || maxSide > kLargestSide || isatty(1)) {
        std::fprintf(stderr,
                     "usage: %s FILE MAX_SIDE > PIPE\n"
                     "Decodes the picture FILE to its centred square of at most MAX_SIDE pixels a side and writes\n"
                     "it to standard output, for vitrelle.\n",
                     argc > 0 ? argv[0] : kDecoderProgramName);
        return 2;
    }
    SetLimits();
    SquarePicture picture;
    int systemError = 0;
    PictureFailure failure = PictureFailure::Damaged;
    try {
        failure = decode(argv[1], unsigned(maxSide), &picture, &systemError);
    } catch (const std::bad_alloc&) {
        failure = PictureFailure::OutOfMemory;
    }
    DecoderResultHeader header = {int32_t(failure), systemError, 0, 0};
    if (failure == PictureFailure::None) {
        header.side = picture.side;
        header.channels = picture.channels;
    }
    const size_t bytes = size_t(header.side) * header.side * header.channels;
    if (bytes > picture.pixels.size()) return 1;
    return WriteAll(1, &header, sizeof(header)) && WriteAll(1, picture.pixels.data(), bytes) ? 0 : 1;
}

}  // namespace vitrelle
