// The scheduled PDF task: its enciphered action text, its checks, and its crontab entry, through
// the test double and through the real `crontab` command where the station has it.

#include "core/Erreur.h"
#include "platform/PlanificateurCrontab.h"
#include "settings/CReglagesSecrets.h"
#include "settings/CStationDivers.h"
#include "support/DoublesPlateforme.h"

#include <QCryptographicHash>
#include <QProcess>
#include <QtTest>

namespace {
// A plain RC4 written from its published description, to check OpenSSL's against.
QByteArray rc4Reference(const QByteArray& donnees, const QByteArray& cle) {
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(cle[i % cle.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    QByteArray r = donnees;
    for (int n = 0, i = 0, j = 0; n < r.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        r[n] = char(r[n] ^ s[(s[i] + s[j]) & 0xff]);
    }
    return r;
}

TachePdf::TDemande demande(const QString& jours = QStringLiteral("7")) {
    TachePdf::TDemande d;
    d.jours = jours;
    d.heures = QStringLiteral("04");
    d.minutes = QStringLiteral("00");
    d.dossierApplication = QStringLiteral("/opt/salvio");
    d.ordinateur = QStringLiteral("POSTE1");
    d.codeUtilisateur = 12;
    d.phrase = ReglagesSecrets::PhraseTacheDefaut;
    return d;
}

const QString kAutres = QStringLiteral("MAILTO=\"\"\n# sauvegarde\n30 2 * * * /usr/bin/sauver\n");
} // namespace

class TestTachePdf : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rc4VecteursConnus_data();
    void rc4VecteursConnus();
    void actionChiffree();
    void phraseVide();
    void joursRefuses_data();
    void joursRefuses();
    void heuresRefusees_data();
    void heuresRefusees();
    void ligneCrontab();
    void creerDeuxFois();
    void supprimer();
    void crontabIllisible();
    void crontabNonModifiable();
    void crontabReelle();
    void crontabAbsente();
};

void TestTachePdf::rc4VecteursConnus_data() {
    QTest::addColumn<QByteArray>("cle");
    QTest::addColumn<QByteArray>("clair");
    QTest::addColumn<QByteArray>("chiffre");
    // The classic published vectors.
    QTest::newRow("Key") << QByteArray("Key") << QByteArray("Plaintext")
                         << QByteArray::fromHex("BBF316E8D940AF0AD3");
    QTest::newRow("Wiki") << QByteArray("Wiki") << QByteArray("pedia")
                          << QByteArray::fromHex("1021BF0420");
    QTest::newRow("Secret") << QByteArray("Secret") << QByteArray("Attack at dawn")
                            << QByteArray::fromHex("45A01F645FC35B383552544B9BF5");
}

void TestTachePdf::rc4VecteursConnus() {
    QFETCH(QByteArray, cle);
    QFETCH(QByteArray, clair);
    QFETCH(QByteArray, chiffre);
    QCOMPARE(TachePdf::Rc4(clair, cle), chiffre);
    QCOMPARE(rc4Reference(clair, cle), chiffre);
}

void TestTachePdf::actionChiffree() {
    const TachePdf::TTache t = TachePdf::Preparer(demande());
    QCOMPARE(t.arguments.size(), 1);
    QVERIFY(t.arguments[0].startsWith(QStringLiteral("-hidenaction:")));
    const QByteArray base64 = t.arguments[0].mid(13).toLatin1();
    // Standard Base64, then a standard RC4 under the 20-byte SHA-1 of the passphrase.
    const auto decode =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    QVERIFY(decode);
    const QByteArray cle = QCryptographicHash::hash("salvio6", QCryptographicHash::Sha1);
    QCOMPARE(cle.size(), 20);
    QCOMPARE(rc4Reference(*decode, cle),
             QByteArray("-fttopdf:7 -fttopdfComputerName:POSTE1 -fttopdfid:12"));
    QCOMPARE(t.programme, QStringLiteral("/opt/salvio/salvio.exe"));
    QCOMPARE(t.dossier, QStringLiteral("/opt/salvio"));
    QCOMPARE(t.heure, 4);
    QCOMPARE(t.minute, 0);
}

void TestTachePdf::phraseVide() {
    TachePdf::TDemande d = demande();
    d.phrase.clear();
    try {
        TachePdf::Preparer(d);
        QFAIL("une phrase vide est acceptée");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("La phrase de chiffrement de la tâche planifiée (valeur « "
                                "PhraseTacheEmpreintes » des options de la station) est vide : la "
                                "tâche ne peut pas être programmée."));
    }
}

void TestTachePdf::joursRefuses_data() {
    QTest::addColumn<QString>("jours");
    QTest::newRow("lettres") << "7j";
    QTest::newRow("point-virgule") << "7; rm -rf ~";
    QTest::newRow("substitution") << "$(id)";
    QTest::newRow("apostrophe") << "7'";
    QTest::newRow("négatif") << "-7";
    QTest::newRow("vide") << "";
    QTest::newRow("décimal") << "7.5";
    QTest::newRow("espace interne") << "7 8";
    QTest::newRow("trop long") << "123456";
}

void TestTachePdf::joursRefuses() {
    QFETCH(QString, jours);
    try {
        TachePdf::Preparer(demande(jours));
        QFAIL("jours acceptés");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), QStringLiteral("Le nombre de jours doit être un nombre entier "
                                             "(uniquement des chiffres) : « %1 » n'est pas "
                                             "accepté.")
                                  .arg(jours));
    }
}

void TestTachePdf::heuresRefusees_data() {
    QTest::addColumn<QString>("heures");
    QTest::addColumn<QString>("minutes");
    QTest::addColumn<QString>("message");
    const QString h = QStringLiteral("L'heure de la tâche doit être un nombre entier de 0 à 23.");
    const QString m =
        QStringLiteral("Les minutes de la tâche doivent être un nombre entier de 0 à 59.");
    QTest::newRow("heure lettres") << "4h"
                                   << "00" << h;
    QTest::newRow("heure 24") << "24"
                              << "00" << h;
    QTest::newRow("heure vide") << ""
                                << "00" << h;
    QTest::newRow("minutes 60") << "04"
                                << "60" << m;
    QTest::newRow("minutes *") << "04"
                               << "*" << m;
}

void TestTachePdf::heuresRefusees() {
    QFETCH(QString, heures);
    QFETCH(QString, minutes);
    QFETCH(QString, message);
    TachePdf::TDemande d = demande();
    d.heures = heures;
    d.minutes = minutes;
    try {
        TachePdf::Preparer(d);
        QFAIL("heure acceptée");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), message);
    }
}

void TestTachePdf::ligneCrontab() {
    TachePdf::TTache t;
    t.heure = 23;
    t.minute = 5;
    t.dossier = QStringLiteral("/opt/l'appli 100%");
    t.programme = QStringLiteral("/opt/l'appli 100%/salvio.exe");
    t.arguments = {QStringLiteral("-hidenaction:ab+/=")};
    QCOMPARE(TCTachesPlanifiees::Ligne(t),
             QStringLiteral("5 23 * * * cd '/opt/l'\\''appli 100\\%' && '/opt/l'\\''appli "
                            "100\\%/salvio.exe' '-hidenaction:ab+/='"));
}

void TestTachePdf::creerDeuxFois() {
    TDoublesPlateforme doubles;
    doubles.planificateur.texte = kAutres;
    TCTachesPlanifiees taches(doubles.planificateur);
    QVERIFY(!taches.Existe(TachePdf::NomTache));
    taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande()));
    taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande(QStringLiteral("30"))));
    QCOMPARE(taches.Noms(), QStringList{TachePdf::NomTache});
    QCOMPARE(doubles.planificateur.texte.count(TCTachesPlanifiees::Marqueur(TachePdf::NomTache)),
             1);
    QCOMPARE(doubles.planificateur.texte.count(QStringLiteral("salvio.exe")), 1);
    QVERIFY(doubles.planificateur.texte.startsWith(kAutres));
    QCOMPARE(doubles.planificateur.nombreEcritures, 2);
    // The entry is the second request's.
    const TachePdf::TTache t = TachePdf::Preparer(demande(QStringLiteral("30")));
    QVERIFY(doubles.planificateur.texte.endsWith(TCTachesPlanifiees::Ligne(t) + QLatin1Char('\n')));
}

void TestTachePdf::supprimer() {
    TDoublesPlateforme doubles;
    doubles.planificateur.texte = kAutres;
    TCTachesPlanifiees taches(doubles.planificateur);
    taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande()));
    QVERIFY(taches.Existe(QStringLiteral("Empreintes de formulaires")));
    // The name is compared with its case.
    QVERIFY(!taches.Existe(QStringLiteral("empreintes de formulaires")));
    QVERIFY(taches.Supprimer(TachePdf::NomTache));
    QCOMPARE(doubles.planificateur.texte, kAutres);
    QVERIFY(!taches.Supprimer(TachePdf::NomTache));
    QCOMPARE(doubles.planificateur.nombreEcritures, 2);
}

void TestTachePdf::crontabIllisible() {
    TDoublesPlateforme doubles;
    doubles.planificateur.illisible = true;
    TCTachesPlanifiees taches(doubles.planificateur);
    QVERIFY_THROWS_EXCEPTION(EErreur, taches.Existe(TachePdf::NomTache));
    QVERIFY_THROWS_EXCEPTION(EErreur,
                             taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande())));
    QCOMPARE(doubles.planificateur.nombreEcritures, 0);
}

void TestTachePdf::crontabNonModifiable() {
    TDoublesPlateforme doubles;
    doubles.planificateur.texte = kAutres;
    doubles.planificateur.nonModifiable = true;
    TCTachesPlanifiees taches(doubles.planificateur);
    QVERIFY_THROWS_EXCEPTION(EErreur,
                             taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande())));
    QCOMPARE(doubles.planificateur.texte, kAutres);
}

void TestTachePdf::crontabReelle() {
    TPlanificateurCrontab crontab;
    if (crontab.cheminCommande().isEmpty())
        QSKIP("La commande crontab n'est pas installée sur ce poste.");
    // A name of this run only: the user's own entries and any real task are left alone.
    const QString nom = QStringLiteral("Essai TavAdmin %1").arg(QCoreApplication::applicationPid());
    const QString avant = crontab.lire();
    TCTachesPlanifiees taches(crontab);
    taches.Remplacer(nom, TachePdf::Preparer(demande()));
    taches.Remplacer(nom, TachePdf::Preparer(demande()));
    const QString apres = crontab.lire();
    QCOMPARE(apres.count(TCTachesPlanifiees::Marqueur(nom)), 1);
    QVERIFY(apres.contains(TCTachesPlanifiees::Ligne(TachePdf::Preparer(demande())).left(30)));
    QVERIFY(taches.Existe(nom));
    QVERIFY(taches.Supprimer(nom));
    QVERIFY(!taches.Existe(nom));
    QCOMPARE(crontab.lire().trimmed(), avant.trimmed());
}

void TestTachePdf::crontabAbsente() {
    TPlanificateurCrontab absente(QStringLiteral("crontab-absente-de-ce-poste"));
    try {
        absente.lire();
        QFAIL("commande absente acceptée");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), QStringLiteral("La commande « crontab-absente-de-ce-poste » est "
                                             "introuvable sur ce poste : les tâches planifiées ne "
                                             "sont pas accessibles."));
    }
}

QTEST_MAIN(TestTachePdf)
#include "tst_tachepdf.moc"
