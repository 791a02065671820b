#include "base/secondary_errors.h"

#include <mutex>

namespace zelt {

namespace {

constexpr size_t kKept = 4;

std::mutex& guard() {
    static std::mutex m;
    return m;
}

std::vector<std::exception_ptr>& kept() {
    // Room for all of them from the start: keeping one never allocates, so it cannot fail.
    static std::vector<std::exception_ptr> errors = [] {
        std::vector<std::exception_ptr> v;
        v.reserve(kKept);
        return v;
    }();
    return errors;
}

// Made before main: the first error kept later must not be the one that allocates the room.
const bool kRoomMade = (kept(), true);

}  // namespace

void keepSecondaryError() noexcept {
    std::lock_guard<std::mutex> lock(guard());
    if (kept().size() < kKept) kept().push_back(std::current_exception());
}

std::vector<std::exception_ptr> takeSecondaryErrors() {
    std::lock_guard<std::mutex> lock(guard());
    std::vector<std::exception_ptr> out(kept());
    kept().clear();
    return out;
}

}  // namespace zelt
