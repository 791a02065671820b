// Errors met while cleaning up after another error or in a destructor, kept until the event's
// dispatcher shows them, so that no failure is lost because another one was already on its way.
#pragma once

#include <exception>
#include <vector>

namespace zelt {

// Keeps the exception being handled. Call it only inside a catch block; it never throws.
void keepSecondaryError() noexcept;

// The errors kept since the last call, oldest first (at most a few: the first ones tell the story).
std::vector<std::exception_ptr> takeSecondaryErrors();

}  // namespace zelt
