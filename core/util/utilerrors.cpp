/*
 * Keeps each message twice: as UTF-8 for what(), as QString for message().
 */
#include "utilerrors.h"

EUtilError::EUtilError(const QString &message) : std::runtime_error(message.toStdString()), m_message(message)
{
}
