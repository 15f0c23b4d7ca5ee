#include "support/FileCallTrap.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <cstdint>
#include <link.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <ucontext.h>
#include <unistd.h>

namespace filigree::test
{
namespace
{
// A sixth argument none of the trapped calls takes: the filter lets a call
// that carries it through, so the handler can make a call on a caller's behalf.
constexpr uint32_t kPassMark = 0x5eccf11e;

std::atomic<int> trappedCalls { 0 };
std::atomic<long> firstTrapped { -1 };

// The sanitizers' runtimes make calls of their own on any thread (probing
// memory through a pipe, reporting): those are not the code under test. Their
// code is found before the filter is armed; the handler only compares.
struct code_range_t
{
    uintptr_t begin = 0, end = 0;
};
code_range_t sanitizerCode[8];
int sanitizerRanges = 0;

void FindSanitizerCode()
{
    sanitizerRanges = 0;
    ::dl_iterate_phdr (
        [] (dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name == nullptr || std::strstr (info->dlpi_name, "san.so") == nullptr)
                return 0;
            for (int i = 0; i < info->dlpi_phnum && sanitizerRanges < 8; ++i)
            {
                const auto& segment = info->dlpi_phdr[i];
                if (segment.p_type == PT_LOAD && (segment.p_flags & PF_X) != 0)
                    sanitizerCode[sanitizerRanges++] = { info->dlpi_addr + segment.p_vaddr,
                                                         info->dlpi_addr + segment.p_vaddr + segment.p_memsz };
            }
            return 0;
        },
        nullptr);
}

bool FromSanitizerRuntime (const void* address)
{
    const auto at = reinterpret_cast<uintptr_t> (address);
    for (int i = 0; i < sanitizerRanges; ++i)
        if (at >= sanitizerCode[i].begin && at < sanitizerCode[i].end)
            return true;
    return false;
}

void OnTrap (int, siginfo_t* info, void* context)
{
    auto& r = static_cast<ucontext_t*> (context)->uc_mcontext.gregs;
    if (FromSanitizerRuntime (info->si_call_addr))
    {
        const int savedErrno = errno;
        const long result = ::syscall (info->si_syscall, r[REG_RDI], r[REG_RSI], r[REG_RDX], r[REG_R10], r[REG_R8], (long) kPassMark);
        r[REG_RAX] = result == -1 ? -errno : result;
        errno = savedErrno;
        return;
    }
    if (trappedCalls.fetch_add (1) == 0)
        firstTrapped = info->si_syscall;
    // The call does not run; it fails as a refused one would.
    r[REG_RAX] = -EPERM;
}

bool InstallFilter()
{
    constexpr unsigned kTrapped[] = { SYS_open, SYS_openat, SYS_flock, SYS_write, SYS_nanosleep, SYS_clock_nanosleep };
    constexpr unsigned kCount = sizeof (kTrapped) / sizeof (kTrapped[0]);
    sock_filter program[6 + kCount + 2] = {};
    unsigned i = 0;
    program[i++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, arch));
    program[i++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0);
    program[i++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    program[i++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, args) + 5 * sizeof (uint64_t));
    program[i++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, kPassMark, (unsigned char) (kCount + 1), 0); // to the allow
    program[i++] = BPF_STMT (BPF_LD | BPF_W | BPF_ABS, offsetof (seccomp_data, nr));
    for (unsigned k = 0; k < kCount; ++k) // a match jumps to the trap, past the remaining tests and the allow
        program[i++] = BPF_JUMP (BPF_JMP | BPF_JEQ | BPF_K, kTrapped[k], (unsigned char) (kCount - k), 0);
    program[i++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_ALLOW);
    program[i++] = BPF_STMT (BPF_RET | BPF_K, SECCOMP_RET_TRAP);
    sock_fprog fprog { (unsigned short) i, program };
    return ::prctl (PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0
           && ::syscall (SYS_seccomp, SECCOMP_SET_MODE_FILTER, 0, &fprog) == 0;
}
} // namespace

trapped_t FileCallsDuring (const std::function<void()>& body)
{
    FindSanitizerCode();
    struct sigaction trap {}, previous {};
    trap.sa_sigaction = OnTrap;
    trap.sa_flags = SA_SIGINFO;
    sigemptyset (&trap.sa_mask);
    ::sigaction (SIGSYS, &trap, &previous);
    trappedCalls = 0;
    firstTrapped = -1;
    trapped_t result;
    std::thread filtered ([&] {
        result.armed = InstallFilter();
        if (result.armed)
            body();
    });
    filtered.join();
    ::sigaction (SIGSYS, &previous, nullptr);
    result.calls = trappedCalls.load();
    result.firstNumber = firstTrapped.load();
    return result;
}
} // namespace filigree::test
