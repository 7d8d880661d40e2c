/*
 * Checks TProfilPriveFichiers, the reader and writer of ini-style profile files, against exact
 * inputs and exact expected outputs. Each test builds a TStationTemporaire, puts given bytes in a
 * file, then calls lire, ecrire, supprimerCle, supprimerSection, sections or cles and compares the
 * returned values or the file's bytes. Data-driven tests pair each _data function with its body
 * through QFETCH. erreurDe turns a raised EPlateforme into its message, so that the French error
 * texts are compared exactly. Covered are name matching without regard to case, trimming, quotes,
 * encoding detection and preservation, refused writes, changes made by other programs between
 * reads, and grouped reads with TLectureGroupee.
 */
#include "core/Erreur.h"
#include "platform/LectureGroupee.h"
#include "support/StationTemporaire.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTest>

#include <cstdio>

using Encodage = TStationTemporaire::Encodage;

namespace {
// Runs f and returns the message of the EPlateforme it raises, or an empty string when it returns
// normally; other exception types propagate.
template <class F> QString erreurDe(F f) {
    try {
        f();
    } catch (const EPlateforme& e) {
        return e.message();
    }
    return QString();
}
} // namespace

class TestProfilPrive : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void lecture_data();
    void lecture();
    void encodages_data();
    void encodages();
    void utf8SansBom_data();
    void utf8SansBom();
    void ecriture_data();
    void ecriture();
    void suppressions_data();
    void suppressions();
    void listes();
    void nomSimpleDansLeDossierWindows();
    void cheminAvecAntislashs();
    void fichierIllisible();
    void changeEntreDeuxLectures_data();
    void changeEntreDeuxLectures();
    void lectureGroupee();
    void ecrituresRefusees_data();
    void ecrituresRefusees();
};

void TestProfilPrive::lecture_data() {
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("attendu");

    // Passed as the default by lecture, so an expected value equal to it means the key was not
    // found.
    const QString d = QStringLiteral("<défaut>");
    QTest::newRow("simple") << "[CNX]\nServeur=srv01\n"
                            << "CNX"
                            << "Serveur"
                            << "srv01";
    // Section and key names match without regard to case.
    QTest::newRow("casse") << "[Cnx]\nSERVEUR=srv01\n"
                           << "cNX"
                           << "serveur"
                           << "srv01";
    // Blanks around the brackets, the section name, the key and the = are dropped; the blank
    // inside the value stays.
    QTest::newRow("blancs") << "  [ CNX ]  \n\t Serveur \t=  srv 01  \n"
                            << "CNX"
                            << "Serveur"
                            << "srv 01";
    // A matching pair of surrounding quotes is removed and the blanks inside it are kept.
    QTest::newRow("guillemets") << "[CNX]\nA=\" x \"\n"
                                << "CNX"
                                << "A"
                                << " x ";
    QTest::newRow("apostrophes") << "[CNX]\nA='x'\n"
                                 << "CNX"
                                 << "A"
                                 << "x";
    // Quotes that do not match are kept as part of the value.
    QTest::newRow("guillemets dépareillés") << "[CNX]\nA='x\"\n"
                                            << "CNX"
                                            << "A"
                                            << "'x\"";
    // A single quote is not a pair and stays.
    QTest::newRow("guillemet seul") << "[CNX]\nA=\"\n"
                                    << "CNX"
                                    << "A"
                                    << "\"";
    QTest::newRow("valeur vide") << "[CNX]\nA=\n"
                                 << "CNX"
                                 << "A"
                                 << "";
    QTest::newRow("clé absente") << "[CNX]\nA=1\n"
                                 << "CNX"
                                 << "B" << d;
    QTest::newRow("section absente") << "[CNX]\nA=1\n"
                                     << "CHEMINS"
                                     << "A" << d;
    // A line starting with ; is a comment, not a key.
    QTest::newRow("commentaire") << "[CNX]\n;A=1\n"
                                 << "CNX"
                                 << "A" << d;
    // A line without = is not a key; the next line is still read.
    QTest::newRow("ligne sans égal") << "[CNX]\nA\nB=2\n"
                                     << "CNX"
                                     << "A" << d;
    // With two keys that differ only in case, the first one is returned.
    QTest::newRow("première l'emporte") << "[CNX]\nA=1\na=2\n"
                                        << "CNX"
                                        << "A"
                                        << "1";
    // A section that appears again, in another case, continues the same section: B from the second
    // block is found under CNX.
    QTest::newRow("section répétée") << "[CNX]\nA=1\n[X]\n[cnx]\nB=2\n"
                                     << "CNX"
                                     << "B"
                                     << "2";
    // A key before any section header belongs to no section.
    QTest::newRow("clé hors section") << "A=1\n[CNX]\n"
                                      << "CNX"
                                      << "A" << d;
    // A ; inside a value does not start a comment.
    QTest::newRow("point-virgule dans la valeur") << "[CNX]\nA=1 ; 2\n"
                                                  << "CNX"
                                                  << "A"
                                                  << "1 ; 2";
    // The line is split at the first =, so the rest of it is the value.
    QTest::newRow("égal dans la valeur") << "[CNX]\nA=b=c\n"
                                         << "CNX"
                                         << "A"
                                         << "b=c";
    // A header without its closing bracket still opens the section.
    QTest::newRow("crochet non fermé") << "[CNX\nA=1\n"
                                       << "CNX"
                                       << "A"
                                       << "1";
    // Matching without regard to case also covers accented letters.
    QTest::newRow("accents") << "[Général]\nProduit=Salvío – 6\n"
                             << "GÉNÉRAL"
                             << "produit"
                             << "Salvío – 6";
    // Lines ending in CR LF and in LF alone can be mixed in one file.
    QTest::newRow("fins de ligne Unix") << "[CNX]\r\nA=1\nB=2\r\n"
                                        << "CNX"
                                        << "B"
                                        << "2";
}

void TestProfilPrive::lecture() {
    QFETCH(QString, texte);
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, attendu);
    TStationTemporaire station;
    const QString fichier = station.chemin("taravel.ini");
    TStationTemporaire::ecrireFichier(fichier,
                                      TStationTemporaire::encoder(texte, Encodage::Cp1252));
    // The full path is passed, so no lookup in the Windows folder happens here.
    QCOMPARE(station.profils().lire(fichier, section, cle, "<défaut>"), attendu);
}

void TestProfilPrive::encodages_data() {
    QTest::addColumn<int>("encodage");
    QTest::newRow("Windows-1252") << int(Encodage::Cp1252);
    QTest::newRow("UTF-16") << int(Encodage::Utf16);
    QTest::newRow("UTF-8") << int(Encodage::Utf8);
}

void TestProfilPrive::encodages() {
    QFETCH(int, encodage);
    TStationTemporaire station;
    const QString fichier = station.chemin("taravel.ini");
    const QByteArray avant =
        TStationTemporaire::encoder("[CNX]\nProduit=Salvío\n", Encodage(encodage));
    TStationTemporaire::ecrireFichier(fichier, avant);
    // Lower-case names, so detection of the encoding and matching without regard to case are
    // checked together.
    QCOMPARE(station.profils().lire(fichier, "cnx", "produit", QString()),
             QStringLiteral("Salvío"));
    // The added key must keep the file's encoding: the expected bytes come from the same encoder
    // with the same Encodage.
    station.profils().ecrire(fichier, "CNX", "Ville", "Évry");
    QCOMPARE(
        TStationTemporaire::lireFichier(fichier),
        TStationTemporaire::encoder("[CNX]\nProduit=Salvío\nVille=Évry\n", Encodage(encodage)));
}

// A file saved in UTF-8 without a byte order mark is read as UTF-8 and written back in
// Windows-1252; one whose text the code page cannot hold is not rewritten.
void TestProfilPrive::utf8SansBom_data() {
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<QString>("lu");
    QTest::addColumn<QByteArray>("apres"); // empty: the write is refused
    // UTF-8 without a mark: the read gives the accented text, and the rewrite stores the whole
    // file in Windows-1252, the accented letter then taking one byte.
    QTest::newRow("UTF-8 sans BOM")
        << QByteArray("[CHEMINS]\r\nModele=C:\\mod\xC3\xA8les\r\n") << QStringLiteral("C:\\modèles")
        << QByteArray("[CHEMINS]\r\nModele=C:\\mod\xE8les\r\n"
                      "Ville=\xC9vry\r\n");
    // The same text already in Windows-1252 reads and rewrites identically.
    QTest::newRow("Windows-1252") << QByteArray("[CHEMINS]\r\nModele=C:\\mod\xE8les\r\n")
                                  << QStringLiteral("C:\\modèles")
                                  << QByteArray("[CHEMINS]\r\nModele=C:\\mod\xE8les\r\n"
                                                "Ville=\xC9vry\r\n");
    // Bytes that do not form complete UTF-8 are read as Windows-1252, giving the single character
    // expected, and the file stays in that code page.
    QTest::newRow("Windows-1252 qui ressemble à de l'UTF-8 incomplet")
        << QByteArray("[CHEMINS]\r\nModele=\xC3\r\n") << QStringLiteral("Ã")
        << QByteArray("[CHEMINS]\r\nModele=\xC3\r\nVille=\xC9vry\r\n");
    // Valid UTF-8 whose text has a character outside Windows-1252: the read works, the write is
    // refused.
    QTest::newRow("UTF-8 hors de la page de code")
        << QByteArray("[CHEMINS]\r\nModele=\xCE\xA9\r\n") << QStringLiteral("Ω") << QByteArray();
}

void TestProfilPrive::utf8SansBom() {
    QFETCH(QByteArray, avant);
    QFETCH(QString, lu);
    QFETCH(QByteArray, apres);
    TStationTemporaire station;
    const QString fichier = station.chemin("taravel.ini");
    TStationTemporaire::ecrireFichier(fichier, avant);
    // Names in other case, as in lecture.
    QCOMPARE(station.profils().lire(fichier, "Chemins", "modele", QString()), lu);
    const QString erreur =
        erreurDe([&] { station.profils().ecrire(fichier, "CHEMINS", "Ville", "Évry"); });
    // An empty apres marks the refused row: the message must be the one for incorrect text and the
    // bytes unchanged.
    if (apres.isEmpty()) {
        QCOMPARE(erreur, QStringLiteral("Le fichier %1 contient un texte incorrect ; il n'est pas "
                                        "modifié.")
                             .arg(fichier));
        QCOMPARE(TStationTemporaire::lireFichier(fichier), avant);
    } else {
        QCOMPARE(erreur, QString());
        QCOMPARE(TStationTemporaire::lireFichier(fichier), apres);
    }
}

void TestProfilPrive::ecriture_data() {
    QTest::addColumn<QString>("avant");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("valeur");
    QTest::addColumn<QString>("apres");

    // A file with a leading comment, blanks and a trailing comment on a key line, a line with no
    // =, and a blank line before the next section, so each row checks which lines are kept as they
    // are.
    const QString base = QStringLiteral("; paramètres du cabinet\n"
                                        "[CNX]\n"
                                        "Serveur = srv01 ; principal\n"
                                        "ligne inconnue\n"
                                        "Port=3050\n"
                                        "\n"
                                        "[CHEMINS]\n"
                                        "Modeles=M:\\modeles\n");
    // The replaced line is rewritten as Serveur=srv02: the file's spelling of the key is kept, not
    // the SERVEUR given, while the blanks and the "; principal" comment of that line are lost;
    // every other line is unchanged.
    QTest::newRow("remplacement en place")
        << base << "cnx"
        << "SERVEUR"
        << "srv02"
        << "; paramètres du cabinet\n[CNX]\nServeur=srv02\nligne inconnue\nPort=3050\n\n"
           "[CHEMINS]\nModeles=M:\\modeles\n";
    // A new key goes after the section's last line that is not blank, before the blank line that
    // separates it from the next section.
    QTest::newRow("clé ajoutée en fin de section")
        << base << "CNX"
        << "Base"
        << "C:\\base.fdb"
        << "; paramètres du cabinet\n[CNX]\nServeur = srv01 ; principal\nligne inconnue\n"
           "Port=3050\nBase=C:\\base.fdb\n\n[CHEMINS]\nModeles=M:\\modeles\n";
    // In the last section the new key goes at the end of the file.
    QTest::newRow("clé ajoutée à la dernière section")
        << base << "Chemins"
        << "Lettres"
        << "L:"
        << "; paramètres du cabinet\n[CNX]\nServeur = srv01 ; principal\nligne inconnue\n"
           "Port=3050\n\n[CHEMINS]\nModeles=M:\\modeles\nLettres=L:\n";
    // A new section goes at the end, after one blank line.
    QTest::newRow("section ajoutée") << base << "MRU"
                                     << "Dernier"
                                     << "Dupont" << base + "\n[MRU]\nDernier=Dupont\n";
    // An empty avant means no file is written, so this row writes to a missing file and creates
    // it.
    QTest::newRow("fichier vide") << ""
                                  << "MRU"
                                  << "Dernier"
                                  << "Dupont"
                                  << "[MRU]\nDernier=Dupont\n";
    // In a section with no keys, the key goes right after the header and the blank line is kept.
    QTest::newRow("section vide") << "[MRU]\n\n[X]\n"
                                  << "mru"
                                  << "A"
                                  << "1"
                                  << "[MRU]\nA=1\n\n[X]\n";
    // An empty value is written as A= and reads back as an empty string, not as the default.
    QTest::newRow("valeur vide") << "[MRU]\nA=1\n"
                                 << "MRU"
                                 << "A"
                                 << ""
                                 << "[MRU]\nA=\n";
    // Only the first of two matching keys is replaced; the later one stays.
    QTest::newRow("première occurrence remplacée") << "[MRU]\nA=1\nA=2\n"
                                                   << "MRU"
                                                   << "a"
                                                   << "3"
                                                   << "[MRU]\nA=3\nA=2\n";
    // Names are trimmed before matching, so the existing [MRU] is used rather than a new section.
    QTest::newRow("blancs de la clé et de la section retirés") << "[MRU]\n"
                                                               << " MRU "
                                                               << " A "
                                                               << "1"
                                                               << "[MRU]\nA=1\n";
    // A last line with no line end gets one before the new key.
    QTest::newRow("dernière ligne sans fin") << "[MRU]\nA=1"
                                             << "MRU"
                                             << "B"
                                             << "2"
                                             << "[MRU]\nA=1\nB=2\n";
}

// Every other line stays as it was; lines end with CR LF.
void TestProfilPrive::ecriture() {
    QFETCH(QString, avant);
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, valeur);
    QFETCH(QString, apres);
    TStationTemporaire station;
    const QString fichier = station.chemin("taravel.ini");
    // The missing-file row leaves no file before the write.
    if (!avant.isEmpty())
        TStationTemporaire::ecrireFichier(fichier,
                                          TStationTemporaire::encoder(avant, Encodage::Cp1252));
    station.profils().ecrire(fichier, section, cle, valeur);
    QCOMPARE(TStationTemporaire::lireFichier(fichier),
             TStationTemporaire::encoder(apres, Encodage::Cp1252));
    // The written value must read back through the same object.
    QCOMPARE(station.profils().lire(fichier, section, cle, "<défaut>"), valeur);
}

void TestProfilPrive::suppressions_data() {
    QTest::addColumn<bool>("section");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("apres");
    // CNX appears twice, the second time as [cnx], and key A appears in both blocks, so deletions
    // must cover every occurrence.
    const QString base =
        QStringLiteral("[CNX]\nA=1\n; note\nb=2\nA=3\n\n[GEDASSO]\nA=4\n\n[cnx]\nA=5\n");
    // Deleting key a removes every A line of the section, in both blocks; the comment, b=2, the
    // blank lines and the [cnx] header stay.
    QTest::newRow("clé") << false << "a"
                         << "[CNX]\n; note\nb=2\n\n[GEDASSO]\nA=4\n\n[cnx]\n";
    // An absent key or section leaves the text as it was.
    QTest::newRow("clé absente") << false << "Z" << base;
    // Deleting the section removes both of its blocks and their lines; only the GEDASSO block and
    // its blank line remain.
    QTest::newRow("section") << true << "Cnx"
                             << "[GEDASSO]\nA=4\n\n";
    QTest::newRow("section absente") << true << "MRU" << base;
}

void TestProfilPrive::suppressions() {
    QFETCH(bool, section);
    QFETCH(QString, nom);
    QFETCH(QString, apres);
    TStationTemporaire station;
    const QString fichier = station.chemin("taravel.ini");
    TStationTemporaire::ecrireFichier(
        fichier,
        TStationTemporaire::encoder(
            "[CNX]\nA=1\n; note\nb=2\nA=3\n\n[GEDASSO]\nA=4\n\n[cnx]\nA=5\n", Encodage::Cp1252));
    if (section)
        station.profils().supprimerSection(fichier, nom);
    else
        station.profils().supprimerCle(fichier, "CNX", nom);
    // The expected text is written with LF and turned into CR LF here, since the deleting write
    // ends lines with CR LF; replace changes apres itself, which is not used afterwards.
    QCOMPARE(TStationTemporaire::lireTexte(fichier), apres.replace("\n", "\r\n"));
}

void TestProfilPrive::listes() {
    TStationTemporaire station;
    // K=0 lies outside any section, ;Port is a comment, serveur repeats Serveur in another case,
    // and [cnx] repeats CNX.
    station.ecrireIni("taravel.ini", "K=0\n[CNX]\nServeur=1\n;Port=2\nBase=3\nserveur=4\n"
                                     "[Chemins]\n[cnx]\nPort=5\n");
    TProfilPriveFichiers& p = station.profils();
    // Sections appear once, in the spelling of their first occurrence, and the line before any
    // header adds no section.
    QCOMPARE(p.sections("taravel.ini"), QStringList({"CNX", "Chemins"}));
    // Keys appear once, in their first spelling and file order, with the keys of the repeated
    // block after them; the comment line is not a key.
    QCOMPARE(p.cles("taravel.ini", "Cnx"), QStringList({"Serveur", "Base", "Port"}));
    QCOMPARE(p.cles("taravel.ini", "Chemins"), QStringList());
    // A missing file lists as empty instead of raising.
    QCOMPARE(p.sections("absent.ini"), QStringList());
    // Deleting from a missing file creates nothing.
    p.supprimerCle("absent.ini", "CNX", "A");
    p.supprimerSection("absent.ini", "CNX");
    QVERIFY(!QFile::exists(station.chemin("windows/absent.ini")));
}

void TestProfilPrive::nomSimpleDansLeDossierWindows() {
    TStationTemporaire station;
    TProfilPriveFichiers& p = station.profils();
    // A name without a folder is resolved in the station's Windows folder.
    QCOMPARE(p.cheminComplet("taravel.ini"), station.dossierWindows() + "/taravel.ini");
    // Reading a missing file returns the default and creates nothing.
    QCOMPARE(p.lire("taravel.ini", "CNX", "Serveur", "aucun"), QStringLiteral("aucun"));
    QVERIFY(!QFile::exists(station.dossierWindows() + "/taravel.ini"));
    p.ecrire("taravel.ini", "CNX", "Serveur", "srv01");
    // The write creates the file with CR LF line ends.
    QCOMPARE(TStationTemporaire::lireFichier(station.dossierWindows() + "/taravel.ini"),
             QByteArray("[CNX]\r\nServeur=srv01\r\n"));
    // A Windows folder that does not exist yet is created.
    TProfilPriveFichiers ailleurs(station.chemin("autre/windows"));
    ailleurs.ecrire("x.ini", "A", "b", "c");
    QVERIFY(QFile::exists(station.chemin("autre/windows/x.ini")));
}

// A path written with backslashes is taken with slashes, and the write creates the conf folder
// that does not exist yet.
void TestProfilPrive::cheminAvecAntislashs() {
    TStationTemporaire station;
    TProfilPriveFichiers& p = station.profils();
    const QString windows = station.dossier() + "\\conf\\taravel.ini";
    QCOMPARE(p.cheminComplet(windows), station.dossier() + "/conf/taravel.ini");
    p.ecrire(windows, "CNX", "A", "1");
    QCOMPARE(p.lire(station.dossier() + "/conf/taravel.ini", "CNX", "A", QString()),
             QStringLiteral("1"));
    // A local file whose name holds a backslash is taken as it is.
    const QString local = station.chemin("a\\b.ini");
    // The backslash here is part of the file name; the file is created before cheminComplet is
    // asked for its path.
    TStationTemporaire::ecrireFichier(local, "[X]\r\nY=2\r\n");
    QCOMPARE(p.cheminComplet(local), local);
    QCOMPARE(p.lire(local, "X", "Y", QString()), QStringLiteral("2"));
}

void TestProfilPrive::fichierIllisible() {
    TStationTemporaire station;
    // A folder stands where the file would be.
    QDir().mkpath(station.dossierWindows() + "/taravel.ini");
    TProfilPriveFichiers& p = station.profils();
    const QString message = QStringLiteral("Le fichier %1 ne peut pas être lu : c'est un dossier.")
                                .arg(station.dossierWindows() + "/taravel.ini");
    // Reads, lists, the write and the section deletion all raise the same message naming the full
    // path.
    QCOMPARE(erreurDe([&] { p.lire("taravel.ini", "CNX", "A", QString()); }), message);
    QCOMPARE(erreurDe([&] { p.sections("taravel.ini"); }), message);
    QCOMPARE(erreurDe([&] { p.cles("taravel.ini", "CNX"); }), message);
    QCOMPARE(erreurDe([&] { p.ecrire("taravel.ini", "CNX", "A", "1"); }), message);
    QCOMPARE(erreurDe([&] { p.supprimerSection("taravel.ini", "CNX"); }), message);
}

// Another program changes the file between two reads of this station: the second read sees
// the change, however the file was changed, and whether or not it had been written just
// before the first read.
void TestProfilPrive::changeEntreDeuxLectures_data() {
    QTest::addColumn<QString>("changement");
    QTest::addColumn<bool>("ancien");
    QTest::addColumn<QString>("attendu");
    // Each change is tried once with a file written just now and once with a file dated an hour
    // back.
    for (const bool ancien : {false, true}) {
        const char* age = ancien ? "ancien" : "récent";
        // "même date" also puts the modification time back to an hour ago, so for an old file
        // neither its size nor its date differs from what the first read saw.
        QTest::addRow("%s, réécrit sur place, même taille", age) << "sur place" << ancien << "2";
        QTest::addRow("%s, réécrit sur place, même date", age) << "même date" << ancien << "2";
        QTest::addRow("%s, remplacé par un autre fichier", age) << "remplacé" << ancien << "2";
        QTest::addRow("%s, supprimé", age) << "supprimé" << ancien << "<défaut>";
        QTest::addRow("%s, devenu un dossier", age) << "dossier" << ancien << "erreur";
    }
}

void TestProfilPrive::changeEntreDeuxLectures() {
    QFETCH(QString, changement);
    QFETCH(bool, ancien);
    QFETCH(QString, attendu);
    TStationTemporaire station;
    const QString chemin = station.dossierWindows() + "/taravel.ini";
    // In these bytes, offset 9 is the value of A: [CNX] takes 5 bytes and CR LF 2, then A at 7 and
    // = at 8.
    TStationTemporaire::ecrireFichier(chemin, "[CNX]\r\nA=1\r\n");
    const QDateTime ilYaUneHeure = QDateTime::currentDateTime().addSecs(-3600);
    QFile f(chemin);
    // The date is set back before the first read, so the file looks old when that read happens.
    if (ancien) {
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.setFileTime(ilYaUneHeure, QFileDevice::FileModificationTime));
        f.close();
    }
    TProfilPriveFichiers& p = station.profils();
    // The first read must see the original value before any change.
    QCOMPARE(p.lire("taravel.ini", "CNX", "A", "<défaut>"), QStringLiteral("1"));
    // One byte is overwritten at offset 9, so the file keeps its size and becomes A=2.
    if (changement == "sur place" || changement == "même date") {
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.seek(9));
        QCOMPARE(f.write("2"), 1);
        QVERIFY(f.flush());
        if (changement == "même date")
            QVERIFY(f.setFileTime(ilYaUneHeure, QFileDevice::FileModificationTime));
        f.close();
    } else if (changement == "remplacé") {
        TStationTemporaire::ecrireFichier(chemin + ".nouveau", "[CNX]\r\nA=2\r\n");
        QCOMPARE(std::rename(QFile::encodeName(chemin + ".nouveau").constData(),
                             QFile::encodeName(chemin).constData()),
                 0);
    } else {
        // Deleted; in the folder row, a folder is then made with the same path.
        QVERIFY(QFile::remove(chemin));
        if (changement == "dossier")
            QVERIFY(QDir().mkpath(chemin));
    }
    // After the change to a folder the read must raise the message for a folder.
    if (attendu == "erreur")
        QCOMPARE(
            erreurDe([&] { p.lire("taravel.ini", "CNX", "A", QString()); }),
            QStringLiteral("Le fichier %1 ne peut pas être lu : c'est un dossier.").arg(chemin));
    else
        QCOMPARE(p.lire("taravel.ini", "CNX", "A", "<défaut>"), attendu);
}

// A group of reads sees one version of the file: another program's change shows after the
// group, the program's own writes at once.
void TestProfilPrive::lectureGroupee() {
    TStationTemporaire station;
    const QString chemin = station.dossierWindows() + "/taravel.ini";
    TStationTemporaire::ecrireFichier(chemin, "[CNX]\r\nA=1\r\n");
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::ReadWrite));
    // The date is set back an hour and f stays open, so the change below keeps the size and is
    // made through this handle.
    QVERIFY(f.setFileTime(QDateTime::currentDateTime().addSecs(-3600),
                          QFileDevice::FileModificationTime));
    TProfilPriveFichiers& p = station.profils();
    {
        // The group lasts until the end of this block; it takes the station's registry and the
        // profile object.
        const TLectureGroupee groupe(station.registre(), p);
        QCOMPARE(p.lire("taravel.ini", "CNX", "A", QString()), QStringLiteral("1"));
        // The same one-byte change at offset 9 as in changeEntreDeuxLectures, turning A=1 into
        // A=2.
        QVERIFY(f.seek(9));
        QCOMPARE(f.write("2"), 1);
        QVERIFY(f.flush());
        // Still 1: inside the group the change made by another program is not seen.
        QCOMPARE(p.lire("taravel.ini", "CNX", "A", QString()), QStringLiteral("1"));
    }
    // Once the group has ended the change is seen.
    QCOMPARE(p.lire("taravel.ini", "CNX", "A", QString()), QStringLiteral("2"));
    // A second group, kept to the end of the test.
    const TLectureGroupee groupe(station.registre(), p);
    QCOMPARE(p.lire("taravel.ini", "CNX", "A", QString()), QStringLiteral("2"));
    p.ecrire("taravel.ini", "CNX", "B", "x");
    // The program's own write is seen at once inside the group, both by lire and by cles.
    QCOMPARE(p.lire("taravel.ini", "CNX", "B", QString()), QStringLiteral("x"));
    QCOMPARE(p.cles("taravel.ini", "CNX"), QStringList({"A", "B"}));
}

void TestProfilPrive::ecrituresRefusees_data() {
    QTest::addColumn<QByteArray>("avant");
    QTest::addColumn<QString>("fichier");
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("cle");
    QTest::addColumn<QString>("valeur");
    // Messages that hold %1 get the path filled in by ecrituresRefusees.
    QTest::addColumn<QString>("message"); // %1: the file's path

    const QByteArray cp = "[CNX]\r\nA=1\r\n";
    // Ω has no place in Windows-1252, so the value cannot be stored in this file.
    QTest::newRow("caractère hors Windows-1252")
        << cp << "taravel.ini"
        << "CNX"
        << "A"
        << "Ω"
        << "Le texte « Ω » contient des caractères que le fichier %1 ne peut pas enregistrer.";
    // A line break in the value is refused; the message names the key.
    QTest::newRow("saut de ligne")
        << cp << "taravel.ini"
        << "CNX"
        << "A"
        << "1\n2"
        << "La valeur de la clé A ne peut pas contenir de saut de ligne.";
    // A key holding = is refused.
    QTest::newRow("clé avec égal") << cp << "taravel.ini"
                                   << "CNX"
                                   << "A=B"
                                   << "1"
                                   << "Le nom de clé « A=B » n'est pas valide.";
    // A key that is blank once trimmed is refused; the message quotes the key as given, with its
    // blank.
    QTest::newRow("clé vide") << cp << "taravel.ini"
                              << "CNX"
                              << " "
                              << "1"
                              << "Le nom de clé «   » n'est pas valide.";
    // A section name holding ] is refused.
    QTest::newRow("section avec crochet") << cp << "taravel.ini"
                                          << "C]X"
                                          << "A"
                                          << "1"
                                          << "Le nom de section « C]X » n'est pas valide.";
    // A UTF-8 file with an invalid sequence: reading may work, but the write is refused so that
    // the file is not changed.
    QTest::newRow("UTF-8 incorrect")
        << QByteArray("\xEF\xBB\xBF[CNX]\r\nA=\xC3\x28\r\n") << "taravel.ini"
        << "CNX"
        << "A"
        << "2"
        << "Le fichier %1 contient un texte incorrect ; il n'est pas "
           "modifié.";
    // The length 26 is given because the literal holds NUL bytes, where a constructor from a plain
    // char pointer would stop; the row's file holds half of a surrogate pair.
    QTest::newRow("UTF-16 avec une demi-paire")
        << QByteArray("\xFF\xFE[\0C\0N\0X\0]\0\r\0\n\0A\0=\0\x00\xD8\r\0\n\0", 26) << "taravel.ini"
        << "CNX"
        << "A"
        << "2"
        << "Le fichier %1 contient un texte incorrect ; il n'est pas "
           "modifié.";
    // A file named bloque stands where a folder must be created, so creating bloque/ fails.
    QTest::newRow("dossier impossible") << QByteArray() << "bloque/x.ini"
                                        << "CNX"
                                        << "A"
                                        << "1"
                                        << "Impossible de créer le dossier %1.";
}

// A refused write raises and leaves the file as it was.
void TestProfilPrive::ecrituresRefusees() {
    QFETCH(QByteArray, avant);
    QFETCH(QString, fichier);
    QFETCH(QString, section);
    QFETCH(QString, cle);
    QFETCH(QString, valeur);
    QFETCH(QString, message);
    TStationTemporaire station;
    TProfilPriveFichiers& p = station.profils();
    // A simple name is resolved in the Windows folder; the path is replaced below for the row with
    // a folder.
    QString chemin = p.cheminComplet(fichier);
    // The folder row writes a plain file named bloque, and the message names the bloque path, not
    // the file to write.
    if (fichier.contains('/')) {
        chemin = station.chemin(fichier);
        TStationTemporaire::ecrireFichier(station.chemin("bloque"), "x");
        message = message.arg(station.chemin("bloque"));
    } else {
        TStationTemporaire::ecrireFichier(chemin, avant);
        // Only the rows whose message holds %1 get the path.
        if (message.contains("%1"))
            message = message.arg(chemin);
    }
    QCOMPARE(erreurDe([&] { p.ecrire(chemin, section, cle, valeur); }), message);
    // The folder row has no file before the write, so only the other rows are checked for
    // unchanged bytes.
    if (!avant.isEmpty())
        QCOMPARE(TStationTemporaire::lireFichier(chemin), avant);
}

QTEST_GUILESS_MAIN(TestProfilPrive)
#include "tst_profilprive.moc"
