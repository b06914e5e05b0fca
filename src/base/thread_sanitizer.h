#pragma once

// VARNEL_TELLS_TSAN is defined in a build under ThreadSanitizer, with the sanitizer's interface
// included. Qt is not built with the sanitizer: what the program hands over through Qt, and what Qt
// reads or writes of the program's memory, the sanitizer cannot see, and the code concerned tells it.
#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#include <sanitizer/tsan_interface.h>
#define VARNEL_TELLS_TSAN 1
#endif
#endif
