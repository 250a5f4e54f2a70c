/*
 * Joins the fields of each reference with '|', unescaped and in list order, so comparing two
 * results also compares order.
 */
#include "reference_fields.h"

QStringList csvFields(const QList<Reference> &references)
{
    QStringList out;
    for (const Reference &r : references) {
        out.append(QStringList { QString::number(r.sl()), r.url(), r.title(), r.description(), r.category(), r.tags(),
            r.isFavourite() ? QStringLiteral("fav") : QStringLiteral("-") }
                       .join(u'|'));
    }
    return out;
}
