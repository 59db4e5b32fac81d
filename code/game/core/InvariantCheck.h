#pragma once
// Invariant checks for the component stores, the BVH code and the body
// factory: the condition text goes to standard output (no newline), the
// output is flushed, and the process breaks into the debugger.  Without a
// debugger attached the trap ends the process.
#include <cstdio>

[[noreturn]] inline void invariantFailed(const char* conditionText)
{
    std::fputs(conditionText, stdout);
    std::fflush(stdout);
#if defined(__x86_64__) || defined(__i386__)
    __asm__ volatile("int3");
#endif
    __builtin_trap();
}

#define INVARIANT_CHECK(condition)          \
    do {                                    \
        if (!(condition))                   \
            invariantFailed(#condition);    \
    } while (false)
