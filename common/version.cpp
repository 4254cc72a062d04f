/*
 * Returns the version string fixed at build time by version_config.h.
 */
#include "common/version.h"

#include "version_config.h"

QString programVersion()
{
    return QStringLiteral(ZEPRA_VERSION_STRING);
}
