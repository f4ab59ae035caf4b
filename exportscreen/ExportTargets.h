#pragma once

#include <QString>

// The entries of the export screen's target list ("Для чего выгружаем").
namespace exportscreen::Target {
inline const QString Microinvest = QStringLiteral("ПО Microinvest");
inline const QString Sigma = QStringLiteral("Sigma");
inline const QString Atol = QStringLiteral("Атол Ньюджер");
inline const QString Introduction = QStringLiteral("Ввод в оборот");
} // namespace exportscreen::Target
