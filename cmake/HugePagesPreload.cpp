// Preloaded into the compiler while it builds this project (cmake/Orbenta.cmake,
// ORBENTA_COMPILER_HUGEPAGES): every large anonymous mapping the process makes is advised to use
// transparent huge pages. g++ takes its heap in such mappings; where the kernel gives huge pages
// only on request ("madvise", Debian's default), a unit otherwise touches its half a gigabyte in
// 4 KiB pages, and the page faults and missed address translations cost a fifth of its CPU time.
// The advice changes nothing the compiler computes; a refused advice is ignored.
#include <cerrno>
#include <cstddef>
#include <dlfcn.h>
#include <sys/mman.h>
#include <sys/types.h>

namespace {

using TMmap = void *(*)(void *, size_t, int, int, int, off_t);

TMmap realMmap()
{
    static const TMmap real = reinterpret_cast<TMmap>(dlsym(RTLD_NEXT, "mmap"));
    return real;
}

constexpr size_t kAdviseFrom = size_t(1) << 20;

} // namespace

extern "C" void *mmap(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
{
    const TMmap real = realMmap();
    if (!real) {
        errno = ENOSYS;
        return MAP_FAILED;
    }
    void *p = real(addr, length, prot, flags, fd, offset);
    if (p != MAP_FAILED && (flags & MAP_ANONYMOUS) && length >= kAdviseFrom) {
        const int saved = errno;
        madvise(p, length, MADV_HUGEPAGE);
        errno = saved;
    }
    return p;
}

extern "C" void *mmap64(void *addr, size_t length, int prot, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));
