#include "access/PasswordHash.h"

#include "core/Exception.h"

#include <QByteArray>
#include <mutex>
#include <sodium.h>

using namespace Qt::StringLiterals;

namespace korvel {

namespace {

void initSodium()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = sodium_init() >= 0; });
    if (!ready)
        throw Exception(u"Не удалось подготовить библиотеку шифрования паролей"_s);
}

// Holds the UTF-8 bytes of a password and wipes them when done.
class SecretBytes
{
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;

    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

} // namespace

QString PasswordHash::hash(const QString& password)
{
    initSodium();
    const SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    // Interactive limits: a login waits a fraction of a second, not several.
    if (crypto_pwhash_str(out, secret.data(), secret.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(u"Не удалось вычислить хэш пароля: недостаточно памяти"_s);
    return QString::fromLatin1(out);
}

bool PasswordHash::isHashed(const QString& stored)
{
    return stored.startsWith(QLatin1StringView(crypto_pwhash_argon2id_STRPREFIX));
}

bool PasswordHash::matches(const QString& stored, const QString& typed)
{
    if (!isHashed(stored))
        return stored == typed;
    initSodium();
    const QByteArray text = stored.toLatin1();
    // A longer value is no string libsodium wrote; it opens nothing.
    if (text.size() >= qsizetype(crypto_pwhash_STRBYTES))
        return false;
    const SecretBytes secret(typed);
    return crypto_pwhash_str_verify(text.constData(), secret.data(), secret.size()) == 0;
}

} // namespace korvel
