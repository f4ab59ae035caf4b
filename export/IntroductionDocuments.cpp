#include "export/IntroductionDocuments.h"

#include "common/MarkGrid.h"
#include "common/WholeNumber.h"
#include "export/IntroductionCsv.h"
#include "platform/Error.h"
#include "platform/ExecutableFolder.h"
#include "platform/FailureCause.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace exporting {
namespace {

using common::MarkGridRow;

// One document file, created or replaced at once. Lines wait in memory until flush(), so
// that a failed write knows how far the file got and the reason from the system.
class DocumentFile {
public:
    explicit DocumentFile(const QString &path) : m_path(path)
    {
        m_descriptor
            = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_descriptor < 0)
            throw platform::Error(
                QStringLiteral("Не удалось создать файл \"%1\": %2.")
                    .arg(QDir::toNativeSeparators(path), platform::systemErrorCause(errno)));
    }
    ~DocumentFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    DocumentFile(const DocumentFile &) = delete;
    DocumentFile &operator=(const DocumentFile &) = delete;

    void write(const QByteArray &bytes) { m_pending += bytes; }
    qint64 size() const { return m_written + m_pending.size(); }
    // Hands the waiting lines to the system: a flag is committed only after its mark's line.
    void flush()
    {
        const char *data = m_pending.constData();
        qint64 left = m_pending.size();
        while (left > 0) {
            const ssize_t done = ::write(m_descriptor, data, static_cast<size_t>(left));
            if (done < 0 && errno == EINTR)
                continue;
            if (done <= 0) {
                // A write that takes nothing without an error leaves errno unset: say so.
                failWrite(done < 0 ? errno : ENOSPC);
            }
            m_written += done;
            data += done;
            left -= done;
        }
        m_pending.clear();
    }
    // The file ends after `size` bytes, whatever was written or waits beyond.
    void cutAfter(qint64 size)
    {
        if (!trimTo(size))
            failWrite(errno);
    }
    // The same, for the cleanup after a failure: false, with errno set, when the file stays
    // longer.
    bool trimTo(qint64 size)
    {
        if (size >= m_written) {
            m_pending.truncate(size - m_written);
            return true;
        }
        m_pending.clear();
        if (::ftruncate(m_descriptor, size) != 0 || ::lseek(m_descriptor, size, SEEK_SET) < 0)
            return false;
        m_written = size;
        return true;
    }
    void close()
    {
        flush();
        const int descriptor = std::exchange(m_descriptor, -1);
        if (::close(descriptor) != 0 && errno != EINTR)
            failWrite(errno);
    }

private:
    [[noreturn]] void failWrite(int error)
    {
        m_pending.clear();
        throw platform::Error(QStringLiteral("Не удалось записать файл \"%1\": %2.")
                                  .arg(QDir::toNativeSeparators(m_path), platform::systemErrorCause(error)));
    }

    QString m_path;
    int m_descriptor = -1;
    qint64 m_written = 0; // bytes in the file
    QByteArray m_pending; // bytes after them, not yet handed to the system
};

// The group of flag writes in progress; one that an error leaves open is dropped.
class FlagGroup {
public:
    explicit FlagGroup(PriceFlags &flags) : m_flags(flags) { }
    ~FlagGroup() { drop(); }
    FlagGroup(const FlagGroup &) = delete;
    FlagGroup &operator=(const FlagGroup &) = delete;

    bool write(const QString &id)
    {
        if (!m_open)
            m_open = m_flags.beginGroup();
        return m_open && m_flags.setInCirculation(id);
    }
    bool commit()
    {
        m_open = false;
        return m_flags.commitGroup();
    }
    void drop()
    {
        if (m_open)
            m_flags.rollbackGroup();
        m_open = false;
    }

private:
    PriceFlags &m_flags;
    bool m_open = false;
};

// A mark whose line is in the file and whose flag waits for its group's commit.
struct WrittenMark {
    int row;
    qint64 endOfLine;
};

// Writes the marks' lines and flags: true when every flag is written, false when a flag
// write failed (the file then ends with the failing mark's line). `committedEnd` follows the
// end of the lines whose flags are committed.
bool writeMarks(ExportGridCells &grid, PriceFlags &flags, int flagsPerCommit, DocumentFile &file,
    const QList<SelectedMark> &marks, qint64 &committedEnd)
{
    FlagGroup group(flags);
    QList<WrittenMark> waiting;
    const auto showInCirculation
        = [&grid](int row) { grid.setCell(MarkGridRow::Price, row, common::YesNoText::Yes); };
    const auto commitWaiting = [&] {
        file.flush();
        if (!group.commit())
            return false;
        committedEnd = file.size();
        for (const WrittenMark &mark : std::as_const(waiting))
            showInCirculation(mark.row);
        waiting.clear();
        return true;
    };
    // The group's writes are gone: its first mark is the one that failed, and the lines
    // after it leave the file.
    const auto failGroup = [&] {
        showInCirculation(waiting.first().row);
        file.cutAfter(waiting.first().endOfLine);
        file.close();
        return false;
    };

    for (qsizetype i = 0; i < marks.size(); ++i) {
        const SelectedMark &mark = marks.at(i);
        file.write(IntroductionCsv::dataLine(mark.code, i + 1 == marks.size()));
        if (!group.write(mark.id)) {
            // The marks before the failing one keep their flags.
            if (waiting.isEmpty())
                group.drop();
            else if (!commitWaiting())
                return failGroup();
            showInCirculation(mark.row);
            file.close();
            return false;
        }
        waiting.append({ mark.row, file.size() });
        if (waiting.size() == flagsPerCommit && !commitWaiting())
            return failGroup();
    }
    if (!waiting.isEmpty() && !commitWaiting())
        return failGroup();
    file.close();
    return true;
}

IntroductionOutcome refused(const QString &message)
{
    return { IntroductionOutcome::End::Refused, message };
}

} // namespace

IntroductionDocuments::IntroductionDocuments(ExportGridCells &grid, PriceFlags &flags, int flagsPerCommit)
    : m_grid(grid), m_flags(flags), m_flagsPerCommit(std::max(flagsPerCommit, 1))
{
}

QString IntroductionDocuments::requestProblem(const IntroductionRequest &request)
{
    if (request.filter.isEmpty())
        return IntroductionMessage::NoFilter;
    if (request.inn.isEmpty())
        return IntroductionMessage::NoInn;
    return IntroductionCsv::unsafeInnReason(request.inn);
}

IntroductionOutcome IntroductionDocuments::writeSingle(const IntroductionRequest &request)
{
    if (const QString problem = requestProblem(request); !problem.isEmpty())
        return refused(problem);
    if (!anyOutOfCirculation(m_grid))
        return refused(IntroductionMessage::AllInCirculation);
    const QList<SelectedMark> marks = selectMarks(m_grid, request.model, request.filter);
    if (!writeDocument(IntroductionCsv::singleFileName(request.inn), request.inn, marks))
        return { IntroductionOutcome::End::FlagWriteFailed, IntroductionMessage::FlagWriteFailed };
    return { IntroductionOutcome::End::Written, {} };
}

IntroductionOutcome IntroductionDocuments::writeSplit(const IntroductionRequest &request)
{
    if (const QString problem = requestProblem(request); !problem.isEmpty())
        return refused(problem);
    const int perFile = common::StrToInt(request.count);
    if (perFile == 0)
        return refused(IntroductionMessage::ZeroCount);
    const QList<SelectedMark> marks = selectMarks(m_grid, request.model, request.filter);
    // A negative count writes nothing, like an empty selection.
    if (perFile > 0) {
        int k = 1;
        for (qsizetype first = 0; first < marks.size(); first += perFile, ++k) {
            if (!writeDocument(
                    IntroductionCsv::splitFileName(request.inn, k), request.inn, marks.mid(first, perFile)))
                return { IntroductionOutcome::End::FlagWriteFailed, IntroductionMessage::FlagWriteFailed };
        }
    }
    return { IntroductionOutcome::End::Written, {} };
}

bool IntroductionDocuments::writeDocument(
    const QString &fileName, const QString &inn, const QList<SelectedMark> &marks)
{
    DocumentFile file(platform::executableFolder() + fileName);
    // Where the file ends with every line of it flagged: a failed write cuts it back there.
    qint64 committedEnd = 0;
    try {
        file.write(IntroductionCsv::headerLines(inn));
        file.flush();
        committedEnd = file.size();
        return writeMarks(m_grid, m_flags, m_flagsPerCommit, file, marks, committedEnd);
    } catch (...) {
        // The open group's flags are dropped: its lines, the last perhaps cut short, go too.
        file.trimTo(committedEnd);
        throw;
    }
}

} // namespace exporting
