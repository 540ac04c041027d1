// Clang's thread-safety attributes, so that the compiler checks which mutex
// guards which data (build with -Wthread-safety). Other compilers see
// nothing. Use with Mutex (mutex.h), whose Lock and Unlock say what they do.
#ifndef ZENDRI_FOUNDATION_THREAD_ANNOTATIONS_H_
#define ZENDRI_FOUNDATION_THREAD_ANNOTATIONS_H_

#if defined(__clang__)
#define ZENDRI_THREAD_ATTRIBUTE(x) __attribute__((x))
#else
#define ZENDRI_THREAD_ATTRIBUTE(x)
#endif

// A type that is a lock.
#define CAPABILITY(x) ZENDRI_THREAD_ATTRIBUTE(capability(x))
// A type whose objects hold a lock from construction to destruction.
#define SCOPED_CAPABILITY ZENDRI_THREAD_ATTRIBUTE(scoped_lockable)
// A member read or written only with `x` held.
#define GUARDED_BY(x) ZENDRI_THREAD_ATTRIBUTE(guarded_by(x))
// A pointer member whose target is used only with `x` held.
#define PT_GUARDED_BY(x) ZENDRI_THREAD_ATTRIBUTE(pt_guarded_by(x))
// A function called only with these held.
#define REQUIRES(...) ZENDRI_THREAD_ATTRIBUTE(requires_capability(__VA_ARGS__))
// A function called only with these not held (it takes them itself).
#define EXCLUDES(...) ZENDRI_THREAD_ATTRIBUTE(locks_excluded(__VA_ARGS__))
// A function that takes these and returns with them held.
#define ACQUIRE(...) ZENDRI_THREAD_ATTRIBUTE(acquire_capability(__VA_ARGS__))
// A function that releases these.
#define RELEASE(...) ZENDRI_THREAD_ATTRIBUTE(release_capability(__VA_ARGS__))
// A function the analysis does not look into.
#define NO_THREAD_SAFETY_ANALYSIS \
  ZENDRI_THREAD_ATTRIBUTE(no_thread_safety_analysis)

#endif  // ZENDRI_FOUNDATION_THREAD_ANNOTATIONS_H_
