#pragma once

// The heap settings of the program, made once at the start of main, before the first window. The
// benchmarks make the same settings, so that they measure the allocator the program runs on.
void applyAllocatorSettings();
