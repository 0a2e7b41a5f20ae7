#pragma once
// What every program of an AddressSanitizer build passes to the runtime (AsanDefaultOptions.cpp). A
// test library that needs options of its own defines __asan_default_options with these in front.
//
// intercept_tls_get_addr=0: gcc 12's runtime notes each thread's dynamic TLS blocks (those of
// dlopen'ed libraries: Mesa's driver, LLVM) for the exit leak check by guessing at glibc's layout.
// With glibc 2.36 the guess never finds a block's size, except by accident: when a block is a heap
// chunk at byte 16 of a page, it reads the allocator's chunk header as the block's start and size,
// and the leak check scans from a near-null address and crashes ("Tracer caught signal 11").
// Which chunk a block gets depends on thread timing, so GL runs crashed now and then. Off, the
// check sees what it saw in every run where the guess missed.
#define KELVORY_ASAN_DEFAULT_OPTIONS "intercept_tls_get_addr=0"
