#pragma once

#include <QFile>
#include <QtGlobal>
#include <sys/resource.h>

#ifdef __SANITIZE_ADDRESS__
extern "C" void __sanitizer_purge_allocator();
#endif

// Caps this process's address space at what it uses now plus `headroom` bytes while the
// object lives, so that a large allocation fails as when memory runs out.
class AddressSpaceLimit {
public:
    explicit AddressSpaceLimit(qint64 headroom)
    {
        getrlimit(RLIMIT_AS, &m_saved);
        struct rlimit limited = m_saved;
        limited.rlim_cur = static_cast<rlim_t>(currentSize() + headroom);
        setrlimit(RLIMIT_AS, &limited);
    }
    ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &m_saved); }
    AddressSpaceLimit(const AddressSpaceLimit &) = delete;
    AddressSpaceLimit &operator=(const AddressSpaceLimit &) = delete;

    // Under AddressSanitizer freed memory waits in quarantine, its address space still taken;
    // this gives it back, as the plain allocator does on free.
    static void releaseFreed()
    {
#ifdef __SANITIZE_ADDRESS__
        __sanitizer_purge_allocator();
#endif
    }

private:
    static qint64 currentSize()
    {
        QFile status(QStringLiteral("/proc/self/status"));
        status.open(QIODevice::ReadOnly);
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmSize:"))
                return line.mid(7).trimmed().split(' ').value(0).toLongLong() * 1024;
        }
        return 0;
    }

    struct rlimit m_saved { };
};
