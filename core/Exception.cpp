/*
 * Holds the message twice, as text and as the UTF-8 bytes what() points into.
 */
#include "core/Exception.h"

namespace korvel {

// Converts the member, since the parameter is already moved from; m_message must stay declared
// first.
Exception::Exception(QString message) : m_message(std::move(message)), m_utf8(m_message.toUtf8()) {}

const char* Exception::what() const noexcept
{
    return m_utf8.constData();
}

} // namespace korvel
