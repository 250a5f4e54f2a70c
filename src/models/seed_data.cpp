/*
 * Supplies an empty list, so callers find no records to insert.
 */
#include "models/seed_data.h"

QList<Reference> getSeedData()
{
    return {};
}
