// The fuzz target links this instead of the platform log: decoders log every refused
// position, and millions of lines would only slow the run down.
#include <cstdarg>

#include "platform/android_log.h"

extern "C" {

int __android_log_write(int, const char*, const char*) { return 0; }

int __android_log_print(int, const char*, const char*, ...) { return 0; }

int __android_log_vprint(int, const char*, const char*, va_list) { return 0; }

}  // extern "C"
