/*
 * Checks progress values against the rules in Progress.h and reports broken ones through a
 * replaceable handler. The handler is kept in a function-local static and defaults to a qWarning.
 */
#include "app/Progress.h"

#include <QtGlobal>
#include <utility>

namespace kordan::progressrule {

namespace {

void warn(const QString& broken) {
    qWarning("progress: %s", qUtf8Printable(broken));
}

Handler& handler() {
    static Handler h = warn;
    return h;
}

void report(const QString& broken) {
    handler()(broken);
}

} // namespace

Handler setHandler(Handler next) {
    if (!next)
        next = warn;
    // The old handler is returned, so a test can put it back afterwards.
    return std::exchange(handler(), std::move(next));
}

void checkMaximum(int maximum) {
    if (maximum < 1)
        report(QStringLiteral("a bar is shown with the maximum %1").arg(maximum));
}

int checkedPosition(int position, int maximum) {
    if (maximum < 1) {
        report(
            QStringLiteral("a bar with the maximum %1 is moved to %2").arg(maximum).arg(position));
        // With no valid range, 0 is the only position given back.
        return 0;
    }
    if (position < 0 || position > maximum) {
        report(QStringLiteral("the position %1 is outside 0..%2").arg(position).arg(maximum));
        return qBound(0, position, maximum);
    }
    return position;
}

} // namespace kordan::progressrule
