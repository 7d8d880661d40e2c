// Random and mutated files fed to the .reg and .ini readers: no crash, and either a result or
// the French error; what is read back after a write is what was written.
#include "core/Erreur.h"
#include "platform/FichierIni.h"
#include "platform/FichierReg.h"
#include "support/StationTemporaire.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QTest>

#include <algorithm>

using Encodage = TStationTemporaire::Encodage;

namespace {

// Number of generated cases for each in-memory parser test; the tests that go through files use
// the smaller kCasSurFichiers, since each of their cases writes a file.
const int kCas = 3000;
const int kCasSurFichiers = 300;

// Valid hives that mutation starts from: string and dword values, a default value written with @,
// hex data continued over two lines, hex(2) data, a key deletion with [-, a value deletion with
// =-, an abbreviated hive name, the REGEDIT4 header and a comment line, so that small changes land
// near many kinds of syntax.
const QStringList kRegValides = {
    QStringLiteral("Windows Registry Editor Version 5.00\n\n"
                   "[HKEY_CURRENT_USER\\Software\\Corvenna\\Taravel\\Cnx]\n"
                   "\"Serveur\"=\"srv\\\\01\"\n\"Port\"=dword:00000bea\n@=\"Salvío\"\n"
                   "\"Bin\"=hex:00,01,02,\\\n  03,04\n\"Exp\"=hex(2):41,00,00,00\n\n"
                   "[-HKEY_LOCAL_MACHINE\\Software\\Vieux]\n\n"
                   "[HKCU\\Software\\Corvenna\\Taravel\\Chemins]\n\"Modeles\"=-\n"),
    QStringLiteral("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\A]\n\"x\"=\"1\"\n; note\n"),
};

// Valid profiles that mutation starts from: comments, blanks around =, values in double and single
// quotes, a line without =, keys that start with a dot, an empty value and a section written in
// lower case.
const QStringList kIniValides = {
    QStringLiteral("; poste\n[CNX]\nServeur = srv01\nPort=3050\nBase=\"C:\\base.fdb\"\n\n"
                   "[CHEMINS]\nModeles='M:\\modèles'\nligne\n[MRU]\nDernier=Dupont\n"),
    QStringLiteral("[GEDASSO]\n.pdf=evince\n.doc=\n[cnx]\nA=1\n"),
};

// Pieces that mutation case 1 inserts: the syntax characters of both formats, the three line ends,
// a NUL byte, the prefixes of typed registry values, and some non-ASCII byte sequences.
const QList<QByteArray> kFragments = {
    "[",
    "]",
    "\"",
    "\\",
    "=",
    "@",
    "-",
    ";",
    ",",
    "\r\n",
    "\n",
    "\r",
    QByteArray(1, '\0'),
    "hex(",
    "hex:",
    "dword:",
    "\xFF\xFE",
    "\xEF\xBB\xBF",
    "[-",
    "HKCU\\",
    "ff,",
    "\xD8",
    "'",
};

// Wraps one seeded QRandomGenerator, so a test with a fixed seed replays exactly the same cases;
// casIni also draws from the same generator, so its section and key choices are part of that
// sequence.
class Generateur {
public:
    explicit Generateur(quint32 graine) : m_aleatoire(graine) {}

    // QRandomGenerator::bounded excludes its upper bound, hence the +1: entre(0, 5) returns 0 to 5
    // inclusive, which feeds the six branches of muter.
    int entre(int min, int max) { return int(m_aleatoire.bounded(min, max + 1)); }

    QByteArray octetsAleatoires() {
        // The length is 0 to 300, so an empty input is among the possible cases.
        QByteArray o(entre(0, 300), '\0');
        for (char& c : o)
            c = char(entre(0, 255));
        return o;
    }

    // Flips, inserts, removes, repeats and cuts bytes of a valid file.
    QByteArray muter(QByteArray o, int n) {
        // The loop stops early once the array is empty, because a position needs at least one
        // byte; n is an upper bound on the changes, not an exact count.
        for (int i = 0; i < n && !o.isEmpty(); ++i) {
            // p lies in 0..size-1, so every operation below has a valid position.
            const int p = entre(0, int(o.size()) - 1);
            switch (entre(0, 5)) {
            case 0:
                // Overwrites one byte in place; the size is unchanged.
                o[p] = char(entre(0, 255));
                break;
            case 1:
                // Inserts one of kFragments at p, to put syntax in unexpected places.
                o.insert(p, kFragments.at(entre(0, int(kFragments.size()) - 1)));
                break;
            case 2:
                // Removes 1 to 20 bytes from p; when that runs past the end, the array is cut at
                // p.
                o.remove(p, entre(1, 20));
                break;
            case 3:
                // Copies up to 40 bytes from a random position (mid stops at the end) and inserts
                // them at p, which repeats parts of lines, sections or values.
                o.insert(p, o.mid(entre(0, int(o.size()) - 1), entre(1, 40)));
                break;
            case 4:
                // Cuts off everything from p; with p = 0 the array becomes empty, which ends the
                // loop.
                o.truncate(p);
                break;
            default:
                // The default branch (value 5) inserts one random byte.
                o.insert(p, char(entre(0, 255)));
            }
        }
        return o;
    }

    // Every fourth case (i = 0, 4, 8…) is pure random bytes; every other case takes a valid text,
    // encodes it and mutates it. Odd i gets one change and the rest get 2 to 6, so i = 1 gets one
    // change, i = 2 several, i = 3 one.
    QByteArray cas(int i, const QStringList& valides) {
        if (i % 4 == 0)
            return octetsAleatoires();
        const QString texte = valides.at(entre(0, int(valides.size()) - 1));
        // One change in two cases leaves many files readable; several changes reach deeper.
        const int n = i % 2 ? 1 : entre(2, 6);
        // The encoding is chosen by casting 0, 1 or 2 to Encodage, so the same text is mutated at
        // the byte level in more than one encoding.
        return muter(TStationTemporaire::encoder(texte, Encodage(entre(0, 2))), n);
    }

private:
    QRandomGenerator m_aleatoire;
};

// The error of a malformed hive names the file and a line.
void verifierErreurReg(const EPlateforme& e, const QString& fichier) {
    // Static, so the pattern is compiled once for all cases; it is anchored at both ends, so the
    // whole message must follow the form: file name, line number in parentheses, then a non-empty
    // reason ending with a period.
    static const QRegularExpression motif(
        QStringLiteral("^Le fichier de registre (.*) est illisible \\(ligne ([0-9]+)\\) : .+\\.$"));
    const QRegularExpressionMatch m = motif.match(e.message());
    QVERIFY2(m.hasMatch(), qPrintable(e.message()));
    // The captured name must be exactly the name given to the reader, with nothing added.
    QCOMPARE(m.captured(1), fichier);
    // Line numbers count from 1; a 0 would fail here.
    QVERIFY(m.captured(2).toInt() >= 1);
}

// Each case ends in exactly one of two ways: the bytes parse, and writing, parsing and writing
// again gives the same bytes, counted in lus; or EPlateforme is raised in the expected form. Any
// other exception escapes and fails the test.
void casReg(const QByteArray& octets, int& lus) {
    try {
        const FichierReg::Document doc = FichierReg::analyser(octets, "fuzz.reg");
        const QByteArray ecrit = FichierReg::serialiser(doc);
        // Two serialisations are compared rather than the input, so the input bytes need not
        // survive, only the written form must be stable. A failed QCOMPARE returns from casReg
        // before ++lus.
        QCOMPARE(FichierReg::serialiser(FichierReg::analyser(ecrit, "fuzz.reg")), ecrit);
        ++lus;
    } catch (const EPlateforme& e) {
        verifierErreurReg(e, "fuzz.reg");
    }
}

void casRegSurFichier(const TStationTemporaire& station, const QByteArray& octets,
                      const QString& valeur) {
    // The key is one of the keys in the first of kRegValides, so lightly mutated files often still
    // hold the value being read.
    const QString cle = QStringLiteral("Software\\Corvenna\\Taravel\\Cnx");
    // Each case overwrites the user hive file with its bytes before a new TRegistreFichiers opens
    // it.
    TStationTemporaire::ecrireFichier(station.fichierUtilisateur(), octets);
    TRegistreFichiers reg(station.fichierUtilisateur(), station.fichierLocal());
    try {
        // lireChaine is called only when the value exists.
        if (reg.valeurExiste(Ruche::Utilisateur, cle, "Serveur"))
            reg.lireChaine(Ruche::Utilisateur, cle, "Serveur");
    } catch (const EPlateforme& e) {
        // A value that exists but has another type raises an error mentioning "type attendu"; only
        // the other errors must follow the parse-error form.
        if (!e.message().contains(QStringLiteral("type attendu")))
            verifierErreurReg(e, station.fichierUtilisateur());
    }
    try {
        reg.ecrireChaine(Ruche::Utilisateur, cle, "Serveur", valeur);
        // A second object reads the files again, so the check covers what reached the disk; the
        // name is asked in lower case, so the value name must be matched without regard to case.
        TRegistreFichiers relu(station.fichierUtilisateur(), station.fichierLocal());
        QCOMPARE(relu.lireChaine(Ruche::Utilisateur, cle, "serveur"), valeur);
    } catch (const EPlateforme& e) {
        verifierErreurReg(e, station.fichierUtilisateur());
        // A refused write must leave the file byte for byte as the case wrote it.
        QCOMPARE(TStationTemporaire::lireFichier(station.fichierUtilisateur()), octets);
    }
}

// Windows-1252 bytes that also form UTF-8 (not plain ASCII) are read back as UTF-8.
bool relueCommeUtf8(const FichierIni::Contenu& c, const QByteArray& octets) {
    // Only Windows-1252 content with at least one byte of 0x80 or more matters: pure ASCII reads
    // the same in every encoding.
    if (c.encodage != FichierIni::Encodage::Cp1252 ||
        std::all_of(octets.begin(), octets.end(), [](char o) { return uchar(o) < 0x80; }))
        return false;
    // The whole array is decoded and the result discarded; only whether the bytes form valid UTF-8
    // is kept.
    QStringDecoder d(QStringDecoder::Utf8);
    d.decode(octets);
    return !d.hasError();
}

void casIni(Generateur& g, const QByteArray& octets) {
    // decoder does not raise on any bytes; files it marks as not valid text are skipped.
    FichierIni::Contenu c = FichierIni::decoder(octets);
    if (!c.texteValide)
        return; // a text the platform does not write back
    QStringList sections = FichierIni::sections(c);
    // Adding a name that does not exist lets the random choice test both replacing a value and
    // adding a section or key.
    sections.append(QStringLiteral("NOUVELLE"));
    const QString section = sections.at(g.entre(0, int(sections.size()) - 1));
    QStringList cles = FichierIni::cles(c, section);
    cles.append(QStringLiteral("Nouvelle"));
    const QString cle = cles.at(g.entre(0, int(cles.size()) - 1));
    // Sections with ] or blank names are skipped after the choice, so the generator sequence is
    // the same either way.
    if (section.contains(QLatin1Char(']')) || section.trimmed().isEmpty())
        return; // a name the write refuses
    // Snapshot of every value before the write, keyed by lower-cased names because lookups ignore
    // case; keys that differ only in case become one entry holding what lire returns for them.
    QMap<QPair<QString, QString>, QString> avant;
    for (const QString& s : FichierIni::sections(c))
        for (const QString& k : FichierIni::cles(c, s))
            FichierIni::lire(c, s, k, avant[{s.toLower(), k.toLower()}]);
    // A non-ASCII value so that the write also goes through the encoding.
    FichierIni::ecrire(c, section, cle, QStringLiteral("écrit"));
    const QByteArray ecrit = FichierIni::encoder(c);
    // Skipped when the encoded bytes would be read back as UTF-8, which would change the decoded
    // values.
    if (relueCommeUtf8(c, ecrit))
        return;
    const FichierIni::Contenu relu = FichierIni::decoder(ecrit);
    QString valeur;
    QVERIFY(FichierIni::lire(relu, section, cle, valeur));
    QCOMPARE(valeur, QStringLiteral("écrit"));
    // Every pair other than the one written must read back unchanged; the written pair is
    // recognised by comparing lower-cased names.
    for (auto it = avant.constBegin(); it != avant.constEnd(); ++it) {
        if (it.key() == qMakePair(section.toLower(), cle.toLower()))
            continue;
        QString v;
        QVERIFY(FichierIni::lire(relu, it.key().first, it.key().second, v));
        QCOMPARE(v, it.value());
    }
}

void casIniSurFichier(TStationTemporaire& station, const QByteArray& octets) {
    // The simple file name is resolved by the profile object, and cheminComplet gives the path to
    // fill with the case's bytes.
    TProfilPriveFichiers& p = station.profils();
    const QString chemin = p.cheminComplet("taravel.ini");
    TStationTemporaire::ecrireFichier(chemin, octets);
    // The read must not raise on any content; its value is not checked, and an exception here
    // would escape and fail the test.
    p.lire("taravel.ini", "CNX", "Serveur", QString());
    try {
        p.ecrire("taravel.ini", "CNX", "Serveur", "srv02");
        // Read back with names in other case, through the same profile object.
        QCOMPARE(p.lire("taravel.ini", "cnx", "serveur", QString()), QStringLiteral("srv02"));
    } catch (const EPlateforme& e) {
        // The only accepted refusal is the one for incorrect text, and the file must then be
        // untouched.
        QCOMPARE(e.message(),
                 QStringLiteral("Le fichier %1 contient un texte incorrect ; il n'est pas modifié.")
                     .arg(chemin));
        QCOMPARE(TStationTemporaire::lireFichier(chemin), octets);
    }
}

// Names the failing case so that it can be replayed.
bool echec(int i, const QByteArray& octets) {
    // A failed QCOMPARE or QVERIFY only returns from the helper that holds it, so each loop asks
    // after every case whether the test has failed and stops there.
    if (!QTest::currentTestFailed())
        return false;
    // Prints the case index and its bytes in hex, enough to rebuild the failing input.
    qWarning("Cas %d : %s", i, octets.toHex().constData());
    return true;
}

} // namespace

class TestFuzzPlateforme : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void analyseReg();
    void registreSurFichiers();
    void analyseIni();
    void profilsSurFichiers();
};

// What is read, written and read again gives the same file.
void TestFuzzPlateforme::analyseReg() {
    // Fixed seed: every run generates the same 3000 cases.
    Generateur g(20240315);
    int lus = 0;
    for (int i = 0; i < kCas; ++i) {
        const QByteArray octets = g.cas(i, kRegValides);
        casReg(octets, lus);
        if (echec(i, octets))
            return;
    }
    // Both outcomes occur, or the generator tests little.
    QVERIFY(lus > kCas / 20);
    QVERIFY(lus < kCas - kCas / 20);
}

void TestFuzzPlateforme::registreSurFichiers() {
    // One station serves all cases; each case overwrites the user hive, while the local hive file
    // is kept.
    Generateur g(7);
    TStationTemporaire station;
    for (int i = 0; i < kCasSurFichiers; ++i) {
        const QByteArray octets = g.cas(i, kRegValides);
        // The value holds the case index and non-ASCII characters, so each write differs from the
        // previous one and goes through the encoding.
        casRegSurFichier(station, octets, QStringLiteral("v%1 «é»").arg(i));
        if (echec(i, octets))
            return;
    }
}

// Reading never fails on content; a write changes the one value and no other.
void TestFuzzPlateforme::analyseIni() {
    // The same generator makes the bytes and the section and key choices in casIni.
    Generateur g(99);
    for (int i = 0; i < kCas; ++i) {
        const QByteArray octets = g.cas(i, kIniValides);
        casIni(g, octets);
        if (echec(i, octets))
            return;
    }
}

void TestFuzzPlateforme::profilsSurFichiers() {
    Generateur g(1234);
    // One station for all cases; each case overwrites taravel.ini in its Windows folder.
    TStationTemporaire station;
    for (int i = 0; i < kCasSurFichiers; ++i) {
        const QByteArray octets = g.cas(i, kIniValides);
        casIniSurFichier(station, octets);
        if (echec(i, octets))
            return;
    }
}

QTEST_GUILESS_MAIN(TestFuzzPlateforme)
#include "tst_fuzzplateforme.moc"
