#pragma once

#include <QDialog>

#include <memory>

namespace Ui {
class wlanpskdialog;
class wlanunpwdialog;
}

// The key of a WPA-PSK network. A key the device could not take is refused
// here, with the reason, instead of by the device.
class wlanpskdialog : public QDialog
{
    Q_OBJECT

public:
    explicit wlanpskdialog(QWidget *parent = nullptr);
    ~wlanpskdialog() override;

    void accept() override;

signals:
    void request_psk(QString &key);

private:
    std::unique_ptr<Ui::wlanpskdialog> ui;
};

// User name and password of a WPA-EAP network.
class wlanunpwdialog : public QDialog
{
    Q_OBJECT

public:
    explicit wlanunpwdialog(QWidget *parent = nullptr);
    ~wlanunpwdialog() override;

    void accept() override;

signals:
    void request_unpw(QString &un, QString &pw);

private:
    std::unique_ptr<Ui::wlanunpwdialog> ui;
};
