#pragma once

#include <QString>

// Texts the status panels show for states rather than values; the decisions
// of the core compare against the state, never against these texts.
namespace texts {

inline const QString kNoData = QStringLiteral("keine Daten");
inline const QString kUnknown = QStringLiteral("unbekannt");
inline const QString kNoConnection = QStringLiteral("keine Verbindung");
inline const QString kStaticPosition = QStringLiteral("statische Position");
inline const QString kNotActive = QStringLiteral("nicht aktiv");
inline const QString kConnected = QStringLiteral("verbunden");
inline const QString kInactive = QStringLiteral("inaktiv");
inline const QString kMobileIpOverWlan = QStringLiteral("verbunden über MobileIP");
inline const QString kNoTraffic = QStringLiteral("-/- Bytes");
inline const QString kTrafficReset = QStringLiteral("- / - Bytes");

} // namespace texts
