/*
 * Checks TCCnxParam, which builds database connection parameters and paths from the Cnx and
 * Chemins sections under the application key, then lets a central taravel.ini override them.
 * Construction already reads cnxregmode from the Local hive to choose the hive, so each case fills
 * the registry and profile doubles and sets the command line before building the object. Charger
 * reads the registry, then the file named by ParamFilePath or by a -ini= argument; -v and -vv add
 * trace messages, failures go to the error list of the scripted message service. Valider fills
 * Problemes, and RapportStation turns the result into report lines. init and cleanup reset the
 * command line and the application's stop flag, which Charger can set.
 */
#include "core/Application.h"
#include "core/CAppNames.h"
#include "core/CCnxParam.h"
#include "core/CGRegistry.h"
#include "core/Diagnostic.h"
#include "platform/Plateforme.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "support/StationTemporaire.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Paths of the application key and of its two sections, as the registry double stores them.
const QString kApp = QStringLiteral("Software\\Corvenna\\Taravel");
const QString kCnx = kApp + QStringLiteral("\\Cnx");
const QString kChemins = kApp + QStringLiteral("\\Chemins");

// Booleans are compared as "oui"/"non" text, the same form the trace messages use.
QString ouiNon(bool b) {
    return b ? QStringLiteral("oui") : QStringLiteral("non");
}

// A field of the parameters by its name, booleans as "oui"/"non".
QString champ(TCCnxParam& p, const QString& nom) {
    const QMap<QString, QString> textes = {
        {QStringLiteral("DataBaseName"), p.DataBaseName},
        {QStringLiteral("Login"), p.Login},
        {QStringLiteral("PassWord"), p.PassWord},
        {QStringLiteral("DataBaseType"), p.DataBaseType},
        {QStringLiteral("Host"), p.Host},
        {QStringLiteral("Charset"), p.Charset},
        {QStringLiteral("Port"), p.Port},
        {QStringLiteral("Protocol"), p.Protocol},
        {QStringLiteral("InnoDB"), ouiNon(p.InnoDB)},
        {QStringLiteral("LectureSeule"), ouiNon(p.LectureSeule)},
        {QStringLiteral("ServerDir"), p.ServerDir},
        {QStringLiteral("Modele"), p.Modele},
        {QStringLiteral("Courrier"), p.Courrier},
        {QStringLiteral("Piece"), p.Piece},
        {QStringLiteral("hPrim"), p.hPrim},
        {QStringLiteral("Ged"), p.Ged},
        {QStringLiteral("ModGed"), p.ModGed},
        {QStringLiteral("Param"), p.Param},
        {QStringLiteral("Tups"), p.Tups},
        {QStringLiteral("Maj"), p.Maj()},
    };
    // mid(7) drops the seven letters of "Archive", so "Archive5" reads Archives[5]; any other name
    // must be in the map, which Q_ASSERT enforces.
    if (nom.startsWith(QLatin1String("Archive")))
        return p.Archives[nom.mid(7).toInt()];
    Q_ASSERT(textes.contains(nom));
    return textes.value(nom);
}

// Profile files that fail on one key, as a file that becomes unreadable half-way.
class TProfilsEchecSurCle : public TProfilPriveMemoire {
public:
    // Compared without regard to case, so a read of "HOST" fails like one of "Host"; every other
    // key falls through to the in-memory profiles.
    QString cleEnEchec;
    QString lire(const QString& fichier, const QString& section, const QString& cle,
                 const QString& defaut) override {
        if (cle.compare(cleEnEchec, Qt::CaseInsensitive) == 0)
            throw EPlateforme(QStringLiteral("Erreur de lecture simulée."));
        return TProfilPriveMemoire::lire(fichier, section, cle, defaut);
    }
};
} // namespace

class TestCnxParam : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void modeRegistre_data();
    void modeRegistre();
    void stationTypiqueEnModeVerbeux_data();
    void stationTypiqueEnModeVerbeux();
    void pasDeLectureDuFichier_data();
    void pasDeLectureDuFichier();
    void iniSurLigneDeCommande_data();
    void iniSurLigneDeCommande();
    void iniAbsentArreteLeLancement_data();
    void iniAbsentArreteLeLancement();
    void dossierParametres();
    void dossierSansFichierCentral();
    void sectionCnxAbsente();
    void sectionCheminsAbsente();
    void cheminsDuRegistre_data();
    void cheminsDuRegistre();
    void fichierCentralRemplaceLeRegistre_data();
    void fichierCentralRemplaceLeRegistre();
    void serverDir_data();
    void serverDir();
    void fichierCentralIllisible();
    void erreurEnCoursDeLecture();
    void valider_data();
    void valider();
    void typeServeur_data();
    void typeServeur();
    void fichierCentralAccessible();
    void motDePasseMasque_data();
    void motDePasseMasque();
    void rapportStation();
    void rapportStationIncomplete();
    void stationReelleDeBoutEnBout();

private:
    TRegistreMemoire& registre() { return m_doubles->registre; }
    TProfilPriveMemoire& profils() { return m_doubles->profils; }
    // Stores a string value in the Cnx section, in the Local hive unless another is given.
    void cnx(const QString& nom, const QString& valeur, Ruche ruche = Ruche::Local) {
        registre().definirChaine(ruche, kCnx, nom, valeur);
    }
    void chemin(const QString& nom, const QString& valeur, Ruche ruche = Ruche::Local) {
        registre().definirChaine(ruche, kChemins, nom, valeur);
    }
    // A real, empty taravel.ini in the test's folder, named by the registry; its contents come
    // from the profile double.
    QString fichierCentral();
    // Writes into the profile double for the file chosen by fichierCentral(); before that call
    // m_fichierCentral is empty, since init clears it.
    void ini(const QString& section, const QString& cle, const QString& valeur) {
        profils().definir(m_fichierCentral, section, cle, valeur);
    }
    void stationTypique();
    // The texts of the messages shown so far, in order.
    QStringList textes() const { return m_messages->textes(); }

    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TServiceMessagesScripte> m_messages;
    std::unique_ptr<QTemporaryDir> m_dossier;
    QString m_fichierCentral;
};

// TCCnxParam reads the command line and Charger can request a stop, so both are reset before each
// case to keep earlier cases from leaking in.
void TestCnxParam::init() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_messages = std::make_unique<TServiceMessagesScripte>();
    m_dossier = std::make_unique<QTemporaryDir>();
    m_fichierCentral.clear();
    LigneCommande::definir({});
    Application::reinitialiserArret();
}

void TestCnxParam::cleanup() {
    LigneCommande::definir({});
    Application::reinitialiserArret();
    m_messages.reset();
    m_doubles.reset();
    m_dossier.reset();
}

// The empty file makes existence checks pass while its keys come from the profile double; the
// registry gets only the folder, and the store is expected to name taravel.ini inside it, as
// ParamFileName shows in later cases.
QString TestCnxParam::fichierCentral() {
    m_fichierCentral = m_dossier->filePath(QStringLiteral("taravel.ini"));
    TStationTemporaire::ecrireFichier(m_fichierCentral, QByteArray());
    cnx(QStringLiteral("ParamFilePath"), m_dossier->path());
    return m_fichierCentral;
}

// A Firebird station of the practice: the registry gives the connection and the paths, the
// central file moves the server and the templates.
void TestCnxParam::stationTypique() {
    // The registry has InnoDB "0" and LectureSeule "-1"; the file sets InnoDB to 1 but has no
    // LectureSeule, and after loading LectureSeule reads false, because boolean fields come from
    // the file only.
    fichierCentral();
    cnx(QStringLiteral("DataBaseName"), QStringLiteral("C:\\Salvio\\CABINET.FDB"));
    cnx(QStringLiteral("Login"), QStringLiteral("SYSDBA"));
    cnx(QStringLiteral("PassWord"), QStringLiteral("masterkey"));
    cnx(QStringLiteral("DataBaseType"), QStringLiteral("FireBird 2.1"));
    cnx(QStringLiteral("Host"), QStringLiteral("poste1"));
    cnx(QStringLiteral("Charset"), QStringLiteral("WIN1252"));
    cnx(QStringLiteral("InnoDB"), QStringLiteral("0"));
    cnx(QStringLiteral("LectureSeule"), QStringLiteral("-1"));
    cnx(QStringLiteral("Port"), QStringLiteral("3050"));
    cnx(QStringLiteral("Protocol"), QStringLiteral("firebird-2.1"));
    chemin(QStringLiteral("Modele"), QStringLiteral("\\\\poste1\\salvio\\modeles"));
    chemin(QStringLiteral("Courrier"), QStringLiteral("\\\\poste1\\salvio\\courrier"));
    chemin(QStringLiteral("Piece"), QString());
    chemin(QStringLiteral("hPrim"), QStringLiteral("\\\\poste1\\hprim"));
    chemin(QStringLiteral("Archive1"), QStringLiteral("\\\\poste1\\archives\\2019"));
    ini(QStringLiteral("CNX"), QStringLiteral("Host"), QStringLiteral("serveur"));
    ini(QStringLiteral("CNX"), QStringLiteral("PassWord"), QStringLiteral("s3cret"));
    ini(QStringLiteral("CNX"), QStringLiteral("InnoDB"), QStringLiteral("1"));
    ini(QStringLiteral("CHEMINS"), QStringLiteral("Modele"),
        QStringLiteral("\\\\serveur\\salvio\\modeles"));
    ini(QStringLiteral("CHEMINS"), QStringLiteral("Archive2"),
        QStringLiteral("\\\\serveur\\archives\\2020"));
}

// cnxregmode comes from the Local application key: absent or 0 gives mode 1 (Local), 1 and -1 both
// give mode 0 (User). Only -v, -V and -vv announce the mode, wherever they are in the arguments;
// -verbose and -vvv do not.
void TestCnxParam::modeRegistre_data() {
    QTest::addColumn<QVariant>("cnxregmode");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QStringList>("messages");
    const QStringList local{QStringLiteral("Mode registre : Local")};
    const QStringList user{QStringLiteral("Mode registre : User")};
    QTest::newRow("absent") << QVariant() << QStringList{QStringLiteral("-v")} << 1 << local;
    QTest::newRow("zéro") << QVariant(0) << QStringList{QStringLiteral("-V")} << 1 << local;
    QTest::newRow("un") << QVariant(1) << QStringList{QStringLiteral("-vv")} << 0 << user;
    QTest::newRow("moins un, silencieux") << QVariant(-1) << QStringList() << 0 << QStringList();
    // Only an argument equal to the switch counts.
    QTest::newRow("-verbose ne compte pas")
        << QVariant(1) << QStringList{QStringLiteral("-verbose"), QStringLiteral("-vvv")} << 0
        << QStringList();
    QTest::newRow("après d'autres arguments")
        << QVariant(0) << QStringList{QStringLiteral("-user=3"), QStringLiteral("-v")} << 1
        << local;
}

void TestCnxParam::modeRegistre() {
    QFETCH(QVariant, cnxregmode);
    QFETCH(QStringList, arguments);
    QFETCH(int, mode);
    QFETCH(QStringList, messages);
    if (cnxregmode.isValid())
        registre().definirEntier(Ruche::Local, kApp, QStringLiteral("cnxregmode"),
                                 cnxregmode.toInt());
    // A value in the User hive does not count.
    registre().definirEntier(Ruche::Utilisateur, kApp, QStringLiteral("cnxregmode"), 1);
    LigneCommande::definir(arguments);
    TCCnxParam p;
    QCOMPARE(p.ModeRegistre, mode);
    QCOMPARE(textes(), messages);
    // Every message carries the application title and only the Ok button.
    for (const DemandeMessage& m : m_messages->messages) {
        QCOMPARE(m.titre, TitreApplication());
        QCOMPARE(m.drapeaux, int(MsgFlag::Ok));
    }
    // The list of server types is filled at construction: ten entries from "FireBird 2" to "MySQL
    // 4.xx".
    QCOMPARE(p.TypesServeur.size(), 10);
    QCOMPARE(p.TypesServeur.first(), QStringLiteral("FireBird 2"));
    QCOMPARE(p.TypesServeur.last(), QStringLiteral("MySQL 4.xx"));
}

void TestCnxParam::stationTypiqueEnModeVerbeux_data() {
    QTest::addColumn<QString>("interrupteur");
    QTest::newRow("-v") << QStringLiteral("-v");
    QTest::newRow("-vv") << QStringLiteral("-vv");
}

// With -v Charger traces the mode, the central-file mode, the folder, AutoLoadParam, the registry
// values, the paths read, the start of the file load, then values and paths after the file; -vv
// adds a login/password message after each value block, with the password masked.
void TestCnxParam::stationTypiqueEnModeVerbeux() {
    QFETCH(QString, interrupteur);
    const bool tres = interrupteur == QLatin1String("-vv");
    stationTypique();
    LigneCommande::definir({interrupteur});
    TCCnxParam p;
    p.Charger(false);
    QVERIFY(p.Valider());

    // The general value blocks show fixed placeholders in place of the login and password, while
    // the -vv blocks show the real login.
    QStringList attendus{
        QStringLiteral("Mode registre : Local"),
        QStringLiteral("Mode .ini en central"),
        QStringLiteral("Chemin fichier taravel.ini : \r\n") + m_dossier->path(),
        QStringLiteral("AutoLoadParam : true"),
        QStringLiteral("Paramètres lu en Base de registre : \r\nDatabaseName : "
                       "C:\\Salvio\\CABINET.FDB\r\nLogin : founi\r\nPassword : founi\r\n"
                       "HoDataBaseType : FireBird 2.1\r\nHost : poste1\r\nCharset : WIN1252\r\n"
                       "InnoDB : non\r\nPort : 3050\r\nProtocol : firebird-2.1\r\n"
                       "LectureSeule : oui"),
    };
    if (tres)
        attendus << QStringLiteral("Login/pass lu en Base de registre : \r\nLogin : SYSDBA\r\n"
                                   "PassWord : ********");
    // Paths gain a trailing separator except ModGed, Param, Tups and Maj, which stay empty, and
    // the archives, which are listed as read; Archives 1 to 3 appear in each block.
    attendus << QStringLiteral("Chemins lu en Base de registre : \r\n"
                               "Modele : \\\\poste1\\salvio\\modeles\\\r\n"
                               "Courrier : \\\\poste1\\salvio\\courrier\\\r\n"
                               "Piece : \\\r\nhPrim : \\\\poste1\\hprim\\\r\nGed : \\\r\n"
                               "ModGed : \r\nParam : \r\nTups : \r\nMaj : \r\n"
                               "Archives[1] : \\\\poste1\\archives\\2019\r\n"
                               "Archives[2] : \r\nArchives[3] : ")
             << QStringLiteral("Debut chargement fichier : \r\n") + m_fichierCentral
             << QStringLiteral("Paramètres après lecture .ini : \r\nDatabaseName : "
                               "C:\\Salvio\\CABINET.FDB\r\nLogin : founi\r\nPassword : founi\r\n"
                               "HoDataBaseType : FireBird 2.1\r\nHost : serveur\r\n"
                               "Charset : WIN1252\r\nInnoDB : oui\r\nPort : 3050\r\n"
                               "Protocol : firebird-2.1\r\nLectureSeule : non");
    if (tres)
        attendus << QStringLiteral("Login/pass Paramètres après lecture .ini : \r\n"
                                   "Login : SYSDBA\r\nPassWord : ********");
    // The block after the file lists Tups before Ged, unlike the registry block, and shows the
    // file's Modele and Archive2 with a trailing separator.
    attendus << QStringLiteral("Chemins après lecture .ini : \r\n"
                               "Modele : \\\\serveur\\salvio\\modeles\\\r\n"
                               "Courrier : \\\\poste1\\salvio\\courrier\\\r\n"
                               "Piece : \\\r\nhPrim : \\\\poste1\\hprim\\\r\nTups : \r\n"
                               "Ged : \\\r\nModGed : \r\nParam : \r\nMaj : \r\n"
                               "Archives[1] : \\\\poste1\\archives\\2019\r\n"
                               "Archives[2] : \\\\serveur\\archives\\2020\\\r\nArchives[3] : ");
    QCOMPARE(textes(), attendus);
    // Neither the registry's nor the file's password appears in any message.
    for (const QString& t : textes()) {
        QVERIFY(!t.contains(QLatin1String("masterkey")));
        QVERIFY(!t.contains(QLatin1String("s3cret")));
    }
    QCOMPARE(p.PassWord, QStringLiteral("s3cret"));
    // ServerDir is the parent folder of the file's Modele, with a trailing separator.
    QCOMPARE(p.ServerDir, QStringLiteral("\\\\serveur\\salvio\\"));
    QVERIFY(m_messages->erreurs.isEmpty());
}

// Three ways the file is not read: Charger(true), AutoLoadParam at 0, and no central file; the
// last column is the RegistryOnly line that ends the trace.
void TestCnxParam::pasDeLectureDuFichier_data() {
    QTest::addColumn<int>("autoLoad");
    QTest::addColumn<bool>("registreSeul");
    QTest::addColumn<bool>("avecFichier");
    QTest::addColumn<QString>("fin");
    QTest::newRow("registre seul") << -1 << true << true << QStringLiteral("RegistryOnly : oui");
    QTest::newRow("AutoLoadParam à 0")
        << 0 << false << true << QStringLiteral("RegistryOnly : non");
    QTest::newRow("sans fichier central")
        << -1 << false << false << QStringLiteral("RegistryOnly : non");
}

void TestCnxParam::pasDeLectureDuFichier() {
    QFETCH(int, autoLoad);
    QFETCH(bool, registreSeul);
    QFETCH(bool, avecFichier);
    QFETCH(QString, fin);
    if (avecFichier)
        fichierCentral();
    // -1 counts as true and 0 as false; the "AutoLoadParam : false" message appears only for 0.
    registre().definirEntier(Ruche::Local, kCnx, QStringLiteral("AutoLoadParam"), autoLoad);
    cnx(QStringLiteral("Host"), QStringLiteral("poste1"));
    ini(QStringLiteral("CNX"), QStringLiteral("Host"), QStringLiteral("serveur"));
    LigneCommande::definir({QStringLiteral("-v")});
    TCCnxParam p;
    p.Charger(registreSeul);
    QCOMPARE(p.Host, QStringLiteral("poste1"));
    // The closing message names ParamFileName, empty when no central file was set up.
    QCOMPARE(textes().last(),
             QStringLiteral("Pas de lecture du fichier .ini !\r\nParamFileName : <") +
                 m_fichierCentral + QStringLiteral(">\r\n") + fin);
    QCOMPARE(textes().contains(QStringLiteral("AutoLoadParam : false")), autoLoad == 0);
}

// Rows for a -ini= argument with quotes and blanks, the switch in capitals, and an opening quote
// with no closing one.
void TestCnxParam::iniSurLigneDeCommande_data() {
    QTest::addColumn<QString>("relatif");
    QTest::addColumn<QString>("modele"); // "%" stands for the file's full path
    QTest::newRow("guillemets et blancs")
        << QStringLiteral("Dossier Partagé/Central Taravel.INI") << QStringLiteral("-ini=\"%\"");
    QTest::newRow("interrupteur en majuscules")
        << QStringLiteral("Conf/TARAVEL.ini") << QStringLiteral("-INI=%");
    QTest::newRow("guillemet ouvrant seul")
        << QStringLiteral("Conf/Taravel.ini") << QStringLiteral("-Ini=\"%");
}

// The -ini file wins over the registry's folder: ModeIni is set, ParamFileName is the given file
// and ParamFilePath stays empty.
void TestCnxParam::iniSurLigneDeCommande() {
    QFETCH(QString, relatif);
    QFETCH(QString, modele);
    const QString fichier = m_dossier->filePath(relatif);
    QDir().mkpath(QFileInfo(fichier).absolutePath());
    TStationTemporaire::ecrireFichier(fichier, QByteArray());
    profils().definir(fichier, QStringLiteral("CNX"), QStringLiteral("DataBaseName"),
                      QStringLiteral("cabinet"));
    // The folder named in the registry is not looked at.
    cnx(QStringLiteral("ParamFilePath"), QStringLiteral("\\\\ailleurs\\partage"));
    const QString argument = QString(modele).replace(QLatin1Char('%'), fichier);
    LigneCommande::definir({QStringLiteral("-v"), argument});
    TCCnxParam p;
    // Clears what construction showed, so the first four messages below are Charger's own.
    m_messages->vider();
    p.Charger(false);
    QVERIFY(p.ModeIni);
    QCOMPARE(p.ParamFileName, fichier);
    QCOMPARE(p.ParamFilePath, QString());
    QCOMPARE(p.DataBaseName, QStringLiteral("cabinet"));
    QCOMPARE(
        textes().mid(0, 4),
        (QStringList{QStringLiteral("Passage en mode .ini sur ligne de commande"),
                     QStringLiteral("Ini sur ligne de commande : \r\n") + fichier,
                     QStringLiteral("Le fichier spécifié sur la ligne de commande existe bien"),
                     QStringLiteral("AutoLoadParam : true")}));
    QVERIFY(!Application::arretDemande());
}

// cheminAffiche is the path shown in the verbose trace: the unquoted path for an absent file,
// empty for every malformed argument, including one character and one quoted character.
void TestCnxParam::iniAbsentArreteLeLancement_data() {
    QTest::addColumn<QString>("argument");
    QTest::addColumn<QString>("cheminAffiche");
    QTest::newRow("fichier absent") << QStringLiteral("-ini=\"/nulle/part/taravel.ini\"")
                                    << QStringLiteral("/nulle/part/taravel.ini");
    QTest::newRow("sans chemin") << QStringLiteral("-ini=") << QString();
    QTest::newRow("sans égal") << QStringLiteral("-ini") << QString();
    QTest::newRow("un caractère") << QStringLiteral("-ini=x") << QString();
    QTest::newRow("guillemets vides") << QStringLiteral("-ini=\"\"") << QString();
    QTest::newRow("un guillemet et un caractère") << QStringLiteral("-ini=\"x") << QString();
    QTest::newRow("un caractère entre guillemets") << QStringLiteral("-ini=\"a\"") << QString();
}

// A -ini file that is absent or malformed always shows the failure, even without -v, and requests
// a stop; nothing is loaded, not even the registry's DataBaseName, AutoLoadParam is false despite
// -1, and Valider fails.
void TestCnxParam::iniAbsentArreteLeLancement() {
    QFETCH(QString, argument);
    QFETCH(QString, cheminAffiche);
    cnx(QStringLiteral("DataBaseName"), QStringLiteral("cabinet"));
    registre().definirEntier(Ruche::Local, kCnx, QStringLiteral("AutoLoadParam"), -1);
    const QString absent = QStringLiteral(
        "Le fichier ini spécifié sur la ligne de commande est absent ou inaccessible.\r\n"
        "Vérifier le nom de ce fichier ou vos connexions réseaux.\r\nLe lancement de ");
    for (const bool verbeux : {false, true}) {
        // The messages and the stop flag are reset in each pass because both passes share the same
        // registry.
        m_messages->vider();
        Application::reinitialiserArret();
        LigneCommande::definir(verbeux ? QStringList{argument, QStringLiteral("-v")}
                                       : QStringList{argument});
        TCCnxParam p;
        p.Charger(false);
        QStringList attendus;
        if (verbeux)
            attendus << QStringLiteral("Mode registre : Local")
                     << QStringLiteral("Passage en mode .ini sur ligne de commande")
                     << QStringLiteral("Ini sur ligne de commande : \r\n") + cheminAffiche;
        attendus << absent + AppNames().Programme + QStringLiteral(" est impossible.");
        QCOMPARE(textes(), attendus);
        QVERIFY(Application::arretDemande());
        QVERIFY(p.ModeIni);
        QCOMPARE(p.ParamFileName, QString());
        QCOMPARE(p.DataBaseName, QString());
        QVERIFY(!p.AutoLoadParam);
        QVERIFY(!p.Valider());
    }
}

// An unreachable folder is reported even without -v; ParamFilePath keeps it, ParamFileName stays
// empty, the registry values are still used and no stop is requested.
void TestCnxParam::dossierParametres() {
    const QString absent = QStringLiteral("\\\\srv\\partage absent");
    cnx(QStringLiteral("ParamFilePath"), absent);
    cnx(QStringLiteral("DataBaseName"), QStringLiteral("cabinet"));
    TCCnxParam p;
    p.Charger(false);
    // Shown even without "-v"; the registry's values are still read.
    QCOMPARE(textes(),
             QStringList{QStringLiteral("Le chemin \\\\srv\\partage absent\r\n"
                                        "est inaccessible !\r\nVérifiez vos connexions "
                                        "réseau et/ou la disponibilité de votre serveur !")});
    QCOMPARE(p.ParamFilePath, absent);
    QCOMPARE(p.ParamFileName, QString());
    QCOMPARE(p.DataBaseName, QStringLiteral("cabinet"));
    QVERIFY(!Application::arretDemande());
}

// A reachable folder with no taravel.ini clears both ParamFilePath and ParamFileName silently, and
// an empty file name counts as accessible.
void TestCnxParam::dossierSansFichierCentral() {
    cnx(QStringLiteral("ParamFilePath"), m_dossier->path());
    TCCnxParam p;
    p.Charger(false);
    QVERIFY(textes().isEmpty());
    QCOMPARE(p.ParamFilePath, QString());
    QCOMPARE(p.ParamFileName, QString());
    QVERIFY(p.FichierCentralAccessible());
}

// Without a Cnx section Charger throws the store's EGRegException and Chemins is never read, so
// Modele stays empty and no message is shown.
void TestCnxParam::sectionCnxAbsente() {
    chemin(QStringLiteral("Modele"), QStringLiteral("\\\\srv\\modeles"));
    TCCnxParam p;
    try {
        p.Charger(false);
        QFAIL("Charger aurait dû échouer");
    } catch (const EGRegException& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Impossible d'ouvrir la sous clé Cnx de la table de registre"));
    }
    QCOMPARE(p.Modele, QString());
    QVERIFY(textes().isEmpty());
}

// A missing Chemins section is not an error: the trace says "lecture impossible" and every path
// stays empty, without the trailing separator that an empty value read from an existing section
// gets.
void TestCnxParam::sectionCheminsAbsente() {
    cnx(QStringLiteral("DataBaseName"), QStringLiteral("cabinet"));
    LigneCommande::definir({QStringLiteral("-v")});
    TCCnxParam p;
    p.Charger(false);
    QCOMPARE(p.DataBaseName, QStringLiteral("cabinet"));
    QCOMPARE(p.Courrier, QString());
    QVERIFY(textes().contains(QStringLiteral(
        "Chemins lu en Base de registre : \r\nlecture impossible\r\nModele : \r\nCourrier : \r\n"
        "Piece : \r\nhPrim : \r\nGed : \r\nModGed : \r\nParam : \r\nTups : \r\nMaj : \r\n"
        "Archives[1] : \r\nArchives[2] : \r\nArchives[3] : ")));
    QVERIFY(m_messages->erreurs.isEmpty());
}

// Modele, Courrier, Piece and Ged always end with a separator, even when empty ("" gives "\");
// hPrim, Tups, ModGed, Param and Maj stay empty when empty; the separator is "/" for paths written
// with "/". ModGed loses outer blanks and line breaks and has inner runs of spaces collapsed to
// one, blanks alone give "", Maj is trimmed, and archives are kept exactly as read.
void TestCnxParam::cheminsDuRegistre_data() {
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("Modele vide") << "Modele"
                                 << ""
                                 << "\\";
    QTest::newRow("Modele") << "Modele"
                            << "\\\\srv\\modeles"
                            << "\\\\srv\\modeles\\";
    QTest::newRow("Modele Linux") << "Modele"
                                  << "/srv/salvio/modeles"
                                  << "/srv/salvio/modeles/";
    QTest::newRow("Courrier vide") << "Courrier"
                                   << ""
                                   << "\\";
    QTest::newRow("Piece terminé") << "Piece"
                                   << "C:\\Pieces\\"
                                   << "C:\\Pieces\\";
    QTest::newRow("Ged vide") << "Ged"
                              << ""
                              << "\\";
    QTest::newRow("hPrim vide") << "hPrim"
                                << ""
                                << "";
    QTest::newRow("hPrim") << "hPrim"
                           << "\\\\srv\\hprim"
                           << "\\\\srv\\hprim\\";
    QTest::newRow("Tups vide") << "Tups"
                               << ""
                               << "";
    QTest::newRow("Tups Linux") << "Tups"
                                << "/srv/tups"
                                << "/srv/tups/";
    QTest::newRow("ModGed compacté") << "ModGed"
                                     << "  \\\\srv\\mod  ged \r\n"
                                     << "\\\\srv\\mod ged\\";
    QTest::newRow("Param blancs seuls") << "Param"
                                        << "   "
                                        << "";
    QTest::newRow("Maj") << "Maj"
                         << " C:\\Maj"
                         << "C:\\Maj\\";
    QTest::newRow("Archive1 tel quel") << "Archive1"
                                       << "\\\\srv\\arch"
                                       << "\\\\srv\\arch";
    QTest::newRow("Archive9 tel quel") << "Archive9"
                                       << " D:\\A9\\ "
                                       << " D:\\A9\\ ";
}

void TestCnxParam::cheminsDuRegistre() {
    QFETCH(QString, cle);
    QFETCH(QString, valeur);
    QFETCH(QString, attendu);
    // A Cnx value so the section exists; without it Charger throws before reading the paths.
    cnx(QStringLiteral("Login"), QStringLiteral("x"));
    chemin(cle, valeur);
    TCCnxParam p;
    p.Charger(false);
    QCOMPARE(champ(p, cle), attendu);
}

// For text values of CNX a non-empty file key replaces the registry and an absent or empty one
// keeps it. Booleans come from the file only: absent or empty gives "non" whatever the registry
// says, "1" and "-1" give "oui", and "oui" gives "non". Paths take the file's value with a
// trailing separator, or keep the registry's; ServerDir is read only from the file.
void TestCnxParam::fichierCentralRemplaceLeRegistre_data() {
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("valeurRegistre"); // null: not in the registry
    QTest::addColumn<QString>("fichier");        // null: no key in the file
    QTest::addColumn<QString>("attendu");
    // A null QString means "absent" and must stay apart from "", which means an empty value.
    const QString rien;
    for (const char* c : {"DataBaseName", "Login", "PassWord", "DataBaseType", "Host", "Charset",
                          "Port", "Protocol"}) {
        const QString cle = QLatin1String(c);
        QTest::addRow("%s remplacé", c) << "CNX" << cle << "r"
                                        << "f"
                                        << "f";
        QTest::addRow("%s absent", c) << "CNX" << cle << "r" << rien << "r";
        QTest::addRow("%s vide", c) << "CNX" << cle << "r"
                                    << ""
                                    << "r";
    }
    for (const char* c : {"InnoDB", "LectureSeule"}) {
        const QString cle = QLatin1String(c);
        QTest::addRow("%s absent du fichier", c) << "CNX" << cle << "-1" << rien << "non";
        QTest::addRow("%s vide", c) << "CNX" << cle << "1"
                                    << ""
                                    << "non";
        QTest::addRow("%s à 1", c) << "CNX" << cle << "0"
                                   << "1"
                                   << "oui";
        QTest::addRow("%s à -1", c) << "CNX" << cle << rien << "-1"
                                    << "oui";
        QTest::addRow("%s à oui", c) << "CNX" << cle << "-1"
                                     << "oui"
                                     << "non";
    }
    for (const char* c : {"Modele", "Courrier", "Piece", "hPrim", "Tups", "Ged", "ModGed", "Param",
                          "Maj", "Archive1", "Archive5", "Archive9"}) {
        const QString cle = QLatin1String(c);
        QTest::addRow("%s remplacé", c) << "CHEMINS" << cle << "\\\\reg\\d\\"
                                        << "\\\\ini\\d"
                                        << "\\\\ini\\d\\";
        QTest::addRow("%s absent", c)
            << "CHEMINS" << cle << "\\\\reg\\d\\" << rien << "\\\\reg\\d\\";
    }
    QTest::newRow("ServerDir") << "CHEMINS"
                               << "ServerDir" << rien << "\\\\srv\\salvio"
                               << "\\\\srv\\salvio\\";
    QTest::newRow("ServerDir Linux") << "CHEMINS"
                                     << "ServerDir" << rien << "/srv/salvio"
                                     << "/srv/salvio/";
}

void TestCnxParam::fichierCentralRemplaceLeRegistre() {
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, valeurRegistre);
    QFETCH(QString, fichier);
    QFETCH(QString, attendu);
    fichierCentral();
    // Modele is set in every row so the Chemins section exists and ServerDir has a parent to fall
    // back on.
    chemin(QStringLiteral("Modele"), QStringLiteral("\\\\srv\\salvio\\modeles"));
    if (!valeurRegistre.isNull()) {
        if (section == QLatin1String("CNX"))
            cnx(cle, valeurRegistre);
        else
            chemin(cle, valeurRegistre);
    }
    if (!fichier.isNull())
        ini(section.toLower(), cle.toUpper(), fichier);
    TCCnxParam p;
    p.Charger(false);
    QCOMPARE(champ(p, cle), attendu);
    // Overriding from the file is silent without -v and raises no error.
    QVERIFY(textes().isEmpty());
    QVERIFY(m_messages->erreurs.isEmpty());
}

// Without a ServerDir in the file, ServerDir is the parent of Modele with a trailing separator,
// whether or not Modele already ends with one, e.g. "S:\Salvio\Modeles" gives "S:\Salvio\"; a file
// value wins.
void TestCnxParam::serverDir_data() {
    QTest::addColumn<QString>("modele");
    QTest::addColumn<QString>("serverDir"); // from the central file; null: absent
    QTest::addColumn<QString>("attendu");
    QTest::newRow("parent de Modele")
        << "\\\\srv\\share\\modeles" << QString() << "\\\\srv\\share\\";
    QTest::newRow("Modele terminé")
        << "\\\\srv\\share\\modeles\\" << QString() << "\\\\srv\\share\\";
    QTest::newRow("Modele Linux") << "/srv/salvio/modeles" << QString() << "/srv/salvio/";
    QTest::newRow("lecteur") << "S:\\Salvio\\Modeles" << QString() << "S:\\Salvio\\";
    QTest::newRow("donné par le fichier") << "\\\\srv\\share\\modeles"
                                          << "\\\\autre\\dossier"
                                          << "\\\\autre\\dossier\\";
}

void TestCnxParam::serverDir() {
    QFETCH(QString, modele);
    QFETCH(QString, serverDir);
    QFETCH(QString, attendu);
    fichierCentral();
    chemin(QStringLiteral("Modele"), modele);
    if (!serverDir.isNull())
        ini(QStringLiteral("CHEMINS"), QStringLiteral("ServerDir"), serverDir);
    TCCnxParam p;
    p.Charger(false);
    QCOMPARE(p.ServerDir, attendu);
}

// An unreadable central file gives one error with a fixed location and text naming the file, and
// the registry's Host is kept.
void TestCnxParam::fichierCentralIllisible() {
    fichierCentral();
    cnx(QStringLiteral("Host"), QStringLiteral("poste1"));
    ini(QStringLiteral("CNX"), QStringLiteral("Host"), QStringLiteral("serveur"));
    profils().rendreIllisible(m_fichierCentral);
    TCCnxParam p;
    p.Charger(false);
    QCOMPARE(m_messages->erreurs.size(), 1);
    const DemandeErreur& e = m_messages->erreurs.first();
    QCOMPARE(e.emplacement, QStringLiteral("de lecture des paramètres de connexions"));
    QVERIFY(e.texte.endsWith(QStringLiteral("Impossible d'accéer au fichier \r\n<") +
                             m_fichierCentral +
                             QStringLiteral(">\r\nLes paramètres de connexion risquent d'être "
                                            "incomplet.")));
    QCOMPARE(p.Host, QStringLiteral("poste1"));
    QVERIFY(textes().isEmpty());
}

// Reading Host from the file throws halfway; Login, read from the file before the failure, keeps
// the file's value, Host keeps the registry's, and the file's Modele is never applied.
void TestCnxParam::erreurEnCoursDeLecture() {
    TProfilsEchecSurCle profilsEnEchec;
    profilsEnEchec.cleEnEchec = QStringLiteral("Host");
    // The failing profiles replace the usual double for this case only.
    Plateforme::definirProfils(&profilsEnEchec);
    m_fichierCentral = fichierCentral();
    profilsEnEchec.definir(m_fichierCentral, QStringLiteral("CNX"), QStringLiteral("Login"),
                           QStringLiteral("depuis le fichier"));
    profilsEnEchec.definir(m_fichierCentral, QStringLiteral("CNX"), QStringLiteral("Host"),
                           QStringLiteral("serveur"));
    profilsEnEchec.definir(m_fichierCentral, QStringLiteral("CHEMINS"), QStringLiteral("Modele"),
                           QStringLiteral("\\\\serveur\\modeles"));
    cnx(QStringLiteral("Host"), QStringLiteral("poste1"));
    cnx(QStringLiteral("Login"), QStringLiteral("du registre"));
    chemin(QStringLiteral("Courrier"), QStringLiteral("\\\\poste1\\courrier"));
    TCCnxParam p;
    p.Charger(false);
    // Restored right after Charger, before any check can end the test early and leave the platform
    // pointing at this local object.
    Plateforme::definirProfils(&profils());
    QCOMPARE(m_messages->erreurs.size(), 1);
    const DemandeErreur& e = m_messages->erreurs.first();
    QCOMPARE(e.emplacement, QStringLiteral("de lecture des paramètres de connexions"));
    QVERIFY(e.texte.endsWith(
        QStringLiteral("Impossible de lire un des paramètres du fichier \r\n<") + m_fichierCentral +
        QStringLiteral(">\r\nLes paramètres de connexion risquent d'être "
                       "incomplet.")));
    // What was read before the failure stays; the rest is the registry's.
    QCOMPARE(p.Login, QStringLiteral("depuis le fichier"));
    QCOMPARE(p.Host, QStringLiteral("poste1"));
    // Modele has no value in either source but the Chemins section exists through Courrier, so it
    // becomes a lone separator.
    QCOMPARE(p.Modele, QStringLiteral("\\"));
}

void TestCnxParam::valider_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("host");
    QTest::addColumn<QString>("base");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("motDePasse");
    QTest::addColumn<QStringList>("problemes");
    const QString type = QStringLiteral("Le type de serveur est incorrect ou manquant.");
    const QString host = QStringLiteral("Aucun serveur (Host) n'a été indiqué");
    const QString base = QStringLiteral("Aucun nom de base de donnée n'a été indiqué.");
    const QString login =
        QStringLiteral("Le Login (identité) nécessaire à la connexion n'a pas été précisé.");
    const QString passe =
        QStringLiteral("Le mot de passe nécessaire à la connexion n'a pas été précisé.");
    QTest::newRow("Firebird complet") << "FireBird 2.1"
                                      << ""
                                      << "cabinet.fdb"
                                      << "SYSDBA"
                                      << "masterkey" << QStringList();
    QTest::newRow("Firebird en minuscules") << "firebird 2.1"
                                            << ""
                                            << "b"
                                            << "l"
                                            << "p" << QStringList();
    QTest::newRow("Firebird 2.5 refusé") << "FireBird 2.5"
                                         << ""
                                         << "b"
                                         << "l"
                                         << "p" << QStringList{type};
    QTest::newRow("Firebird sans mot de passe") << "FireBird 2"
                                                << ""
                                                << "b"
                                                << "l"
                                                << " \t" << QStringList{passe};
    QTest::newRow("MySQL sans mot de passe") << "MySQL 4.0"
                                             << "srv"
                                             << "b"
                                             << "l"
                                             << "" << QStringList();
    QTest::newRow("MySQL sans serveur") << "mysql 3.23"
                                        << "  "
                                        << "b"
                                        << "l"
                                        << "p" << QStringList{host};
    QTest::newRow("type absent") << ""
                                 << ""
                                 << "b"
                                 << "l"
                                 << "" << QStringList{type};
    QTest::newRow("tout manque") << "FireBird 3"
                                 << ""
                                 << " "
                                 << ""
                                 << "" << QStringList{type, base, login, passe};
    QTest::newRow("MySQL 5 sans serveur") << "MySQL 5.0"
                                          << ""
                                          << "b"
                                          << ""
                                          << "" << QStringList{type, host, login};
}

// Valider reports through Problemes and shows nothing without a verbose switch; with -vv a failure
// shows one message with a header and every problem followed by CR LF, and a success shows
// nothing.
void TestCnxParam::valider() {
    QFETCH(QString, type);
    QFETCH(QString, host);
    QFETCH(QString, base);
    QFETCH(QString, login);
    QFETCH(QString, motDePasse);
    QFETCH(QStringList, problemes);
    TCCnxParam p;
    p.DataBaseType = type;
    p.Host = host;
    p.DataBaseName = base;
    p.Login = login;
    p.PassWord = motDePasse;
    QCOMPARE(p.Valider(), problemes.isEmpty());
    QCOMPARE(p.Problemes, problemes);
    QVERIFY(textes().isEmpty());

    LigneCommande::definir({QStringLiteral("-vv")});
    // Called a second time on the same object, the problem list is not doubled.
    QCOMPARE(p.Valider(), problemes.isEmpty());
    if (problemes.isEmpty()) {
        QVERIFY(textes().isEmpty());
    } else {
        QString attendu = QStringLiteral("Certains paramètres sont manquants ou incomplets : \r\n");
        for (const QString& pb : problemes)
            attendu += pb + QStringLiteral("\r\n");
        QCOMPARE(textes(), QStringList{attendu});
    }
}

// TypeServeur is "firebird" or "mysql" from the start of DataBaseType in any case, empty
// otherwise; MotLimite is "FIRST" only for Firebird.
void TestCnxParam::typeServeur_data() {
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("serveur");
    QTest::addColumn<QString>("motLimite");
    QTest::newRow("Firebird") << "FireBird 2.1"
                              << "firebird"
                              << "FIRST";
    QTest::newRow("FIREBIRD") << "FIREBIRD 2"
                              << "firebird"
                              << "FIRST";
    QTest::newRow("MySQL") << "MySQL 4.0"
                           << "mysql"
                           << "";
    QTest::newRow("autre") << "Oracle 9"
                           << ""
                           << "";
    QTest::newRow("vide") << ""
                          << ""
                          << "";
}

void TestCnxParam::typeServeur() {
    QFETCH(QString, type);
    QFETCH(QString, serveur);
    QFETCH(QString, motLimite);
    TCCnxParam p;
    p.DataBaseType = type;
    QCOMPARE(p.TypeServeur(), serveur);
    QCOMPARE(p.MotLimite(), motLimite);
    // Asked again after the type changed, the answer follows the type.
    p.DataBaseType = QStringLiteral("MySQL 4.x");
    QCOMPARE(p.MotLimite(), QString());
}

// An empty file name counts as accessible; a named file is accessible only while it exists as a
// file, not as a folder.
void TestCnxParam::fichierCentralAccessible() {
    TCCnxParam p;
    QVERIFY(p.FichierCentralAccessible());
    p.ParamFileName = fichierCentral();
    QVERIFY(p.FichierCentralAccessible());
    QFile::remove(m_fichierCentral);
    QVERIFY(!p.FichierCentralAccessible());
    p.ParamFileName = m_dossier->path(); // a folder is not the file
    QVERIFY(!p.FichierCentralAccessible());
}

// An empty password shows as empty; any other shows as eight stars whatever its length.
void TestCnxParam::motDePasseMasque_data() {
    QTest::addColumn<QString>("motDePasse");
    QTest::addColumn<QString>("affiche");
    QTest::newRow("vide") << ""
                          << "";
    QTest::newRow("court") << "a"
                           << "********";
    QTest::newRow("long") << "un mot de passe très long"
                          << "********";
}

void TestCnxParam::motDePasseMasque() {
    QFETCH(QString, motDePasse);
    QFETCH(QString, affiche);
    QCOMPARE(TCCnxParam::MotDePasseMasque(motDePasse), affiche);
}

// The hive locations set on the double appear in the report; the report lists the values after the
// file, then Archive1 to Archive9, the server type, file access and completeness, and sets
// complet.
void TestCnxParam::rapportStation() {
    registre().emplacements[0] = QStringLiteral("/home/dr/.config/tavadmin/utilisateur.reg");
    registre().emplacements[1] = QStringLiteral("/etc/tavadmin/machine.reg");
    stationTypique();
    TCCnxParam p;
    p.Charger(false);
    bool complet = false;
    const QStringList lignes = RapportStation(p, complet);
    QVERIFY(complet);
    QStringList attendues{
        QStringLiteral("Mode registre : Local"),
        QStringLiteral("Ruche User : /home/dr/.config/tavadmin/utilisateur.reg"),
        QStringLiteral("Ruche Local : /etc/tavadmin/machine.reg"),
        QStringLiteral("Fichier central : ") + m_fichierCentral,
        QStringLiteral("Mode ini : non"),
        QStringLiteral("ParamFilePath : ") + m_dossier->path(),
        QStringLiteral("AutoLoadParam : oui"),
        QStringLiteral("DataBaseName : C:\\Salvio\\CABINET.FDB"),
        QStringLiteral("Host : serveur"),
        QStringLiteral("Login : SYSDBA"),
        QStringLiteral("PassWord : ********"),
        QStringLiteral("DataBaseType : FireBird 2.1"),
        QStringLiteral("Charset : WIN1252"),
        QStringLiteral("Port : 3050"),
        QStringLiteral("Protocol : firebird-2.1"),
        QStringLiteral("InnoDB : oui"),
        QStringLiteral("LectureSeule : non"),
        QStringLiteral("ServerDir : \\\\serveur\\salvio\\"),
        QStringLiteral("Modele : \\\\serveur\\salvio\\modeles\\"),
        QStringLiteral("Courrier : \\\\poste1\\salvio\\courrier\\"),
        QStringLiteral("Piece : \\"),
        QStringLiteral("hPrim : \\\\poste1\\hprim\\"),
        QStringLiteral("Ged : \\"),
        QStringLiteral("ModGed : "),
        QStringLiteral("Param : "),
        QStringLiteral("Tups : "),
        QStringLiteral("Maj : "),
        QStringLiteral("Archive1 : \\\\poste1\\archives\\2019"),
        QStringLiteral("Archive2 : \\\\serveur\\archives\\2020\\"),
    };
    // Archive3 to Archive9 have no value anywhere and are listed empty.
    for (int n = 3; n <= 9; ++n)
        attendues << QStringLiteral("Archive%1 : ").arg(n);
    attendues << QStringLiteral("TypeServeur : firebird")
              << QStringLiteral("Fichier central accessible : oui")
              << QStringLiteral("Paramètres complets : oui");
    QCOMPARE(lignes, attendues);
}

// cnxregmode 1 in Local makes the User hive the source, and the central file is deleted after
// loading, so the report shows an empty password, an inaccessible file, and each problem after
// "Paramètres complets : non" prefixed with "Problème : ".
void TestCnxParam::rapportStationIncomplete() {
    fichierCentral();
    registre().definirEntier(Ruche::Local, kApp, QStringLiteral("cnxregmode"), 1);
    registre().definirChaine(Ruche::Utilisateur, kCnx, QStringLiteral("DataBaseType"),
                             QStringLiteral("MySQL 4.0"));
    registre().definirChaine(Ruche::Utilisateur, kCnx, QStringLiteral("ParamFilePath"),
                             m_dossier->path());
    TCCnxParam p;
    p.Charger(false);
    QFile::remove(m_fichierCentral);
    bool complet = true;
    const QStringList lignes = RapportStation(p, complet);
    QVERIFY(!complet);
    QCOMPARE(lignes.first(), QStringLiteral("Mode registre : User"));
    // The fourth line still names the central file after it was deleted.
    QCOMPARE(lignes.at(3), QStringLiteral("Fichier central : ") + m_fichierCentral);
    QVERIFY(lignes.contains(QStringLiteral("PassWord : ")));
    QCOMPARE(lignes.mid(lignes.indexOf(QStringLiteral("TypeServeur : mysql"))),
             (QStringList{QStringLiteral("TypeServeur : mysql"),
                          QStringLiteral("Fichier central accessible : non"),
                          QStringLiteral("Paramètres complets : non"),
                          QStringLiteral("Problème : Aucun serveur (Host) n'a été indiqué"),
                          QStringLiteral("Problème : Aucun nom de base de donnée n'a été indiqué."),
                          QStringLiteral("Problème : Le Login (identité) nécessaire à la "
                                         "connexion n'a pas été précisé.")}));

    // Complete parameters with an unreachable central file: not complete, nothing to list.
    p.Host = QStringLiteral("srv");
    p.DataBaseName = QStringLiteral("cabinet");
    p.Login = QStringLiteral("salvio");
    const QStringList fin = RapportStation(p, complet);
    QVERIFY(!complet);
    QCOMPARE(fin.last(), QStringLiteral("Paramètres complets : non"));
}

// A station on real files: the hives as .reg exports, the central file in Windows-1252.
void TestCnxParam::stationReelleDeBoutEnBout() {
    m_doubles.reset();
    TStationTemporaire station;
    const QString partage = station.chemin(QStringLiteral("partage"));
    QDir().mkpath(partage);
    QString dossierReg = partage;
    // Each backslash is doubled because .reg string values escape backslashes; a path with none is
    // left unchanged.
    dossierReg.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    station.ecrireReg(Ruche::Local,
                      QStringLiteral("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Corvenna\\Taravel]\n"
                                     "\"cnxregmode\"=dword:00000001\n"));
    station.ecrireReg(Ruche::Utilisateur,
                      QStringLiteral("[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\Cnx]\n"
                                     "\"ParamFilePath\"=\"%1\"\n"
                                     "\"AutoLoadParam\"=dword:ffffffff\n"
                                     "\"DataBaseType\"=\"MySQL 4.0\"\n"
                                     "\"Host\"=\"poste1\"\n"
                                     "\"Login\"=\"salvio\"\n"
                                     "\"PassWord\"=\"registre\"\n"
                                     "\"InnoDB\"=\"-1\"\n\n"
                                     "[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\Chemins]\n"
                                     "\"Modele\"=\"/srv/salvio/modèles\"\n"
                                     "\"Archive1\"=\"/srv/archives/2019\"\n")
                          .arg(dossierReg));
    // Blanks around "=" and the mixed-case "[Chemins]" header must still be read, as the values
    // checked below show.
    station.ecrireIni(
        partage + QStringLiteral("/taravel.ini"),
        QStringLiteral("[CNX]\nDataBaseName = cabinet_médical\nHost=127.0.0.1\n"
                       "Port=3307\nPassWord=fichier\n\n[Chemins]\n"
                       "Courrier=/srv/salvio/courrier\nArchive2=/srv/archives/2020\n"));
    TCCnxParam p;
    p.Charger(false);
    QVERIFY(m_messages->messages.isEmpty());
    QVERIFY(m_messages->erreurs.isEmpty());
    QCOMPARE(p.ModeRegistre, 0);
    QCOMPARE(p.ParamFilePath, partage);
    QCOMPARE(p.ParamFileName, partage + QStringLiteral("/taravel.ini"));
    QVERIFY(p.AutoLoadParam);
    QCOMPARE(p.DataBaseName, QStringLiteral("cabinet_médical"));
    QCOMPARE(p.Host, QStringLiteral("127.0.0.1"));
    QCOMPARE(p.Port, QStringLiteral("3307"));
    QCOMPARE(p.Login, QStringLiteral("salvio"));
    // The file's password replaces the registry's, while the Login, absent from the file, stays
    // the registry's.
    QCOMPARE(p.PassWord, QStringLiteral("fichier"));
    QVERIFY(!p.InnoDB); // "-1" in the registry, no key in the file
    QCOMPARE(p.Modele, QStringLiteral("/srv/salvio/modèles/"));
    QCOMPARE(p.Courrier, QStringLiteral("/srv/salvio/courrier/"));
    // Piece is in neither source but Chemins exists, so it becomes a lone separator.
    QCOMPARE(p.Piece, QStringLiteral("\\"));
    QCOMPARE(p.Archives[1], QStringLiteral("/srv/archives/2019"));
    QCOMPARE(p.Archives[2], QStringLiteral("/srv/archives/2020/"));
    QCOMPARE(p.ServerDir, QStringLiteral("/srv/salvio/"));
    bool complet = false;
    const QStringList lignes = RapportStation(p, complet);
    QVERIFY(complet);
    // The second and third report lines name the real hive files of the station.
    QCOMPARE(lignes.at(1), QStringLiteral("Ruche User : ") + station.fichierUtilisateur());
    QCOMPARE(lignes.at(2), QStringLiteral("Ruche Local : ") + station.fichierLocal());
    QCOMPARE(lignes.last(), QStringLiteral("Paramètres complets : oui"));
}

QTEST_GUILESS_MAIN(TestCnxParam)
#include "tst_cnxparam.moc"
