#include "store/MarkStore.h"

#include "platform/Error.h"

#include "MarkTable.h"
#include "TempExeFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <gtest/gtest.h>

TEST(MarkStore, CreatesTheTableWithThirteenColumnsInOrderAndNoIndex)
{
    TempExeFolder folder;
    store::creatBased();
    ASSERT_TRUE(QFileInfo::exists(folder.file("Marking.mdb")));

    QStringList columns, types;
    for (const QVariantList &c : marktable::rows("PRAGMA table_info(Marking)")) {
        columns << c[1].toString();
        types << c[2].toString();
    }
    EXPECT_EQ(columns, QStringList({"id", "Namber", "Marking", "model", "size", "price", "barcode", "print",
                                    "unload", "goodid", "goodname", "goodcode", "objectid"}));
    EXPECT_EQ(types.mid(0, 3), QStringList({"INTEGER", "REAL", "TEXT"}));
    EXPECT_TRUE(marktable::rows("select name from sqlite_master where type='index'").isEmpty());
    EXPECT_EQ(marktable::rows("select name from sqlite_master where type='table' and name='Marking'").size(), 1);
}

TEST(MarkStore, NumbersRowsItselfAndStoresNamberAsANumber)
{
    TempExeFolder folder;
    store::creatBased();
    marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (?, ?)", {QStringLiteral("7"), "a"});
    marktable::exec("INSERT INTO Marking (Namber, Marking) VALUES (?, ?)", {QStringLiteral("8"), "a"});
    const auto rows = marktable::rows("select id, Namber, typeof(Namber) from Marking order by id");
    ASSERT_EQ(rows.size(), 2);
    EXPECT_NE(rows[0][0], rows[1][0]);
    EXPECT_EQ(rows[0][1].toDouble(), 7.0);
    EXPECT_EQ(rows[0][2].toString(), "real");
    EXPECT_EQ(marktable::rows("select typeof(max(namber)) from Marking")[0][0].toString(), "real");
}

TEST(MarkStore, RefusesTextsLongerThan255Characters)
{
    TempExeFolder folder;
    store::creatBased();
    EXPECT_NO_THROW(marktable::exec("INSERT INTO Marking (Marking) VALUES (?)", {QString(255, 'x')}));
    EXPECT_THROW(marktable::exec("INSERT INTO Marking (Marking) VALUES (?)", {QString(256, 'x')}), std::runtime_error);
    EXPECT_THROW(marktable::exec("INSERT INTO Marking (objectid) VALUES (?)", {QString(300, 'x')}), std::runtime_error);
    EXPECT_EQ(marktable::count(), 1);
}

TEST(MarkStore, ConnectionNeverCreatesAMissingFileAndRefusesAFileThatIsNoDatabase)
{
    TempExeFolder folder;
    {
        store::LocalConnection connection("test");
        EXPECT_FALSE(connection.open());
        EXPECT_FALSE(connection.lastError().isEmpty());
        EXPECT_THROW(connection.openOrThrow(), platform::Error);
    }
    EXPECT_FALSE(QFileInfo::exists(folder.file("Marking.mdb")));

    folder.writeFile("Marking.mdb", QByteArray("this is not a database, only text\n").repeated(100));
    store::LocalConnection connection("test");
    EXPECT_FALSE(connection.open());
    EXPECT_FALSE(connection.isOpen());
}

TEST(MarkStore, ConnectionOpensAndClosesTheExistingFile)
{
    TempExeFolder folder;
    store::creatBased();
    store::LocalConnection connection("test");
    ASSERT_TRUE(connection.open()) << connection.lastError().toStdString();
    QSqlQuery query(connection.database());
    EXPECT_TRUE(query.exec("select count(*) from Marking"));
    query = QSqlQuery();
    connection.close();
    EXPECT_FALSE(connection.isOpen());
}

TEST(MarkStore, CreationInAFolderThatCannotHoldTheFileRaises)
{
    TempExeFolder folder;
    QDir().mkpath(folder.file("Marking.mdb")); // a folder in the file's place
    EXPECT_THROW(store::creatBased(), platform::Error);
}
