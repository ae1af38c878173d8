#pragma once
// Forced into every file of the tsan build by sanitizers.sh. moodycamel's atomicops.h tells
// ThreadSanitizer about the fences of its queues only where __has_feature exists (clang); GCC
// has none, so without this every text handed through the client's queues would be reported
// as a race. These are the annotations it would have used.
#if defined(__SANITIZE_THREAD__) && defined(__cplusplus)
namespace moodycamel {
inline int ae_tsan_global;
}
extern "C" void AnnotateHappensBefore(const char*, int, void*);
extern "C" void AnnotateHappensAfter(const char*, int, void*);
#define AE_TSAN_ANNOTATE_RELEASE() \
    AnnotateHappensBefore(__FILE__, __LINE__, (void*)(&::moodycamel::ae_tsan_global))
#define AE_TSAN_ANNOTATE_ACQUIRE() \
    AnnotateHappensAfter(__FILE__, __LINE__, (void*)(&::moodycamel::ae_tsan_global))
#endif
