#pragma once

#include "report/ReportObjects.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

// The template file format (XML, described in label/README.md).
namespace report {

struct ReportFileContent {
    QString name;
    QString passwordHash; // "sha256:<salt>:<hex>", empty when the template has no password
    std::vector<std::unique_ptr<TfrxReportPage>> pages;
};

// Parses a template. Throws common::Error with a reason for malformed content.
ReportFileContent parseReportFile(const QByteArray &xml);

// The stored form of a password: "sha256:" + salt + ":" + hex SHA-256 of salt + password.
QString passwordHash(const QString &password, const QString &salt);
// Whether the password matches a stored form; an empty stored form matches any password.
bool passwordMatches(const QString &stored, const QString &password);

} // namespace report
