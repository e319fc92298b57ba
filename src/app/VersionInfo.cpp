/*
 * Fills VersionInfo with fixed texts for the about box; the file version comes from the
 * KORDAN_FILE_VERSION build macro.
 */
#include "app/VersionInfo.h"

namespace kordan {

VersionInfo programVersion() {
    return {
        QStringLiteral("Кордан"),
        QStringLiteral("3"),
        QStringLiteral(KORDAN_FILE_VERSION),
        QStringLiteral("Программа обслуживания ПРС и УСД"),
        QStringLiteral("© Разработчики программы Кордан, 2026"),
    };
}

} // namespace kordan
