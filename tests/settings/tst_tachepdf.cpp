// The scheduled PDF task: its enciphered action text, its checks, and its crontab entry, through
// the test double and through the real `crontab` command where the station has it.

#include "core/Erreur.h"
#include "platform/PlanificateurCrontab.h"
#include "settings/CReglagesSecrets.h"
#include "settings/CStationDivers.h"
#include "support/DoublesPlateforme.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

#include <unistd.h>

namespace {
// A plain RC4 written from its published description, to check OpenSSL's against.
QByteArray rc4Reference(const QByteArray& donnees, const QByteArray& cle) {
    // The key schedule starts from the identity permutation of 0 to 255, then swaps each entry
    // with one picked by a running sum of entries and key bytes, reusing the key cyclically;
    // masking with 0xff keeps every index in 0 to 255.
    unsigned char s[256];
    for (int i = 0; i < 256; ++i)
        s[i] = static_cast<unsigned char>(i);
    for (int i = 0, j = 0; i < 256; ++i) {
        j = (j + s[i] + static_cast<unsigned char>(cle[i % cle.size()])) & 0xff;
        std::swap(s[i], s[j]);
    }
    // Each output byte is the input byte XORed with the next keystream byte, so one call both
    // enciphers and deciphers, which actionChiffree relies on to read the action back.
    QByteArray r = donnees;
    for (int n = 0, i = 0, j = 0; n < r.size(); ++n) {
        i = (i + 1) & 0xff;
        j = (j + s[i]) & 0xff;
        std::swap(s[i], s[j]);
        r[n] = char(r[n] ^ s[(s[i] + s[j]) & 0xff]);
    }
    return r;
}

// A valid request: each test starts from it and changes only the field it is about; the default
// jours of "7" shows up in the deciphered action.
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

// The user's own lines, which the task must leave untouched; the text ends with a newline, so the
// task's lines can follow directly.
const QByteArray kAutres = "MAILTO=\"\"\n# sauvegarde\n30 2 * * * /usr/bin/sauver\n";

// The user's own jobs in other encodings than UTF-8 (Latin-1, Windows-1252), with a carriage
// return and blank lines at the end.
const QByteArray kAutresOctets = "MAILTO=\"\"\n"
                                 "# r\xe9sultats du labo \x80\n"
                                 "30 2 * * * /usr/bin/sauver '/srv/r\xe9sultats' \x93x\x94\r\n"
                                 "\n\n";

// What cron does with the command part of a line before it hands it to /bin/sh: the text up to
// the first unescaped '%' is the command (the rest becomes its input). A backslash before '%'
// escapes it; Vixie cron (Debian) drops that backslash, other crons may pass it on, and the line
// must work under both. Returns false when the command was cut.
bool commandeCron(const QString& ligne, bool garderBarre, QString& commande) {
    // Five schedule fields, then the command.
    QString reste = ligne;
    // Cuts after each of the first five spaces, which assumes single spaces between fields: "5 23
    // * * * cd x" leaves "cd x".
    for (int champ = 0; champ < 5; ++champ)
        reste = reste.mid(reste.indexOf(QLatin1Char(' ')) + 1);
    commande.clear();
    bool echappe = false;
    for (const QChar c : reste) {
        // After a backslash the next character is taken literally; only before '%' does the Debian
        // behaviour drop that backslash, so "a\%b" gives "a%b" there and stays "a\%b" otherwise.
        if (echappe) {
            if (c == QLatin1Char('%') && !garderBarre)
                commande.chop(1);
            commande += c;
            echappe = false;
            continue;
        }
        // An unescaped '%' would end the command there, so the line is reported as cut.
        if (c == QLatin1Char('%'))
            return false;
        if (c == QLatin1Char('\\'))
            echappe = true;
        commande += c;
    }
    return true;
}

// A crontab state as the `crontab` command gives it: exit code and output.
QPair<int, QByteArray> etatCrontab(const QStringList& arguments = {}) {
    // Runs "crontab ... -l" with the given arguments and waits up to 15 seconds; the exit code and
    // output together let two table states be compared exactly, a missing table included.
    QProcess p;
    p.start(QStringLiteral("crontab"), arguments + QStringList{QStringLiteral("-l")});
    p.waitForFinished(15000);
    return {p.exitCode(), p.readAllStandardOutput()};
}

// Returns -1 when the program does not start or does not exit normally, else its exit code; input
// is written then closed so a command such as "crontab -" reads to the end of the given text.
int executer(const QString& programme, const QStringList& arguments,
             const QByteArray& entree = QByteArray()) {
    QProcess p;
    p.start(programme, arguments);
    if (!p.waitForStarted(15000))
        return -1;
    p.write(entree);
    p.closeWriteChannel();
    p.waitForFinished(15000);
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

// A system user made for one test, with no home: its crontab is the test's, and both go away at
// the end, whatever the outcome.
struct TUtilisateurJetable {
    QString nom;
    bool cree = false;
    // cree is true only when useradd exits with 0, and the destructor acts only then, so a user
    // that was not made here is never removed.
    explicit TUtilisateurJetable(const QString& n) : nom(n) {
        cree = executer(QStringLiteral("useradd"),
                        {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                         QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"), nom}) == 0;
    }
    ~TUtilisateurJetable() {
        if (!cree)
            return;
        // The table goes first, then the user, then the spool file by its path.
        executer(QStringLiteral("crontab"), {QStringLiteral("-u"), nom, QStringLiteral("-r")});
        executer(QStringLiteral("userdel"), {nom});
        QFile::remove(QStringLiteral("/var/spool/cron/crontabs/") + nom);
    }
};

// The runner's own table, put back exactly as it was, "no table" included.
struct TCrontabSauvee {
    // Captured when the object is built, before the test touches the table.
    QPair<int, QByteArray> avant = etatCrontab();
    ~TCrontabSauvee() {
        // A table that listed with exit 0 is written back byte for byte through standard input;
        // any other exit code is taken as no table, and the table is removed again.
        if (avant.first == 0)
            executer(QStringLiteral("crontab"), {QStringLiteral("-")}, avant.second);
        else
            executer(QStringLiteral("crontab"), {QStringLiteral("-r")});
    }
};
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
    void ligneCrontabShell_data();
    void ligneCrontabShell();
    void creerDeuxFois();
    void supprimer();
    void autresLignesIntactes_data();
    void autresLignesIntactes();
    void marqueurSeul_data();
    void marqueurSeul();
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
    // The program's RC4 and the reference are held to the same vectors, so the reference is shown
    // to agree before actionChiffree uses it.
    QCOMPARE(TachePdf::Rc4(clair, cle), chiffre);
    QCOMPARE(rc4Reference(clair, cle), chiffre);
}

void TestTachePdf::actionChiffree() {
    const TachePdf::TTache t = TachePdf::Preparer(demande());
    QCOMPARE(t.arguments.size(), 1);
    QVERIFY(t.arguments[0].startsWith(QStringLiteral("-hidenaction:")));
    // Skips the 13 characters of "-hidenaction:" to keep only the Base64 text.
    const QByteArray base64 = t.arguments[0].mid(13).toLatin1();
    // Standard Base64, then a standard RC4 under the 20-byte SHA-1 of the passphrase.
    const auto decode =
        QByteArray::fromBase64Encoding(base64, QByteArray::AbortOnBase64DecodingErrors);
    // With AbortOnBase64DecodingErrors any invalid character makes the result false instead of
    // giving a partial decode.
    QVERIFY(decode);
    const QByteArray cle = QCryptographicHash::hash("salvio6", QCryptographicHash::Sha1);
    QCOMPARE(cle.size(), 20);
    // The plain action carries the request's days, computer name and user code as three switches.
    QCOMPARE(rc4Reference(*decode, cle),
             QByteArray("-fttopdf:7 -fttopdfComputerName:POSTE1 -fttopdfid:12"));
    // The program path is the application folder joined with the executable name, and the
    // two-digit "04" and "00" become the integers 4 and 0.
    QCOMPARE(t.programme, QStringLiteral("/opt/salvio/salvio.exe"));
    QCOMPARE(t.dossier, QStringLiteral("/opt/salvio"));
    QCOMPARE(t.heure, 4);
    QCOMPARE(t.minute, 0);
}

void TestTachePdf::phraseVide() {
    TachePdf::TDemande d = demande();
    d.phrase.clear();
    try {
        // Preparer must throw EErreur for an empty phrase; reaching QFAIL means it returned
        // normally.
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
    // Each value must be refused whole: letters, shell syntax, a quote, a sign, empty text, a
    // decimal point, an inner space, and six digits, which shows a length limit on top of the
    // digits-only rule.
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
    // The two messages tell the hour and minute checks apart, so each row also shows which field
    // was refused.
    const QString h = QStringLiteral("L'heure de la tâche doit être un nombre entier de 0 à 23.");
    const QString m =
        QStringLiteral("Les minutes de la tâche doivent être un nombre entier de 0 à 59.");
    QTest::newRow("heure lettres") << "4h"
                                   << "00" << h;
    QTest::newRow("heure 24") << "24"
                              << "00" << h;
    // An empty hour is refused rather than read as 0.
    QTest::newRow("heure vide") << ""
                                << "00" << h;
    QTest::newRow("minutes 60") << "04"
                                << "60" << m;
    // "*" is refused in the minutes like any other non-number, so it cannot reach that schedule
    // field.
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
    // Minute comes before hour, each path and argument is single-quoted, a quote becomes '\'' and
    // a '%' is taken out of the quotes as '\%'; "100%" gives '100'\%'', which a cron dropping the
    // backslash hands to sh as '100'%'' and one keeping it as '100'\%'', both meaning 100%.
    QCOMPARE(TCTachesPlanifiees::Ligne(t),
             QStringLiteral("5 23 * * * cd '/opt/l'\\''appli 100'\\%'' && '/opt/l'\\''appli "
                            "100'\\%'/salvio.exe' '-hidenaction:ab+/='"));
}

void TestTachePdf::ligneCrontabShell_data() {
    QTest::addColumn<QString>("nomDossier");
    QTest::addColumn<bool>("garderBarre");
    // Names mixing '%', backslashes before and after it, a trailing backslash, a quote after a
    // backslash, shell syntax and outer spaces, each tried under both cron behaviours.
    const QStringList noms = {QStringLiteral("l'appli 100%"),
                              QStringLiteral("a\\%b"),
                              QStringLiteral("a\\\\%b"),
                              QStringLiteral("%%debut et fin%"),
                              QStringLiteral("fin barre\\"),
                              QStringLiteral("barre\\'%"),
                              QStringLiteral("\"guillemets\" $HOME `id` $(id) ; *"),
                              QStringLiteral("  espaces  ")};
    for (const QString& nom : noms) {
        QTest::newRow(qPrintable(QStringLiteral("%1 (cron Debian)").arg(nom))) << nom << false;
        QTest::newRow(qPrintable(QStringLiteral("%1 (barre transmise)").arg(nom))) << nom << true;
    }
}

// The line goes through cron's '%' handling, then through a real /bin/sh, which runs a script
// standing for the application: the shell must reach it by its exact path, in its folder.
void TestTachePdf::ligneCrontabShell() {
    QFETCH(QString, nomDossier);
    QFETCH(bool, garderBarre);
    QTemporaryDir racine;
    QVERIFY(racine.isValid());
    const QString dossier = racine.filePath(nomDossier);
    QVERIFY(QDir().mkpath(dossier));
    const QString sortie = racine.filePath(QStringLiteral("sortie.txt"));
    QFile script(QDir(dossier).filePath(QStringLiteral("salvio.exe")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script prints its own path, its working folder, its argument count and its first
    // argument; the output file is named through TAV_SORTIE in the environment, so its path never
    // appears in the crontab line.
    script.write("#!/bin/sh\nprintf '%s\\n' \"$0\" \"$(pwd)\" \"$#\" \"$1\" > \"$TAV_SORTIE\"\n");
    script.close();
    // Owner execute permission lets the shell run the script directly by its path.
    QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));

    TachePdf::TDemande d = demande();
    d.dossierApplication = dossier;
    const TachePdf::TTache t = TachePdf::Preparer(d);
    QString commande;
    // Fails here when any '%' in the line is left unescaped.
    QVERIFY2(commandeCron(TCTachesPlanifiees::Ligne(t), garderBarre, commande),
             "cron coupe la ligne");
    QProcess sh;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TAV_SORTIE"), sortie);
    sh.setProcessEnvironment(env);
    // The command text cron would pass is run by a real /bin/sh -c.
    sh.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), commande});
    QVERIFY(sh.waitForFinished(15000));
    QCOMPARE(sh.exitCode(), 0);
    QFile resultat(sortie);
    QVERIFY(resultat.open(QIODevice::ReadOnly));
    const QStringList recu = QString::fromUtf8(resultat.readAll()).split(QLatin1Char('\n'));
    // Expected in order: the exact script path, the folder reached by cd, exactly one argument,
    // and that argument unchanged.
    QCOMPARE(recu.value(0), QDir(dossier).filePath(QStringLiteral("salvio.exe")));
    QCOMPARE(recu.value(1), dossier);
    QCOMPARE(recu.value(2), QStringLiteral("1"));
    QCOMPARE(recu.value(3), t.arguments.value(0));
}

void TestTachePdf::creerDeuxFois() {
    TDoublesPlateforme doubles;
    doubles.planificateur.texte = kAutres;
    TCTachesPlanifiees taches(doubles.planificateur);
    // Nothing of the task is in the table yet.
    QVERIFY(!taches.Existe(TachePdf::NomTache));
    taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande()));
    taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande(QStringLiteral("30"))));
    // Two replacements leave one marker and one program line after the untouched lines, with one
    // write per call.
    QCOMPARE(taches.Noms(), QStringList{TachePdf::NomTache});
    QCOMPARE(doubles.planificateur.texte.count(
                 TCTachesPlanifiees::Marqueur(TachePdf::NomTache).toUtf8()),
             1);
    QCOMPARE(doubles.planificateur.texte.count("salvio.exe"), 1);
    QVERIFY(doubles.planificateur.texte.startsWith(kAutres));
    QCOMPARE(doubles.planificateur.nombreEcritures, 2);
    // The entry is the second request's.
    const TachePdf::TTache t = TachePdf::Preparer(demande(QStringLiteral("30")));
    QVERIFY(doubles.planificateur.texte.endsWith(
        QByteArray(TCTachesPlanifiees::Ligne(t).toUtf8() + '\n')));
}

void TestTachePdf::supprimer() {
    TDoublesPlateforme doubles;
    doubles.planificateur.texte = kAutres;
    TCTachesPlanifiees taches(doubles.planificateur);
    taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande()));
    QVERIFY(taches.Existe(QStringLiteral("Empreintes de formulaires")));
    // The name is compared with its case.
    QVERIFY(!taches.Existe(QStringLiteral("empreintes de formulaires")));
    // Supprimer returns true when it removed the task; a second call finds nothing, returns false
    // and writes nothing, so the count stays at one write per change.
    QVERIFY(taches.Supprimer(TachePdf::NomTache));
    QCOMPARE(doubles.planificateur.texte, kAutres);
    QVERIFY(!taches.Supprimer(TachePdf::NomTache));
    QCOMPARE(doubles.planificateur.nombreEcritures, 2);
}

void TestTachePdf::autresLignesIntactes_data() {
    QTest::addColumn<QByteArray>("table");
    // An empty table, a UTF-8 one, bytes that are not UTF-8 with CR LF and blank lines, and
    // another task's marker between the user's lines.
    QTest::newRow("vide") << QByteArray();
    QTest::newRow("UTF-8") << kAutres;
    QTest::newRow("Latin-1 et Windows-1252") << kAutresOctets;
    QTest::newRow("tâche au milieu")
        << QByteArray("# avant \xe9\n") +
               TCTachesPlanifiees::Marqueur(QStringLiteral("Autre tâche")).toUtf8() +
               "\n0 1 * * * /bin/true\n# apr\xe8s\n";
}

// Creating then deleting the task gives the table back byte for byte; the task comes last.
void TestTachePdf::autresLignesIntactes() {
    QFETCH(QByteArray, table);
    TDoublesPlateforme doubles;
    doubles.planificateur.texte = table;
    TCTachesPlanifiees taches(doubles.planificateur);
    const TachePdf::TTache t = TachePdf::Preparer(demande());
    taches.Remplacer(TachePdf::NomTache, t);
    // The first Remplacer appends the marker, a newline, the task line and a newline after the
    // whole table, blank lines included.
    QCOMPARE(doubles.planificateur.texte,
             table + TCTachesPlanifiees::Marqueur(TachePdf::NomTache).toUtf8() + '\n' +
                 TCTachesPlanifiees::Ligne(t).toUtf8() + '\n');
    // A second Remplacer keeps the original table in front of the task.
    taches.Remplacer(TachePdf::NomTache, t);
    QVERIFY(doubles.planificateur.texte.startsWith(table));
    QVERIFY(taches.Supprimer(TachePdf::NomTache));
    // Deleting gives back exactly the original bytes.
    QCOMPARE(doubles.planificateur.texte, table);
}

void TestTachePdf::marqueurSeul_data() {
    const QByteArray marqueur = TCTachesPlanifiees::Marqueur(TachePdf::NomTache).toUtf8() + '\n';
    const QByteArray job = "30 2 * * * /usr/bin/sauver\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("reste");
    // The user's job after the marker is not the task's, so it stays.
    QTest::newRow("suivi d'une tâche de l'utilisateur") << marqueur + job << job;
    // A line running the same program name with other switches still belongs to the user, so
    // recognising the task takes more than the executable name.
    QTest::newRow("suivi d'un salvio.exe de l'utilisateur")
        << marqueur + "0 4 * * * /opt/salvio/salvio.exe -maj\n" + kAutres
        << QByteArray("0 4 * * * /opt/salvio/salvio.exe -maj\n") + kAutres;
    // A blank line after the marker is kept.
    QTest::newRow("suivi d'une ligne vide") << marqueur + "\n" + job << "\n" + job;
    // A marker on the last line, with nothing after it, goes alone.
    QTest::newRow("en fin de table") << job + marqueur << job;
    // A line written by an earlier version, '%' escaped inside the quotes, is the task's.
    QTest::newRow("ligne d'une version précédente")
        << job + marqueur +
               "5 23 * * * cd '/opt/l'\\''appli 100\\%' && '/opt/l'\\''appli 100\\%/salvio.exe' "
               "'-hidenaction:ab+/='\n" +
               kAutresOctets
        << job + kAutresOctets;
}

// A marker whose line is gone heads nothing of the program's: only the marker goes.
void TestTachePdf::marqueurSeul() {
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, reste);
    TDoublesPlateforme doubles;
    doubles.planificateur.texte = table;
    TCTachesPlanifiees taches(doubles.planificateur);
    // Supprimer reports true even when only the marker was removed.
    QVERIFY(taches.Supprimer(TachePdf::NomTache));
    QCOMPARE(doubles.planificateur.texte, reste);
    // Replacing it keeps the user's lines too.
    doubles.planificateur.texte = table;
    const TachePdf::TTache t = TachePdf::Preparer(demande());
    taches.Remplacer(TachePdf::NomTache, t);
    // Replacing drops the lone marker as well, then appends the task after the remaining lines.
    QCOMPARE(doubles.planificateur.texte,
             reste + TCTachesPlanifiees::Marqueur(TachePdf::NomTache).toUtf8() + '\n' +
                 TCTachesPlanifiees::Ligne(t).toUtf8() + '\n');
}

void TestTachePdf::crontabIllisible() {
    TDoublesPlateforme doubles;
    // The double's table cannot be read: both checking and replacing throw and nothing is written,
    // so an unreadable table is never overwritten.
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
    // A refused write makes Remplacer throw, and the double's text stays as it was.
    doubles.planificateur.nonModifiable = true;
    TCTachesPlanifiees taches(doubles.planificateur);
    QVERIFY_THROWS_EXCEPTION(EErreur,
                             taches.Remplacer(TachePdf::NomTache, TachePdf::Preparer(demande())));
    QCOMPARE(doubles.planificateur.texte, kAutres);
}

// The real `crontab` command, on the table of a throwaway system user when the suite runs as
// the superuser, else on the runner's own table, saved and put back exactly. Either way the
// runner's table is as it was.
void TestTachePdf::crontabReelle() {
    // Skipped when no crontab command is found on the station.
    if (TPlanificateurCrontab().cheminCommande().isEmpty())
        QSKIP("La commande crontab n'est pas installée sur ce poste.");
    // The runner's own table before the test, compared again once every object below is gone.
    const QPair<int, QByteArray> etatAvant = etatCrontab();
    {
        std::unique_ptr<TUtilisateurJetable> jetable;
        std::unique_ptr<TCrontabSauvee> sauvee;
        QString utilisateur;
        // As superuser a throwaway user named after the process id holds the test's table;
        // otherwise the runner's own table is saved and put back when the block ends, and the
        // empty user name means that table.
        if (geteuid() == 0) {
            jetable = std::make_unique<TUtilisateurJetable>(
                QStringLiteral("tavessai%1").arg(QCoreApplication::applicationPid()));
            QVERIFY2(jetable->cree, "useradd a échoué");
            utilisateur = jetable->nom;
            // A new user has no table.
            QCOMPARE(etatCrontab({QStringLiteral("-u"), utilisateur}).first, 1);
        } else {
            sauvee = std::make_unique<TCrontabSauvee>();
        }
        TPlanificateurCrontab crontab(QStringLiteral("crontab"), utilisateur);
        QByteArray autres = kAutresOctets;
        // CR LF becomes LF, since a carriage return would not list back as written, as the second
        // half of the test shows.
        autres.replace("\r\n", "\n");
        crontab.ecrire(autres);
        QCOMPARE(crontab.lire(), autres);
        TCTachesPlanifiees taches(crontab);
        const TachePdf::TTache t = TachePdf::Preparer(demande());
        taches.Remplacer(TachePdf::NomTache, t);
        // Two replacements leave one task entry after the user's lines.
        taches.Remplacer(TachePdf::NomTache, t);
        QCOMPARE(crontab.lire(), autres +
                                     TCTachesPlanifiees::Marqueur(TachePdf::NomTache).toUtf8() +
                                     '\n' + TCTachesPlanifiees::Ligne(t).toUtf8() + '\n');
        QVERIFY(taches.Existe(TachePdf::NomTache));
        QVERIFY(taches.Supprimer(TachePdf::NomTache));
        QVERIFY(!taches.Existe(TachePdf::NomTache));
        QCOMPARE(crontab.lire(), autres);

        // "crontab -l" lists a carriage return as "\r": such a table is not written back.
        crontab.ecrire(kAutresOctets);
        const QByteArray liste = crontab.lire();
        // The listing holds a literal backslash followed by r where the table had a carriage
        // return.
        QVERIFY(liste.contains("\\r"));
        try {
            // Remplacer refuses to write back such a table and throws, and the listing afterwards
            // is unchanged.
            taches.Remplacer(TachePdf::NomTache, t);
            QFAIL("table réécrite");
        } catch (const EErreur& e) {
            QCOMPARE(
                e.message(),
                QStringLiteral("La table des tâches planifiées contient « \\r », que la "
                               "commande crontab montre aussi à la place d'un retour chariot : "
                               "le programme ne peut pas la réécrire sans risquer de modifier "
                               "vos autres tâches.\r\nRetirez les retours chariot et les « \\r "
                               "» de la table (crontab -e), puis recommencez."));
        }
        QCOMPARE(crontab.lire(), liste);
    }
    // The block's objects are destroyed by now: the throwaway user and its table are gone, or the
    // saved table is back, so the runner's table lists exactly as before.
    QCOMPARE(etatCrontab(), etatAvant);
}

void TestTachePdf::crontabAbsente() {
    // A command name that cannot be found: reading throws, with a message naming the command.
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

// QTEST_MAIN builds the application object and runs every test function.
QTEST_MAIN(TestTachePdf)
#include "tst_tachepdf.moc"
