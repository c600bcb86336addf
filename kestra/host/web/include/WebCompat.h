// What this Emscripten's C++ library (libc++ 13) lacks of C++20, given to every file of the
// browser build from its experimental parts.
#pragma once

#ifdef __cplusplus
#include <experimental/functional>

namespace std {
using std::experimental::boyer_moore_horspool_searcher;
} // namespace std
#endif
