/*
 * Formats a moment in a fixed US English locale, so the system's language does not change it.
 */
#include "models/moment_text.h"

#include <QLocale>

using namespace Qt::StringLiterals;

QString MomentText::of(const QDateTime &moment, Precision precision)
{
    return QLocale(QLocale::English, QLocale::UnitedStates)
        .toString(moment, precision == Precision::Seconds ? u"MMM d, yyyy, HH:mm:ss"_s : u"MMM d, yyyy, HH:mm"_s);
}
