#pragma once

#include "models/timestamp.h"

#include <QString>
#include <optional>

// What checking one reference's link found: the HTTP status of the answer, or why there was none.
struct LinkCheckResult
{
    enum class Failure {
        None, // the server answered with `status`
        NotWebLink, // not http or https: nothing was sent
        NoAnswer, // refused, closed, or no answer within the time limit
        NameNotFound,
        Certificate,
        TooManyRedirects,
    };

    QString referenceId;
    int status = 0;
    Failure failure = Failure::None;
    Timestamp checkedAt;

    // An answer below 400 is a live link; anything else is broken.
    [[nodiscard]] bool broken() const { return failure != Failure::None || status >= 400; }
    // The reason a broken link is listed with ("Not found (404)", "No answer", …); empty when live.
    [[nodiscard]] QString reason() const;

    // The failure as the results file stores it, and back (nullopt for a text it does not know).
    [[nodiscard]] static QString failureName(Failure failure);
    [[nodiscard]] static std::optional<Failure> failureFromName(QStringView name);

    bool operator==(const LinkCheckResult &) const = default;
};
