/*
 * Supplies the application id from a macro fixed at build time.
 */
#include "models/app_identity.h"

QString AppIdentity::applicationId()
{
    return QStringLiteral(NOOKMARK_APP_ID);
}
