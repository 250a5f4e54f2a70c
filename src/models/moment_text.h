#pragma once

#include <QDateTime>
#include <QString>

// How a moment is written wherever the app names one ("Dec 16, 2026, 19:59"), in the app's one
// locale; with seconds where moments a minute apart must be told apart (backups).
namespace MomentText {

enum class Precision { Minutes, Seconds };

[[nodiscard]] QString of(const QDateTime &moment, Precision precision = Precision::Minutes);

} // namespace MomentText
