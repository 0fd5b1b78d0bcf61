#include "app/window/translations.h"
#include "support/test_env.h"

#include <QDialogButtonBox>
#include <QPushButton>

// Qt's own texts (standard buttons, file chooser) appear in German once the
// program's loader ran, whatever the system language is.
class TestTranslations : public QObject
{
    Q_OBJECT

private slots:
    void standard_buttons_are_german_data();
    void standard_buttons_are_german();
};

void TestTranslations::standard_buttons_are_german_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<QString>("text");
    QTest::newRow("Cancel") << int(QDialogButtonBox::Cancel) << QStringLiteral("Abbrechen");
    QTest::newRow("Save") << int(QDialogButtonBox::Save) << QStringLiteral("Speichern");
    QTest::newRow("Close") << int(QDialogButtonBox::Close) << QStringLiteral("Schließen");
}

void TestTranslations::standard_buttons_are_german()
{
    QFETCH(int, button);
    QFETCH(QString, text);
    static const bool installed = install_german_qt_translations(*qApp);
    QVERIFY(installed);
    QDialogButtonBox box{QDialogButtonBox::StandardButton(button)};
    // The mnemonic marks are the translator's choice.
    QCOMPARE(box.button(QDialogButtonBox::StandardButton(button))->text().remove(QLatin1Char('&')), text);
}

TELVISTA_TEST_MAIN(TestTranslations)
#include "tst_translations.moc"
