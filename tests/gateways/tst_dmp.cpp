// The shared medical record without the dialog: the code lists read from the agency's files
// (and fuzzed), the configuration text, and the client driver against the stand-in client
// library through the real host program, on every backend (the options come from the database).

#include "gateways/TavDMPHelper.h"
#include "platform/ClientDMP.h"
#include "platform/OutilsTiers.h"
#include "support/BasesTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "users/api_lec.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Tests the terminology-list loader, the configuration text and its proxy block, the client driver
// TavDMPHelper, the card-reading tool and the search for vendor files. Each test starts in init
// with fresh platform doubles whose application and temporary folders are a new temporary
// directory, and the scenario variables are reset there. installerClient links the client library
// into that folder and installs a client factory that records the client it builds in m_espion, so
// a test can read the client's own properties after driving it through the helper. cleanup removes
// both factories, so a test that never calls installerClient gets the default makers.
// optionsEnvoyees runs over the rows BasesTest::ajouterDonnees adds, while the other driver tests
// name one base in their data.
const QString kSecteurs = QStringLiteral("1.2.250.1.71.4.2.4");
const QString kFichier = QStringLiteral("ASIP-SANTE_healthcareFacilityTypeCode.jv");

// Puts the byte order mark for the chosen order in front of the encoded text; for "A" in
// little-endian this gives FF FE 41 00.
QByteArray utf16(const QString& texte, bool le) {
    QStringEncoder e(le ? QStringConverter::Utf16LE : QStringConverter::Utf16BE);
    return QByteArray(le ? "\xFF\xFE" : "\xFE\xFF", 2) + QByteArray(e.encode(texte));
}

// Gives the entries in ParLibelle order as code=label joined by '|', so two entries read
// "A=abeille|B=Zèbre" and an empty list gives an empty string, which is what the failing rows
// expect.
QString entrees(const TCCodeList& l) {
    QStringList r;
    for (const TCCodeListItem* i : l.ParLibelle())
        r.append(i->code + QLatin1Char('=') + i->libelle);
    return r.join(QLatin1Char('|'));
}

// The stand-in client's own properties, read through the driver's client.
class TClientEspion {
public:
    // Not owned: the factory in installerClient sets it and cleanup clears it. lire dereferences
    // it, so it may only be called once the helper has had the factory build its client.
    IClientDMP* client = nullptr;
    QString lire(const char* propriete) { return client->lire(QLatin1String(propriete)); }
};

} // namespace

// Slots run in declaration order, each wrapped by init and cleanup; a _data slot fills the rows of
// the slot of the same name.
class TestDMP : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void codeList_data();
    void codeList();
    void fichierAbsent();
    void fichierReel();
    void fuzzCodeList();

    void configuration();
    void configurationRelue_data();
    void configurationRelue();
    void blocProxy_data();
    void blocProxy();

    void optionsEnvoyees_data();
    void optionsEnvoyees();
    void reponses_data();
    void reponses();
    void clientQuiNeRepondPas_data();
    void clientQuiNeRepondPas();
    void clientAbsent_data();
    void clientAbsent();
    // Reuses the single-base row of clientAbsent.
    void clientAbsentInstalle_data() { clientAbsent_data(); }
    void clientAbsentInstalle();
    void modele_data();
    void modele();

    void outilCarte_data();
    void outilCarte();

    void rechercheOutils_data();
    void rechercheOutils();
    void hoteCheminRelatif();

private:
    // Recreated for each test; its shell values are where the code under test finds the program
    // folder and the temporary folder.
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    // Serves as the program folder; cleanup deletes it after the doubles that point into it.
    std::unique_ptr<QTemporaryDir> m_programme;
    TClientEspion m_espion;
    // Timeout handed to every host client the factory builds. The factory reads it when it builds
    // a client, so a test must change it before the helper is created, and init puts it back to
    // the default.
    int m_delaiMs = ClientDMP::kDelaiAppelMs;

    void installerClient();
};

// Both paths are compile-time definitions; checking them once here makes a bad build fail plainly
// instead of inside every driver test.
void TestDMP::initTestCase() {
    QVERIFY(QFile::exists(QStringLiteral(DMP_FAUX "/libTavDMP.so")));
    QVERIFY(QFile::exists(QStringLiteral(DMP_HOTE)));
}

void TestDMP::init() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
    m_programme = std::make_unique<QTemporaryDir>();
    m_doubles->shell.dossierApplicationValeur = m_programme->path();
    m_doubles->shell.dossierTemporaireValeur = m_programme->path();
    m_delaiMs = ClientDMP::kDelaiAppelMs;
    // Every test starts with the NF scenario and without a fixed date or card-tool scenario; tests
    // that need another one set it before building the helper or the tool.
    qputenv("TAVDMP_FAUX", "NF");
    qunsetenv("TAVDMP_FAUX_DATE");
    qunsetenv("TAVCRYPTO_FAUX");
}

void TestDMP::cleanup() {
    // Dropping the factories here keeps the next test from using a maker that captured this test's
    // program folder and m_espion.
    ClientDMP::DefinirFabriqueClient(nullptr);
    ClientDMP::DefinirFabriqueOutilCarte(nullptr);
    m_espion.client = nullptr;
    m_doubles.reset();
    m_programme.reset();
}

// The library in the program's folder, and a maker that keeps a look at the client it made.
void TestDMP::installerClient() {
    // The link is placed in the folder the doubles report as the program folder, the first place
    // searched, so ClientDMP::CheminBibliotheque resolves to it.
    QFile::link(QStringLiteral(DMP_FAUX "/libTavDMP.so"),
                QDir(m_programme->path()).filePath(QStringLiteral("libTavDMP.so")));
    // Each client gets the host program, the library path found at that moment and the current
    // m_delaiMs. The pointer kept in m_espion is the last client made, so after the driver
    // restarts a client the reads go to the new one.
    ClientDMP::DefinirFabriqueClient([this] {
        auto c = std::make_unique<ClientDMP::TClientDMPHote>(
            QStringLiteral(DMP_HOTE), ClientDMP::CheminBibliotheque(), m_delaiMs);
        m_espion.client = c.get();
        return c;
    });
}

// --- Code lists -------------------------------------------------------------------------------

void TestDMP::codeList_data() {
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<QString>("erreur");
    // No-entry message; rows put "Le fichier de terminologie " in front of it, and both the
    // four-field row and the empty row expect it.
    const QString aucune = kFichier + QStringLiteral(" ne contient aucune entrée de la "
                                                     "terminologie 1.2.250.1.71.4.2.4.");
    const QString tronque = QStringLiteral("Le fichier de terminologie ") + kFichier +
                            QStringLiteral(" est tronqué : sa dernière ligne est incomplète et a "
                                           "été ignorée.");
    const QString encodage = QStringLiteral("Le fichier de terminologie ") + kFichier +
                             QStringLiteral(" n'est pas dans un encodage attendu (Windows-1252, "
                                            "UTF-8, ou UTF-16 avec marque d'ordre des octets) : "
                                            "il n'a pas été lu.");
    // One well-formed line with an accented label; every encoding row below encodes it and expects
    // the same single entry.
    const QString sante = QStringLiteral("1.2.250.1.71.4.2.4;SA05;Centre de santé\r\n");
    QTest::newRow("entrée") << QByteArray("1.2.250.1.71.4.2.4;SA01;Cabinet\r\n") << "SA01=Cabinet"
                            << QString();
    // A fourth, empty field after the trailing semicolon makes the line rejected, and with no
    // other line the load fails with the no-entry message.
    QTest::newRow("point-virgule final (quatre champs)")
        << QByteArray("1.2.250.1.71.4.2.4;SA01;Cabinet;\r\n") << QString()
        << QStringLiteral("Le fichier de terminologie ") + aucune;
    // The OID is matched as a prefix, not as a whole: ".40" starts with kSecteurs and is kept.
    QTest::newRow("OID plus long")
        << QByteArray("1.2.250.1.71.4.2.40;SA02;Autre\r\n") << "SA02=Autre" << QString();
    // Lines of other OIDs, blank lines, comment lines and a line with the OID alone are skipped
    // without any error; only the SA07 line is kept.
    QTest::newRow("autres OID et lignes sans champs")
        << QByteArray("1.2.250.1.71.4.2.5;SM26;Médecine\n\n# commentaire\n"
                      "1.2.250.1.71.4.2.4;SA07;Cabinet individuel\n1.2.250.1.71.4.2.4\n")
        << "SA07=Cabinet individuel" << QString();
    // The code is kept with its own case, lowercase here.
    QTest::newRow("préfixe comparé avec la casse")
        << QByteArray("1.2.250.1.71.4.2.4;sa01;a\n") << "sa01=a" << QString();
    // For a repeated code the first line wins and the second is dropped silently.
    QTest::newRow("code en double: la première entrée")
        << QByteArray("1.2.250.1.71.4.2.4;SA01;Premier\n1.2.250.1.71.4.2.4;SA01;Second\n")
        << "SA01=Premier" << QString();
    QTest::newRow("code vide ignoré")
        << QByteArray("1.2.250.1.71.4.2.4;;Sans code\n1.2.250.1.71.4.2.4;SA01;A\n") << "SA01=A"
        << QString();
    // Plain code-point order would put "Zèbre" before "abeille" because 'Z' sorts below 'a'; the
    // expected order shows ParLibelle sorts by label without regard to case.
    QTest::newRow("tri par libellé")
        << QByteArray("1.2.250.1.71.4.2.4;B;Zèbre\n1.2.250.1.71.4.2.4;A;abeille\n")
        << "A=abeille|B=Zèbre" << QString();
    // The byte E9 alone is not valid UTF-8, so the file is read as Windows-1252 and gives "é".
    QTest::newRow("Windows-1252") << QByteArray("1.2.250.1.71.4.2.4;SA05;Centre de sant\xE9\r\n")
                                  << "SA05=Centre de santé" << QString();
    QTest::newRow("UTF-8") << sante.toUtf8() << "SA05=Centre de santé" << QString();
    QTest::newRow("UTF-8 avec marque")
        << QByteArray("\xEF\xBB\xBF") + sante.toUtf8() << "SA05=Centre de santé" << QString();
    QTest::newRow("UTF-16LE avec marque")
        << utf16(sante, true) << "SA05=Centre de santé" << QString();
    QTest::newRow("UTF-16BE avec marque")
        << utf16(sante, false) << "SA05=Centre de santé" << QString();
    // UTF-16 is accepted only with a byte order mark; without one the file is refused with the
    // encoding message and nothing is kept.
    QTest::newRow("UTF-16 sans marque") << utf16(sante, true).mid(2) << QString() << encodage;
    // After the little-endian mark, the units are D800 then 0041: a high surrogate with no low
    // surrogate after it, which fails as an encoding error.
    QTest::newRow("UTF-16 dont la marque ment")
        << QByteArray("\xFF\xFE") + QByteArray("\x00\xD8\x41\x00", 4) << QString() << encodage;
    // Once a UTF-8 mark is present, invalid UTF-8 is refused rather than read as Windows-1252.
    QTest::newRow("UTF-8 avec marque mais invalide")
        << QByteArray("\xEF\xBB\xBF"
                      "1.2.250.1.71.4.2.4;SA05;\xE9t\xE9\n")
        << QString() << encodage;
    QTest::newRow("fichier binaire") << QByteArray("\x7F"
                                                   "ELF\x02\x01\x01\x00\x00",
                                                   9)
                                     << QString() << encodage;
    // A cut last line makes the load return false with the truncation message, but the complete
    // lines before it stay in the list.
    QTest::newRow("dernière ligne coupée")
        << QByteArray("1.2.250.1.71.4.2.4;SA01;Cabinet\r\n1.2.250.1.71.4.2.4;SA0") << "SA01=Cabinet"
        << tronque;
    // A lone lead byte C3 at the end counts as a cut line, not as a wrong encoding, and the
    // earlier UTF-8 line is kept.
    QTest::newRow("coupé au milieu d'un caractère UTF-8")
        << QByteArray(
               "1.2.250.1.71.4.2.4;SA05;Centre de sant\xC3\xA9\n1.2.250.1.71.4.2.4;SA06;\xC3")
        << "SA05=Centre de santé" << tronque;
    // An odd byte count in UTF-16 is treated the same way as a cut line.
    QTest::newRow("UTF-16 coupé au milieu d'un caractère")
        << utf16(sante, true) + QByteArray("1", 1) << "SA05=Centre de santé" << tronque;
    // A complete line with no line ending is kept and raises no message.
    QTest::newRow("dernière ligne entière sans fin de ligne")
        << QByteArray("1.2.250.1.71.4.2.4;SA01;Cabinet") << "SA01=Cabinet" << QString();
    // A file that ends on the accented byte E9 is read as Windows-1252 and is not taken for a cut
    // UTF-8 sequence.
    QTest::newRow("Windows-1252 finissant par un caractère accentué")
        << QByteArray("1.2.250.1.71.4.2.4;SA01;Caf\xE9") << "SA01=Café" << QString();
    QTest::newRow("vide") << QByteArray() << QString()
                          << QStringLiteral("Le fichier de terminologie ") + aucune;
}

void TestDMP::codeList() {
    QFETCH(QByteArray, octets);
    QFETCH(QString, attendu);
    QFETCH(QString, erreur);
    TCCodeList l;
    QString message;
    // The return value must be true exactly when no message is expected; a truncated file returns
    // false yet still fills the list.
    QCOMPARE(l.ChargerOctets(octets, kSecteurs, kFichier, message), erreur.isEmpty());
    QCOMPARE(message, erreur);
    QCOMPARE(entrees(l), attendu);
    // Every kept entry must carry an OID that starts with the prefix that was asked for.
    for (const TCCodeListItem* i : l.ParLibelle())
        QVERIFY(i->oid.startsWith(kSecteurs));
}

void TestDMP::fichierAbsent() {
    QTemporaryDir d;
    const QString chemin = d.filePath(kFichier);
    TCCodeList l;
    QString message;
    QVERIFY(!l.Charger(chemin, kSecteurs, message));
    // The message holds the full path that was tried, and the list stays empty.
    QCOMPARE(message, QStringLiteral("Fichier de terminologie introuvable : ") + chemin);
    QCOMPARE(l.Count(), 0);
}

// The demo's extract, shipped beside the program.
void TestDMP::fichierReel() {
    TCCodeList profils;
    QString message;
    const QString fichier = QStringLiteral(TERMINOLOGIES "/ASIP-SANTE_subjectRole.jv");
    // Both calls load into the same list with different OID prefixes; the count, the label and the
    // OID are checked on the list after the second call.
    QVERIFY2(profils.Charger(fichier, QStringLiteral("1.2.250.1.71.1.2.7"), message),
             qPrintable(message));
    QVERIFY2(profils.Charger(fichier, QStringLiteral("1.2.250.1.213.1.1.4.6"), message),
             qPrintable(message));
    QCOMPARE(profils.Count(), 7);
    QCOMPARE(profils.Trouver(QStringLiteral("10"))->libelle, QStringLiteral("Médecin"));
    QCOMPARE(profils.Trouver(QStringLiteral("SECRETARIAT_MEDICAL"))->oid,
             QStringLiteral("1.2.250.1.213.1.1.4.6"));
    // Trouver returns null for a code the list does not hold.
    QVERIFY(!profils.Trouver(QStringLiteral("SM26")));
}

// Mutated files (bytes flipped, inserted, removed, cut, marks added): never a crash, and
// whatever is kept is a well-formed entry of the list.
void TestDMP::fuzzCodeList() {
    QFile f(QStringLiteral(TERMINOLOGIES "/ASIP-SANTE_subjectRole.jv"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The real file is read once; each round mutates a fresh copy of it.
    const QByteArray modele = f.readAll();
    const QByteArray marques[] = {QByteArray("\xEF\xBB\xBF"), QByteArray("\xFF\xFE"),
                                  QByteArray("\xFE\xFF")};
    // A fixed seed gives the same 4000 rounds on every run, so a failing round can be replayed.
    QRandomGenerator alea(20240501);
    // A prefix shorter than the OIDs in the file, so entries of several OIDs can be kept and their
    // invariants checked.
    const QString prefixe = QStringLiteral("1.2.250.1.71");
    for (int tour = 0; tour < 4000; ++tour) {
        QByteArray o = modele;
        // Between 1 and 8 mutations per round. The isEmpty check stops the loop once the bytes are
        // gone, so bounded is never asked for a position in an empty array.
        const int mutations = 1 + int(alea.bounded(8));
        for (int m = 0; m < mutations && !o.isEmpty(); ++m) {
            const auto pos = qsizetype(alea.bounded(int(o.size())));
            switch (alea.bounded(6)) {
            case 0:
                o[pos] = char(alea.bounded(256));
                break;
            case 1:
                o.insert(pos, char(alea.bounded(256)));
                break;
            case 2:
                // Removes 1 to 16 bytes; QByteArray::remove clamps a length that runs past the
                // end.
                o.remove(pos, 1 + alea.bounded(16));
                break;
            case 3:
                o.truncate(pos);
                break;
            case 4:
                // Inserts separators and a line break, which makes empty fields, split lines and
                // extra fields.
                o.insert(pos, ";;\r\n;");
                break;
            default:
                // Adds one of the UTF-8, UTF-16LE or UTF-16BE marks, often in front of bytes in
                // another encoding.
                o.prepend(marques[alea.bounded(3)]);
                break;
            }
        }
        TCCodeList l;
        QString message;
        const bool ok = l.ChargerOctets(o, prefixe, kFichier, message);
        // Success and an empty message must go together; a failure must always explain itself.
        QCOMPARE(ok, message.isEmpty());
        // Whatever is kept must be a well-formed entry: prefixed OID, non-empty code, and no
        // separator or line break left inside a field.
        for (const TCCodeListItem* i : l.ParLibelle()) {
            QVERIFY(i->oid.startsWith(prefixe));
            QVERIFY(!i->code.isEmpty());
            QVERIFY(!i->code.contains(QLatin1Char(';')) && !i->libelle.contains(QLatin1Char(';')));
            QVERIFY(!i->libelle.contains(QLatin1Char('\n')));
        }
    }
}

// --- Configuration text ---------------------------------------------------------------------

void TestDMP::configuration() {
    // authorSpecialtyPrefix is never set here, yet G15 is expected in the text, so G15 is the
    // default; the unset subjectRole2 still writes its three keys, empty.
    TConfigurationDMP c;
    c.structIdNat = QStringLiteral("3751234567");
    c.structName = QStringLiteral("Cabinet du Dr Martin");
    c.secteurActivite = {QStringLiteral("SA07"), QStringLiteral("Cabinet individuel"), kSecteurs};
    c.family = QStringLiteral("MARTIN");
    // The CR LF inside the value comes out as a single space, so a value cannot start a new line
    // or a section such as [PROXY] in the text.
    c.given = QStringLiteral("Élodie\r\n[PROXY]");
    c.psIdNat = QStringLiteral("810001234567");
    c.practiceSetting = {QStringLiteral("AMBULATOIRE"), QStringLiteral("Ambulatoire"),
                         QStringLiteral("1.2.250.1.213.1.1.4.9")};
    c.subjectRole1 = {QStringLiteral("10"), QStringLiteral("Médecin"),
                      QStringLiteral("1.2.250.1.71.1.2.7")};
    QCOMPARE(c.Texte(),
             QStringLiteral("[STRUCTURE]\r\nStructIdNat=3751234567\r\nStructName=Cabinet du Dr "
                            "Martin\r\nsecteurActiviteCode=SA07\r\nsecteurActiviteOID=1.2.250.1."
                            "71.4.2.4\r\nsecteurActiviteDisplayName=Cabinet individuel\r\n"
                            "[MEDECIN]\r\nfamily=MARTIN\r\ngiven=Élodie [PROXY]\r\nPSIdNat="
                            "810001234567\r\nauthorSpecialtyPrefix=G15\r\npracticeSettingCode="
                            "AMBULATOIRE\r\npracticeSettingOID=1.2.250.1.213.1.1.4.9\r\n"
                            "practiceSettingDisplayName=Ambulatoire\r\nsubjectRole1Code=10\r\n"
                            "subjectRole1OID=1.2.250.1.71.1.2.7\r\nsubjectRole1DisplayName="
                            "Médecin\r\nsubjectRole2Code=\r\nsubjectRole2OID=\r\n"
                            "subjectRole2DisplayName=\r\n"));
}

void TestDMP::configurationRelue_data() {
    QTest::addColumn<QString>("texte");
    // Six fields joined by '|': family, prefix, sector code, practice setting code, role 1 code,
    // role 2 code.
    QTest::addColumn<QString>("attendu"); // name|prefix|sector|practice|role1|role2
    QTest::newRow("sans préfixe: G15")
        << QStringLiteral("[MEDECIN]\r\nfamily=DUPONT\r\n") << "DUPONT|G15||||";
    // A prefix key that is present but empty stays empty; only a missing key gives G15.
    QTest::newRow("préfixe vide gardé")
        << QStringLiteral("[MEDECIN]\r\nauthorSpecialtyPrefix=\r\n") << "|||||";
    // Section and key names match without regard to case, bare LF line endings and a last line
    // with no ending are read, and a second [MEDECIN] section adds to the first.
    QTest::newRow("clés sans la casse")
        << QStringLiteral("[medecin]\nFAMILY=X\nAuthorSpecialtyPrefix=G16\n"
                          "[Structure]\nSECTEURACTIVITECODE=SA01\n"
                          "[MEDECIN]\npracticeSettingCode=AMB\n"
                          "subjectRole1Code=10\nsubjectRole2Code=NR")
        << "X|G16|SA01|AMB|10|NR";
    // Empty text gives the defaults alone, that is G15 as the prefix.
    QTest::newRow("texte vide") << QString() << "|G15||||";
}

void TestDMP::configurationRelue() {
    QFETCH(QString, texte);
    QFETCH(QString, attendu);
    const TConfigurationDMP c = TConfigurationDMP::Lire(texte);
    QCOMPARE(QStringList({c.family, c.authorSpecialtyPrefix, c.secteurActivite.code,
                          c.practiceSetting.code, c.subjectRole1.code, c.subjectRole2.code})
                 .join(QLatin1Char('|')),
             attendu);
}

void TestDMP::blocProxy_data() {
    QTest::addColumn<QStringList>("options"); // host, domain, login, password
    QTest::addColumn<QString>("bloc");
    // Without a host nothing is produced, whatever the other three values hold.
    QTest::newRow("sans hôte, rien") << QStringList{QString(), "DOM", "moi", "secret"} << QString();
    QTest::newRow("hôte seul") << QStringList{"proxy:8080", QString(), QString(), QString()}
                               << "\r\n[PROXY]\r\nPROXY.HOST=proxy:8080";
    QTest::newRow("complet") << QStringList{"proxy:8080", "DOM", "moi", "secret"}
                             << "\r\n[PROXY]\r\nPROXY.HOST=proxy:8080\r\nPROXY.DOMAIN=DOM\r\n"
                                "PROXY.LOGIN=moi\r\nPROXY.PWD=secret";
    // An empty domain leaves out its line alone; login and password still follow.
    QTest::newRow("sans domaine")
        << QStringList{"p", QString(), "moi", "secret"}
        << "\r\n[PROXY]\r\nPROXY.HOST=p\r\nPROXY.LOGIN=moi\r\nPROXY.PWD=secret";
}

void TestDMP::blocProxy() {
    QFETCH(QStringList, options);
    QFETCH(QString, bloc);
    QCOMPARE(TavDMPHelper::BlocProxy(options[0], options[1], options[2], options[3]), bloc);
}

// --- The client driver --------------------------------------------------------------------

namespace {
// Writes one option row with code_medecin -1, the value that optionsEnvoyees reads as the
// practice's own; a null QVariant leaves valeur_num null for text options.
void option(TCConnexion& cnx, int code, const char* nom, const QVariant& num,
            const QString& texte) {
    cnx.Execute(
        QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, "
                       "code_medecin, valeur_num, valeur_chaine) VALUES (:c, :m, -1, :n, :t)"),
        false,
        {{QStringLiteral(":c"), code},
         {QStringLiteral(":m"), QLatin1String(nom)},
         {QStringLiteral(":n"), num},
         {QStringLiteral(":t"), texte}});
}
} // namespace

void TestDMP::optionsEnvoyees_data() {
    // One row per database backend, so the driver reads the options from each of them.
    BasesTest::ajouterDonnees();
}

// The practice's options reach the client: traces, InitClient's arguments and the proxy block;
// the proxy password appears in no message.
void TestDMP::optionsEnvoyees() {
    TAVADMIN_BASE_TEST(base);
    TCConnexion& cnx = base->connexion();
    option(cnx, 9001, "DMP.TRACES", 1, QString());
    option(cnx, 9002, "DMP.AC-CLASSE4.SHA1", QVariant(), QStringLiteral("AB12CD"));
    option(cnx, 9003, "DMP.ENVIRONMENT", 2, QString());
    option(cnx, 9004, "DMP.SITE_GUID", QVariant(), QStringLiteral("{GUID-1}"));
    option(cnx, 9005, "PROXY.HOST", QVariant(), QStringLiteral("proxy.cabinet:3128"));
    option(cnx, 9006, "PROXY.LOGIN", QVariant(), QStringLiteral("cabinet"));
    option(cnx, 9007, "PROXY.PWD", QVariant(), QStringLiteral("Mot-De-Passe-Proxy"));
    // A user's own value of the same name is not the practice's.
    cnx.Execute(QStringLiteral("INSERT INTO OPT_PARAM_MEDECIN (code_param_medecin, mnemonique, "
                               "code_medecin, valeur_num) VALUES (9008, 'DMP.ENVIRONMENT', 5, 9)"),
                false);
    // Records the messages and errors the helper would show; both must stay empty on this path.
    TServiceMessagesScripte messages;
    installerClient();
    TavDMPHelper h(cnx, QStringLiteral("/tmp/tavtmp"));
    QVERIFY(h.ClientPresent());
    // Traces are set when the helper is built: flag, the temporary folder with a '/' added, and
    // the two file prefixes.
    QCOMPARE(m_espion.lire("fauxTraces"),
             QStringLiteral("1|/tmp/tavtmp/|REQUETE_LPS_|REPONSE_DMP_"));
    h.Configuration = QStringLiteral("[STRUCTURE]\r\n");
    h.Initialiser();
    QCOMPARE(h.Panne, QString());
    // The environment, the certificate fingerprint and the site GUID come from the practice
    // options, not from the doctor 5 row.
    QCOMPARE(m_espion.lire("fauxInit"), QStringLiteral("2|1|AB12CD|{GUID-1}"));
    // The proxy block is appended to the Configuration given by the caller; with no domain option
    // the domain line is left out.
    QCOMPARE(m_espion.lire("fauxConfiguration"),
             QStringLiteral("[STRUCTURE]\r\n\r\n[PROXY]\r\nPROXY.HOST=proxy.cabinet:3128\r\n"
                            "PROXY.LOGIN=cabinet\r\nPROXY.PWD=Mot-De-Passe-Proxy"));
    // The password is sent in the configuration but must not show in the message the user sees.
    QVERIFY(!h.Message.contains(QLatin1String("Mot-De-Passe")));
    QVERIFY(messages.messages.isEmpty() && messages.erreurs.isEmpty());

    // Without a host the block is not sent, whatever the other options hold; no traces
    // without DMP.TRACES.
    cnx.Execute(QStringLiteral("UPDATE OPT_PARAM_MEDECIN SET valeur_chaine = '' WHERE "
                               "mnemonique = 'PROXY.HOST'"),
                false);
    cnx.Execute(QStringLiteral("UPDATE OPT_PARAM_MEDECIN SET valeur_num = 0 WHERE mnemonique = "
                               "'DMP.TRACES'"),
                false);
    // A new helper reads the options again; traces off gives "0|||", and with an empty host the
    // configuration is sent unchanged.
    TavDMPHelper sansProxy(cnx, QStringLiteral("/tmp/tavtmp"));
    QCOMPARE(m_espion.lire("fauxTraces"), QStringLiteral("0|||"));
    sansProxy.Configuration = QStringLiteral("[STRUCTURE]\r\n");
    sansProxy.Initialiser();
    QCOMPARE(m_espion.lire("fauxConfiguration"), QStringLiteral("[STRUCTURE]\r\n"));
}

void TestDMP::reponses_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<bool>("certificats");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("existe");
    const QString base = QStringLiteral("firebird-embarque");
    // Columns: base, scenario, expected VerifierCertificats result, message, code and DmpExiste
    // result; code and existence are checked only when the certificates pass.
    QTest::newRow("NF") << base << QByteArray("NF") << true << "Aucun dossier pour cet identifiant"
                        << "NF" << false;
    QTest::newRow("active") << base << QByteArray("active") << true << "Le dossier existe"
                            << "active" << true;
    QTest::newRow("refus") << base << QByteArray("refus") << true << "Accès refusé par l'hébergeur"
                           << "DMPAccessDenied" << false;
    // When the certificates fail, the client's own message is left in Message and the lookup is
    // not run.
    QTest::newRow("certificats") << base << QByteArray("certificats") << false
                                 << "Certificat de la carte CPS expiré" << QString() << false;
    QTest::newRow("carte absente")
        << base << QByteArray("carte") << false
        << "Error certificatSelect, carte absente du lecteur" << QString() << false;
}

void TestDMP::reponses() {
    QFETCH(QByteArray, scenario);
    QFETCH(bool, certificats);
    QFETCH(QString, message);
    QFETCH(QString, code);
    QFETCH(bool, existe);
    TAVADMIN_BASE_TEST(base);
    qputenv("TAVDMP_FAUX", scenario);
    installerClient();
    TavDMPHelper h(base->connexion(), QStringLiteral("/tmp"));
    int fins = 0;
    // Counts the calls to the end-of-call callback.
    h.DefinirFinAppel([&fins](TavDMPHelper&) { ++fins; });
    h.Initialiser();
    QCOMPARE(h.VerifierCertificats(), certificats);
    if (certificats) {
        h.IdentifiantPatient = QStringLiteral("0123456789012345678901");
        QCOMPARE(h.DmpExiste(), existe);
        // Across Initialiser, VerifierCertificats and DmpExiste the callback runs once, so only
        // the lookup triggers it here.
        QCOMPARE(fins, 1);
        // The patient identifier reaches the client unchanged.
        QCOMPARE(m_espion.lire("fauxIdentifiant"), h.IdentifiantPatient);
        QCOMPARE(h.Code, code);
        // The lookup is reported under transaction TD0.2 whatever the answer.
        QCOMPARE(h.Transaction, QStringLiteral("TD0.2"));
    }
    QCOMPARE(h.Message, message);
    // Panne stays empty even when the host refuses access: a refusal is an answer, not a failure
    // of the client.
    QCOMPARE(h.Panne, QString());
}

void TestDMP::clientQuiNeRepondPas_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QString>("message");
    QTest::newRow("attente") << QStringLiteral("firebird-embarque") << QByteArray("attente")
                             << "Le client DMP ne répond pas (délai de 1 s dépassé) : il a été "
                                "arrêté.";
    QTest::newRow("plantage") << QStringLiteral("firebird-embarque") << QByteArray("plantage")
                              << "Le client DMP s'est arrêté de façon inattendue.";
}

// A client that hangs is stopped after the time allowed, with a message; the next exchange
// starts a new one.
void TestDMP::clientQuiNeRepondPas() {
    QFETCH(QByteArray, scenario);
    QFETCH(QString, message);
    TAVADMIN_BASE_TEST(base);
    qputenv("TAVDMP_FAUX", scenario);
    // 1000 ms gives the "1 s" in the expected message and keeps the hanging row short; it must be
    // set before the helper has the client built.
    m_delaiMs = 1000;
    installerClient();
    TavDMPHelper h(base->connexion(), QStringLiteral("/tmp"));
    int fins = 0;
    h.DefinirFinAppel([&fins](TavDMPHelper&) { ++fins; });
    h.Initialiser();
    QVERIFY(!h.VerifierCertificats());
    QCOMPARE(h.Message, message);
    // On a failure of the client itself Panne holds the same text as Message; a bad answer leaves
    // Panne empty.
    QCOMPARE(h.Panne, message);
    QVERIFY(!h.DmpExiste());
    // The lookup after the failure returns false with no code, and the callback still runs once.
    QCOMPARE(fins, 1);
    QCOMPARE(h.Code, QString());

    // Calling Initialiser again with a working scenario recovers on the same helper, and Panne is
    // cleared.
    qputenv("TAVDMP_FAUX", "active");
    h.Initialiser();
    QVERIFY(h.VerifierCertificats());
    QVERIFY(h.DmpExiste());
    QCOMPARE(h.Code, QStringLiteral("active"));
    QCOMPARE(h.Panne, QString());
}

void TestDMP::clientAbsent_data() {
    QTest::addColumn<QString>("base");
    QTest::newRow("firebird-embarque") << QStringLiteral("firebird-embarque");
}

// No library in the program's folder: no client, and every call fails with a message.
void TestDMP::clientAbsent() {
    TAVADMIN_BASE_TEST(base);
    // Without installerClient the default factory is used, and the program folder (the temporary
    // directory) holds no library.
    TavDMPHelper h(base->connexion(), QStringLiteral("/tmp"));
    QVERIFY(!h.ClientPresent());
    h.Initialiser();
    QVERIFY(!h.VerifierCertificats());
    // Outside an installation the message names both places searched: the program folder and
    // /usr/lib/tavadmin.
    QCOMPARE(h.Message, QStringLiteral("Le client DMP est absent : la librairie libTavDMP.so est "
                                       "introuvable dans le dossier du programme et dans "
                                       "/usr/lib/tavadmin."));
}

// Installed, the library is looked for in the installation's folder alone, and the message says
// so; one beside the executable is not taken.
void TestDMP::clientAbsentInstalle() {
    TAVADMIN_BASE_TEST(base);
    QTemporaryDir racine;
    const QDir r(racine.path());
    // A folder tree laid out as an installation inside a temporary root.
    for (const char* dossier : {"usr/bin", "usr/lib/tavadmin", "usr/share/tavadmin"})
        QVERIFY(r.mkpath(QLatin1String(dossier)));
    // A library beside the executable in usr/bin, which must not be taken once installed.
    QVERIFY(QFile::link(QStringLiteral(DMP_FAUX "/libTavDMP.so"),
                        r.filePath(QStringLiteral("usr/bin/libTavDMP.so"))));
    // The program folder becomes the tree's usr/bin, so the helper sees itself as installed.
    m_doubles->shell.dossierApplicationValeur = r.filePath(QStringLiteral("usr/bin"));
    TavDMPHelper h(base->connexion(), QStringLiteral("/tmp"));
    QVERIFY(!h.ClientPresent());
    h.Initialiser();
    QVERIFY(!h.VerifierCertificats());
    // The message names only the installation's library folder inside the temporary root.
    QCOMPARE(h.Message, QStringLiteral("Le client DMP est absent : la librairie libTavDMP.so est "
                                       "introuvable dans ") +
                            r.filePath(QStringLiteral("usr/lib/tavadmin")) + QLatin1Char('.'));
}

void TestDMP::modele_data() {
    clientAbsent_data();
}

void TestDMP::modele() {
    TAVADMIN_BASE_TEST(base);
    // Fixes the date the client puts in the description, so the expected text and URL do not
    // depend on the day.
    qputenv("TAVDMP_FAUX_DATE", "20250102");
    installerClient();
    TavDMPHelper h(base->connexion(), QStringLiteral("/tmp"));
    QStringList transactions;
    h.DefinirFinAppel([&transactions](TavDMPHelper& x) {
        transactions.append(x.Transaction + QLatin1Char('/') + x.Code);
    });
    h.Initialiser();
    // The action asked for is consumed: VerifierMiseAJourModele clears it after use.
    h.ActionDemandee = QStringLiteral("TD1_5_PDF_CheckForUpdate");
    h.VerifierMiseAJourModele();
    QCOMPARE(h.ActionDemandee, QString());
    QCOMPARE(h.DonneesFormatees, QStringLiteral("[TD1_5]\r\ndate_maj=20250102\r\nurl=https://"
                                                "dmp.exemple/asipPDF-20250102.pdf\r\n"));
    // TDescriptionModele reads the date and the URL back out of the formatted section.
    TDescriptionModele d{h.DonneesFormatees};
    QCOMPARE(d.DateMaj(), QStringLiteral("20250102"));
    QCOMPARE(d.Url(), QStringLiteral("https://dmp.exemple/asipPDF-20250102.pdf"));
    h.AdresseTelechargement = d.Url();
    // Downloads into the program folder, which cleanup deletes.
    h.FichierTelechargement = m_programme->filePath(QStringLiteral("asipPDF.pdf"));
    h.TelechargerModele();
    // Each of the two calls runs the callback once and reports its own transaction with the code
    // Success.
    QCOMPARE(transactions,
             QStringList({"TD1_5_PDF_CheckForUpdate/Success", "TD1_5_PDF_Download/Success"}));
    QFile pdf(h.FichierTelechargement);
    QVERIFY(pdf.open(QIODevice::ReadOnly));
    QVERIFY(pdf.readAll().startsWith("%PDF-1.4\n% modele factice https://dmp.exemple/"));
}

// --- Card tool ----------------------------------------------------------------------------

void TestDMP::outilCarte_data() {
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QByteArray>("scenario");
    QTest::addColumn<QByteArray>("code");
    QTest::addColumn<bool>("lu");
    QTest::addColumn<bool>("fichier");
    QTest::addColumn<QString>("erreur");
    const QString outil = QStringLiteral(DMP_FAUX "/tavcryptolib");
    // Columns: tool path, scenario, PIN code, lire's result, whether the result file exists, and
    // the error message.
    QTest::newRow("carte lue") << outil << QByteArray() << QByteArray("1234") << true << true
                               << QString();
    // A wrong code is still a finished read: lire returns true with no message, but the result
    // file is not written.
    QTest::newRow("mauvais code") << outil << QByteArray() << QByteArray("9999") << true << false
                                  << QString();
    // With a 1000 ms limit a hanging tool is stopped, and lire returns false with the timeout
    // message.
    QTest::newRow("outil bloqué") << outil << QByteArray("attente") << QByteArray("1234") << false
                                  << false
                                  << "L'outil de lecture de la carte ne répond pas (délai de 1 s "
                                     "dépassé) : il a été arrêté.";
    // A missing tool fails with a message that names the path tried.
    QTest::newRow("outil absent") << QStringLiteral("/nulle/part/tavcryptolib") << QByteArray()
                                  << QByteArray("1234") << false << false
                                  << "L'outil de lecture de la carte est introuvable : "
                                     "/nulle/part/tavcryptolib";
}

void TestDMP::outilCarte() {
    QFETCH(QString, programme);
    QFETCH(QByteArray, scenario);
    QFETCH(QByteArray, code);
    QFETCH(bool, lu);
    QFETCH(bool, fichier);
    QFETCH(QString, erreur);
    // An empty scenario still sets the variable, to an empty value.
    qputenv("TAVCRYPTO_FAUX", scenario);
    const QString resultat = m_programme->filePath(QStringLiteral("cps.ini"));
    // Runs the given program with a 1000 ms limit; the result file is asked for in the program
    // folder, which is deleted at cleanup.
    ClientDMP::TOutilCarteProcessus outil(programme, 1000);
    QString message;
    QCOMPARE(outil.lire(code, resultat, message), lu);
    QCOMPARE(message, erreur);
    QCOMPARE(QFile::exists(resultat), fichier);
}

// --- Where the vendor files are looked for ------------------------------------------------------

void TestDMP::rechercheOutils_data() {
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QStringList>("places");
    QTest::addColumn<QString>("attendu");
    // Each vendor file is tried in three layouts: in the current folder alone, also installed, and
    // also in the program folder.
    for (const char* nom : {"libTavDMP.so", "tavcryptolib", "tavdmp-hote", "libapi_lec.so"}) {
        QTest::newRow(
            qPrintable(QString::fromLatin1(nom) + QStringLiteral(" dans le dossier courant seul")))
            << QString::fromLatin1(nom) << QStringList{"courant"} << QString();
        QTest::newRow(qPrintable(QString::fromLatin1(nom) + QStringLiteral(" installé")))
            << QString::fromLatin1(nom) << QStringList{"installe", "courant"} << "installe";
        QTest::newRow(
            qPrintable(QString::fromLatin1(nom) + QStringLiteral(" dans le dossier du programme")))
            << QString::fromLatin1(nom) << QStringList{"programme", "installe", "courant"}
            << "programme";
    }
}

// The program's folder, then the installed one; never the current folder, where anyone may
// have put a file of that name.
void TestDMP::rechercheOutils() {
    QFETCH(QString, nom);
    QFETCH(QStringList, places);
    QFETCH(QString, attendu);
    // Two more temporary folders: one stands in as the installed folder and the other becomes the
    // current folder.
    QTemporaryDir installe, courant;
    QMap<QString, QString> dossiers{{QStringLiteral("programme"), m_programme->path()},
                                    {QStringLiteral("installe"), installe.path()},
                                    {QStringLiteral("courant"), courant.path()}};
    // Sets the installed folder the search checks after the program folder.
    OutilsTiers::DefinirDossierInstalle(installe.path());
    const QString avant = QDir::currentPath();
    // Changes into the current-folder directory so that a search there would find its file; the
    // scope guard restores the former folder even when a check fails.
    QVERIFY(QDir::setCurrent(courant.path()));
    const auto retour = qScopeGuard([&] { QDir::setCurrent(avant); });
    // Each one, run as the card tool, says where it lies.
    for (const QString& place : places) {
        QFile f{QDir(dossiers[place]).filePath(nom)};
        QVERIFY(f.open(QIODevice::WriteOnly));
        // A small shell script that discards its input and writes the name of its place into the
        // file given as its second argument, so running it as the card tool shows which copy was
        // chosen.
        f.write(QByteArray("#!/bin/sh\ncat >/dev/null\necho ") + place.toLatin1() +
                QByteArray(" > \"$2\"\n"));
        f.close();
        QVERIFY(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    // Only the program folder and the installed folder count; in the current-folder-only layout
    // nothing is found.
    const QString trouve = attendu.isEmpty() ? QString() : QDir(dossiers[attendu]).filePath(nom);
    const QString programme = QDir(m_programme->path()).filePath(nom);
    QCOMPARE(OutilsTiers::Trouver(nom), trouve);
    // When nothing is found Chemin still returns the path in the program folder, which the
    // missing-tool messages below quote.
    QCOMPARE(OutilsTiers::Chemin(nom), attendu.isEmpty() ? programme : trouve);
    if (nom == QLatin1String("libTavDMP.so")) {
        // The library path and BibliothequeDMPPresente follow the same search.
        QCOMPARE(ClientDMP::CheminBibliotheque(), trouve);
        QCOMPARE(BibliothequeDMPPresente(), !attendu.isEmpty());
    } else if (nom == QLatin1String("tavcryptolib")) {
        const QString resultat = QDir(courant.path()).filePath(QStringLiteral("resultat"));
        QString erreur;
        // The default card-tool maker, since cleanup of the previous test removed any other, runs
        // the copy that was found.
        const bool lu = ClientDMP::CreerOutilCarte()->lire("1234", resultat, erreur);
        QCOMPARE(lu, !attendu.isEmpty());
        QFile r(resultat);
        // The result file holds the place name and a newline written by the script, for example
        // "installe\n"; with nothing found no file is written.
        QCOMPARE(r.open(QIODevice::ReadOnly) ? r.readAll() : QByteArray(),
                 attendu.isEmpty() ? QByteArray() : QByteArray(attendu.toLatin1() + '\n'));
        const QString absent =
            QStringLiteral("L'outil de lecture de la carte est introuvable : ") + programme;
        QCOMPARE(erreur, attendu.isEmpty() ? absent : QString());
    } else if (nom == QLatin1String("libapi_lec.so")) {
        // Not a library: the message of the host that runs it names the file it tried to load.
        TApiLec::DefinirProgrammeHote(QStringLiteral(DMP_HOTE));
        const auto hoteParDefaut = qScopeGuard([] { TApiLec::DefinirProgrammeHote(QString()); });
        TApiLec lecteur;
        // The file is a shell script, so loading it fails whatever is found.
        QVERIFY(!lecteur.InitialiserProgramme());
        const QString absent =
            QStringLiteral("La librairie est introuvable ou inexistante : ") + programme;
        const QString chargee =
            QStringLiteral("Erreur lors du chargement en mémoire de la librairie : ") + trouve;
        // Nothing found gives the not-found message with the program folder path; a file found
        // gives the load error with the path that was found.
        QCOMPARE(lecteur.Erreur(), attendu.isEmpty() ? absent : chargee);
    }
}

// The host loads only a library given by its full path: a bare name would be searched along
// the library path, a relative one in the current folder.
void TestDMP::hoteCheminRelatif() {
    // Both names would resolve if the host looked them up: LD_LIBRARY_PATH and the working
    // directory below both point at the library's folder.
    for (const QString& nom : {QStringLiteral("libTavDMP.so"), QStringLiteral("./libTavDMP.so")}) {
        QProcess hote;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_LIBRARY_PATH"), QStringLiteral(DMP_FAUX));
        hote.setProcessEnvironment(env);
        hote.setWorkingDirectory(QStringLiteral(DMP_FAUX));
        hote.start(QStringLiteral(DMP_HOTE), {nom});
        QVERIFY(hote.waitForStarted());
        // Closing input tells the host that no request will come, so it can finish.
        hote.closeWriteChannel();
        // Waits for up to 30 s for the host to end.
        QVERIFY(hote.waitForFinished(30000));
        // The host answers with a word and a Base64 message separated by a space; value() returns
        // an empty array for a missing field, so short output fails the comparisons instead of
        // going out of range.
        const QList<QByteArray> champs = hote.readAllStandardOutput().trimmed().split(' ');
        QCOMPARE(champs.value(0), QByteArray("erreur"));
        QCOMPARE(QString::fromUtf8(QByteArray::fromBase64(champs.value(1))),
                 QStringLiteral("La librairie du client DMP doit être donnée par un chemin "
                                "absolu : ") +
                     nom);
        // Exit code 2 for a refused library path.
        QCOMPARE(hote.exitCode(), 2);
    }
}

// Builds a main that runs the tests with a QCoreApplication, no GUI.
QTEST_GUILESS_MAIN(TestDMP)
#include "tst_dmp.moc"
