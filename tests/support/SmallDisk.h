#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>

// A disk of a few pages while the object lives: a tmpfs of `bytes` mounted at a fresh
// folder, so that writes there run out of room as on a full disk (errno ENOSPC), part of a
// write taken and the rest refused. Mounting takes CAP_SYS_ADMIN, which the tests have when
// they run as root; mounted() says whether it took.
class SmallDisk {
public:
    explicit SmallDisk(qint64 bytes)
    {
        if (!m_folder.isValid())
            return;
        const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
        m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs",
                        MS_NOSUID | MS_NODEV, options.constData())
            == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
    }
    SmallDisk(const SmallDisk &) = delete;
    SmallDisk &operator=(const SmallDisk &) = delete;

    bool mounted() const { return m_mounted; }
    QString file(const QString &name) const { return m_folder.filePath(name); }

    // Takes every free page with a file of its own; true when the disk is full after it.
    bool fill() const
    {
        const int descriptor = ::open(QFile::encodeName(file(QStringLiteral("filler"))).constData(),
            O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        if (descriptor < 0)
            return false;
        const QByteArray page(4096, '\0');
        ssize_t written = 0;
        do
            written = ::write(descriptor, page.constData(), static_cast<size_t>(page.size()));
        while (written > 0 || (written < 0 && errno == EINTR));
        const bool full = errno == ENOSPC;
        ::close(descriptor);
        return full;
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
};
