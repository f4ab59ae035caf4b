#pragma once

#include <QList>
#include <QSqlDriver>
#include <QString>
#include <QVariantList>

#include <memory>

// A driver that records every statement handed to it with its bound values and answers
// every query with the same rows. It stands for a server that cannot run here.
class RecordingDriver : public QSqlDriver {
public:
    struct Sent {
        QString text;
        QVariantList values;
    };
    struct Log {
        QList<Sent> sent;
        QList<QVariantList> rows;
        bool failStatements = false;
    };

    explicit RecordingDriver(std::shared_ptr<Log> log) : m_log(std::move(log)) { }

    bool hasFeature(DriverFeature feature) const override;
    bool open(const QString &db, const QString &user, const QString &password, const QString &host, int port,
        const QString &options) override;
    void close() override;
    QSqlResult *createResult() const override;

private:
    std::shared_ptr<Log> m_log;
};
