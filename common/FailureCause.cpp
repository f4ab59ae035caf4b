#include "common/FailureCause.h"

#include <QFileDevice>

#include <cerrno>
#include <sqlite3.h>

namespace common {
namespace {

const QString NoRoom = QStringLiteral("нет места на диске");
const QString NoPermission = QStringLiteral("нет прав доступа");
const QString Busy = QStringLiteral("файл занят другой программой");
const QString NoMemory = QStringLiteral("недостаточно памяти");
const QString DiskError = QStringLiteral("ошибка чтения или записи на диске");

// The causes an operator can act on; an empty text for any other number.
QString knownSystemCause(int error)
{
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        return NoRoom;
    case EACCES:
    case EPERM:
        return NoPermission;
    case EROFS:
        return QStringLiteral("диск доступен только для чтения");
    case ENAMETOOLONG:
        return QStringLiteral("слишком длинное имя файла");
    case ENOENT:
        return QStringLiteral("нет такого файла или папки");
    case ENOTDIR:
        return QStringLiteral("часть пути не является папкой");
    case EISDIR:
        return QStringLiteral("на месте файла находится папка");
    case EEXIST:
        return QStringLiteral("файл уже существует");
    case EFBIG:
        return QStringLiteral("файл превысил допустимый размер");
    case EIO:
        return DiskError;
    case EMFILE:
    case ENFILE:
        return QStringLiteral("открыто слишком много файлов");
    case ENOMEM:
        return NoMemory;
    case EBUSY:
    case ETXTBSY:
        return Busy;
    case ELOOP:
        return QStringLiteral("в пути слишком много символических ссылок");
    case ENXIO:
    case ENODEV:
        return QStringLiteral("устройство недоступно");
    default:
        return {};
    }
}

} // namespace

QString systemErrorCause(int error)
{
    const QString cause = knownSystemCause(error);
    return cause.isEmpty() ? QStringLiteral("системная ошибка %1").arg(error) : cause;
}

QString fileErrorCause(const QFileDevice &file, int error)
{
    if (const QString cause = knownSystemCause(error); !cause.isEmpty())
        return cause;
    switch (file.error()) {
    case QFileDevice::ResourceError:
        // Qt's kind for a write that found no room, and for too many open files.
        return QStringLiteral("не хватает места на диске или ресурсов системы");
    case QFileDevice::PermissionsError:
        return NoPermission;
    case QFileDevice::OpenError:
        return QStringLiteral("файл не открывается");
    case QFileDevice::ReadError:
        return QStringLiteral("файл не читается");
    case QFileDevice::WriteError:
        return QStringLiteral("файл не записывается");
    default:
        return error != 0 ? systemErrorCause(error)
                          : QStringLiteral("ошибка файла (код %1)").arg(static_cast<int>(file.error()));
    }
}

QString sqliteErrorCause(int extendedCode, int systemError)
{
    switch (extendedCode & 0xff) {
    case SQLITE_IOERR:
        return systemError != 0 ? systemErrorCause(systemError) : DiskError;
    case SQLITE_CANTOPEN:
        // The file, or its journal that the engine makes beside it in the same folder.
        if (systemError == EACCES || systemError == EPERM)
            return QStringLiteral("нет прав доступа к файлу или его папке");
        return systemError != 0 ? systemErrorCause(systemError) : QStringLiteral("файл не открывается");
    case SQLITE_FULL:
        return NoRoom;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Busy;
    case SQLITE_READONLY:
        return QStringLiteral("нет права записи в файл или в его папку");
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return NoPermission;
    case SQLITE_NOMEM:
        return NoMemory;
    case SQLITE_CORRUPT:
        return QStringLiteral("файл повреждён");
    case SQLITE_NOTADB:
        return QStringLiteral("файл не является базой данных");
    case SQLITE_TOOBIG:
        return QStringLiteral("значение слишком велико");
    case SQLITE_CONSTRAINT:
        return QStringLiteral("значение не подходит для столбца таблицы");
    case SQLITE_ERROR:
        // The program's statements are fixed: at run time this is a table of another shape.
        return QStringLiteral("в базе нет нужной таблицы или столбца");
    default:
        return QStringLiteral("ошибка базы данных (код %1)").arg(extendedCode);
    }
}

} // namespace common
