#pragma once

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class Passworddialog;
class changepwdialog;
}

// Asks for the service password before extended mode opens. It checks the
// entry against the stored value it was given, off the GUI thread; the
// caller learns the outcome from the dialog's result.
class Passworddialog : public QDialog
{
    Q_OBJECT

public:
    enum Result { Wrong = 0, Right = 1, Cancelled = -1 };

    explicit Passworddialog(QWidget *parent = nullptr);
    ~Passworddialog() override;

    void set_stored_hash(const QString &stored);
    // True when OK was pressed with a wrong password.
    bool wrong_password() const { return wrong; }
    // After a right password whose stored value is of the old MD5 form: the
    // value to store instead. Empty otherwise.
    const QString &upgraded_hash() const { return upgraded; }

public slots:
    void check_passwd();
    void reject() override;

private:
    std::unique_ptr<Ui::Passworddialog> ui;
    QString stored_hash;
    QString upgraded;
    bool wrong = false;
    bool checking = false;  // OK was pressed and the outcome is not in yet
};

// Changes the service password: the old one, the new one and its
// repetition, checked and hashed off the GUI thread. The new stored value
// goes out through request_change_hash before the dialog closes with
// Changed.
class changepwdialog : public QDialog
{
    Q_OBJECT

public:
    enum Result { Cancelled = 0, Changed = 1, Mismatch = -1, WrongOld = -2 };

    explicit changepwdialog(QWidget *parent = nullptr);
    ~changepwdialog() override;

    void set_stored_hash(const QString &stored);

signals:
    void request_change_hash(QString &new_hash);

public slots:
    void check_passwd();
    void reject() override;

private:
    std::unique_ptr<Ui::changepwdialog> ui;
    QString stored_hash;
    bool checking = false;
};
