/*
 * Hashes and checks the service password. make_hash derives a PBKDF2-SHA256 key from the UTF-8
 * bytes with a random salt and writes scheme, iterations, salt and key separated by "$". verify
 * first recognises the old 32-character MD5 form. Otherwise it parses the four fields strictly,
 * derives the key again and compares all bytes.
 */
#include "files/password.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QRandomGenerator>
#include <QStringList>

namespace password {

namespace {

const QLatin1String kScheme("pbkdf2-sha256");

// Compares every byte, whatever the first difference, so the time taken
// says nothing about how much of a guess was right.
bool same_bytes(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char difference = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

bool is_lower_hex(QStringView text)
{
    // Empty or odd-length text is refused, so fromHex later always gets whole byte pairs.
    if (text.isEmpty() || text.size() % 2 != 0)
        return false;
    for (QChar c : text) {
        if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))))
            return false;
    }
    return true;
}

QByteArray derive(const QString &text, const QByteArray &salt, int iterations, int key_bytes)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, text.toUtf8(), salt, iterations,
                                              key_bytes);
}

} // namespace

QString make_hash(const QString &text)
{
    QByteArray salt(kSaltBytes, Qt::Uninitialized);
    // Fills the salt from the system's secure random source.
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    return make_hash(text, salt, kIterations);
}

QString make_hash(const QString &text, const QByteArray &salt, int iterations)
{
    // With 16 salt bytes and 32 key bytes this gives "pbkdf2-sha256$75000$" followed by 32 hex
    // digits, "$" and 64 hex digits.
    return kScheme + QLatin1Char('$') + QString::number(iterations) + QLatin1Char('$')
           + QLatin1String(salt.toHex()) + QLatin1Char('$')
           + QLatin1String(derive(text, salt, iterations, kKeyBytes).toHex());
}

bool is_legacy(const QString &stored)
{
    // 32 lower-case hex digits are 16 bytes, the size of an MD5 digest.
    return stored.size() == 32 && is_lower_hex(stored);
}

bool verify(const QString &text, const QString &stored)
{
    if (is_legacy(stored)) {
        // The old form hashed Latin-1 bytes, while the new form uses UTF-8.
        const QByteArray digest = QCryptographicHash::hash(text.toLatin1(), QCryptographicHash::Md5);
        return same_bytes(digest.toHex(), stored.toLatin1());
    }
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != kScheme)
        return false;
    bool number = false;
    const int iterations = parts[1].toInt(&number);
    // The round trip through QString::number rejects forms that toInt accepts, such as "+75000" or
    // "075000".
    if (!number || iterations < 1 || iterations > kMaxIterations || parts[1] != QString::number(iterations))
        return false;
    // The key must be exactly 64 hex digits; the salt may have any non-empty even length.
    if (!is_lower_hex(parts[2]) || !is_lower_hex(parts[3]) || parts[3].size() != 2 * kKeyBytes)
        return false;
    const QByteArray salt = QByteArray::fromHex(parts[2].toLatin1());
    const QByteArray key = QByteArray::fromHex(parts[3].toLatin1());
    return same_bytes(derive(text, salt, iterations, kKeyBytes), key);
}

} // namespace password
