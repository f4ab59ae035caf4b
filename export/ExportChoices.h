#pragma once

#include <QString>

// The export screen's list entries that the operations compare against: the opener fills the
// lists from these, so a changed word changes both sides.
namespace exporting {

// The model list's entry for every model (ends in е).
inline const QString AllModels = QStringLiteral("Все");

// The filter list of the introduction documents (the first ends in ё).
namespace IntroductionFilter {
inline const QString Everything = QStringLiteral("Всё");
inline const QString OnlyPrinted = QStringLiteral("Только напечатанные");
inline const QString OnlyHandedOn = QStringLiteral("Только выгруженные");
} // namespace IntroductionFilter

} // namespace exporting
