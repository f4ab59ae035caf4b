#pragma once

#include "export/ExportGridCells.h"
#include "export/IntroductionSelection.h"
#include "export/PriceFlags.h"

#include <QList>
#include <QString>

#include <span>

namespace exporting {

// The export screen's choices for the target "Ввод в оборот".
struct IntroductionRequest {
    QString model; // ComboBox2
    QString filter; // ComboBox3
    QString inn; // Edit3
    QString count; // Edit4: marks per file, split documents only
};

// How a run ended, with the message the screen shows (empty when there is none).
struct IntroductionOutcome {
    enum class End {
        Refused, // a check failed: nothing written, nothing changed
        Written, // every document written: the screen recounts its counter
        FlagWriteFailed, // stopped at a failed flag write: the screen closes its connection
        FileFailed, // a document could not be created or written: the message names it and why
    };
    End end = End::Refused;
    QString message;
};

// The introduction documents mark_<INN>.csv and mark_<INN>_<k>.csv in the executable folder.
// Every written mark's line goes into the file, its grid cell "В обороте" becomes "Да" and
// its price flag is written. Flags are committed in groups, each only after the group's lines
// are in the file; when a flag write fails, the marks before the failing one stay flagged,
// the failing mark's line ends the file and its cell reads "Да", and nothing more is written.
//
// A file that cannot be created or written ends the run with FileFailed, the message naming
// the file and the cause; what was written and flagged before stays. The open group of flags
// is then dropped and its lines leave the file: the file ends with the last line whose flag
// was committed. A count that is not a whole number throws common::Error (common::StrToInt)
// before any file is written.
class IntroductionDocuments {
public:
    static constexpr int DefaultFlagsPerCommit = 1000;

    IntroductionDocuments(
        ExportGridCells &grid, PriceFlags &flags, int flagsPerCommit = DefaultFlagsPerCommit);

    // One document, mark_<INN>.csv, with all selected marks; written also when none is
    // selected.
    IntroductionOutcome writeSingle(const IntroductionRequest &request);
    // ceil(N / count) documents mark_<INN>_<k>.csv of `count` marks each, the last with the
    // rest; none when nothing is selected or the count is negative.
    IntroductionOutcome writeSplit(const IntroductionRequest &request);

private:
    // The checks both operations share; an empty text when they pass.
    static QString requestProblem(const IntroductionRequest &request);
    // Writes one file of the given marks: Written, FlagWriteFailed or FileFailed.
    IntroductionOutcome writeDocument(
        const QString &fileName, const QString &inn, std::span<const SelectedMark> marks);

    ExportGridCells &m_grid;
    PriceFlags &m_flags;
    int m_flagsPerCommit;
};

namespace IntroductionMessage {
inline const QString NoFilter = QStringLiteral("Заполните фильтр");
inline const QString NoInn = QStringLiteral("Заполните ИНН");
inline const QString AllInCirculation = QStringLiteral("Все позиции выгружены в оборот");
inline const QString ZeroCount = QStringLiteral("Укажите кол-во отличное от 0");
} // namespace IntroductionMessage

} // namespace exporting
