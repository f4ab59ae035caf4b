/*
 * Sets up the introduction-document export tests and builds the bytes and rows those documents
 * should hold. SetUp creates the store and moves the Marking id sequence to 1000. load then writes
 * the marks, flags those in circulation, reads the export grid, opens the connection and builds
 * the WatchedPriceFlags on it. documents() dereferences those flags, so load or loadPlain must run
 * first. The readers look at what a run left in the folder, the store and the grid, and the
 * expected namespace builds the header, whole documents and CSV rows to compare with.
 */
#include "IntroductionFixture.h"

#include "ExportGridFromStore.h"

#include "store/MarkRows.h"
#include "store/MarkStore.h"

#include "MarkTable.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>

using store::MarkGridRow;

namespace {

// Titles holds eight comma-separated column titles: header() writes it as UTF-8 and rows() splits
// it on commas, so a comma inside a title would put rows() out of step with the file.
const QString Titles
    = QStringLiteral("КИ,КИТУ,Страна производства,Дата регистрации ДТ,Регистрационный номер ДТ,"
                     "Вид документа подтверждающего соответствие,"
                     "Номер документа подтверждающего соответствие,"
                     "Дата документа подтверждающего соответствие");

// The script opens the file named by its first argument and prints all of its rows as one JSON
// array of arrays, so quoting and line ends are judged by Python's csv reader and not by this
// code.
const char *const ReadCsv = "import csv, json, sys\n"
                            "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                            "    print(json.dumps(list(csv.reader(f))))\n";

} // namespace

void IntroductionTest::SetUp()
{
    store::creatBased();
    // Ids well apart from the running numbers: a flag written for the one in place of the
    // other shows.
    marktable::exec("INSERT INTO sqlite_sequence (name, seq) VALUES ('Marking', 1000)");
}

void IntroductionTest::load(const QList<StoredMark> &marks)
{
    QList<marktable::Mark> stored;
    for (int i = 0; i < marks.size(); ++i) {
        const StoredMark &mark = marks[i];
        // The running number is i + 1, so the first mark is 1, as StoredMark promises; printed and
        // handedOn go in as "1" or "0".
        stored.append(
            { i + 1.0, mark.code, mark.model, mark.printed ? "1" : "0", mark.handedOn ? "1" : "0" });
    }
    marktable::insertMarks(stored);
    for (int i = 0; i < marks.size(); ++i) {
        // Circulation is set by an update after the insert, addressed by running number:
        // marks[2].inCirculation sets price on Namber 3.
        if (marks[i].inCirculation)
            marktable::exec("update Marking set price='Да' where Namber=?", { i + 1 });
    }
    // The grid is read only after every store write, so it shows the flags set above.
    loadExportGrid(model);
    connection.openOrThrow();
    // Each load replaces the flags with a fresh counter and commit count on the connection just
    // opened.
    flags = std::make_unique<WatchedPriceFlags>(connection);
}

void IntroductionTest::loadPlain(int n)
{
    QList<StoredMark> marks;
    // Each mark is "code<i>" with the default model M and all three flags false.
    for (const QString &code : expected::codes(1, n))
        marks.append({ code });
    load(marks);
}

exporting::IntroductionDocuments IntroductionTest::documents(int flagsPerCommit)
{
    return exporting::IntroductionDocuments(grid, *flags, flagsPerCommit);
}

exporting::IntroductionRequest IntroductionTest::request(
    const QString &inn, const QString &count, const QString &filter, const QString &modelText)
{
    // The fields go in as modelText, filter, inn, count, which is not the parameter order; keep
    // this list in step with IntroductionRequest when either changes.
    return { modelText, filter, inn, count };
}

QByteArray IntroductionTest::fileBytes(const QString &name) const
{
    QFile file(folder.file(name));
    // A missing file records a non-fatal failure and gives empty bytes, so the test goes on and
    // its comparisons fail as well.
    if (!file.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "no file " << name.toStdString();
        return {};
    }
    return file.readAll();
}

QStringList IntroductionTest::documentFiles() const
{
    // Only files matching mark_* are listed, sorted by name.
    return QDir(folder.path()).entryList({ "mark_*" }, QDir::Files, QDir::Name);
}

QList<QStringList> IntroductionTest::csvRows(const QString &name) const
{
    QProcess python;
    python.start("/usr/bin/python3", { "-c", ReadCsv, folder.file(name) });
    // Waits up to 30 seconds. A timeout or a nonzero exit records a failure with Python's stderr
    // and returns no rows.
    if (!python.waitForFinished(30000) || python.exitCode() != 0) {
        ADD_FAILURE() << "python could not read " << name.toStdString() << ": "
                      << python.readAllStandardError().toStdString();
        return {};
    }
    QList<QStringList> rows;
    for (const QJsonValue &row : QJsonDocument::fromJson(python.readAllStandardOutput()).array()) {
        QStringList fields;
        for (const QJsonValue &field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

QList<int> IntroductionTest::flaggedInStore() const
{
    QList<int> numbers;
    // Ordered by Namber, so the result can be compared with an ascending list.
    for (const QVariantList &row :
        marktable::rows("select Namber from Marking where price='Да' order by Namber"))
        numbers << row[0].toInt();
    return numbers;
}

QList<int> IntroductionTest::flaggedInGrid() const
{
    QList<int> numbers;
    // Row 0 is skipped; the marks start at row 1.
    for (int r = 1; r < model.rowCount(); ++r) {
        if (model.cell(MarkGridRow::Price, r) == "Да")
            numbers << model.cell(MarkGridRow::Namber, r).toInt();
    }
    return numbers;
}

namespace expected {

QByteArray header(const QString &inn)
{
    // Three CRLF-ended lines. For inn "7701234567" the second is "7701234567,2\r\n".
    return "ИНН участника оборота,Версия\r\n" + inn.toUtf8() + ",2\r\n" + Titles.toUtf8() + "\r\n";
}

QByteArray document(const QString &inn, const QList<QByteArray> &fields)
{
    QList<QByteArray> lines;
    for (const QByteArray &field : fields)
        lines << field + ",,,,,,,";
    return header(inn) + lines.join("\r\n");
}

QList<QStringList> rows(const QString &inn, const QStringList &identificationCodes)
{
    QList<QStringList> result { { "ИНН участника оборота", "Версия" }, { inn, "2" }, Titles.split(',') };
    for (const QString &code : identificationCodes)
        result << (QStringList { code } << QStringList(7, QString()));
    return result;
}

QStringList codes(int first, int last)
{
    QStringList result;
    // Both ends are included: codes(1, 3) gives code1, code2, code3, and first > last gives an
    // empty list.
    for (int i = first; i <= last; ++i)
        result << QStringLiteral("code%1").arg(i);
    return result;
}

} // namespace expected
