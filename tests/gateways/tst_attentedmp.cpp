// The shared-record client's answers and waits are bounded: an answer beyond the size allowed is
// refused, and a call that hangs shows a waiting window whose "Annuler" stops the client.

#include "platform/ClientDMP.h"
#include "platform/Exception.h"
#include "platform/RelaisHote.h"
#include "ui/AttenteHote.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QProgressDialog>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// The peak resident memory of this process, in bytes.
qint64 pointeMemoire() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& ligne : f.readAll().split('\n')) {
        if (ligne.startsWith("VmHWM:"))
            return ligne.mid(6).trimmed().split(' ').value(0).toLongLong() * 1024;
    }
    return -1;
}

} // namespace

class TestAttenteDMP : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanupTestCase();
    void reponseBornee_data();
    void reponseBornee();
    void attenteAnnulee();

private:
    std::unique_ptr<ClientDMP::TClientDMPHote> client(int delaiMs) {
        return std::make_unique<ClientDMP::TClientDMPHote>(
            QStringLiteral(DMP_HOTE), QStringLiteral(DMP_FAUX "/libTavDMP.so"), delaiMs);
    }
    // Shown at once, so that a test need not wait for it.
    TAttenteHoteFenetre m_attente{0};
};

void TestAttenteDMP::initTestCase() {
    TRelaisHote::DefinirAttente(&m_attente);
}

void TestAttenteDMP::init() {
    qputenv("TAVDMP_FAUX", "NF");
    qunsetenv("TAVDMP_FAUX_TAILLE");
}

void TestAttenteDMP::cleanupTestCase() {
    TRelaisHote::DefinirAttente(nullptr);
}

void TestAttenteDMP::reponseBornee_data() {
    QTest::addColumn<qint64>("taille");
    QTest::addColumn<QString>("erreur");
    QTest::newRow("1 Mio") << qint64(1024 * 1024) << QString();
    QTest::newRow("16 Mio") << qint64(16 * 1024 * 1024) << QString();
    QTest::newRow("16 Mio et 1 octet")
        << qint64(16 * 1024 * 1024 + 1)
        << QStringLiteral("La réponse du client DMP dépasse 16 Mo : elle a été refusée et le "
                          "client a été arrêté.");
    QTest::newRow("64 Mio") << qint64(64 * 1024 * 1024)
                            << QStringLiteral("La réponse du client DMP dépasse 16 Mo : elle a "
                                              "été refusée et le client a été arrêté.");
}

void TestAttenteDMP::reponseBornee() {
    QFETCH(qint64, taille);
    QFETCH(QString, erreur);
    qputenv("TAVDMP_FAUX", "volumineux");
    qputenv("TAVDMP_FAUX_TAILLE", QByteArray::number(taille));
    auto c = client(60000);
    QVERIFY(c->actif());
    const qint64 avant = pointeMemoire();
    QString lu, message;
    try {
        lu = c->lire(QStringLiteral("dmpResponsePreFormatedData"));
    } catch (const EErreur& e) {
        message = e.message();
    }
    QCOMPARE(message, erreur);
    if (erreur.isEmpty()) {
        QCOMPARE(lu.size(), taille);
        QVERIFY(c->actif());
        return;
    }
    QVERIFY(lu.isEmpty());
    QVERIFY(!c->actif());
    // What was read of the answer stays within a few times the size allowed, whatever the
    // client sends.
    QVERIFY2(pointeMemoire() - avant < qint64(96) * 1024 * 1024,
             qPrintable(QString::number(pointeMemoire() - avant)));
    // The client stopped, the next call says so.
    try {
        c->certificatsCheck();
        QFAIL("appel accepté");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), erreur);
    }
}

// A call that never ends: the waiting window shows while the program serves its events, and
// its "Annuler" stops the client and ends the call with a message.
void TestAttenteDMP::attenteAnnulee() {
    qputenv("TAVDMP_FAUX", "attente");
    auto c = client(ClientDMP::kDelaiAppelMs);
    QVERIFY(c->actif());
    QString libelle, titre;
    bool annule = false;
    QTimer veille;
    veille.setInterval(20);
    connect(&veille, &QTimer::timeout, this, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* d = qobject_cast<QProgressDialog*>(w);
            if (!d || !d->isVisible() || d->objectName() != QLatin1String("dlgAttenteHote"))
                continue;
            libelle = d->labelText();
            titre = d->windowTitle();
            auto* bouton = d->findChild<QPushButton*>();
            QVERIFY(bouton);
            QCOMPARE(bouton->text(), QStringLiteral("Annuler"));
            QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES));
            d->grab().save(QStringLiteral(TAVADMIN_CAPTURES "/dlgAttenteHote.png"));
            annule = true;
            veille.stop();
            QTest::mouseClick(bouton, Qt::LeftButton);
            return;
        }
    });
    veille.start();
    QString message;
    try {
        c->certificatsCheck();
    } catch (const EErreur& e) {
        message = e.message();
    }
    QVERIFY(annule);
    QCOMPARE(titre, QStringLiteral("Veuillez patienter"));
    QCOMPARE(libelle, QStringLiteral("Échange avec le client DMP en cours..."));
    QCOMPARE(message,
             QStringLiteral("L'appel au client DMP a été annulé : le client a été arrêté."));
    QVERIFY(!c->actif());
    // The window went with the wait.
    for (QWidget* w : QApplication::topLevelWidgets())
        QVERIFY(w->objectName() != QLatin1String("dlgAttenteHote") || !w->isVisible());
}

QTEST_MAIN(TestAttenteDMP)
#include "tst_attentedmp.moc"
