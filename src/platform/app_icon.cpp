/*
 * Asks the icon theme first and passes the bundled SVG as fallback.
 */
#include "platform/app_icon.h"

#include "models/app_identity.h"

QIcon appIcon()
{
    return QIcon::fromTheme(AppIdentity::applicationId(), QIcon(QStringLiteral(":/icons/nookmark.svg")));
}
