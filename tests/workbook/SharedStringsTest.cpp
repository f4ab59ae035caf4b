#include "WorkbookFixture.h"
#include "XlrdReader.h"
#include "workbook/BiffWriter.h"

#include <QtEndian>

using namespace workbook;
using namespace workbook_test;

namespace {

// Record ids of a BIFF stream, in order.
QList<quint16> recordIds(const QByteArray &stream)
{
    QList<quint16> ids;
    for (qsizetype at = 0; at + 4 <= stream.size();) {
        ids.append(qFromLittleEndian<quint16>(stream.constData() + at));
        at += 4 + qFromLittleEndian<quint16>(stream.constData() + at + 2);
    }
    return ids;
}

constexpr quint16 SstId = 0x00FC, ContinueId = 0x003C, ExtSstId = 0x00FF;

class SharedStringsTest : public WorkbookTest { };

TEST_F(SharedStringsTest, ManyAndLongTextsGoOnInContinueRecordsAndReadBackWhole)
{
    QStringList texts;
    // First in the table, so that the first record ends inside it after a high surrogate:
    // the pair must not be parted.
    QString surrogates = QStringLiteral("Я");
    for (int i = 0; i < 3000; ++i)
        surrogates += QStringLiteral("😀");
    texts << surrogates;
    texts << QString(MaxTextLength, QLatin1Char('x')); // one byte a character, over several records
    texts << QString(MaxTextLength, QChar(0x0416)); // two bytes a character
    for (int i = 0; i < 20000; ++i)
        texts << (i % 2 ? QStringLiteral("Товар %1").arg(i)
                        : QStringLiteral("goods %1 ").arg(i) + QChar(0x1D));

    ExcelApplication excel;
    excel.Workbooks().Add();
    Worksheet &sheet = excel.Workbooks(1).WorkSheets(1);
    for (int i = 0; i < texts.size(); ++i)
        sheet.cells(i / 3 + 1, i % 3 + 1) = texts[i];
    // The same texts again: referenced twice, stored once.
    for (int i = 0; i < texts.size(); ++i)
        sheet.cells(i / 3 + 1, i % 3 + 4) = texts[i];

    const QList<quint16> ids = recordIds(biff8WorkbookStream(sheet));
    const auto sst = ids.indexOf(SstId);
    ASSERT_GE(sst, 0);
    qsizetype continues = 0;
    while (ids.value(sst + 1 + continues) == ContinueId)
        ++continues;
    EXPECT_GE(continues, 20) << "the strings take many CONTINUE records";
    EXPECT_EQ(ids.value(sst + 1 + continues), ExtSstId);

    excel.setDisplayAlerts(false);
    ASSERT_TRUE(excel.Workbooks(1).saveas(file(QStringLiteral("strings.xls")), ExcelApplication::xlExcel8))
        << excel.lastError().toStdString();
    const auto sheets = readWithXlrd(file(QStringLiteral("strings.xls")));
    ASSERT_EQ(sheets.size(), 1);
    ASSERT_EQ(sheets[0].cells.size(), 2 * texts.size());
    int wrong = 0;
    for (int i = 0; i < texts.size(); ++i) {
        for (int copy : { 0, 3 }) {
            const XlrdCell cell = sheets[0].cells.value({ i / 3 + 1, i % 3 + 1 + copy });
            if (cell.value != texts[i] || cell.type != XlrdText)
                ADD_FAILURE() << "text " << i << " copy " << copy << " reads back as "
                              << cell.value.left(40).toStdString() << " (" << ++wrong << " wrong)";
            if (wrong > 5)
                return;
        }
    }
}

} // namespace
