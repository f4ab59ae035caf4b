#include "report/ReportFile.h"

#include "common/Error.h"

#include <QCryptographicHash>
#include <QXmlStreamReader>

#include <cmath>
#include <functional>
#include <map>

namespace report {
namespace {

const QString RootElement = QStringLiteral("QuilloryReport");

// Far beyond any label or sheet, yet small enough that no layout sum overflows.
constexpr double MaxLengthMm = 1000;
constexpr double MaxFontSizePt = 1000;
constexpr int MaxColumns = 1000;
constexpr int MaxQuietZone = 100;
constexpr int MaxLabelsPerSheet = 10000;

common::Error badTemplate(const QXmlStreamReader &xml, const QString &reason)
{
    return common::Error(QStringLiteral("строка %1: %2").arg(xml.lineNumber()).arg(reason));
}

// The attributes of one element, each taken at most once; what is left over is a typo.
class Attributes {
public:
    explicit Attributes(const QXmlStreamReader &xml) : m_xml(xml)
    {
        for (const QXmlStreamAttribute &a : xml.attributes())
            m_values.emplace(a.name().toString(), a.value().toString());
    }

    QString text(const QString &name, const QString &fallback = QString())
    {
        const auto it = m_values.find(name);
        if (it == m_values.end())
            return fallback;
        QString value = it->second;
        m_values.erase(it);
        return value;
    }

    double number(const QString &name, double fallback, double max = MaxLengthMm)
    {
        return parsed<double>(
            name, fallback, max, [](const QString &v, bool *ok) { return v.toDouble(ok); },
            QStringLiteral("число"));
    }

    int integer(const QString &name, int fallback, int max)
    {
        return parsed<int>(
            name, fallback, max, [](const QString &v, bool *ok) { return v.toInt(ok); },
            QStringLiteral("целое число"));
    }

    bool flag(const QString &name, bool fallback)
    {
        const QString value = text(name);
        if (value.isNull())
            return fallback;
        if (value == QLatin1String("true"))
            return true;
        if (value == QLatin1String("false"))
            return false;
        throw badTemplate(m_xml, QStringLiteral("\"%1\" не true/false: %2").arg(name, value));
    }

    // Maps a keyword to a value; an unknown keyword is an error.
    template <typename T> T choice(const QString &name, T fallback, const std::map<QString, T> &choices)
    {
        const QString value = text(name);
        if (value.isNull())
            return fallback;
        const auto it = choices.find(value);
        if (it == choices.end())
            throw badTemplate(m_xml, QStringLiteral("\"%1\": недопустимое значение %2").arg(name, value));
        return it->second;
    }

    QColor color(const QString &name, const QColor &fallback)
    {
        const QString value = text(name);
        if (value.isNull())
            return fallback;
        const QColor c = QColor::fromString(value);
        if (!c.isValid())
            throw badTemplate(m_xml, QStringLiteral("\"%1\": недопустимый цвет %2").arg(name, value));
        return c;
    }

    // A value from 0 to `max`, read by `parse`; "nan" and "inf" parse but are no numbers here.
    template <typename T, typename Parse>
    T parsed(const QString &name, T fallback, T max, Parse parse, const QString &what)
    {
        const QString value = text(name);
        if (value.isNull())
            return fallback;
        bool ok = false;
        const T n = parse(value, &ok);
        if (!ok || !std::isfinite(double(n)) || n < 0)
            throw badTemplate(m_xml, QStringLiteral("\"%1\" не %2: %3").arg(name, what, value));
        if (n > max)
            throw badTemplate(m_xml, QStringLiteral("\"%1\" больше %2: %3").arg(name).arg(max).arg(value));
        return n;
    }

    void finish() const
    {
        if (!m_values.empty())
            throw badTemplate(
                m_xml, QStringLiteral("неизвестный атрибут \"%1\"").arg(m_values.begin()->first));
    }

private:
    const QXmlStreamReader &m_xml;
    std::map<QString, QString> m_values;
};

class Parser {
public:
    explicit Parser(const QByteArray &bytes) : m_xml(bytes) { }

    ReportFileContent parse()
    {
        ReportFileContent content;
        if (!m_xml.readNextStartElement() || m_xml.name() != RootElement)
            throw fail(QStringLiteral("корневой элемент не %1").arg(RootElement));
        Attributes a(m_xml);
        const int version = a.integer(QStringLiteral("version"), 1, 1000);
        if (version != 1)
            throw fail(QStringLiteral("неизвестная версия %1").arg(version));
        content.name = a.text(QStringLiteral("name"));
        content.passwordHash = a.text(QStringLiteral("password"));
        a.finish();
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() != QLatin1String("Page"))
                throw unknownElement();
            content.pages.push_back(readPage());
        }
        if (m_xml.hasError())
            throw readerFailure();
        return content;
    }

private:
    common::Error fail(const QString &reason) const { return badTemplate(m_xml, reason); }
    // The reader's own failure, in words.
    common::Error readerFailure() const
    {
        switch (m_xml.error()) {
        case QXmlStreamReader::PrematureEndOfDocumentError:
            return fail(QStringLiteral("файл обрывается до конца разметки"));
        case QXmlStreamReader::UnexpectedElementError:
            return fail(QStringLiteral("элемент внутри текста объекта"));
        default:
            return fail(QStringLiteral("нарушена разметка XML"));
        }
    }
    common::Error unknownElement() const
    {
        return fail(QStringLiteral("неизвестный элемент <%1>").arg(m_xml.name().toString()));
    }

    std::unique_ptr<TfrxReportPage> readPage()
    {
        auto page = std::make_unique<TfrxReportPage>();
        Attributes a(m_xml);
        page->name = a.text(QStringLiteral("name"));
        page->paperSizeMm
            = QSizeF(a.number(QStringLiteral("width"), 210), a.number(QStringLiteral("height"), 297));
        page->marginsMm
            = QMarginsF(a.number(QStringLiteral("marginLeft"), 0), a.number(QStringLiteral("marginTop"), 0),
                a.number(QStringLiteral("marginRight"), 0), a.number(QStringLiteral("marginBottom"), 0));
        a.finish();
        if (page->paperSizeMm.isEmpty() || page->printableAreaMm().isEmpty())
            throw fail(QStringLiteral("страница без печатной области"));
        while (m_xml.readNextStartElement()) {
            if (m_xml.name() == QLatin1String("DataBand")) {
                if (page->band)
                    throw fail(QStringLiteral("на странице может быть одна полоса данных"));
                page->band = readBand();
            } else {
                page->objects.push_back(readObject());
            }
        }
        // Every cell of a sheet is laid out and, for a sample, filled: a sheet of millions is a typo.
        if (page->labelsPerSheet() > MaxLabelsPerSheet)
            throw fail(QStringLiteral("на листе больше %1 ячеек").arg(MaxLabelsPerSheet));
        return page;
    }

    std::unique_ptr<TfrxDataBand> readBand()
    {
        auto band = std::make_unique<TfrxDataBand>();
        Attributes a(m_xml);
        band->name = a.text(QStringLiteral("name"));
        band->dataSetName = a.text(QStringLiteral("dataSet"));
        band->cellSizeMm
            = QSizeF(a.number(QStringLiteral("width"), 0), a.number(QStringLiteral("height"), 0));
        band->topMm = a.number(QStringLiteral("top"), 0);
        band->columns = a.integer(QStringLiteral("columns"), 1, MaxColumns);
        band->columnGapMm = a.number(QStringLiteral("columnGap"), 0);
        band->rowGapMm = a.number(QStringLiteral("rowGap"), 0);
        a.finish();
        if (band->dataSetName.isEmpty())
            throw fail(QStringLiteral("полоса данных без набора данных"));
        if (band->cellSizeMm.isEmpty() || band->columns < 1)
            throw fail(QStringLiteral("полоса данных без размера ячейки"));
        while (m_xml.readNextStartElement())
            band->objects.push_back(readObject());
        return band;
    }

    std::unique_ptr<TfrxView> readObject()
    {
        const QString kind = m_xml.name().toString();
        Attributes a(m_xml);
        std::unique_ptr<TfrxView> view;
        if (kind == QLatin1String("Text"))
            view = readText(a);
        else if (kind == QLatin1String("Barcode2D"))
            view = readBarcode(a);
        else if (kind == QLatin1String("Picture"))
            view = readPicture(a);
        else
            throw unknownElement();
        view->setName(a.text(QStringLiteral("name")));
        view->setBounds(QRectF(a.number(QStringLiteral("left"), 0), a.number(QStringLiteral("top"), 0),
            a.number(QStringLiteral("width"), 0), a.number(QStringLiteral("height"), 0)));
        a.finish();
        const QString content = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
        if (m_xml.hasError())
            throw readerFailure();
        setContent(*view, content);
        return view;
    }

    std::unique_ptr<TfrxView> readText(Attributes &a)
    {
        auto memo = std::make_unique<TfrxMemoView>();
        memo->fontFamily = a.text(QStringLiteral("font"), memo->fontFamily);
        memo->fontSizePt = a.number(QStringLiteral("size"), memo->fontSizePt, MaxFontSizePt);
        memo->bold = a.flag(QStringLiteral("bold"), false);
        memo->rotation = a.choice<int>(QStringLiteral("rotation"), 0,
            { { QStringLiteral("0"), 0 }, { QStringLiteral("90"), 90 }, { QStringLiteral("180"), 180 },
                { QStringLiteral("270"), 270 } });
        using H = TfrxMemoView::HAlign;
        memo->hAlign = a.choice<H>(QStringLiteral("align"), H::Left,
            { { QStringLiteral("left"), H::Left }, { QStringLiteral("center"), H::Center },
                { QStringLiteral("right"), H::Right } });
        using V = TfrxMemoView::VAlign;
        memo->vAlign = a.choice<V>(QStringLiteral("valign"), V::Top,
            { { QStringLiteral("top"), V::Top }, { QStringLiteral("center"), V::Center },
                { QStringLiteral("bottom"), V::Bottom } });
        memo->wordWrap = a.flag(QStringLiteral("wrap"), true);
        memo->bordered = a.flag(QStringLiteral("frame"), false);
        memo->allowExpressions = a.flag(QStringLiteral("expressions"), true);
        memo->color = a.color(QStringLiteral("color"), memo->color);
        return memo;
    }

    std::unique_ptr<TfrxView> readBarcode(Attributes &a)
    {
        if (a.text(QStringLiteral("type"), QStringLiteral("DataMatrix")) != QLatin1String("DataMatrix"))
            throw fail(QStringLiteral("поддерживается только DataMatrix"));
        auto barcode = std::make_unique<TfrxBarcode2DView>();
        barcode->moduleMm = a.number(QStringLiteral("module"), 0);
        barcode->quietZone = a.integer(QStringLiteral("quietZone"), 1, MaxQuietZone);
        barcode->gs1 = a.flag(QStringLiteral("gs1"), false);
        barcode->color = a.color(QStringLiteral("color"), barcode->color);
        return barcode;
    }

    std::unique_ptr<TfrxView> readPicture(Attributes &a)
    {
        auto picture = std::make_unique<TfrxPictureView>();
        picture->keepAspectRatio = a.flag(QStringLiteral("keepAspectRatio"), true);
        return picture;
    }

    void setContent(TfrxView &view, const QString &content)
    {
        if (auto *memo = dynamic_cast<TfrxMemoView *>(&view)) {
            memo->setText(content);
        } else if (auto *barcode = dynamic_cast<TfrxBarcode2DView *>(&view)) {
            barcode->setText(content);
        } else if (auto *picture = dynamic_cast<TfrxPictureView *>(&view)) {
            const QByteArray data = QByteArray::fromBase64(content.trimmed().toLatin1());
            if (!data.isEmpty() && !picture->picture.loadFromData(data))
                throw fail(QStringLiteral("картинка \"%1\" не читается").arg(view.name()));
        }
    }

    QXmlStreamReader m_xml;
};

} // namespace

ReportFileContent parseReportFile(const QByteArray &xml)
{
    return Parser(xml).parse();
}

QString passwordHash(const QString &password, const QString &salt)
{
    const QByteArray digest
        = QCryptographicHash::hash((salt + password).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("sha256:") + salt + QLatin1Char(':') + QString::fromLatin1(digest.toHex());
}

bool passwordMatches(const QString &stored, const QString &password)
{
    if (stored.isEmpty())
        return true;
    const QStringList parts = stored.split(QLatin1Char(':'));
    if (parts.size() != 3 || parts[0] != QLatin1String("sha256"))
        return false;
    return passwordHash(password, parts[1]) == stored;
}

} // namespace report
