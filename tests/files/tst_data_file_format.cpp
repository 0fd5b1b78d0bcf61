/*
 * Tests for the data file's key=value lines and for writing a file by replacing it:
 * `empty_df_list` and `set_df_entry` must produce fixed-width keys in a set order, and both
 * `replace_file` and a `RewrittenFile` object must keep permissions, links, open readers and
 * non-regular targets intact. `init` moves every test into a fresh temporary directory and
 * `cleanup` moves back, so each test can use bare relative names and then list the directory to
 * prove that no leftover file remains.
 */
#include "files/data_file.h"
#include "files/replace_file.h"
#include "support/file_lines.h"
#include "support/file_size_limit.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

// The data file's lines and the replacement of a file in one step, without
// a window.

namespace {

// The entries as readers of the file expect them before any value arrived.
const QStringList kEmptyEntries = {
    "date00000000000000000000=", "time00000000000000000000=", "mode00000000000000000000=",
    "signal000000000000000000=", "connection00000000000000=", "temperature0000000000000=",
    "supply_voltage0000000000=", "data_upload0000000000000=", "data_download00000000000=",
    "gps_satellites0000000000=", "latitude0000000000000000=", "longitude000000000000000=",
    "gps_speed000000000000000=", "gps_direction00000000000=", "dead_reckoning0000000000=",
    "dr_direction000000000000=", "dr_calibration_ticks0000=", "dr_calibration_gyro00000=",
    "dr_calibration_bias_gyro=", "gps_or_dr000000000000000=", "DIgn00000000000000000000=",
    "DIn100000000000000000000=", "DIn200000000000000000000=", "DIn300000000000000000000=",
    "mobile_ip_status00000000=", "mobile_ip_device00000000=", "speed_ticks0000000000000=",
    "speed_from_ticks00000000=",
};

} // namespace

// Each slot runs between `init` and `cleanup`, so the relative file names in the tests always
// resolve inside that test's temporary directory.
class TestDataFileFormat : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void empty_list_has_all_keys_with_zero_fill();
    void setting_a_value_data();
    void setting_a_value();
    void rewrite_keeps_permissions_and_links();
    void full_disk_keeps_the_old_file_data();
    void full_disk_keeps_the_old_file();
    void what_is_no_regular_file_is_left_alone_data();
    void what_is_no_regular_file_is_left_alone();

private:
    // Each test in a working directory of its own.
    std::unique_ptr<QTemporaryDir> dir;
    // Saved by `init` so that `cleanup` can move back before the temporary directory is deleted;
    // otherwise the process would be left in a removed directory.
    QString previous_dir;
};

void TestDataFileFormat::init()
{
    // A new directory per test keeps files from one test out of the next test's directory
    // listings.
    dir = std::make_unique<QTemporaryDir>();
    QVERIFY(dir->isValid());
    previous_dir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(dir->path()));
}

void TestDataFileFormat::cleanup()
{
    QDir::setCurrent(previous_dir);
    dir.reset();
}

void TestDataFileFormat::full_disk_keeps_the_old_file_data()
{
    QTest::addColumn<bool>("spare");
    // The bool picks which writer is used: false calls `replace_file`, true calls
    // `RewrittenFile::write`.
    QTest::newRow("replace_file") << false;
    QTest::newRow("RewrittenFile") << true;
}

// The disk fills up while the new content is written: the old file stays
// whole, nothing is left beside it, and a later write with room succeeds.
void TestDataFileFormat::full_disk_keeps_the_old_file()
{
    QFETCH(bool, spare);
    // Constructed in both rows; it is used only when `spare` is true.
    RewrittenFile rewritten;
    const auto write = [&](const QByteArray &content) {
        return spare ? rewritten.write(QStringLiteral("voll.data"), content)
                     : replace_file(QStringLiteral("voll.data"), content);
    };
    // 60 bytes lie below the limit of 100 set next, so only the later 4096-byte write can run out
    // of room.
    const QByteArray old_content(60, 'o');
    QVERIFY(write(old_content));
    {
        // The limit lasts only for this block; its object is destroyed at the closing brace,
        // before the later write that must succeed.
        FileSizeLimit full(100);
        QVERIFY(full.active());
        QVERIFY(!write(QByteArray(4096, 'n')));
    }
    QFile file(QStringLiteral("voll.data"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), old_content);
    file.close();
    // The listing includes hidden and system files, so a temporary or spare file left beside the
    // target would fail this check.
    QCOMPARE(QDir().entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("voll.data")});

    QVERIFY(write("neu\n"));
    // `file_lines` gives the lines without their newline, so "neu\n" reads back as the single line
    // "neu".
    QCOMPARE(file_lines(QStringLiteral("voll.data")), QStringList{QStringLiteral("neu")});
}

void TestDataFileFormat::empty_list_has_all_keys_with_zero_fill()
{
    const QStringList list = empty_df_list();
    // The list has one entry per `DfLine` value, in enum order, which is why the enum can index it
    // directly below.
    QCOMPARE(list.size(), kDfLineCount);
    QCOMPARE(list, kEmptyEntries);
}

void TestDataFileFormat::setting_a_value_data()
{
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("expected");

    // `DfLine` values double as list indexes; the column is an int because that is what the data
    // table stores.
    const int speed = static_cast<int>(DfLine::gps_speed);
    // Every key is padded with '0' to 24 characters: "gps_speed" has 9 characters, so 15 zeros
    // follow before the '='.
    QTest::newRow("second value wins") << speed << "12.5" << "3.0" << "gps_speed000000000000000=3.0";
    // Only the first '=' ends the key; anything after it, further '=' included, is kept as the
    // value.
    QTest::newRow("values holding '='") << speed << "a=b" << "c=d=e" << "gps_speed000000000000000=c=d=e";
    QTest::newRow("back to empty") << speed << "17" << "" << "gps_speed000000000000000=";
    // This key alone fills all 24 characters, so it gets no zero padding at all.
    QTest::newRow("longest key") << static_cast<int>(DfLine::dr_calibration_bias_gyro) << "0.1" << "-0.2"
                                 << "dr_calibration_bias_gyro=-0.2";
    QTest::newRow("last line") << static_cast<int>(DfLine::speed_from_ticks) << "5" << "6"
                               << "speed_from_ticks00000000=6";
}

void TestDataFileFormat::setting_a_value()
{
    QFETCH(int, line);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(QString, expected);

    // The entry is set twice to show that it is replaced, not appended, and the expected list
    // differs from the empty one at that index only.
    QStringList list = empty_df_list();
    set_df_entry(list, static_cast<DfLine>(line), first);
    set_df_entry(list, static_cast<DfLine>(line), second);
    QStringList want = kEmptyEntries;
    want[line] = expected;
    QCOMPARE(list, want);
}

// The file is replaced, not rewritten in place: what a reader or the user set
// up around it has to survive that, and nothing may stay beside it.
void TestDataFileFormat::rewrite_keeps_permissions_and_links()
{
    // Gives only the permission bits of the path, or -1 when `stat` fails.
    const auto mode_of = [](const char *path) {
        struct stat st {};
        return ::stat(path, &st) == 0 ? int(st.st_mode & 07777) : -1;
    };
    const auto directory = [] {
        return QDir().entryList({QStringLiteral("*.data*")}, QDir::Files | QDir::Hidden | QDir::System);
    };
    // `umask` can only be read by setting it, so it is set to 0 and at once put back.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    RewrittenFile rewritten;
    // Both writers go through the same sequence, and each turn starts by removing the file.
    const std::function<bool(const QString &, const QByteArray &)> ways[] = {
        [](const QString &path, const QByteArray &content) { return replace_file(path, content); },
        [&rewritten](const QString &path, const QByteArray &content) { return rewritten.write(path, content); },
    };
    for (const auto &write : ways) {
        QFile::remove(QStringLiteral("rechte.data"));
        QVERIFY(write(QStringLiteral("rechte.data"), "eins\n"));
        // A new file gets 0666 minus the umask; with a umask of 022 that is 0644.
        QCOMPARE(mode_of("rechte.data"), int(0666 & ~mask));

        // A reader that has the file open keeps the complete old content.
        QFile reader(QStringLiteral("rechte.data"));
        QVERIFY(reader.open(QIODevice::ReadOnly));
        // The mode is changed by hand, and the next check shows that the replacement keeps 0640
        // instead of falling back to the default.
        QCOMPARE(::chmod("rechte.data", 0640), 0);
        QVERIFY(write(QStringLiteral("rechte.data"), "zwei\n"));
        QCOMPARE(reader.readAll(), QByteArray("eins\n"));
        QCOMPARE(file_lines(QStringLiteral("rechte.data")), QStringList{QStringLiteral("zwei")});
        QCOMPARE(mode_of("rechte.data"), 0640);
        // A longer content followed by a shorter one: the check on "vier" shows that no tail of
        // the longer text is left behind.
        QVERIFY(write(QStringLiteral("rechte.data"), "drei, und länger\n"));
        QVERIFY(write(QStringLiteral("rechte.data"), "vier\n"));
        QCOMPARE(file_lines(QStringLiteral("rechte.data")), QStringList{QStringLiteral("vier")});

        QFile::remove(QStringLiteral("verweis.data"));
        QVERIFY(QFile::link(QStringLiteral("rechte.data"), QStringLiteral("verweis.data")));
        // Writing through a symlink must update the file it points to and leave the link itself a
        // link.
        QVERIFY(write(QStringLiteral("verweis.data"), "fünf\n"));
        QVERIFY(QFileInfo(QStringLiteral("verweis.data")).isSymLink());
        QCOMPARE(file_lines(QStringLiteral("rechte.data")), QStringList{QStringLiteral("fünf")});

        // An empty path and a path inside a missing folder both fail instead of creating anything.
        QVERIFY(!write(QString(), "sechs\n"));
        QVERIFY(!write(QStringLiteral("fehlt/rechte.data"), "sieben\n"));
        rewritten.close();
        // The pattern matches hidden names such as ".x.data.spare" as well, so only these two
        // names may remain.
        QCOMPARE(directory(), (QStringList{QStringLiteral("rechte.data"), QStringLiteral("verweis.data")}));
    }

    // A spare that is not the writer's own is neither written nor removed.
    QVERIFY(QFile::link(QStringLiteral("rechte.data"), QStringLiteral(".andere.data.spare")));
    QVERIFY(rewritten.write(QStringLiteral("andere.data"), "acht\n"));
    rewritten.close();
    QCOMPARE(file_lines(QStringLiteral("andere.data")), QStringList{QStringLiteral("acht")});
    QCOMPARE(file_lines(QStringLiteral("rechte.data")), QStringList{QStringLiteral("fünf")});
    QVERIFY(QFileInfo::exists(QStringLiteral(".andere.data.spare")));
}

// A rename would put a regular file in place of a device node or a FIFO (as
// root even in place of /dev/null): such a target is refused by both ways of
// writing and stays what it was, with nothing left beside it. Every node is
// made in the test's own folder.
void TestDataFileFormat::what_is_no_regular_file_is_left_alone_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("rewritten");
    // Four kinds times two writers gives eight rows.
    for (const char *kind : {"fifo", "character device", "directory", "link to a fifo"}) {
        QTest::addRow("%s, replace_file", kind) << QString::fromLatin1(kind) << false;
        QTest::addRow("%s, RewrittenFile", kind) << QString::fromLatin1(kind) << true;
    }
}

void TestDataFileFormat::what_is_no_regular_file_is_left_alone()
{
    QFETCH(QString, kind);
    QFETCH(bool, rewritten);
    const auto type_of = [](const char *path) {
        struct stat st {};
        return ::stat(path, &st) == 0 ? int(st.st_mode & S_IFMT) : -1;
    };
    // Holds the file type bits that "ziel" must still have after the refused writes.
    int expected = 0;
    if (kind == QLatin1String("fifo") || kind == QLatin1String("link to a fifo")) {
        QCOMPARE(::mkfifo("ziel", 0600), 0);
        expected = S_IFIFO;
    } else if (kind == QLatin1String("character device")) {
        // Only root may create a device node, so that row is skipped for other users and the
        // remaining kinds still run.
        if (::geteuid() != 0)
            QSKIP("making a device node needs root");
        QCOMPARE(::mknod("ziel", S_IFCHR | 0600, makedev(1, 7)), 0);  // the numbers of /dev/full
        expected = S_IFCHR;
    } else {
        QVERIFY(QDir().mkdir(QStringLiteral("ziel")));
        expected = S_IFDIR;
    }
    QString path = QStringLiteral("ziel");
    // In this row the writers get the link, so a rename would replace the link rather than the
    // FIFO; the checks below cover both names.
    if (kind == QLatin1String("link to a fifo")) {
        QVERIFY(QFile::link(QStringLiteral("ziel"), QStringLiteral("verweis")));
        path = QStringLiteral("verweis");
    }

    RewrittenFile file;
    // The write is tried twice, so a first refusal must leave nothing behind that changes the
    // second attempt.
    for (int i = 0; i < 2; ++i)
        QVERIFY(!(rewritten ? file.write(path, "eins\n") : replace_file(path, "eins\n")));
    file.close();
    QCOMPARE(type_of("ziel"), expected);
    QVERIFY(QFileInfo(path).isSymLink() == (path != QLatin1String("ziel")));
    QStringList expected_names{QStringLiteral("ziel")};
    // Entries are sorted by name, so "verweis" comes before "ziel".
    if (path != QLatin1String("ziel"))
        expected_names.prepend(path);
    QCOMPARE(QDir().entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name),
             expected_names);
}

QTEST_APPLESS_MAIN(TestDataFileFormat)
#include "tst_data_file_format.moc"
