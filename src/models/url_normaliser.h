#pragma once

#include <QString>
#include <QStringView>

// The one form in which two links are compared: scheme and host lower-cased, a default port and
// the "/" of an empty path dropped, tracking parameters (utm_*, fbclid, gclid) taken out of the
// query. Path case, every other parameter and the fragment stay, since sites tell pages apart by
// them. Text without a scheme is compared as trimmed. The form is a key, never stored or shown.
class UrlNormaliser
{
public:
    [[nodiscard]] static QString normalise(QStringView url);

private:
    [[nodiscard]] static bool isTrackingParameter(QStringView name);
    [[nodiscard]] static bool isDefaultPort(QStringView scheme, QStringView port);
};
