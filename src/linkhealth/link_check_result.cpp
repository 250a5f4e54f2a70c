/*
 * Puts the outcome of a link check into words for the user and into fixed names for storage. The
 * words come from the failure first, and from the HTTP status only when there was none. One table
 * serves both directions of the names.
 */
#include "linkhealth/link_check_result.h"

#include <array>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// A name changed here no longer matches results saved under the old one; failureFromName answers
// those with nullopt.
constexpr std::array<std::pair<LinkCheckResult::Failure, QStringView>, 6> kNames { {
    { LinkCheckResult::Failure::None, u"" },
    { LinkCheckResult::Failure::NotWebLink, u"not-web" },
    { LinkCheckResult::Failure::NoAnswer, u"no-answer" },
    { LinkCheckResult::Failure::NameNotFound, u"name-not-found" },
    { LinkCheckResult::Failure::Certificate, u"certificate" },
    { LinkCheckResult::Failure::TooManyRedirects, u"too-many-redirects" },
} };

} // namespace

QString LinkCheckResult::reason() const
{
    switch (failure) {
    case Failure::None:
        break;
    case Failure::NotWebLink:
        return u"not a web link"_s;
    case Failure::NoAnswer:
        return u"No answer"_s;
    case Failure::NameNotFound:
        return u"Name not found"_s;
    case Failure::Certificate:
        return u"Certificate problem"_s;
    case Failure::TooManyRedirects:
        return u"Too many redirects"_s;
    }
    // The single codes come before the ranges, and the higher range first: 503 is a server error,
    // 403 is refused, 200 falls through.
    if (status == 404 || status == 410)
        return u"Not found (%1)"_s.arg(status);
    if (status >= 500)
        return u"Server error (%1)"_s.arg(status);
    if (status >= 400)
        return u"Refused (%1)"_s.arg(status);
    return {};
}

QString LinkCheckResult::failureName(Failure failure)
{
    for (const auto &[each, name] : kNames) {
        if (each == failure)
            return name.toString();
    }
    return {};
}

std::optional<LinkCheckResult::Failure> LinkCheckResult::failureFromName(QStringView name)
{
    for (const auto &[each, known] : kNames) {
        if (known == name)
            return each;
    }
    return std::nullopt;
}
