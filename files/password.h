#pragma once

#include <QByteArray>
#include <QString>

// The service password is never stored, only a salted PBKDF2 hash of it in a
// self-describing text form:
//
//     pbkdf2-sha256$<iterations>$<salt, hex>$<derived key, hex>
//
// Installations of older versions kept the lower-case hexadecimal MD5 digest
// of the Latin-1 bytes of the password; such a value is still accepted and
// is replaced by the new form at the next successful entry.
namespace password {

// The password that applies while none has been stored.
inline constexpr char kDefault[] = "pelmarix";

// About a tenth of a second per hash on the service laptops.
inline constexpr int kIterations = 75000;
inline constexpr int kSaltBytes = 16;
inline constexpr int kKeyBytes = 32;
// The most iterations a stored value may ask for; beyond it the value counts
// as malformed. A value edited by hand could otherwise hold the check for
// minutes.
inline constexpr int kMaxIterations = 1000000;

// A stored value for `text` with a fresh random salt.
QString make_hash(const QString &text);
// The same with a given salt and iteration count.
QString make_hash(const QString &text, const QByteArray &salt, int iterations);

// Whether `text` is the password `stored` was made from. Empty, malformed,
// upper-case MD5 or otherwise unknown values match nothing.
bool verify(const QString &text, const QString &stored);

// Whether `stored` is of the old MD5 form and should be replaced.
bool is_legacy(const QString &stored);

} // namespace password
