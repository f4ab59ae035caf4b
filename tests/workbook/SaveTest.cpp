#include "WorkbookFixture.h"
#include "XlrdReader.h"

#include "UnprivilegedFileAccess.h"

#include <QFile>
#include <QFileInfo>

using namespace workbook;
using namespace workbook_test;

namespace {

const Goods someGoods = { { QStringLiteral("Сапоги"), QStringLiteral("4600000000011") } };

class SaveTest : public WorkbookTest {
protected:
    QByteArray readFile(const QString &path) const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    void writeFile(const QString &path, const QByteArray &bytes) const
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Saves a small goods workbook; false, with the reason in saveError, when saveas fails.
    bool save(const QString &path, int format, bool displayAlerts = false)
    {
        ExcelApplication excel;
        Workbook &book = fillGoodsWorkbook(excel, someGoods);
        excel.setDisplayAlerts(displayAlerts);
        const bool saved = book.saveas(path, format);
        saveError = excel.lastError();
        excel.Quit();
        return saved;
    }

    QString saveError;
};

TEST_F(SaveTest, Formats43And56WriteTheSameWorkbook)
{
    ASSERT_TRUE(save(file(QStringLiteral("43.xls")), 43)) << saveError.toStdString();
    ASSERT_TRUE(save(file(QStringLiteral("56.xls")), 56)) << saveError.toStdString();
    const QByteArray bytes = readFile(file(QStringLiteral("43.xls")));
    ASSERT_FALSE(bytes.isEmpty());
    EXPECT_TRUE(bytes.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1"))) << "an OLE2 compound file";
    EXPECT_EQ(bytes, readFile(file(QStringLiteral("56.xls"))));
    const auto sheets = readWithXlrd(file(QStringLiteral("56.xls")));
    ASSERT_EQ(sheets.size(), 1);
    EXPECT_EQ(sheets[0].cells.value({ 2, 1 }).value, QStringLiteral("Сапоги"));
}

class BadFormatTest : public SaveTest, public testing::WithParamInterface<int> { };

TEST_P(BadFormatTest, FailsAndTouchesNoFile)
{
    const QString existing = file(QStringLiteral("existing.xls"));
    writeFile(existing, "old content");
    EXPECT_FALSE(save(existing, GetParam()));
    EXPECT_EQ(saveError, QStringLiteral("Неизвестный формат файла %1").arg(GetParam()));
    EXPECT_FALSE(save(file(QStringLiteral("new.xls")), GetParam()));
    EXPECT_EQ(readFile(existing), QByteArray("old content"));
    EXPECT_EQ(folderEntries(), QStringList { QStringLiteral("existing.xls") });
}

INSTANTIATE_TEST_SUITE_P(Numbers, BadFormatTest, testing::Values(0, -1, 1, 42, 44, 51, 55, 57, 65536));

TEST_F(SaveTest, AnExistingFileIsReplacedWholeWithAlertsOff)
{
    const QString path = file(QStringLiteral("Сигма товары_Все .xls"));
    writeFile(path, QByteArray(100000, 'z'));
    ASSERT_TRUE(save(path, 43)) << saveError.toStdString();
    EXPECT_EQ(readWithXlrd(path).value(0).cells.value({ 2, 4 }).value, QStringLiteral("4600000000011"));
    EXPECT_EQ(folderEntries(), QStringList { QStringLiteral("Сигма товары_Все .xls") })
        << "no temporary file stays";
}

TEST_F(SaveTest, WithAlertsOnAnExistingFileIsKept)
{
    const QString path = file(QStringLiteral("book.xls"));
    writeFile(path, "keep me");
    EXPECT_FALSE(save(path, 56, true));
    EXPECT_EQ(saveError, "Файл \"" + path + "\" уже существует");
    EXPECT_EQ(readFile(path), QByteArray("keep me"));
}

TEST_F(SaveTest, AnUnwritablePlaceFailsAndLeavesNothing)
{
    writeFile(file(QStringLiteral("plain-file")), "x");
    ASSERT_TRUE(QDir(m_dir.path()).mkdir(QStringLiteral("folder.xls")));
    const QStringList places = {
        file(QStringLiteral("missing-folder/book.xls")), file(QStringLiteral("plain-file/book.xls")),
        file(QStringLiteral("folder.xls")), // the name is taken by a folder
    };
    for (const QString &place : places) {
        SCOPED_TRACE(place.toStdString());
        EXPECT_FALSE(save(place, 43));
        EXPECT_FALSE(save(place, 56));
    }
    EXPECT_TRUE(QFileInfo(file(QStringLiteral("folder.xls"))).isDir());
    EXPECT_EQ(folderEntries(), (QStringList { QStringLiteral("folder.xls"), QStringLiteral("plain-file") }));
}

TEST_F(SaveTest, AReadOnlyFolderFails)
{
    const QString folder = file(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(folder));
    // Anyone may enter the folder and read it, nobody write.
    const QString parent = QFileInfo(folder).absolutePath();
    QFile::setPermissions(parent, QFile::permissions(parent) | QFile::ExeOther);
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther);
    {
        // Root writes into read-only folders: the permissions are checked as another user.
        UnprivilegedFileAccess asNobody;
        EXPECT_FALSE(save(folder + QStringLiteral("/book.xls"), 43));
    }
    EXPECT_TRUE(QDir(folder).isEmpty());
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(SaveTest, TheFailureReasonNamesTheFile)
{
    const QString place = file(QStringLiteral("missing-folder/book.xls"));
    ASSERT_FALSE(save(place, 43));
    EXPECT_TRUE(saveError.startsWith("Не удалось сохранить книгу \"" + place + "\": "))
        << saveError.toStdString();
}

} // namespace
