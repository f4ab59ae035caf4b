#include "export/IntroductionDocuments.h"

#include "common/ExecutableFolder.h"
#include "common/FailureCause.h"
#include "common/WholeNumber.h"
#include "export/IntroductionCsv.h"
#include "store/MarkRows.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace exporting {
namespace {

using store::MarkGridRow;

// One document file, created or replaced at once. Lines wait in memory until flush(), so
// that a failed write knows how far the file got and the reason from the system. A step that
// fails returns false with the reason in lastError().
class DocumentFile {
public:
    explicit DocumentFile(QString path) : m_path(std::move(path)) { }
    ~DocumentFile()
    {
        if (m_descriptor >= 0)
            ::close(m_descriptor);
    }
    DocumentFile(const DocumentFile &) = delete;
    DocumentFile &operator=(const DocumentFile &) = delete;

    bool create()
    {
        m_descriptor
            = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (m_descriptor >= 0)
            return true;
        m_error = QStringLiteral("Не удалось создать файл \"%1\": %2.")
                      .arg(QDir::toNativeSeparators(m_path), common::systemErrorCause(errno));
        return false;
    }
    void write(const QByteArray &bytes) { m_pending += bytes; }
    void writeDataLine(const QString &code, bool lastOfFile)
    {
        IntroductionCsv::appendDataLine(m_pending, code, lastOfFile);
    }
    qint64 size() const { return m_written + m_pending.size(); }
    // Hands the waiting lines to the system: a flag is committed only after its mark's line.
    bool flush()
    {
        const char *data = m_pending.constData();
        qint64 left = m_pending.size();
        while (left > 0) {
            const ssize_t done = ::write(m_descriptor, data, static_cast<size_t>(left));
            if (done < 0 && errno == EINTR)
                continue;
            // A write that takes nothing without an error leaves errno unset: say so.
            if (done <= 0)
                return failWrite(done < 0 ? errno : ENOSPC);
            m_written += done;
            data += done;
            left -= done;
        }
        m_pending.clear();
        return true;
    }
    // The file ends after `size` bytes, whatever was written or waits beyond.
    bool cutAfter(qint64 size) { return trimTo(size) || failWrite(errno); }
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
    bool close()
    {
        if (!flush())
            return false;
        const int descriptor = std::exchange(m_descriptor, -1);
        return ::close(descriptor) == 0 || errno == EINTR || failWrite(errno);
    }
    const QString &lastError() const { return m_error; }

private:
    bool failWrite(int error)
    {
        m_pending.clear();
        m_error = QStringLiteral("Не удалось записать файл \"%1\": %2.")
                      .arg(QDir::toNativeSeparators(m_path), common::systemErrorCause(error));
        return false;
    }

    QString m_path;
    int m_descriptor = -1;
    qint64 m_written = 0; // bytes in the file
    QByteArray m_pending; // bytes after them, not yet handed to the system
    QString m_error;
};

// The group of flag writes in progress; one that an error leaves open is dropped.
class FlagGroup {
public:
    explicit FlagGroup(PriceFlags &flags) : m_flags(flags) { }
    ~FlagGroup() { drop(); }
    FlagGroup(const FlagGroup &) = delete;
    FlagGroup &operator=(const FlagGroup &) = delete;

    // How many of the ids, in turn, were flagged before one failed.
    qsizetype write(const QStringList &ids)
    {
        if (!m_open)
            m_open = m_flags.beginGroup();
        return m_open ? m_flags.setAllInCirculation(ids) : 0;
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

// How writing a document, or a step of it, ended.
enum class Written { Done, FlagFailed, FileFailed };

// The lines and flags of one document. Each mark's line goes into the file; once a group of
// marks has its lines, their flags are written in the group, the lines handed to the file and
// the group committed, and only then do its marks read "Да" in the grid.
class DocumentWriter {
public:
    DocumentWriter(ExportGridCells &grid, PriceFlags &flags, int flagsPerCommit, DocumentFile &file)
        : m_grid(grid), m_group(flags), m_flagsPerCommit(flagsPerCommit), m_file(file)
    {
    }

    // FlagFailed: the file ends with the failing mark's line. FileFailed: the open group's
    // flags are dropped and its lines, the last perhaps cut short, leave the file, which
    // ends with the last line whose flag was committed.
    Written write(const QByteArray &header, std::span<const SelectedMark> marks)
    {
        const Written written = writeLines(header, marks);
        if (written == Written::FileFailed) {
            m_group.drop();
            m_file.trimTo(m_committedEnd);
        }
        return written;
    }

private:
    Written writeLines(const QByteArray &header, std::span<const SelectedMark> marks)
    {
        m_file.write(header);
        if (!m_file.flush())
            return Written::FileFailed;
        m_committedEnd = m_file.size();
        for (size_t i = 0; i < marks.size(); ++i) {
            const int row = marks[i].row;
            m_file.writeDataLine(m_grid.cell(MarkGridRow::Marking, row), i + 1 == marks.size());
            m_waiting.append({ row, m_file.size() });
            m_waitingIds.append(m_grid.cell(MarkGridRow::Id, row));
            if (m_waiting.size() == m_flagsPerCommit) {
                if (const Written committed = flagWaiting(); committed != Written::Done)
                    return committed;
            }
        }
        if (!m_waiting.isEmpty()) {
            if (const Written committed = flagWaiting(); committed != Written::Done)
                return committed;
        }
        return m_file.close() ? Written::Done : Written::FileFailed;
    }

    // The waiting marks' flags, then their commit.
    Written flagWaiting()
    {
        const qsizetype flagged = m_group.write(m_waitingIds);
        if (flagged < m_waiting.size())
            return stopAt(flagged);
        return commitWaiting();
    }

    // The flag of the waiting mark `failing` failed: the marks before it keep their flags, its
    // line ends the file.
    Written stopAt(qsizetype failing)
    {
        const WaitingMark mark = m_waiting.at(failing);
        if (!m_file.cutAfter(mark.endOfLine))
            return Written::FileFailed;
        m_waiting.resize(failing);
        if (m_waiting.isEmpty())
            m_group.drop();
        else if (const Written committed = commitWaiting(); committed != Written::Done)
            return committed;
        showInCirculation(mark.row);
        return m_file.close() ? Written::FlagFailed : Written::FileFailed;
    }

    Written commitWaiting()
    {
        if (!m_file.flush())
            return Written::FileFailed;
        if (!m_group.commit())
            return failGroup();
        m_committedEnd = m_file.size();
        m_rows.clear();
        for (const WaitingMark &mark : std::as_const(m_waiting))
            m_rows.push_back(mark.row);
        m_grid.setCells(MarkGridRow::Price, m_rows, store::YesNoText::Yes);
        m_waiting.clear();
        m_waitingIds.clear();
        return Written::Done;
    }

    // The group's writes are gone: its first mark is the one that failed, and the lines
    // after it leave the file.
    Written failGroup()
    {
        showInCirculation(m_waiting.first().row);
        if (!m_file.cutAfter(m_waiting.first().endOfLine) || !m_file.close())
            return Written::FileFailed;
        return Written::FlagFailed;
    }

    void showInCirculation(int row) { m_grid.setCell(MarkGridRow::Price, row, store::YesNoText::Yes); }

    // A mark whose line is in the file and whose flag waits for its group.
    struct WaitingMark {
        int row;
        qint64 endOfLine;
    };

    ExportGridCells &m_grid;
    FlagGroup m_group;
    qsizetype m_flagsPerCommit;
    DocumentFile &m_file;
    QList<WaitingMark> m_waiting;
    QStringList m_waitingIds;
    // The rows of a committed group, shown "Да" at once.
    std::vector<int> m_rows;
    // Where the file ends with every line of it flagged: a failed write cuts it back there.
    qint64 m_committedEnd = 0;
};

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
    return writeDocument(IntroductionCsv::singleFileName(request.inn), request.inn, marks);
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
            const std::span<const SelectedMark> ofFile(marks.constData() + first,
                static_cast<size_t>(std::min<qsizetype>(perFile, marks.size() - first)));
            const IntroductionOutcome outcome
                = writeDocument(IntroductionCsv::splitFileName(request.inn, k), request.inn, ofFile);
            if (outcome.end != IntroductionOutcome::End::Written)
                return outcome;
        }
    }
    return { IntroductionOutcome::End::Written, {} };
}

IntroductionOutcome IntroductionDocuments::writeDocument(
    const QString &fileName, const QString &inn, std::span<const SelectedMark> marks)
{
    DocumentFile file(common::executableFolder() + fileName);
    if (!file.create())
        return { IntroductionOutcome::End::FileFailed, file.lastError() };
    switch (DocumentWriter(m_grid, m_flags, m_flagsPerCommit, file)
                .write(IntroductionCsv::headerLines(inn), marks)) {
    case Written::Done:
        break;
    case Written::FlagFailed:
        return { IntroductionOutcome::End::FlagWriteFailed, store::FlagWriteFailed };
    case Written::FileFailed:
        return { IntroductionOutcome::End::FileFailed, file.lastError() };
    }
    return { IntroductionOutcome::End::Written, {} };
}

} // namespace exporting
