#include "files/data_file.h"
#include "files/data_paths.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

// Where the program finds its pictures, help page and config.txt, whatever
// folder it was started from.
class TestDataPaths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void config_file_is_found_data();
    void config_file_is_found();
    void built_in_files_data();
    void built_in_files();
    void help_page_names_every_data_file_key();
    void working_directory_file_comes_first();
    void help_page_urls();

private:
    QTemporaryDir root;
    QString work, user, system;  // the working directory and the two configuration folders
};

void TestDataPaths::initTestCase()
{
    QVERIFY(root.isValid());
    work = root.filePath(QStringLiteral("work"));
    user = root.filePath(QStringLiteral("user"));
    system = root.filePath(QStringLiteral("system"));
    for (const QString &folder : {work, user + QStringLiteral("/telvista"), system + QStringLiteral("/telvista")})
        QVERIFY(QDir().mkpath(folder));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(user));
    // A second system folder that does not exist is passed over.
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system + QStringLiteral(":") + root.filePath("none")));
    QVERIFY(QDir::setCurrent(work));
}

void TestDataPaths::cleanup()
{
    for (const QString &folder : {work, user + QStringLiteral("/telvista"), system + QStringLiteral("/telvista")}) {
        const QString path = folder + QStringLiteral("/config.txt");
        QFile::remove(path);
        QDir().rmdir(path);
    }
}

void TestDataPaths::config_file_is_found_data()
{
    // Which places hold something called config.txt ("w" working directory,
    // "u" user folder, "s" system folder; "W" a folder in the working
    // directory), and which one is read.
    QTest::addColumn<QString>("present");
    QTest::addColumn<QString>("found");  // w, u, s, or empty for none
    QTest::newRow("none") << "" << "";
    QTest::newRow("working directory") << "w" << "w";
    QTest::newRow("user folder") << "u" << "u";
    QTest::newRow("system folder") << "s" << "s";
    QTest::newRow("working directory before user") << "wus" << "w";
    QTest::newRow("user before system") << "us" << "u";
    QTest::newRow("a folder called config.txt ends the search") << "Wu" << "w";
}

void TestDataPaths::config_file_is_found()
{
    QFETCH(QString, present);
    QFETCH(QString, found);
    const QMap<QChar, QString> place{{'w', work + "/config.txt"},
                                     {'u', user + "/telvista/config.txt"},
                                     {'s', system + "/telvista/config.txt"}};
    for (const QChar c : present) {
        if (c == 'W') {
            QVERIFY(QDir().mkdir(place['w']));
            continue;
        }
        QFile file(place[c]);
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    const QStringList places = config_file_places();
    QCOMPARE(places, QStringList({place['w'], place['u'], place['s'], root.filePath("none/telvista/config.txt")}));
    QCOMPARE(find_config_file(places), found.isEmpty() ? QString() : place[found.at(0)]);
    QCOMPARE(find_config_file(), find_config_file(places));
}

// Every picture and page the program asks for is built in, and found from
// an empty working directory.
void TestDataPaths::built_in_files_data()
{
    QTest::addColumn<QString>("name");
    QStringList names{"Beschreibung_Telvista.html", "Telvista_demo_log.txt", "Icons/AppIcon.ico",
                      "data/corvanet_logo.png"};
    for (int level = 0; level <= 5; ++level)
        names << QStringLiteral("Icons/Icon%1.png").arg(level);
    for (int picture = 1; picture <= 3; ++picture)
        names << QStringLiteral("data/Pfeilup_%1.png").arg(picture) << QStringLiteral("data/Pfeildown_%1.png").arg(picture);
    for (int position = 1; position <= 4; ++position)
        names << QStringLiteral("data/arlage%1.png").arg(position);
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

void TestDataPaths::built_in_files()
{
    QFETCH(QString, name);
    const QString path = find_data_file(name);
    QCOMPARE(path, QStringLiteral(":/") + name);
    QFile built_in(path);
    QVERIFY(built_in.open(QIODevice::ReadOnly));
    QFile source(QStringLiteral(RESOURCES_DIR "/") + name);
    QVERIFY(source.open(QIODevice::ReadOnly));
    QCOMPARE(built_in.readAll(), source.readAll());
}

// A file beside the working directory replaces the built-in one; a name
// that is neither points at the built-in place, where nothing is.
void TestDataPaths::working_directory_file_comes_first()
{
    QVERIFY(QDir().mkpath(QStringLiteral("data")));
    QFile own(QStringLiteral("data/Pfeilup_1.png"));
    QVERIFY(own.open(QIODevice::WriteOnly));
    own.close();
    QCOMPARE(find_data_file(QStringLiteral("data/Pfeilup_1.png")), QStringLiteral("data/Pfeilup_1.png"));
    QVERIFY(own.remove());
    QCOMPARE(find_data_file(QStringLiteral("data/Pfeilup_1.png")), QStringLiteral(":/data/Pfeilup_1.png"));
    QCOMPARE(find_data_file(QStringLiteral("data/kein.png")), QStringLiteral(":/data/kein.png"));
    QVERIFY(!QFile::exists(find_data_file(QStringLiteral("data/kein.png"))));
}

void TestDataPaths::help_page_urls()
{
    QCOMPARE(data_file_url(QStringLiteral(":/Beschreibung_Telvista.html")),
             QUrl(QStringLiteral("qrc:/Beschreibung_Telvista.html")));
    QCOMPARE(data_file_url(QStringLiteral("Beschreibung_Telvista.html")),
             QUrl::fromLocalFile(work + QStringLiteral("/Beschreibung_Telvista.html")));
}

QTEST_GUILESS_MAIN(TestDataPaths)
// The help page lists the data file's names in file order: a new line of
// the file without its name there, or a name left over, fails here.
void TestDataPaths::help_page_names_every_data_file_key()
{
    QFile page(QStringLiteral(RESOURCES_DIR "/Beschreibung_Telvista.html"));
    QVERIFY(page.open(QIODevice::ReadOnly));
    const QString html = QString::fromUtf8(page.readAll());
    const QRegularExpressionMatch names
        = QRegularExpression(QStringLiteral("Die Namen:</p>\\s*<p[^>]*><code>([^<]*)</code>")).match(html);
    QVERIFY(names.hasMatch());
    const QStringList listed = names.captured(1).split(QRegularExpression(QStringLiteral(",\\s*")));
    QStringList keys;
    for (const QString &entry : empty_df_list())
        keys << entry.section(QLatin1Char('='), 0, 0).remove(QRegularExpression(QStringLiteral("0+$")));
    QCOMPARE(listed, keys);
}

#include "tst_data_paths.moc"
