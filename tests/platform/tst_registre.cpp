/*
 * Checks with Qt Test how TRegistreFichiers reads and writes .reg hive files, one per Ruche, in a
 * scratch station built by TStationTemporaire. Each *_data slot fills a table that its matching
 * test slot fetches by column name, once per row. The cases cover parsing (types, escapes, case
 * folding, WOW6432Node, deletions), the exact text written back, error messages for malformed or
 * unusable files, and when a change made outside the program is picked up. Expected failures are
 * compared as text through erreurDe, which turns a raised EPlateforme into its message.
 */
#include "core/Erreur.h"
#include "platform/FichierReg.h"
#include "platform/LectureGroupee.h"
#include "support/StationTemporaire.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QTest>

using Encodage = TStationTemporaire::Encodage;

namespace {
// Key path below the hive root, with no root prefix, as the TRegistreFichiers calls take it; the
// tests append subkeys such as "\\Cnx".
const QString kTaravel = QStringLiteral("Software\\Corvenna\\Taravel");
// Header line plus blank line that every written hive is expected to start with, in CR LF form,
// whatever line endings the source file used.
const QString kEntete = QStringLiteral("Windows Registry Editor Version 5.00\r\n\r\n");

// The message of the EPlateforme that f raises; empty when it raises nothing.
template <class F> QString erreurDe(F f) {
    // Only EPlateforme is caught, so any other exception still fails the test. A call that returns
    // normally gives an empty string, which then differs from every expected message.
    try {
        f();
    } catch (const EPlateforme& e) {
        return e.message();
    }
    return QString();
}
} // namespace

// Each private slot is run by QTEST_GUILESS_MAIN below, and a slot whose name ends in _data feeds
// rows to the slot of the same base name.
class TestRegistre : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lecture_data();
    void lecture();
    void encodages_data();
    void encodages();
    void typeIncorrect_data();
    void typeIncorrect();
    void malforme_data();
    void malforme();
    void fichierAbsent();
    void nouveauFichier();
    void cleWow6432Node();
    void allerRetourGardeLesAutresRacines();
    void remplacementGardeLaCasse();
    void ecritureApresSuppression();
    void texteNonRepresentable();
    void lignesHexadecimalesLongues();
    void changementExterieurRelu();
    void ecritureImpossible();
};

// The rows give hive text, a key path, a value name and the expected result. Each row writes one
// user hive in Cp1252 and reads it back through the registry.
void TestRegistre::lecture_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("nom");
    // An invalid QVariant means the value must be reported absent; its type otherwise chooses
    // lireChaine or lireEntier.
    QTest::addColumn<QVariant>("attendu"); // QString, int, or invalid for an absent value

    const QString cnx = QStringLiteral("[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\Cnx]\n");
    QTest::newRow("chaîne") << cnx + "\"Serveur\"=\"srv01\"\n"
                            << kTaravel + "\\Cnx"
                            << "Serveur" << QVariant(QStringLiteral("srv01"));
    // The file text holds C:\\Données\\\"a\", and unescaping doubled backslashes and \" gives
    // C:\Données\"a".
    QTest::newRow("échappements") << cnx + "\"Base\"=\"C:\\\\Données\\\\\\\"a\\\"\"\n"
                                  << kTaravel + "\\Cnx"
                                  << "Base" << QVariant(QStringLiteral("C:\\Données\\\"a\""));
    // An @ name is the default value, looked up here with an empty name.
    QTest::newRow("valeur par défaut") << cnx + "@=\"défaut\"\n"
                                       << kTaravel + "\\Cnx"
                                       << "" << QVariant(QStringLiteral("défaut"));
    // 0xbb8 is 3000.
    QTest::newRow("dword") << cnx + "\"Port\"=dword:00000bb8\n"
                           << kTaravel + "\\Cnx"
                           << "Port" << QVariant(3000);
    // FFFFFFFF read as a signed 32-bit integer is -1; the upper-case DWORD type word is accepted
    // too.
    QTest::newRow("dword négatif") << cnx + "\"Flag\"=DWORD:FFFFFFFF\n"
                                   << kTaravel + "\\Cnx"
                                   << "Flag" << QVariant(-1);
    // Fewer than eight hex digits are allowed: 2a gives 42.
    QTest::newRow("dword court") << cnx + "\"n\"=dword:2a\n"
                                 << kTaravel + "\\Cnx"
                                 << "n" << QVariant(42);
    // hex(2) bytes are little-endian UTF-16 split over two lines with a trailing backslash. 25,00
    // 54,00 4d,00 50,00 25,00 spell %TMP% and the 00,00 terminator is dropped, so the value reads
    // as a string.
    QTest::newRow("hex(2) lu comme chaîne")
        << cnx + "\"Chemin\"=hex(2):25,00,54,00,4d,00,\\\n  50,00,25,00,00,00\n"
        << kTaravel + "\\Cnx"
        << "Chemin" << QVariant(QStringLiteral("%TMP%"));
    // hex(4) with exactly four little-endian bytes 2a,00,00,00 reads as the integer 42; three
    // bytes fail in typeIncorrect.
    QTest::newRow("hex(4) lu comme entier") << cnx + "\"n\"=hex(4):2a,00,00,00\n"
                                            << kTaravel + "\\Cnx"
                                            << "n" << QVariant(42);
    // The HKCU abbreviation is accepted, and key and value names match whatever their case.
    QTest::newRow("abréviation et casse")
        << "[hkcu\\SOFTWARE\\corvenna\\TARAVEL\\cnx]\n\"SERVEUR\"=\"x\"\n"
        << kTaravel + "\\Cnx"
        << "serveur" << QVariant(QStringLiteral("x"));
    // Case folding also covers accented letters: PRÉFÉRENCES\Été matches Préférences\ÉTÉ.
    QTest::newRow("casse des lettres accentuées")
        << "[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\PRÉFÉRENCES\\Été]\n\"a\"=\"y\"\n"
        << kTaravel + "\\Préférences\\ÉTÉ"
        << "A" << QVariant(QStringLiteral("y"));
    // An HKEY_LOCAL_MACHINE section inside the user hive does not count for Ruche::Utilisateur.
    QTest::newRow("autre ruche ignorée")
        << "[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel\\Cnx]\n\"Serveur\"=\"x\"\n"
        << kTaravel + "\\Cnx"
        << "Serveur" << QVariant();
    // "=-" deletes a value set earlier in the same file, so it reads as absent.
    QTest::newRow("valeur supprimée") << cnx + "\"Serveur\"=\"x\"\n\"Serveur\"=-\n"
                                      << kTaravel + "\\Cnx"
                                      << "Serveur" << QVariant();
    // A later section for the same key overrides, and "A" replaces "a" since names ignore case.
    QTest::newRow("la dernière l'emporte") << cnx + "\"a\"=\"1\"\n" + cnx + "\"A\"=\"2\"\n"
                                           << kTaravel + "\\Cnx"
                                           << "a" << QVariant(QStringLiteral("2"));
    // Deleting an ancestor key removes everything below it, including values set earlier in the
    // file.
    QTest::newRow("clé parente supprimée")
        << cnx + "\"a\"=\"1\"\n[-HKEY_CURRENT_USER\\Software\\Corvenna]\n"
        << kTaravel + "\\Cnx"
        << "a" << QVariant();
    // A key deleted and then listed again afterwards exists, with the values that follow.
    QTest::newRow("clé recréée après suppression")
        << "[-HKCU\\Software\\Corvenna\\Taravel\\Cnx]\n" + cnx + "\"a\"=\"1\"\n"
        << kTaravel + "\\Cnx"
        << "a" << QVariant(QStringLiteral("1"));
    // Comment lines starting with ;, blank lines, leading spaces, trailing comments and spaces
    // around = are all tolerated.
    QTest::newRow("commentaires et blancs")
        << "; réglages\n\n  " + cnx + "  ; rien\n  \"a\" = \"1\"  \n"
        << kTaravel + "\\Cnx"
        << "a" << QVariant(QStringLiteral("1"));
    const QString wow =
        QStringLiteral("[HKEY_CURRENT_USER\\SOFTWARE\\WOW6432Node\\Corvenna\\Taravel\\Cnx]\n");
    // A key stored under SOFTWARE\WOW6432Node is found when the path is asked for without it.
    QTest::newRow("clé exportée d'un Windows 64 bits")
        << wow + "\"Serveur\"=\"wow\"\n"
        << kTaravel + "\\Cnx"
        << "Serveur" << QVariant(QStringLiteral("wow"));
    // When both the plain and the WOW6432Node key exist, the plain one wins.
    QTest::newRow("clé simple préférée à WOW6432Node")
        << wow + "\"Serveur\"=\"wow\"\n" + cnx + "\"Serveur\"=\"simple\"\n"
        << kTaravel + "\\Cnx"
        << "Serveur" << QVariant(QStringLiteral("simple"));
    // Once the plain key exists, a value missing from it is absent; the WOW6432Node copy is not
    // consulted.
    QTest::newRow("clé simple présente sans la valeur")
        << wow + "\"Serveur\"=\"wow\"\n" + cnx + "\"Port\"=dword:00000001\n"
        << kTaravel + "\\Cnx"
        << "Serveur" << QVariant();
    // Leading, trailing and doubled backslashes in the asked path are ignored.
    QTest::newRow("chemin avec séparateurs en trop") << cnx + "\"a\"=\"1\"\n"
                                                     << "\\Software\\\\Corvenna\\Taravel\\Cnx\\"
                                                     << "a" << QVariant(QStringLiteral("1"));
}

void TestRegistre::lecture() {
    QFETCH(QString, texte);
    QFETCH(QString, cle);
    QFETCH(QString, nom);
    QFETCH(QVariant, attendu);
    TStationTemporaire station;
    station.ecrireReg(Ruche::Utilisateur, texte, Encodage::Cp1252);
    TRegistreFichiers& reg = station.registre();
    // Existence is checked for every row, absent rows included.
    QCOMPARE(reg.valeurExiste(Ruche::Utilisateur, cle, nom), attendu.isValid());
    // Rows expecting an absent value stop after the existence check.
    if (attendu.typeId() == QMetaType::QString)
        QCOMPARE(reg.lireChaine(Ruche::Utilisateur, cle, nom), attendu.toString());
    else if (attendu.typeId() == QMetaType::Int)
        QCOMPARE(reg.lireEntier(Ruche::Utilisateur, cle, nom), attendu.toInt());
}

// The expected first bytes of the rewritten file: the UTF-16 byte-order mark followed by W as one
// UTF-16 unit, plain text for Windows-1252, and the UTF-8 byte-order mark for UTF-8.
void TestRegistre::encodages_data() {
    QTest::addColumn<int>("encodage");
    QTest::addColumn<QByteArray>("debut");
    QTest::newRow("UTF-16") << int(Encodage::Utf16) << QByteArray("\xFF\xFEW\0", 4);
    QTest::newRow("Windows-1252") << int(Encodage::Cp1252) << QByteArray("Windows");
    QTest::newRow("UTF-8") << int(Encodage::Utf8) << QByteArray("\xEF\xBB\xBFWindows");
}

// Accents read right in each encoding, and a write keeps the encoding the file had.
void TestRegistre::encodages() {
    QFETCH(int, encodage);
    QFETCH(QByteArray, debut);
    TStationTemporaire station;
    station.ecrireReg(Ruche::Local,
                      "[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Salvío\\OptionLocale]\n"
                      "\"Produit\"=\"Salvío\"\n",
                      Encodage(encodage));
    const QString cle = QStringLiteral("Software\\Corvenna\\Salvío\\OptionLocale");
    QCOMPARE(station.registre().lireChaine(Ruche::Local, cle, "Produit"), QStringLiteral("Salvío"));
    // Writing an integer forces a rewrite of the local hive, whose first bytes and decoded text
    // are then compared.
    station.registre().ecrireEntier(Ruche::Local, cle, "Taille", 12);
    QVERIFY(TStationTemporaire::lireFichier(station.fichierLocal()).startsWith(debut));
    // The rewritten text adds the header, uses CR LF, adds Taille after the existing value and
    // ends the section with a blank line; 12 is written as dword:0000000c.
    QCOMPARE(TStationTemporaire::lireTexte(station.fichierLocal()),
             kEntete + "[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Salvío\\OptionLocale]\r\n"
                       "\"Produit\"=\"Salvío\"\r\n\"Taille\"=dword:0000000c\r\n\r\n");
}

// Each row holds one value line, whether it is read as an integer, and the exact message expected.
void TestRegistre::typeIncorrect_data() {
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<bool>("commeEntier");
    QTest::addColumn<QString>("message");
    QTest::newRow("chaîne lue comme entier")
        << "\"Port\"=\"3050\"" << true << "La valeur Port n'est pas du type attendu (entier).";
    QTest::newRow("dword lu comme chaîne") << "\"Port\"=dword:00000bea" << false
                                           << "La valeur Port n'est pas du type attendu (chaîne).";
    QTest::newRow("binaire lu comme chaîne")
        << "\"Port\"=hex:01,02" << false << "La valeur Port n'est pas du type attendu (chaîne).";
    // A hex(b) value of eight bytes is not accepted as an integer, even though its value would
    // fit.
    QTest::newRow("qword lu comme entier") << "\"Port\"=hex(b):01,00,00,00,00,00,00,00" << true
                                           << "La valeur Port n'est pas du type attendu (entier).";
    QTest::newRow("hex(4) de trois octets") << "\"Port\"=hex(4):01,00,00" << true
                                            << "La valeur Port n'est pas du type attendu (entier).";
    // Only a "Port" value exists, so reading the default value (empty name) reports that it does
    // not exist.
    QTest::newRow("défaut absent")
        << "\"Port\"=\"1\"" << false << "La valeur (par défaut) n'existe pas.";
}

void TestRegistre::typeIncorrect() {
    QFETCH(QString, valeur);
    QFETCH(bool, commeEntier);
    QFETCH(QString, message);
    TStationTemporaire station;
    station.ecrireReg(Ruche::Utilisateur,
                      "[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\Cnx]\n" + valeur + "\n");
    // The message text selects the name: rows mentioning "défaut" read the default value through
    // an empty name.
    const QString nom = message.contains("défaut") ? QString() : QStringLiteral("Port");
    TRegistreFichiers& reg = station.registre();
    const QString cle = kTaravel + "\\Cnx";
    QCOMPARE(erreurDe([&] {
                 if (commeEntier)
                     reg.lireEntier(Ruche::Utilisateur, cle, nom);
                 else
                     reg.lireChaine(Ruche::Utilisateur, cle, nom);
             }),
             message);
}

void TestRegistre::malforme_data() {
    QTest::addColumn<QByteArray>("octets");
    QTest::addColumn<int>("ligne");
    QTest::addColumn<QString>("raison");
    const QByteArray e = "Windows Registry Editor Version 5.00\r\n\r\n";
    const QByteArray k = "[HKEY_CURRENT_USER\\Software\\A]\r\n";
    QTest::newRow("en-tête inconnu") << QByteArray("Registry 5\r\n") << 1 << "en-tête inconnu";
    QTest::newRow("valeur hors clé") << e + "\"a\"=\"1\"\r\n"
                                     << 3 << "valeur en dehors de toute clé";
    QTest::newRow("chaîne non terminée") << e + k + "\"a\"=\"1\r\n" << 4 << "chaîne non terminée";
    QTest::newRow("nom non terminé") << e + k + "\"a=\"1\r\n"
                                     << 4 << "signe « = » attendu après le nom de la valeur";
    QTest::newRow("dword incorrect") << e + k + "\"a\"=\"1\"\r\n\"b\"=dword:12x4\r\n"
                                     << 5 << "valeur dword incorrecte";
    // Nine hex digits exceed the eight a dword can hold.
    QTest::newRow("dword trop long") << e + k + "\"b\"=dword:123456789\r\n"
                                     << 4 << "valeur dword incorrecte";
    QTest::newRow("dword vide") << e + k + "\"b\"=dword:\r\n" << 4 << "valeur dword incorrecte";
    QTest::newRow("hex incorrect") << e + k + "\"b\"=hex:01,0g\r\n"
                                   << 4 << "valeur hexadécimale incorrecte";
    QTest::newRow("hex trop long") << e + k + "\"b\"=hex:01,234\r\n"
                                   << 4 << "valeur hexadécimale incorrecte";
    QTest::newRow("hex suite incorrecte") << e + k + "\"b\"=hex:01,\\\r\n  02,,03\r\n"
                                          << 5 << "valeur hexadécimale incorrecte";
    // A trailing backslash with no following line makes the value incomplete at end of file.
    QTest::newRow("hex incomplet")
        << e + k + "\"b\"=hex:01,\\" << 4 << "valeur hexadécimale incomplète";
    QTest::newRow("type inconnu") << e + k + "\"b\"=qword:1\r\n" << 4 << "type de valeur inconnu";
    // The n in hex(n) must be hexadecimal; hex(zz) reports an unknown type rather than a bad hex
    // value.
    QTest::newRow("hex(n) incorrect") << e + k + "\"b\"=hex(zz):01\r\n"
                                      << 4 << "type de valeur inconnu";
    QTest::newRow("texte après la valeur") << e + k + "\"b\"=\"1\" x\r\n"
                                           << 4 << "caractères inattendus après la valeur";
    QTest::newRow("ligne incompréhensible") << e + k + "b=1\r\n" << 4 << "ligne incompréhensible";
    QTest::newRow("crochet manquant") << e + "[HKEY_CURRENT_USER\\A\r\n"
                                      << 3 << "crochet fermant manquant";
    QTest::newRow("texte après la clé") << e + "[HKEY_CURRENT_USER\\A] x\r\n"
                                        << 3 << "caractères inattendus après la clé";
    QTest::newRow("racine inconnue") << e + "[HKEY_AILLEURS\\A]\r\n"
                                     << 3 << "racine de clé inconnue (HKEY_AILLEURS)";
    // "[-]" names a deletion with an empty key.
    QTest::newRow("clé vide") << e + "[-]\r\n" << 3 << "nom de clé vide";
    // The explicit length 11 keeps the embedded NUL byte, which a plain C string would cut off.
    QTest::newRow("caractère nul")
        << e + k + QByteArray("\"a\"=\"x\0y\"\r\n", 11) << 4 << "caractère invalide";
    // C3 28 is not a valid UTF-8 sequence in a file that starts with the UTF-8 byte-order mark.
    QTest::newRow("UTF-8 incorrect") << "\xEF\xBB\xBF" + e + k + "\"a\"=\"\xC3\x28\"\r\n"
                                     << 4 << "caractère invalide";
    QTest::newRow("UTF-16 tronqué")
        << QByteArray("\xFF\xFEW\0i\0\n", 7) << 2 << "texte UTF-16 tronqué";
    // The header and key are encoded as UTF-16 and mid(2) drops their byte-order mark so only one
    // remains in front. The value bytes, given with their length 14, end in a UTF-16 unit that has
    // no pair.
    QTest::newRow("UTF-16 sans paire")
        << QByteArray("\xFF\xFE") +
               TStationTemporaire::encoder("Windows Registry Editor Version 5.00\n\n[HKCU\\A]\n",
                                           Encodage::Utf16)
                   .mid(2) +
               QByteArray("\"\0a\0\"\0=\0\"\0\x00\xD8\"\0", 14)
        << 4 << "caractère invalide";
}

// A malformed hive raises on reading and on writing, and the file stays as it was.
void TestRegistre::malforme() {
    QFETCH(QByteArray, octets);
    QFETCH(int, ligne);
    QFETCH(QString, raison);
    TStationTemporaire station;
    // The bytes are written raw, bypassing ecrireReg, so malformed encodings reach the parser
    // unchanged.
    TStationTemporaire::ecrireFichier(station.fichierUtilisateur(), octets);
    // The expected message embeds the file path, the line number and the reason.
    const QString attendu =
        QStringLiteral("Le fichier de registre %1 est illisible (ligne %2) : %3.")
            .arg(station.fichierUtilisateur(), QString::number(ligne), raison);
    TRegistreFichiers& reg = station.registre();
    // Reads, value writes and key creation all raise the same parse error.
    QCOMPARE(erreurDe([&] { reg.valeurExiste(Ruche::Utilisateur, "Software\\A", "a"); }), attendu);
    QCOMPARE(erreurDe([&] { reg.ecrireChaine(Ruche::Utilisateur, "Software\\A", "z", "1"); }),
             attendu);
    QCOMPARE(erreurDe([&] { reg.creerCle(Ruche::Utilisateur, "Software\\B"); }), attendu);
    // The failed writes left the file byte for byte as it was.
    QCOMPARE(TStationTemporaire::lireFichier(station.fichierUtilisateur()), octets);
    // The other hive is not concerned.
    QVERIFY(!reg.valeurExiste(Ruche::Local, "Software\\A", "a"));
}

// With no hive files at all, reads report absence instead of raising, and nothing gets created.
void TestRegistre::fichierAbsent() {
    TStationTemporaire station;
    TRegistreFichiers& reg = station.registre();
    QVERIFY(!reg.cleExiste(Ruche::Utilisateur, kTaravel));
    // The empty path is the hive root, which exists even without a file.
    QVERIFY(reg.cleExiste(Ruche::Utilisateur, QString()));
    QVERIFY(!reg.valeurExiste(Ruche::Local, kTaravel, "cnxregmode"));
    QCOMPARE(erreurDe([&] { reg.lireChaine(Ruche::Local, kTaravel, "cnxregmode"); }),
             QStringLiteral("La valeur cnxregmode n'existe pas."));
    QVERIFY(!QFile::exists(station.fichierUtilisateur()));
    QVERIFY(!QFile::exists(station.fichierLocal()));
    // emplacement returns the local hive path given to the station, although that file does not
    // exist.
    QCOMPARE(reg.emplacement(Ruche::Local), station.fichierLocal());
}

// A new hive is UTF-16 with CR LF, its folder created; keys above a created key exist.
void TestRegistre::nouveauFichier() {
    TStationTemporaire station;
    // The hive sits in subfolders that do not exist yet, so the first write has to create them.
    const QString fichier = station.chemin("etc/tavadmin/machine.reg");
    // A separate instance with its own local path; the user path is shared with the station but
    // never touched here.
    TRegistreFichiers reg(station.fichierUtilisateur(), fichier);
    reg.creerCle(Ruche::Local, kTaravel + "\\Chemins");
    reg.ecrireChaine(Ruche::Local, kTaravel + "\\Cnx", "Serveur", "srv\\\"01\"");
    reg.ecrireEntier(Ruche::Local, kTaravel + "\\Cnx", "Port", 3050);
    reg.ecrireEntier(Ruche::Local, kTaravel + "\\Cnx", "Flag", -1);
    reg.ecrireChaine(Ruche::Local, kTaravel + "\\Cnx", "", "défaut");
    // Creating an existing key again adds no second section.
    reg.creerCle(Ruche::Local, kTaravel + "\\Chemins");
    // Creating Taravel\Chemins made its ancestors exist. "corven" is a prefix of a key name, not a
    // key, so the check is false.
    QVERIFY(reg.cleExiste(Ruche::Local, "software\\corvenna"));
    QVERIFY(!reg.cleExiste(Ruche::Local, "software\\corven"));
    const QByteArray octets = TStationTemporaire::lireFichier(fichier);
    QVERIFY(octets.startsWith("\xFF\xFE"));
    // Sections appear in creation order. Serveur's backslash and quotes are escaped, 3050 becomes
    // dword:00000bea, -1 becomes ffffffff in lower case, and the empty name is written as @.
    QCOMPARE(TStationTemporaire::lireTexte(fichier),
             kEntete + "[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel\\Chemins]\r\n\r\n"
                       "[HKEY_LOCAL_MACHINE\\Software\\Corvenna\\Taravel\\Cnx]\r\n"
                       "\"Serveur\"=\"srv\\\\\\\"01\\\"\"\r\n\"Port\"=dword:00000bea\r\n"
                       "\"Flag\"=dword:ffffffff\r\n@=\"défaut\"\r\n\r\n");
    // A new instance rereads the file, and the names are looked up in a different case.
    TRegistreFichiers relu(station.fichierUtilisateur(), fichier);
    QCOMPARE(relu.lireChaine(Ruche::Local, kTaravel + "\\Cnx", "serveur"),
             QStringLiteral("srv\\\"01\""));
    QCOMPARE(relu.lireEntier(Ruche::Local, kTaravel + "\\Cnx", "FLAG"), -1);
    // Only the local hive was written; the user hive file was never created.
    QVERIFY(!QFile::exists(station.fichierUtilisateur()));
}

// A station key carried over from 64-bit Windows is read and written where it is.
void TestRegistre::cleWow6432Node() {
    TStationTemporaire station;
    // The file holds \\\\serveur\\taravel, which reads as \\serveur\taravel.
    station.ecrireReg(Ruche::Local,
                      "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Corvenna\\Taravel\\Cnx]\n"
                      "\"ParamFilePath\"=\"\\\\\\\\serveur\\\\taravel\"\n");
    TRegistreFichiers& reg = station.registre();
    QVERIFY(reg.cleExiste(Ruche::Local, kTaravel + "\\Cnx"));
    QVERIFY(!reg.cleExiste(Ruche::Local, kTaravel + "\\Chemins"));
    QCOMPARE(reg.lireChaine(Ruche::Local, kTaravel + "\\Cnx", "ParamFilePath"),
             QStringLiteral("\\\\serveur\\taravel"));
    // Creating the key, which exists only under WOW6432Node, adds no plain section, and the write
    // below goes into the WOW6432Node section.
    reg.creerCle(Ruche::Local, kTaravel + "\\Cnx");
    reg.ecrireEntier(Ruche::Local, kTaravel + "\\Cnx", "AutoLoadParam", -1);
    QCOMPARE(reg.lireEntier(Ruche::Local, kTaravel + "\\Cnx", "AutoLoadParam"), -1);
    QCOMPARE(TStationTemporaire::lireTexte(station.fichierLocal()),
             kEntete + "[HKEY_LOCAL_MACHINE\\SOFTWARE\\WOW6432Node\\Corvenna\\Taravel\\Cnx]\r\n"
                       "\"ParamFilePath\"=\"\\\\\\\\serveur\\\\taravel\"\r\n"
                       "\"AutoLoadParam\"=dword:ffffffff\r\n\r\n");
}

// Keys of other roots, deletions and typed hex values survive a write; comments do not.
void TestRegistre::allerRetourGardeLesAutresRacines() {
    TStationTemporaire station;
    // The user hive mixes a comment, a section of another root, the HKCU abbreviation, a hex value
    // continued over two lines, typed hex values, a value deletion and a key deletion.
    station.ecrireReg(Ruche::Utilisateur, "; exporté du poste 3\n"
                                          "[HKEY_LOCAL_MACHINE\\Software\\Autre]\n"
                                          "\"Cle\"=\"garde\"\n"
                                          "[HKCU\\Software\\Corvenna\\Taravel\\Cnx]\n"
                                          "\"Bin\"=hex:00,ff,\\\n"
                                          "  10\n"
                                          "\"Multi\"=hex(7):41,00,00,00,00,00\n"
                                          "\"Vide\"=hex(0):\n"
                                          "\"Ancien\"=-\n"
                                          "[-HKEY_CLASSES_ROOT\\.tav]\n");
    station.registre().ecrireChaine(Ruche::Utilisateur, kTaravel + "\\Cnx", "Nouveau", "1");
    // After one write, the comment is gone and the section names keep the spelling they had. The
    // continued hex joins into one line, the deletion markers stay, and Nouveau is added at the
    // end of its section.
    QCOMPARE(TStationTemporaire::lireTexte(station.fichierUtilisateur()),
             kEntete + "[HKEY_LOCAL_MACHINE\\Software\\Autre]\r\n\"Cle\"=\"garde\"\r\n\r\n"
                       "[HKCU\\Software\\Corvenna\\Taravel\\Cnx]\r\n"
                       "\"Bin\"=hex:00,ff,10\r\n"
                       "\"Multi\"=hex(7):41,00,00,00,00,00\r\n"
                       "\"Vide\"=hex(0):\r\n"
                       "\"Ancien\"=-\r\n"
                       "\"Nouveau\"=\"1\"\r\n\r\n"
                       "[-HKEY_CLASSES_ROOT\\.tav]\r\n\r\n");
}

void TestRegistre::remplacementGardeLaCasse() {
    TStationTemporaire station;
    // The key holds the same value name twice, differing only in case.
    station.ecrireReg(Ruche::Utilisateur,
                      "[HKEY_CURRENT_USER\\SOFTWARE\\Corvenna\\Taravel]\n"
                      "\"CnxRegMode\"=\"texte\"\n\"b\"=\"2\"\n"
                      "\"cnxregmode\"=\"doublon\"\n",
                      Encodage::Cp1252);
    // Writing under a third spelling replaces the first match in place, keeping the CnxRegMode
    // spelling and changing the type to dword. The later duplicate is removed from the file.
    station.registre().ecrireEntier(Ruche::Utilisateur, kTaravel, "CNXREGMODE", 1);
    QCOMPARE(TStationTemporaire::lireTexte(station.fichierUtilisateur()),
             kEntete + "[HKEY_CURRENT_USER\\SOFTWARE\\Corvenna\\Taravel]\r\n"
                       "\"CnxRegMode\"=dword:00000001\r\n\"b\"=\"2\"\r\n\r\n");
}

// A value written after a deletion of its key lands where it takes effect.
void TestRegistre::ecritureApresSuppression() {
    TStationTemporaire station;
    // B is set and then its parent A is deleted later in the file.
    station.ecrireReg(Ruche::Utilisateur, "[HKCU\\Software\\A\\B]\n\"x\"=\"1\"\n"
                                          "[-HKCU\\Software\\A]\n");
    TRegistreFichiers& reg = station.registre();
    // The deletion removes B; Software has no section but is still reported to exist.
    QVERIFY(!reg.cleExiste(Ruche::Utilisateur, "Software\\A\\B"));
    QVERIFY(reg.cleExiste(Ruche::Utilisateur, "Software"));
    // Setting x in the earlier B section would leave it removed by the later deletion, so the
    // write must take effect after that deletion.
    reg.ecrireChaine(Ruche::Utilisateur, "Software\\A\\B", "x", "2");
    QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A\\B", "x"), QStringLiteral("2"));
    // The value goes into a new section after the deletion line, using the full HKEY_CURRENT_USER
    // root name.
    QVERIFY(TStationTemporaire::lireTexte(station.fichierUtilisateur())
                .endsWith("[-HKCU\\Software\\A]\r\n\r\n"
                          "[HKEY_CURRENT_USER\\Software\\A\\B]\r\n\"x\"=\"2\"\r\n\r\n"));
}

// A text the file cannot carry as a quoted string goes out as hex(1) and reads back the same.
void TestRegistre::texteNonRepresentable() {
    TStationTemporaire station;
    // A Cp1252 hive cannot hold Ω, and a quoted string cannot hold the CR LF inside the text.
    station.ecrireReg(Ruche::Utilisateur, "[HKCU\\Software\\A]\n", Encodage::Cp1252);
    const QString texte = QStringLiteral("ligne 1\r\nΩ ligne 2");
    station.registre().ecrireChaine(Ruche::Utilisateur, "Software\\A", "Note", texte);
    TRegistreFichiers relu(station.fichierUtilisateur(), station.fichierLocal());
    QCOMPARE(relu.lireChaine(Ruche::Utilisateur, "Software\\A", "Note"), texte);
    // hex(1) holds the text as little-endian UTF-16; 6c,00,69,00 are the first two letters, "li".
    QVERIFY(TStationTemporaire::lireTexte(station.fichierUtilisateur())
                .contains("\"Note\"=hex(1):6c,00,69,00"));
    // The file keeps its non-UTF-16 encoding: no UTF-16 byte-order mark was added.
    QVERIFY(!TStationTemporaire::lireFichier(station.fichierUtilisateur()).startsWith("\xFF\xFE"));
}

// Builds a document directly and round-trips it through FichierReg::serialiser and
// FichierReg::analyser, without going through a hive file.
void TestRegistre::lignesHexadecimalesLongues() {
    FichierReg::Document doc;
    FichierReg::Section s;
    s.chemin = QStringLiteral("HKEY_CURRENT_USER\\Software\\A");
    FichierReg::Valeur v;
    v.nom = QStringLiteral("Données");
    v.type = FichierReg::Type::Hex;
    v.typeHex = 3;
    // char(i * 7) wraps past 127, so the 100 bytes cover a wide spread of values.
    for (int i = 0; i < 100; ++i)
        v.octets.append(char(i * 7));
    s.valeurs.append(v);
    doc.sections.append(s);
    // serialiser output starts with two bytes that mid(2) skips before the rest is decoded as
    // little-endian UTF-16.
    const QByteArray octets = FichierReg::serialiser(doc);
    QStringDecoder utf16(QStringDecoder::Utf16LE);
    const QString texte = utf16.decode(octets.mid(2));
    const QStringList lignes = texte.split("\r\n");
    // 100 bytes at three characters each cannot fit on one line, so the value must be split with
    // continuation lines.
    QVERIFY(lignes.size() > 6);
    for (const QString& l : lignes)
        QVERIFY2(l.size() <= 80, qPrintable(l));
    // The second argument appears to be the file name used in parse error messages.
    const FichierReg::Document relu = FichierReg::analyser(octets, "x.reg");
    QCOMPARE(relu.sections.size(), 1);
    // The bytes and the hex type number 3 survive the split lines unchanged.
    QCOMPARE(relu.sections.at(0).valeurs.at(0).octets, v.octets);
    QCOMPARE(relu.sections.at(0).valeurs.at(0).typeHex, 3);
}

void TestRegistre::changementExterieurRelu() {
    TStationTemporaire station;
    station.ecrireReg(Ruche::Utilisateur, "[HKCU\\Software\\A]\n\"x\"=\"1\"\n");
    TRegistreFichiers& reg = station.registre();
    // The first read caches the hive; the rewrite that follows must still be noticed.
    QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A", "x"), QStringLiteral("1"));
    station.ecrireReg(Ruche::Utilisateur, "[HKCU\\Software\\A]\n\"x\"=\"22\"\n");
    QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A", "x"), QStringLiteral("22"));
    // Once the file is deleted, the cached value must not be served.
    QFile::remove(station.fichierUtilisateur());
    QVERIFY(!reg.valeurExiste(Ruche::Utilisateur, "Software\\A", "x"));
    // A hive written long ago, then rewritten in place with the same size and its old date.
    station.ecrireReg(Ruche::Utilisateur, "[HKCU\\Software\\A]\n\"x\"=\"3\"\n", Encodage::Cp1252);
    QFile f(station.fichierUtilisateur());
    // The file is opened for writing so that its modification time can be pushed an hour back.
    QVERIFY(f.open(QIODevice::ReadWrite));
    const QDateTime ilYaUneHeure = QDateTime::currentDateTime().addSecs(-3600);
    QVERIFY(f.setFileTime(ilYaUneHeure, QFileDevice::FileModificationTime));
    QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A", "x"), QStringLiteral("3"));
    // lastIndexOf finds the quoted 3 and +1 steps onto the digit itself. Writing "4" there keeps
    // the size, and the date is then set back to the old time.
    QVERIFY(f.seek(f.readAll().lastIndexOf("\"3\"") + 1));
    QCOMPARE(f.write("4"), 1);
    QVERIFY(f.flush());
    QVERIFY(f.setFileTime(ilYaUneHeure, QFileDevice::FileModificationTime));
    // Size and modification time both match the earlier read, so the change must be found by some
    // other means.
    QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A", "x"), QStringLiteral("4"));
    // Inside a group of reads, the program's own write is read back at once.
    {
        // Inside the TLectureGroupee scope, reads happen under the group's control, yet the
        // group's own write must be visible immediately.
        const TLectureGroupee groupe(reg, station.profils());
        QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A", "x"), QStringLiteral("4"));
        reg.ecrireChaine(Ruche::Utilisateur, "Software\\A", "x", "5");
        QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A", "x"), QStringLiteral("5"));
    }
    // A write inside a group starts from the hive as it is now: the value another program
    // added meanwhile is kept.
    QFile ancien(station.fichierUtilisateur());
    QVERIFY(ancien.open(QIODevice::ReadWrite));
    QVERIFY(ancien.setFileTime(ilYaUneHeure, QFileDevice::FileModificationTime));
    ancien.close();
    const TLectureGroupee groupe(reg, station.profils());
    QCOMPARE(reg.lireChaine(Ruche::Utilisateur, "Software\\A", "x"), QStringLiteral("5"));
    // Another program rewrites the hive after the group read it, adding y.
    station.ecrireReg(Ruche::Utilisateur, "[HKCU\\Software\\A]\n\"x\"=\"5\"\n\"y\"=\"autre\"\n",
                      Encodage::Cp1252);
    // The write starts from the file on disk, not from the group's copy, so y survives and z is
    // added.
    reg.ecrireChaine(Ruche::Utilisateur, "Software\\A", "z", "6");
    // A fresh instance checks the file on disk, not the group's view of it.
    TRegistreFichiers relu(station.fichierUtilisateur(), station.fichierLocal());
    QCOMPARE(relu.lireChaine(Ruche::Utilisateur, "Software\\A", "y"), QStringLiteral("autre"));
    QCOMPARE(relu.lireChaine(Ruche::Utilisateur, "Software\\A", "z"), QStringLiteral("6"));
}

void TestRegistre::ecritureImpossible() {
    TStationTemporaire station;
    // The hive's place is taken by a folder.
    QDir().mkpath(station.fichierUtilisateur());
    TRegistreFichiers& reg = station.registre();
    QCOMPARE(erreurDe([&] { reg.valeurExiste(Ruche::Utilisateur, "Software", "x"); }),
             QStringLiteral("Le fichier de registre %1 ne peut pas être lu : c'est un dossier.")
                 .arg(station.fichierUtilisateur()));
    // The hive's folder cannot be made: a file stands in its way.
    TStationTemporaire::ecrireFichier(station.chemin("bloque"), "x");
    TRegistreFichiers bloque(station.chemin("bloque/user.reg"), QString());
    QCOMPARE(erreurDe([&] { bloque.ecrireEntier(Ruche::Utilisateur, "Software", "x", 1); }),
             QStringLiteral("Impossible de créer le dossier %1 du fichier de registre.")
                 .arg(station.chemin("bloque")));
    // A value name containing a newline cannot be written to a .reg line and is refused, with the
    // name quoted in the message.
    QCOMPARE(erreurDe([&] { reg.ecrireEntier(Ruche::Utilisateur, "Software", "a\nb", 1); }),
             QStringLiteral("Le nom de valeur « a\nb » n'est pas valide."));
}

// Runs every private slot without creating a GUI application; the .moc include supplies the
// Q_OBJECT code for the class declared in this file.
QTEST_GUILESS_MAIN(TestRegistre)
#include "tst_registre.moc"
