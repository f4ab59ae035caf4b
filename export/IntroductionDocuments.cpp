#include "export/IntroductionDocuments.h"

#include "common/MarkGrid.h"
#include "common/WholeNumber.h"
#include "export/IntroductionCsv.h"
#include "platform/Error.h"
#include "platform/ExecutableFolder.h"

#include <QDir>
#include <QFile>

namespace exporting {
namespace {

using common::MarkGridRow;

// One document file, created or replaced at once.
class DocumentFile {
public:
    explicit DocumentFile(const QString &path) : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw platform::Error(QStringLiteral("Cannot create file \"%1\". %2")
                                      .arg(QDir::toNativeSeparators(path), m_file.errorString()));
    }
    void write(const QByteArray &bytes)
    {
        if (m_file.write(bytes) != bytes.size())
            failWrite();
    }
    qint64 size() const { return m_file.pos(); }
    // Hands the buffered lines to the system: a flag is committed only after its mark's line.
    void flush()
    {
        if (!m_file.flush())
            failWrite();
    }
    void cutAfter(qint64 size)
    {
        flush();
        if (!m_file.resize(size))
            failWrite();
    }
    void close()
    {
        flush();
        m_file.close();
    }

private:
    [[noreturn]] void failWrite()
    {
        throw platform::Error(QStringLiteral("Cannot write file \"%1\". %2")
                                  .arg(QDir::toNativeSeparators(m_file.fileName()), m_file.errorString()));
    }

    QFile m_file;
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
    file.write(IntroductionCsv::headerLines(inn));

    FlagGroup group(m_flags);
    QList<WrittenMark> waiting;
    const auto showInCirculation
        = [this](int row) { m_grid.setCell(MarkGridRow::Price, row, common::YesNoText::Yes); };
    const auto commitWaiting = [&] {
        file.flush();
        if (!group.commit())
            return false;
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
        if (waiting.size() == m_flagsPerCommit && !commitWaiting())
            return failGroup();
    }
    if (!waiting.isEmpty() && !commitWaiting())
        return failGroup();
    file.close();
    return true;
}

} // namespace exporting
