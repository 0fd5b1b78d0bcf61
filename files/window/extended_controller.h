#pragma once

#include "app/window/window_parts.h"

#include <QObject>
#include <QString>

class QAction;
class QSettings;

// Extended mode, behind the service password: the output panel, "Passwort
// ändern" and "Immer im erweiterten Modus öffnen". The password is kept
// only as its stored value, in the settings.
class ExtendedController : public QObject
{
    Q_OBJECT

public:
    ExtendedController(const WindowParts &parts, QObject *parent);

    // "extend" and the stored password value.
    void load_settings(const QSettings &settings);
    void save_settings(QSettings &settings) const;

public slots:
    void set_extended(bool check);
    void open_passworddialog(bool check);
    void change_password();
    void change_hash(QString &new_hash);

signals:
    // Entered or left: the output panel is shown while it lasts.
    void extended_changed(bool on);

private:
    void enter_extended();
    void leave_extended();
    void store_password_hash();

    WindowParts parts_;
    QString password_hash;
    bool extended = false;  // extended mode: the output panel and the password change are offered
    QAction *always_extended_action = nullptr;
    QAction *change_password_action = nullptr;  // in extended mode only
};
