/*
 * Tests the writer that rewrites the connection lines inside the Telvista section and saves the
 * result. build_config_text reads the old file from a QIODevice and, for the chosen
 * ConnectionChannel, puts the values from ConnectionFields into data_input and the matching key
 * lines, keeping each line's comment as config_comment cuts it. The expected rows show every other
 * byte coming back unchanged. write_config then replaces the file on disk; tests in temporary
 * folders check a normal write, a write that fails under a file size limit, and a target folder
 * that cannot be created.
 */
#include "files/config_writer.h"
#include "support/file_size_limit.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>


// Lets ConnectionChannel be used as a column type in addColumn and QFETCH.
Q_DECLARE_METATYPE(ConnectionChannel)

namespace {

// A hand-edited file: lines before the section (one of them looks like a
// key), the header with text behind it, comments, an indented key, missing
// keys, a blank line, a Latin-1 umlaut, CR LF line ends with one bare LF,
// and lines after the closing line.
const QByteArray kFile = "# Telvista \xe4ndern nur mit Bedacht\r\n"
                         "device_ip = 10.1.1.1\r\n"
                         "\r\n"
                         "[Configuration for Telvista] Werkstatt\r\n"
                         "device_ip = 192.168.1.3 # die Box\r\n"
                         "  udp_ip = 192.168.1.1\r\n"
                         "data_input=tcp#Kanal\r\n"
                         "udp_port=13179 #default\r\n"
                         "\r\n"
                         "# tcp_port fehlt\r\n"
                         "\tserial_port = COM7\r\n"
                         "baud_rate = 38400   # Geschwindigkeit \xfc\r\n"
                         "polling_rate = 1000\n"
                         "[End]\r\n"
                         "tcp_port = 1\r\n"
                         "data_input = udp";

// The rows show the first entry written as device_ip, "4000" as udp_port, "4001" as tcp_port and
// "115200" as baud_rate.
const ConnectionFields kFields = {"127.0.0.2", "127.0.0.1", "4000", "4001", "ttyUSB0", "115200"};

// The buffer is opened without Text mode, so the CR LF bytes reach build_config_text unchanged;
// the QString result is compared back as Latin-1.
QString rebuilt(const QByteArray &file, ConnectionChannel channel)
{
    QByteArray bytes = file;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return build_config_text(buffer, channel, kFields);
}

QByteArray read_all(const QString &path)
{
    QFile file(path);
    // The marker text makes a failed open show up as a mismatch in QCOMPARE instead of passing as
    // an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

bool write_all(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    // True only when the open succeeds and every byte is written.
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

} // namespace

class TestConfigWriter : public QObject
{
    Q_OBJECT

private slots:
    void comment_tail_data();
    void comment_tail();
    void channel_lines_rewritten_data();
    void channel_lines_rewritten();
    void written_file_replaces_the_old();
    void failed_write_keeps_the_old_file();
    void unwritable_place_is_reported();
};

void TestConfigWriter::comment_tail_data()
{
    // config_comment returns everything from the first # to the end of the line, or empty when
    // there is no #.
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("comment");
    QTest::newRow("none") << "udp_port = 1" << "";
    QTest::newRow("from the first hash") << "udp_port = 1 # a # b" << "# a # b";
    QTest::newRow("glued on") << "data_input=tcp#Kanal" << "#Kanal";
    QTest::newRow("whole line") << "# only" << "# only";
}

void TestConfigWriter::comment_tail()
{
    QFETCH(QString, line);
    QFETCH(QString, comment);
    QCOMPARE(config_comment(line), comment);
}

void TestConfigWriter::channel_lines_rewritten_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<ConnectionChannel>("channel");
    QTest::addColumn<QByteArray>("expected");

    // before holds everything up to the header, including a device_ip line that must not be
    // rewritten.
    const QByteArray before = kFile.left(kFile.indexOf("[Configuration"));
    const QByteArray header = "[Configuration for Telvista] Werkstatt\r\n";
    const QByteArray after = "[End]\r\ntcp_port = 1\r\ndata_input = udp";

    // A changed line is rebuilt as "key = value " followed by its comment. This loses the glued
    // "=" and the blanks before the "#", as in udp_port=13179 #default becoming udp_port = 4000
    // #default; unchanged lines keep their exact bytes.
    QTest::newRow("udp") << kFile << ConnectionChannel::Udp
                         << before + header +
                                "device_ip = 127.0.0.2 # die Box\r\n"
                                "  udp_ip = 192.168.1.1\r\n"
                                "data_input = udp #Kanal\r\n"
                                "udp_port = 4000 #default\r\n"
                                "\r\n"
                                "# tcp_port fehlt\r\n"
                                "\tserial_port = COM7\r\n"
                                "baud_rate = 38400   # Geschwindigkeit \xfc\r\n"
                                "polling_rate = 1000\n" +
                                after;
    // For tcp, udp_port stays as written, and no tcp_port line is added when the section has none.
    QTest::newRow("tcp") << kFile << ConnectionChannel::Tcp
                         << before + header +
                                "device_ip = 127.0.0.2 # die Box\r\n"
                                "  udp_ip = 192.168.1.1\r\n"
                                "data_input = tcp #Kanal\r\n"
                                "udp_port=13179 #default\r\n"
                                "\r\n"
                                "# tcp_port fehlt\r\n"
                                "\tserial_port = COM7\r\n"
                                "baud_rate = 38400   # Geschwindigkeit \xfc\r\n"
                                "polling_rate = 1000\n" +
                                after;
    // For serial, baud_rate gets 115200 while the serial_port line stays COM7.
    QTest::newRow("serial") << kFile << ConnectionChannel::Serial
                            << before + header +
                                   "device_ip = 127.0.0.2 # die Box\r\n"
                                   "  udp_ip = 192.168.1.1\r\n"
                                   "data_input = serial #Kanal\r\n"
                                   "udp_port=13179 #default\r\n"
                                   "\r\n"
                                   "# tcp_port fehlt\r\n"
                                   "\tserial_port = COM7\r\n"
                                   "baud_rate = 115200 # Geschwindigkeit \xfc\r\n"
                                   "polling_rate = 1000\n" +
                                   after;
    // Without a comment, a rebuilt line still ends in a blank before its line end, and LF-only
    // line ends stay LF.
    QTest::newRow("line end only, no comment: trailing blank")
        << QByteArray("[Configuration for Telvista]\ndata_input = udp\ntcp_port=1\n[End]\n") << ConnectionChannel::Tcp
        << QByteArray("[Configuration for Telvista]\ndata_input = tcp \ntcp_port = 4001 \n[End]\n");
    // With ConnectionChannel::None the file comes back unchanged.
    QTest::newRow("no channel chosen") << kFile << ConnectionChannel::None << kFile;
    QTest::newRow("no closing line") << QByteArray("[Configuration for Telvista]\r\ndata_input = tcp\r\n")
                                     << ConnectionChannel::Udp
                                     << QByteArray("[Configuration for Telvista]\r\ndata_input = tcp\r\n");
    QTest::newRow("no header") << QByteArray("data_input = tcp\n[End]\n") << ConnectionChannel::Udp
                               << QByteArray("data_input = tcp\n[End]\n");
    // As in the reader, the last header starts the section, so only the second tcp_port is
    // changed.
    QTest::newRow("second header: its section only")
        << QByteArray("[Configuration for Telvista]\ntcp_port = 1\n[Configuration for Telvista]\ntcp_port = 2\n[End]\n")
        << ConnectionChannel::Tcp
        << QByteArray(
               "[Configuration for Telvista]\ntcp_port = 1\n[Configuration for Telvista]\ntcp_port = 4001 \n[End]\n");
}

void TestConfigWriter::channel_lines_rewritten()
{
    QFETCH(QByteArray, file);
    QFETCH(ConnectionChannel, channel);
    QFETCH(QByteArray, expected);
    // Comparing as Latin-1 checks that the \xe4 and \xfc bytes come back as the same single bytes.
    QCOMPARE(rebuilt(file, channel).toLatin1(), expected);
}

void TestConfigWriter::written_file_replaces_the_old()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    QVERIFY(write_all(path, kFile));
    const QString text = rebuilt(kFile, ConnectionChannel::Udp);
    QVERIFY(write_config(path, text));
    QCOMPARE(read_all(path), text.toLatin1());
    // Only config.txt may remain, so no helper file is left beside it after a successful write.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("config.txt")});
}

// The disk fills up while the new text is written (a file size limit, which
// binds root as well): the old file stays whole and no partial copy is left.
void TestConfigWriter::failed_write_keeps_the_old_file()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("config.txt"));
    QVERIFY(write_all(path, kFile));

    FileSizeLimit full(64);
    QVERIFY(full.active());
    const bool written = write_config(path, QString(4096, QLatin1Char('x')));
    // The limit is lifted right after the call and before any check, since a failing QVERIFY
    // returns early and would leave it in place.
    full.lift();

    QVERIFY(!written);
    QCOMPARE(read_all(path), kFile);
    // QDir::Hidden also lists dot files, so a hidden partial copy would show up here.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("config.txt")});
}

// A folder that cannot be created in: its "parent" is a regular file.
void TestConfigWriter::unwritable_place_is_reported()
{
    QTemporaryDir dir;
    const QString plain = dir.filePath(QStringLiteral("plain"));
    QVERIFY(write_all(plain, "not a folder"));
    // write_config must return false when the folder path runs through a regular file, and that
    // file must stay untouched.
    QVERIFY(!write_config(plain + QStringLiteral("/config.txt"), QStringLiteral("x")));
    QCOMPARE(read_all(plain), QByteArray("not a folder"));
}

QTEST_GUILESS_MAIN(TestConfigWriter)
#include "tst_config_writer.moc"
