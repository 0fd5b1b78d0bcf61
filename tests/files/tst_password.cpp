/*
 * Tests for password hashing: `make_hash` must give "scheme$iterations$hex salt$hex key" using
 * PBKDF2-HMAC-SHA256, and `verify` must accept that form as well as the older 32-digit lower-case
 * MD5 form. Rows with damaged stored values check that any malformed field makes `verify` return
 * false, and a timing test checks that oversized iteration counts are refused without being
 * hashed.
 */
#include "files/password.h"

#include <QtTest>

class TestPassword : public QObject
{
    Q_OBJECT

private slots:
    void known_keys_data();
    void known_keys();
    void verify_data();
    void verify();
    void fresh_hash_is_salted_and_verifies();
    void legacy_form_data();
    void legacy_form();
    void huge_iteration_count_is_refused_at_once();
};

// Published PBKDF2-HMAC-SHA256 vectors (first 32 bytes); the password is
// taken as UTF-8.
void TestPassword::known_keys_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("salt");
    QTest::addColumn<int>("iterations");
    QTest::addColumn<QString>("stored");

    // The salt bytes appear in the stored text as lower-case hex, and the key is 64 hex digits,
    // two for each of 32 bytes.
    QTest::newRow("passwd / salt / 1") << "passwd" << QByteArray("salt") << 1
                                       << "pbkdf2-sha256$1$73616c74$"
                                          "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    // Hashed from the UTF-8 bytes of the text, whereas the MD5 row below for the same word uses
    // Latin-1 bytes.
    QTest::newRow("umlauts as UTF-8") << QStringLiteral("Größe") << QByteArray("salt") << 2
                                      << "pbkdf2-sha256$2$73616c74$"
                                         "f652e44bdf2b5e50208fe9c3538806bfa9e8e82f95470413ef7e4730521af8f7";
}

void TestPassword::known_keys()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, salt);
    QFETCH(int, iterations);
    QFETCH(QString, stored);
    QCOMPARE(password::make_hash(text, salt, iterations), stored);
    QVERIFY(password::verify(text, stored));
}

void TestPassword::verify_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("match");

    const QString passwd = "pbkdf2-sha256$1$73616c74$55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc";
    QTest::newRow("new form, right") << "passwd" << passwd << true;
    QTest::newRow("new form, wrong") << "passwe" << passwd << false;
    QTest::newRow("new form, empty text") << "" << passwd << false;
    // The stored key ends in 'c', so putting 'd' there changes exactly one digit of the key.
    QTest::newRow("new form, last digit changed")
        << "passwd" << QString(passwd).replace(passwd.size() - 1, 1, QLatin1Char('d')) << false;
    QTest::newRow("new form, key cut short") << "passwd" << passwd.left(passwd.size() - 2) << false;
    // Only the hex digits are upper-cased because the scheme name is put back, so the row shows
    // that upper-case hex is refused.
    QTest::newRow("new form, upper-case hex") << "passwd" << passwd.toUpper().replace("PBKDF2-SHA256", "pbkdf2-sha256")
                                              << false;
    // The key was derived with 1 iteration, so claiming 2 yields a different key and no match.
    QTest::newRow("other iteration count") << "passwd" << QString(passwd).replace("$1$", "$2$") << false;
    QTest::newRow("zero iterations") << "passwd" << QString(passwd).replace("$1$", "$0$") << false;
    QTest::newRow("negative iterations") << "passwd" << QString(passwd).replace("$1$", "$-1$") << false;
    // A count this large is refused as malformed; the timing test below shows that this happens
    // without any hashing.
    QTest::newRow("absurd iterations") << "passwd" << QString(passwd).replace("$1$", "$2000000000$") << false;
    QTest::newRow("iterations with a sign") << "passwd" << QString(passwd).replace("$1$", "$+1$") << false;
    QTest::newRow("salt not hex") << "passwd" << QString(passwd).replace("73616c74", "7361zz74") << false;
    QTest::newRow("salt empty") << "passwd" << QString(passwd).replace("$73616c74$", "$$") << false;
    QTest::newRow("other scheme") << "passwd" << QString(passwd).replace("sha256", "sha1") << false;
    // Exactly four '$'-separated fields are allowed; a fifth makes the whole value invalid.
    QTest::newRow("extra field") << "passwd" << passwd + "$00" << false;

    // The older form is exactly 32 lower-case hex digits and is compared as an MD5 digest of the
    // password.
    QTest::newRow("MD5, right") << "pelmarix" << "bbc13e823db1577421c65012973d8713" << true;
    QTest::newRow("MD5, wrong") << "pelmarixx" << "bbc13e823db1577421c65012973d8713" << false;
    QTest::newRow("MD5 of Latin-1 bytes") << QStringLiteral("Größe") << "e682e5d097523765cde5e59df6139363" << true;
    // An empty password matches its MD5 digest, but an empty stored value matches nothing, as the
    // last row shows.
    QTest::newRow("MD5 of the empty password") << "" << "d47674ac2c7e54972b55dccb0338e717" << true;
    QTest::newRow("MD5 in upper case") << "pelmarix" << "BBC13E823DB1577421C65012973D8713" << false;
    QTest::newRow("MD5 cut short") << "pelmarix" << "bbc13e823db1577421c65012973d871" << false;
    // A stored value that is the plain password is not accepted as either form.
    QTest::newRow("the password itself") << "pelmarix" << "pelmarix" << false;
    QTest::newRow("nothing stored") << "" << "" << false;
}

void TestPassword::verify()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    QFETCH(bool, match);
    QCOMPARE(password::verify(text, stored), match);
}

void TestPassword::fresh_hash_is_salted_and_verifies()
{
    const QString first = password::make_hash("pelmarix");
    const QString second = password::make_hash("pelmarix");
    // Two hashes of the same password differ, which can only come from a fresh salt on each call.
    QVERIFY(first != second);
    for (const QString &stored : {first, second}) {
        const QStringList parts = stored.split('$');
        QCOMPARE(parts.size(), 4);
        QCOMPARE(parts[0], "pbkdf2-sha256");
        QCOMPARE(parts[1].toInt(), password::kIterations);
        // Hex uses two digits per byte, so both lengths are twice the byte counts.
        QCOMPARE(parts[2].size(), 2 * password::kSaltBytes);
        QCOMPARE(parts[3].size(), 2 * password::kKeyBytes);
        QVERIFY(!stored.contains("pelmarix"));
        QVERIFY(password::verify("pelmarix", stored));
        QVERIFY(!password::verify("Pelmarix", stored));
        QVERIFY(!password::is_legacy(stored));
    }
    // An empty password still gets a full salted hash that verifies.
    QVERIFY(password::verify("", password::make_hash("")));
}

void TestPassword::legacy_form_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("legacy");
    // Only 32 lower-case hex digits count as the older form; upper case, 31 digits, empty text and
    // the new form do not.
    QTest::newRow("MD5") << "bbc13e823db1577421c65012973d8713" << true;
    QTest::newRow("MD5 in upper case") << "BBC13E823DB1577421C65012973D8713" << false;
    QTest::newRow("31 digits") << "bbc13e823db1577421c65012973d871" << false;
    QTest::newRow("empty") << "" << false;
    QTest::newRow("new form") << "pbkdf2-sha256$1$73616c74$55ac046e56e3089fec1691c22544b605" << false;
}

void TestPassword::legacy_form()
{
    QFETCH(QString, stored);
    QFETCH(bool, legacy);
    QCOMPARE(password::is_legacy(stored), legacy);
}

// A stored value edited by hand to ask for a huge number of iterations is
// malformed: refused at once, where hashing it would hold the check for
// half a minute or more.
void TestPassword::huge_iteration_count_is_refused_at_once()
{
    // With a fixed salt and 1 iteration the "$1$" field is known, so the replace below swaps in
    // each large count.
    const QString right = password::make_hash("passwd", "salt", 1);
    for (const QString &count :
         {QString::number(password::kMaxIterations + 1), QStringLiteral("10000000"), QStringLiteral("2147483647")}) {
        const QString stored = QString(right).replace("$1$", '$' + count + '$');
        QElapsedTimer clock;
        clock.start();
        QVERIFY(!password::verify("passwd", stored));
        // 500 ms is far below the time that hashing would take, so passing shows the count was
        // refused before any work began.
        QVERIFY2(clock.elapsed() < 500, qPrintable(count + QStringLiteral(" iterations: %1 ms").arg(clock.elapsed())));
    }
}

QTEST_GUILESS_MAIN(TestPassword)
#include "tst_password.moc"
