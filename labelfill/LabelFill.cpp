#include "labelfill/LabelFill.h"

#include "common/Error.h"
#include "common/ExecutableFolder.h"
#include "report/Report.h"

#ifndef QUILLORY_TEMPLATE_PASSWORD_HEX
#error "QUILLORY_TEMPLATE_PASSWORD_HEX must come from the build"
#endif

namespace labelfill {

QString sizeText(const LabelRow &row, const QString &Label6)
{
    if (Label6 == QLatin1String("1"))
        return row.G + QStringLiteral(" Код:") + row.K;
    return QStringLiteral("Размер: ") + row.S;
}

QString identificationCode(const QString &C)
{
    return C.left(31);
}

QString labelNumberText(const QString &N)
{
    return QStringLiteral("№ этикетки: ") + N;
}

A4Record a4Record(const LabelRow &row, const QString &Label6)
{
    return A4Record { row.M, sizeText(row, Label6), row.C, labelNumberText(row.N) };
}

int formatIndex(const QString &F)
{
    if (F.size() == 1 && F[0] >= QLatin1Char('0') && F[0] <= QLatin1Char('7'))
        return F[0].unicode() - '0';
    return -1;
}

QString templateFileName(int index)
{
    // Indexes 4 and 5 are written with the Cyrillic х, the others with the Latin x.
    static const QString names[] = {
        QStringLiteral("label/Barcodelable30x20.fr3"),
        QStringLiteral("label/Barcodelable40x25.fr3"),
        QStringLiteral("label/Barcodelable40x30.fr3"),
        QStringLiteral("label/Barcodelable58x40.fr3"),
        QStringLiteral("label/Barcodelable58х60.fr3"),
        QStringLiteral("label/Barcodelable58х100.fr3"),
        QStringLiteral("label/Barcodelable58x30.fr3"),
        QStringLiteral("label/BarcodelableA4.fr3"),
    };
    return index >= 0 && index < int(std::size(names)) ? names[index] : QString();
}

QString templatePassword()
{
    return QString::fromUtf8(QByteArray::fromHex(QByteArrayLiteral(QUILLORY_TEMPLATE_PASSWORD_HEX)));
}

void loadTemplate(report::TfrxReport &report, int index)
{
    report.ReportOptions.HiddenPassword = templatePassword();
    const QString name = templateFileName(index);
    if (name.isEmpty())
        return;
    report.LoadFromFile(common::executableFolder() + name, false);
}

namespace {

template <typename Kind> Kind &objectOfKind(report::TfrxReport &report, const QString &name)
{
    report::TfrxView *object = report.FindObject(name);
    if (!object)
        throw common::Error(QStringLiteral("В шаблоне нет объекта %1").arg(name));
    auto *typed = dynamic_cast<Kind *>(object);
    if (!typed)
        throw common::Error(QStringLiteral("Объект %1 шаблона другого вида").arg(name));
    return *typed;
}

void setText(report::TfrxReport &report, const QString &name, const QString &text)
{
    textObject(report, name).setText(text);
}

} // namespace

report::TfrxMemoView &textObject(report::TfrxReport &report, const QString &name)
{
    return objectOfKind<report::TfrxMemoView>(report, name);
}

report::TfrxBarcode2DView &barcodeObject(report::TfrxReport &report, const QString &name)
{
    return objectOfKind<report::TfrxBarcode2DView>(report, name);
}

void fillLabel(report::TfrxReport &report, const LabelRow &row, const LabelSettings &settings)
{
    const int format = formatIndex(settings.F);
    if (format == 7)
        return;
    report::TfrxBarcode2DView &barcode = barcodeObject(report, QStringLiteral("Barcode2D1"));
    report::TfrxMemoView &memo3 = textObject(report, QStringLiteral("Memo3"));

    QString number = QStringLiteral("№: ") + row.N;
    switch (format) {
    case 1:
    case 2:
        setText(report, QStringLiteral("Memo4"), identificationCode(row.C));
        if (settings.Label10 == QLatin1String("1"))
            number = row.M + QStringLiteral(" №: ") + row.N;
        break;
    case 3:
    case 4:
    case 6:
        setText(report, QStringLiteral("Memo4"), identificationCode(row.C));
        setText(report, QStringLiteral("Memo1"), QStringLiteral("Модель: ") + row.M);
        setText(report, QStringLiteral("Memo2"), sizeText(row, settings.Label6));
        break;
    case 5:
        setText(report, QStringLiteral("Memo1"), row.M);
        setText(report, QStringLiteral("Memo8"), QStringLiteral("Размер: ") + row.S);
        break;
    default:
        break;
    }
    barcode.setText(row.C);
    memo3.setText(number);
}

void prepareAndPrint(report::TfrxReport &report, const QString &printerName)
{
    report.PrepareReport(true);
    report.EngineOptions.DestroyForms = false;
    report.PrintOptions.Printer = printerName;
    report.PrintOptions.ShowDialog = false;
    report.Print();
}

void produceLabel(const ReportPair &pair, const LabelRow &row, const LabelSettings &settings, int index)
{
    if (settings.F != QLatin1String("7")) {
        fillLabel(pair.frxReport1, row, settings);
        prepareAndPrint(pair.frxReport1, settings.Label4);
        return;
    }
    std::vector<A4Record> &arr = pair.a4.arr;
    if (index < 0)
        throw common::Error(QStringLiteral("Неверный номер записи листа А4: %1").arg(index));
    if (size_t(index) >= arr.size())
        arr.resize(size_t(index) + 1);
    arr[size_t(index)] = a4Record(row, settings.Label6);
}

} // namespace labelfill
