#pragma once

#include "app/report_once.h"
#include "files/config_values.h"
#include "link/datagram_batch.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QSerialPort;
class QSocketNotifier;
class QTcpSocket;
class QTimer;
class QUdpSocket;

// The connection to the device: exactly one of three channels (UDP, a TCP
// client connection, a serial line) receives, and commands go back over TCP
// in TCP mode and as UDP datagrams otherwise. The link owns the sockets, the
// port, the text not yet taken as a line and the framing; it hands over
// every complete line with its checksum verdict and says what happens to the
// channel in debug texts. It keeps a lost TCP connection, a serial adapter
// that went away and a UDP port held by another program coming back on its
// own, without spinning and without a message per attempt.
class DeviceLink : public QObject
{
    Q_OBJECT

public:
    enum class Channel { None, Udp, Tcp, Serial };

    // How long the link waits and how often it tries again. The program
    // keeps these figures; a test makes them short so that it need not wait
    // for them.
    struct Intervals
    {
        // The silence count goes up once per tick: the window shows it as
        // seconds.
        int silence_tick_ms = 1000;
        // The first second of silence is counted this much later: a device
        // that reports once a second, a few milliseconds late now and then,
        // is then not shown as "1 Sekunden" silent for the moment until its
        // report.
        int silence_grace_ms = 500;
        // Without a mobile-status report for this many ticks (two minutes)
        // the TCP device is probed, and then again every probe_step_ticks.
        int probe_after_ticks = 120;
        int probe_step_ticks = 20;
        // A device that is away is asked again after a short pause that
        // grows a little with every failed attempt, so a missing device
        // costs no CPU.
        int tcp_retry_first_ms = 1000;
        int tcp_retry_step_ms = 500;
        int tcp_retry_max_ms = 5000;
        // A serial port whose far end went away, and a UDP port that another
        // program holds, are tried again this often until they can be used.
        int serial_reopen_ms = 3000;
        int udp_bind_retry_ms = 3000;
        // A datagram's notification is taken this long after it came, with
        // whatever came meanwhile: a device that sends its report as one
        // small datagram per sentence then wakes the program once for a
        // handful of them instead of once for each. The window shows at most
        // every 40 ms anyway, so the wait cannot be seen. After a read that
        // filled a whole batch the next notification is read at once:
        // datagrams come faster than the wait would gather them.
        int udp_gather_ms = 10;
    };

    // Datagrams taken per notification; the socket notifies again for the
    // rest on the next turn of the event loop, so a flood cannot freeze the
    // window.
    static constexpr int kMaxDatagramsPerRead = 256;
    // The most a TCP or serial read takes at once, and the most the socket
    // or port holds for us; a device that sends faster than the program
    // reads is slowed down by its own flow control instead of filling the
    // memory.
    static constexpr qint64 kMaxReadChunk = 64 * 1024;
    // Asked for as the UDP socket's queue: a quarter second's stall of the
    // window at 16,000 datagrams a second (4,000 datagrams) loses nothing.
    // Linux counts a sentence's datagram as 832 bytes of the queue, one of up
    // to about 500 bytes as 1,280, and grants twice what is asked for, up to
    // twice net.core.rmem_max; a smaller grant is said in the debug window.
    static constexpr int kUdpStallDatagrams = 4000;
    static constexpr int kUdpReceiveBuffer = 3 * 1024 * 1024;
    // Room for the largest datagram UDP can carry.
    static constexpr qint64 kMaxDatagramSize = DatagramBatch::kSlotSize;

    explicit DeviceLink(QObject *parent = nullptr);
    explicit DeviceLink(const Intervals &intervals, QObject *parent = nullptr);
    ~DeviceLink() override;

    // Taken by the next wait; meant to be set before a channel opens.
    void set_intervals(const Intervals &intervals);
    const Intervals &intervals() const { return intervals_; }

    // The connection values (data_input, device_ip, udp_ip, udp_port,
    // tcp_port, serial_port, baud_rate); taken at the next open or send.
    void set_config(const ConfigValues &config);
    const ConfigValues &config() const { return config_; }

    void open_udp();
    void open_tcp();
    void open_serial();
    // Opens the channel that data_input names; "none" or anything else opens none.
    void open_configured();
    void close_channels();
    // A UDP socket of its own for the next UDP channel (the channel change).
    void renew_udp_socket();

    Channel channel() const;
    bool udp_active() const { return udp_active_; }
    bool tcp_active() const { return tcp_active_; }
    bool serial_active() const { return serial_active_; }

    // One command text as it is, without terminator. One that cannot go out
    // (no TCP connection, a datagram refused) is reported once per run of
    // failures as a channel event.
    void send(const QString &command);
    // Whether a command can go out and be answered now: in TCP mode the
    // connection stands, in UDP mode the configured port is bound; the
    // datagrams of the serial mode go out unchecked.
    bool command_path_open() const;
    // Only over a TCP channel; nothing otherwise.
    void send_over_tcp(const QByteArray &command);

    // A mobile-status report arrived: the silence count starts again.
    void signal_report();
    int seconds_since_signal() const { return seconds_since_signal_; }
    int next_probe_at() const { return tcp_reconnect_at_; }

    // Received bytes into lines: UDP and serial data, and TCP data.
    void frame_stream(const QByteArray &chunk);
    void frame_tcp(const QByteArray &chunk);
    // Text received and not yet a complete line.
    const QString &pending_text() const { return receive_buffer_; }
    // True while the lines of one read (the datagrams waiting, a TCP or
    // serial chunk) are handed over; `read_done` follows them.
    bool reading() const { return reading_; }
    void drop_pending_text() { receive_buffer_.clear(); }
    // System calls that read the UDP socket so far (for measurements).
    qint64 udp_reads() const { return udp_reads_; }

signals:
    void line_accepted(const QString &line);  // checksum right, simplified
    void line_rejected(const QString &line);
    // What happens to the channel, for the debug window.
    void channel_event(const QString &text);
    // A channel is ready for commands: UDP opened, TCP connected.
    void channel_up();
    // A failure the user has to fix (the serial port cannot be opened).
    void open_failed(const QString &text);
    // Once per second of silence, with the seconds since the last report.
    void silence(int seconds);
    // The lines of one read were handed over.
    void read_done();

public slots:
    void read_udp();
    void read_tcp();
    void read_serial();
    void tcp_connected();
    void tcp_disconnected();
    void tcp_error();
    void connect_found_host();
    void update_timer();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void create_udp_socket();
    bool bind_udp();
    void watch_udp_notifier();
    void schedule_tcp_reconnect();
    void serial_hung_up();
    void reopen_serial();
    void retry_udp_bind();
    void take_line(const QString &line, bool accepted);
    void as_one_read(const std::function<void()> &take);
    int take_udp();
    void read_watched_udp();
    void take_datagram(const QByteArray &data);
    void refuse_sender(const QHostAddress &sender);
    void write_tcp(const QByteArray &bytes);
    void command_sent(bool sent, const QString &reason);

    Intervals intervals_;
    ConfigValues config_;
    QHostAddress device_address_;  // config_.device_ip, parsed once
    QByteArray datagram_buffer_;   // every datagram is read into it
    DatagramBatch batch_;          // ... or many at once into this
    QPointer<QSocketNotifier> udp_notifier_;  // the UDP socket's own, watched by the link
    qint64 udp_reads_ = 0;
    int udp_last_taken_ = 0;  // datagrams the last read of the watched notifier took
    bool reading_ = false;
    bool udp_active_ = false;
    bool tcp_active_ = false;  // also: reconnect when the connection drops
    bool serial_active_ = false;
    QString receive_buffer_;
    int seconds_since_signal_ = 0;
    int tcp_reconnect_at_ = 0;
    int tcp_retry_delay_ms_ = 0;

    QUdpSocket *udp_socket_a_ = nullptr;  // receives in UDP mode, sends commands there
    QUdpSocket *udp_socket_b_ = nullptr;  // sends commands in serial mode, never bound
    QTcpSocket *tcp_socket_ = nullptr;
    QTcpSocket *probe_socket_ = nullptr;  // only asks whether the device is back
    QSerialPort *serial_port_ = nullptr;
    QTimer *silence_timer_ = nullptr;
    QTimer *tcp_retry_timer_ = nullptr;
    QTimer *serial_reopen_timer_ = nullptr;
    QTimer *udp_bind_timer_ = nullptr;
    QTimer *udp_gather_timer_ = nullptr;  // runs while a notification waits for its datagrams' company
    ReportOnce foreign_sender_;
    ReportOnce command_failure_;
};
