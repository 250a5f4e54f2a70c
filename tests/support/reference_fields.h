#pragma once

#include "models/reference.h"

#include <QList>
#include <QStringList>

// The fields a CSV file carries, one "sl|url|title|description|category|tags|fav or -" line per
// reference, for comparing what was written with what was read back.
[[nodiscard]] QStringList csvFields(const QList<Reference> &references);
