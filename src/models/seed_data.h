#pragma once

#include "models/reference.h"

#include <QList>

// The references a new database starts with: none.
[[nodiscard]] QList<Reference> getSeedData();
