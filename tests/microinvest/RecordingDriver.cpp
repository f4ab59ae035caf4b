#include "RecordingDriver.h"

#include <QSqlResult>

namespace {

class RecordingResult : public QSqlResult {
public:
    RecordingResult(const QSqlDriver *driver, std::shared_ptr<RecordingDriver::Log> log)
        : QSqlResult(driver), m_log(std::move(log))
    {
    }

protected:
    bool prepare(const QString &query) override
    {
        m_text = query;
        return true;
    }
    bool exec() override
    {
        m_log->sent.append({ m_text, boundValues() });
        if (m_log->failStatements)
            return false;
        setActive(true);
        setSelect(!m_log->rows.isEmpty());
        setAt(QSql::BeforeFirstRow);
        return true;
    }
    bool reset(const QString &query) override { return prepare(query) && exec(); }
    QVariant data(int column) override { return m_log->rows.value(at()).value(column); }
    bool isNull(int column) override { return data(column).isNull(); }
    bool fetch(int row) override
    {
        if (row < 0 || row >= m_log->rows.size())
            return false;
        setAt(row);
        return true;
    }
    bool fetchFirst() override { return fetch(0); }
    bool fetchLast() override { return fetch(static_cast<int>(m_log->rows.size()) - 1); }
    int size() override { return static_cast<int>(m_log->rows.size()); }
    int numRowsAffected() override { return 0; }

private:
    std::shared_ptr<RecordingDriver::Log> m_log;
    QString m_text;
};

} // namespace

bool RecordingDriver::hasFeature(DriverFeature feature) const
{
    return feature == PreparedQueries || feature == PositionalPlaceholders;
}

bool RecordingDriver::open(
    const QString &, const QString &, const QString &, const QString &, int, const QString &)
{
    setOpen(true);
    setOpenError(false);
    return true;
}

void RecordingDriver::close()
{
    setOpen(false);
}

QSqlResult *RecordingDriver::createResult() const
{
    return new RecordingResult(this, m_log);
}
