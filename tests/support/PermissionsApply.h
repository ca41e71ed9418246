#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, file permissions bind this thread even when the tests run
// as root: the capabilities that let root read and write whatever the
// permissions say are lowered (they stay permitted and come back at the
// end). Without them, a read-only file or folder is read-only to root too.
class PermissionsApply {
public:
    PermissionsApply()
    {
        m_header.version = _LINUX_CAPABILITY_VERSION_3;
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~(kBit(CAP_DAC_OVERRIDE) | kBit(CAP_DAC_READ_SEARCH) | kBit(CAP_FOWNER));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~PermissionsApply()
    {
        if (m_lowered)
            syscall(SYS_capset, &m_header, m_saved);
    }
    PermissionsApply(const PermissionsApply &) = delete;
    PermissionsApply &operator=(const PermissionsApply &) = delete;

private:
    static constexpr __u32 kBit(int capability) { return __u32(1) << capability; }

    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_lowered = false;
};
