#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// The tests run as root, whom file modes don't bind: while this lives, the calling thread (and
// only it: capabilities are a thread's own on Linux) loses the power to pass over them, so a
// folder without write permission takes no new file, as it would for the user. Back as it was
// afterwards.
class WithoutFileAccessOverride
{
public:
    WithoutFileAccessOverride()
    {
        if (::syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = {m_saved[0], m_saved[1]};
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_active = ::syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutFileAccessOverride()
    {
        if (m_active)
            ::syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutFileAccessOverride(const WithoutFileAccessOverride &) = delete;
    WithoutFileAccessOverride &operator=(const WithoutFileAccessOverride &) = delete;

    bool isActive() const { return m_active; }

private:
    __user_cap_header_struct m_header {_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct m_saved[2] {};
    bool m_active = false;
};
