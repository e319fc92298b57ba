/*
 * Defines u(), which builds a QString from UTF-8 bytes.
 */
#include "ReportFixture.h"

namespace kordan::test {

QString u(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace kordan::test
