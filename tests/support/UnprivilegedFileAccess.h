#pragma once

#include <sys/fsuid.h>
#include <unistd.h>

// File permissions are checked as the unprivileged user "nobody" while the object lives,
// so that a folder without write permission refuses new files even when the tests run as
// root (the file-system capabilities go with the file-system user id).
class UnprivilegedFileAccess {
public:
    static constexpr uid_t Nobody = 65534;

    UnprivilegedFileAccess() : m_saved(static_cast<uid_t>(setfsuid(Nobody))) { }
    ~UnprivilegedFileAccess() { setfsuid(m_saved); }
    UnprivilegedFileAccess(const UnprivilegedFileAccess &) = delete;
    UnprivilegedFileAccess &operator=(const UnprivilegedFileAccess &) = delete;

private:
    uid_t m_saved;
};
