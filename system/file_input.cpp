// The part of InputFile that is the same on every system.
#include "system/file_input.h"

namespace vitrelle::system {

bool InputFile::ReadAll(size_t limit, std::string* bytes) {
    if (error_ != InputError::None) return false;
    if (size_ > limit) {
        error_ = InputError::TooBig;
        return false;
    }
    // What the size promises, and one byte more to see whether the file grew.
    size_t capacity = size_t(size_) + 1;
    bytes->assign(capacity, '\0');
    size_t done = 0;
    for (;;) {
        done += Read(&(*bytes)[done], capacity - done);
        if (error_ != InputError::None) return false;
        if (done < capacity) break;  // the end of the file
        if (capacity > limit) {
            error_ = InputError::TooBig;
            return false;
        }
        // It grew since it was opened: read on, up to one byte past the limit.
        capacity = capacity < limit / 2 ? capacity * 2 : limit + 1;
        bytes->resize(capacity);
    }
    bytes->resize(done);
    return true;
}

}  // namespace vitrelle::system
