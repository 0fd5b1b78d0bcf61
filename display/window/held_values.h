#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QVarLengthArray>

#include <utility>

class DeviceLink;
class QLabel;
class QTimer;

// Labels whose value changes with nearly every report: within one read of
// the link only their last text is shown, when the read is done, and at
// most every kIntervalMs. Every text of such a label goes through show().
class HeldValues : public QObject
{
    Q_OBJECT

public:
    static constexpr qint64 kIntervalMs = 40;

    HeldValues(DeviceLink &link, QObject *parent);

    void show(QLabel *label, const QString &text);

private:
    void show_held();
    void flush();

    DeviceLink &link_;
    QVarLengthArray<std::pair<QLabel *, QString>, 8> held_;
    QTimer *timer_ = nullptr;  // shows the held texts when the interval is over
    QElapsedTimer shown_;      // since the held texts were last shown
};
