#pragma once

#include <QFile>
#include <QtGlobal>
#include <sys/resource.h>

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
