#pragma once

// Which sanitizer the tests and the player were built under, for the tests that cannot run
// there: a sanitizer brings its own allocator (a preloaded one cannot replace it) and reserves
// its shadow memory at the start (an address-space limit leaves it no room).

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELTA_ADDRESS_SANITIZER 1
#endif
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PELTA_ANY_SANITIZER 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELTA_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PELTA_ANY_SANITIZER 1
#endif
