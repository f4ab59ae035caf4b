#pragma once

#include <QString>
#include <QStringList>
#include <QVariantList>

// Direct access to Marking.mdb of the current executable folder, beside the program's
// own connections, to set up and check the table in tests.
namespace marktable {

// Runs one statement with bound values; throws std::runtime_error on failure.
void exec(const QString &statement, const QVariantList &values = {});
// All rows of a query, each as its list of values.
QList<QVariantList> rows(const QString &query);
// Inserts a row as the loading screen stores it, with the given flags and goods data.
void insertMark(double namber, const QString &code, const QString &model = QStringLiteral("M"),
    const QString &print = QStringLiteral("0"), const QString &unload = QStringLiteral("0"));
int count();

} // namespace marktable
