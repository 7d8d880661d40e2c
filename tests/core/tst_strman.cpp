/*
 * Exercises the string toolkit returned by StrMan and the free helpers for the program's
 * environment, paths, values, dates, RTF, INI entries and files on disk. The platform is replaced
 * by two fakes, a shell and a profile store, which init resets and installs through Plateforme
 * before each test and cleanup removes afterwards. Tests set a fake's fields, call a helper, and
 * then check both its result and the calls the fake recorded in appels. Data-driven tests pair a
 * _data table with a slot that fetches one row at a time. File tests work inside a single
 * QTemporaryDir that lives as long as the test object.
 */
#include "core/Erreur.h"
#include "core/StrMan.h"
#include "platform/Plateforme.h"

#include <QtTest>

#include <sys/xattr.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {
// Shell of a test station: fixed answers, the last calls recorded, optional failures.
class TShellTest : public IShell {
public:
    QString dossierApp = QStringLiteral("/opt/salvio");
    QString dossierTmp = QStringLiteral("/tmp/station");
    QString nom = QStringLiteral("POSTE-ACCUEIL");
    // Empty by default, which callers of cheminUNC see as "no network form", so the local path is
    // kept.
    QString unc;
    // When set, cheminUNC throws after logging, so a failed request still counts as one call.
    bool uncEchoue = false;
    int majeur = 6, mineur = 0, revision = 12, build = 345;
    // The underlying order matters: versionFichier casts its integer column 0, 1, 2 to these three
    // states.
    enum class Version { Presente, Absente, Illisible } version = Version::Presente;
    int windows = 0;
    QString associe;
    // Only cheminUNC, executableAssocie and lancerEnAdministrateur add entries here; the other
    // overrides leave no trace.
    QStringList appels;
    bool lancementEchoue = false;

    QString dossierApplication() override { return dossierApp; }
    QString dossierTemporaire() override { return dossierTmp; }
    QString nomOrdinateur() override { return nom; }
    QString cheminUNC(const QString& chemin) override {
        appels << QStringLiteral("cheminUNC ") + chemin;
        if (uncEchoue)
            throw EPlateforme(QStringLiteral("Réseau indisponible"));
        return unc;
    }
    // The output numbers are written even when the state is Absente; only the return value tells
    // the caller they must not be used, and Illisible throws before any is written.
    bool versionExecutable(int& ma, int& mi, int& re, int& bu) override {
        if (version == Version::Illisible)
            throw EPlateforme(QStringLiteral("Ressource de version illisible"));
        ma = majeur, mi = mineur, re = revision, bu = build;
        return version == Version::Presente;
    }
    int versionWindows() override { return windows; }
    QString executableAssocie(const QString& extension) override {
        appels << QStringLiteral("executableAssocie ") + extension;
        return associe;
    }
    // The file and parameters are logged joined by '|' before any failure is thrown, so a test can
    // check exactly what reached the shell.
    void lancerEnAdministrateur(const QString& fichier, const QString& parametres) override {
        appels << QStringLiteral("runas ") + fichier + QLatin1Char('|') + parametres;
        if (lancementEchoue)
            throw EPlateforme(QStringLiteral("L'opération a été annulée par l'utilisateur."));
    }
    // The remaining shell actions are not exercised here and simply report failure.
    bool ouvrir(const QString&) override { return false; }
    bool lancer(const QString&, const QStringList&) override { return false; }
    bool supprimerFichier(const QString&) override { return false; }
};

// Profile files of a test station: one value per key, reads and writes recorded.
class TProfilsTest : public IProfilPrive {
public:
    // Keyed by cle3, so tests can seed a value with the same helper that lire uses to look it up.
    QMap<QString, QString> valeurs;
    QStringList appels;
    bool illisible = false;

    // Joins file, section and key with '|' into one map key.
    static QString cle3(const QString& f, const QString& s, const QString& c) {
        return f + QLatin1Char('|') + s + QLatin1Char('|') + c;
    }
    // The read is logged before the illisible check, so a failing read still appears in appels; an
    // absent key returns the default d.
    QString lire(const QString& f, const QString& s, const QString& c, const QString& d) override {
        appels << QStringLiteral("lire ") + cle3(f, s, c);
        if (illisible)
            throw EPlateforme(QStringLiteral("Le fichier taravel.ini est illisible."));
        return valeurs.value(cle3(f, s, c), d);
    }
    // Logs "file|section|key=value" and stores the value, so a later lire returns what was
    // written.
    void ecrire(const QString& f, const QString& s, const QString& c, const QString& v) override {
        appels << QStringLiteral("ecrire ") + cle3(f, s, c) + QLatin1Char('=') + v;
        valeurs[cle3(f, s, c)] = v;
    }
    void supprimerCle(const QString&, const QString&, const QString&) override {}
    void supprimerSection(const QString&, const QString&) override {}
    QStringList sections(const QString&) override { return {}; }
    QStringList cles(const QString&, const QString&) override { return {}; }
    QString cheminComplet(const QString& f) const override { return f; }
};

// Runs action and returns the message of any EErreur it throws, or "<aucune erreur>" when nothing
// is thrown; other exception types are not caught and reach QtTest.
QString texteErreur(const std::function<void()>& action) {
    try {
        action();
    } catch (const EErreur& e) {
        return e.message();
    }
    return QStringLiteral("<aucune erreur>");
}
} // namespace

class TestStrMan : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void casse_data();
    void casse();
    void memos_data();
    void memos();
    void memoAEcrire_data();
    void memoAEcrire();
    void separateursMots_data();
    void separateursMots();
    void recherche_data();
    void recherche();
    void decoupeAutour();
    void extraits();
    void blancs_data();
    void blancs();
    void mots_data();
    void mots();
    void parse_data();
    void parse();
    void parseSansListe();
    void replaceStr_data();
    void replaceStr();
    void remplacerPourcent();
    void caracteres();
    void prefixes_data();
    void prefixes();
    void remplissage();

    void shell();
    void versionFichier_data();
    void versionFichier();
    void dossierTemporaire_data();
    void dossierTemporaire();
    void cheminUNC_data();
    void cheminUNC();
    void lancerEnAdministrateur();

    void separateur_data();
    void separateur();
    void cheminComplet_data();
    void cheminComplet();
    void cheminCompletRelatif();
    void cheminLocal_data();
    void cheminLocal();
    void existence();

    void variants_data();
    void variants();
    void estEntier_data();
    void estEntier();
    void estReel_data();
    void estReel();
    void estDate_data();
    void estDate();
    void ajouterSeparateur();
    void estRtf_data();
    void estRtf();
    void rtfVersTexte_data();
    void rtfVersTexte();

    void ini();
    void iniErreur();
    void copierFichier();
    void copierFichierErreurs();
    void effacerFichier();
    void dateFichier();
    void supprimerMarqueZone_data();
    void supprimerMarqueZone();

private:
    // Plateforme is given the addresses of these members, so they must outlive every call the
    // helpers make during a test.
    TShellTest m_shell;
    TProfilsTest m_profils;
    // Shared by every test of the class; each file test uses its own file names inside it.
    QTemporaryDir m_dossier;
};

// Assigning a default-constructed fake restores every field and empties appels, so settings made
// by one test never reach the next.
void TestStrMan::init() {
    m_shell = TShellTest();
    m_profils = TProfilsTest();
    Plateforme::definirShell(&m_shell);
    Plateforme::definirProfils(&m_profils);
}

// Unregistering leaves Plateforme with no pointer to members of this object once the test is over.
void TestStrMan::cleanup() {
    Plateforme::definirShell(nullptr);
    Plateforme::definirProfils(nullptr);
}

// --- String toolkit -----------------------------------------------------------------------

void TestStrMan::casse_data() {
    // Case mapping follows the code page: a letter changes only when its counterpart is a single
    // character in that page, and characters outside it are left as they are.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("majuscules");
    QTest::addColumn<QString>("minuscules");
    QTest::newRow("ascii") << "Dupont-Durand 12"
                           << "DUPONT-DURAND 12"
                           << "dupont-durand 12";
    QTest::newRow("accents") << "éèêàçùÉ"
                             << "ÉÈÊÀÇÙÉ"
                             << "éèêàçùé";
    // These lowercase letters lie outside ASCII but have uppercase forms in the code page, so they
    // convert both ways.
    QTest::newRow("haut de page de code") << "œšžÿ"
                                          << "ŒŠŽŸ"
                                          << "œšžÿ";
    // µ and ß have no single-character counterpart in the code page.
    QTest::newRow("sans équivalent") << "µß"
                                     << "µß"
                                     << "µß";
    // Unicode has case pairs for these letters, but since they are outside the code page both
    // conversions return them unchanged.
    QTest::newRow("hors page de code") << "āωж"
                                       << "āωж"
                                       << "āωж";
}

void TestStrMan::casse() {
    QFETCH(QString, texte);
    QFETCH(QString, majuscules);
    QFETCH(QString, minuscules);
    // LowerStr is applied to the expected uppercase text, so each row also checks that lowering
    // undoes raising; in "accents" the final É lowers to é.
    QCOMPARE(StrMan().UpperStr(texte), majuscules);
    QCOMPARE(StrMan().LowerStr(majuscules), minuscules);
}

void TestStrMan::separateursMots_data() {
    // Rows sit on both sides of each ASCII range boundary. Code 1 is a separator but code 0 is
    // not, '/' and ':' on either side of the digits are, '@' and '[' on either side of the
    // capitals are, '_' is but '`' is not, and '{' and '~' are while DEL is not. Letters beyond
    // ASCII are never separators.
    QTest::addColumn<QChar>("c");
    QTest::addColumn<bool>("separateur");
    QTest::newRow("blanc") << QChar(' ') << true;
    QTest::newRow("code 1") << QChar(1) << true;
    QTest::newRow("code 0") << QChar(0) << false;
    QTest::newRow("/") << QChar('/') << true;
    QTest::newRow("0") << QChar('0') << false;
    QTest::newRow(":") << QChar(':') << true;
    QTest::newRow("@") << QChar('@') << true;
    QTest::newRow("A") << QChar('A') << false;
    QTest::newRow("[") << QChar('[') << true;
    QTest::newRow("_") << QChar('_') << true;
    QTest::newRow("`") << QChar('`') << false;
    QTest::newRow("z") << QChar('z') << false;
    QTest::newRow("{") << QChar('{') << true;
    QTest::newRow("~") << QChar('~') << true;
    QTest::newRow("DEL") << QChar(127) << false;
    QTest::newRow("é") << QChar(0xE9) << false;
    QTest::newRow("hors page") << QChar(0x2203) << false;
}

void TestStrMan::separateursMots() {
    QFETCH(QChar, c);
    QFETCH(bool, separateur);
    QCOMPARE(TJeuCaracteres::separateursMots().contient(c), separateur);
}

void TestStrMan::recherche_data() {
    // Positions are 1-based and 0 means not found; depuis is the position where the search starts.
    // For "simple", "ab" in "xxabab" from 1 is found at 3; for "depuis", starting at 4 skips that
    // match and finds the one at 5.
    QTest::addColumn<QString>("sub");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<int>("depuis");
    QTest::addColumn<int>("pos");
    QTest::addColumn<int>("posNoCase");
    QTest::newRow("simple") << "ab"
                            << "xxabab" << 1 << 3 << 3;
    QTest::newRow("depuis") << "ab"
                            << "xxabab" << 4 << 5 << 5;
    // A start below 1 behaves as 1, so "x" is still found at position 1.
    QTest::newRow("depuis négatif") << "x"
                                    << "xa" << -3 << 1 << 1;
    QTest::newRow("casse") << "AB"
                           << "xxabab" << 1 << 0 << 3;
    QTest::newRow("absent") << "zz"
                            << "xxabab" << 1 << 0 << 0;
    // An empty pattern is never found, whatever the start.
    QTest::newRow("vide") << ""
                          << "xxabab" << 1 << 0 << 0;
    // A start beyond the text's length gives 0, while a start on the last character still matches
    // there, as the next row shows.
    QTest::newRow("texte plus court que depuis") << "b"
                                                 << "ab" << 3 << 0 << 0;
    QTest::newRow("dernier caractère") << "b"
                                       << "ab" << 2 << 2 << 2;
    // PosNoCase also folds accented letters: "ÉTÉ" matches "été" at position 4, which the
    // case-sensitive Pos misses.
    QTest::newRow("majuscule accentuée") << "ÉTÉ"
                                         << "un été chaud" << 1 << 0 << 4;
    QTest::newRow("minuscule accentuée") << "précédent"
                                         << "LE PRÉCÉDENT" << 1 << 0 << 4;
}

void TestStrMan::recherche() {
    QFETCH(QString, sub);
    QFETCH(QString, texte);
    QFETCH(int, depuis);
    QFETCH(int, pos);
    QFETCH(int, posNoCase);
    QCOMPARE(StrMan().Pos(sub, texte, depuis), pos);
    QCOMPARE(StrMan().PosNoCase(sub, texte, depuis), posNoCase);
}

// After returns the text that follows the first match of the separator, and Before returns the
// text that precedes it.
void TestStrMan::decoupeAutour() {
    const TStringManager& s = StrMan();
    QCOMPARE(s.After(QStringLiteral("="), QStringLiteral("cle=valeur=2")),
             QStringLiteral("valeur=2"));
    // The start of 5 skips the "=" at position 4 in "cle=valeur=2", so the next "=" at 11 is used
    // and "2" is returned.
    QCOMPARE(s.After(QStringLiteral("="), QStringLiteral("cle=valeur=2"), 5), QStringLiteral("2"));
    // When the separator is absent, After returns an empty string, while Before returns the whole
    // text.
    QCOMPARE(s.After(QStringLiteral("#"), QStringLiteral("cle=valeur")), QString());
    // AfterNoCase finds "user=" inside "-USER=12" where the case-sensitive After finds nothing.
    QCOMPARE(s.AfterNoCase(QStringLiteral("user="), QStringLiteral("-USER=12")),
             QStringLiteral("12"));
    QCOMPARE(s.After(QStringLiteral("user="), QStringLiteral("-USER=12")), QString());
    QCOMPARE(s.Before(QStringLiteral("="), QStringLiteral("cle=valeur")), QStringLiteral("cle"));
    QCOMPARE(s.Before(QStringLiteral("#"), QStringLiteral("cle=valeur")),
             QStringLiteral("cle=valeur"));
}

// Counts are in characters, so the accented í counts as one.
void TestStrMan::extraits() {
    const TStringManager& s = StrMan();
    QCOMPARE(s.LeftStr(QStringLiteral("Salvío"), 3), QStringLiteral("Sal"));
    // A count past the end returns the whole text, and a negative count returns an empty string.
    QCOMPARE(s.LeftStr(QStringLiteral("Salvío"), 10), QStringLiteral("Salvío"));
    QCOMPARE(s.LeftStr(QStringLiteral("Salvío"), -1), QString());
    QCOMPARE(s.RightStr(QStringLiteral("Salvío"), 2), QStringLiteral("ío"));
    QCOMPARE(s.RightStr(QStringLiteral("Salvío"), 0), QString());
    // CopyFrom takes a 1-based start: 4 gives "vío", 0 is treated as the beginning, and a start
    // past the end gives an empty string.
    QCOMPARE(s.CopyFrom(QStringLiteral("Salvío"), 4), QStringLiteral("vío"));
    QCOMPARE(s.CopyFrom(QStringLiteral("Salvío"), 0), QStringLiteral("Salvío"));
    QCOMPARE(s.CopyFrom(QStringLiteral("Salvío"), 9), QString());
}

void TestStrMan::blancs_data() {
    // TrimStr strips blanks, line breaks and control characters from both ends only. Compact also
    // turns each inner run of them into one space. Both can uppercase the result.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("majuscules");
    QTest::addColumn<QString>("rogne");
    QTest::addColumn<QString>("compacte");
    QTest::newRow("bords") << "\t  Dupont \r\n"
                           << false << "Dupont"
                           << "Dupont";
    QTest::newRow("blancs et sauts seulement") << " \r\n \t\r\n  " << false << ""
                                               << "";
    QTest::newRow("vide") << "" << false << ""
                          << "";
    // The run " \r\n  " between the two words collapses to a single space in the compact form,
    // while TrimStr leaves it intact.
    QTest::newRow("blanc, saut, deux blancs") << "un \r\n  deux" << false << "un \r\n  deux"
                                              << "un deux";
    // Control characters inside the text count as blanks for Compact: "\x01\x02" becomes one space
    // and the two spaces before c become another.
    QTest::newRow("contrôles internes") << "a\x01\x02"
                                           "b  c"
                                        << false
                                        << "a\x01\x02"
                                           "b  c"
                                        << "a b c";
    QTest::newRow("majuscules") << "  rené  dupré " << true << "RENÉ  DUPRÉ"
                                << "RENÉ DUPRÉ";
    // The no-break space is not treated as a blank, so it survives even at the edges.
    QTest::newRow("espace insécable gardé") << "\u00A0x\u00A0" << false << "\u00A0x\u00A0"
                                            << "\u00A0x\u00A0";
}

void TestStrMan::blancs() {
    QFETCH(QString, texte);
    QFETCH(bool, majuscules);
    QFETCH(QString, rogne);
    QFETCH(QString, compacte);
    QCOMPARE(StrMan().TrimStr(texte, majuscules), rogne);
    QCOMPARE(StrMan().Compact(texte, majuscules), compacte);
}

void TestStrMan::mots_data() {
    // Runs of delimiters count as one, and leading or trailing delimiters produce no empty word,
    // so ";;;" gives no words at all.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("delimiteurs");
    QTest::addColumn<QStringList>("mots");
    QTest::newRow("blancs") << "  un deux   trois "
                            << " " << QStringList{"un", "deux", "trois"};
    QTest::newRow("plusieurs délimiteurs") << "a;b,,c ; d"
                                           << ";, " << QStringList{"a", "b", "c", "d"};
    QTest::newRow("vide") << ""
                          << " " << QStringList{};
    QTest::newRow("que des délimiteurs") << ";;;"
                                         << ";" << QStringList{};
    QTest::newRow("accents") << "Hôpital/Clinique"
                             << "/" << QStringList{"Hôpital", "Clinique"};
}

void TestStrMan::mots() {
    QFETCH(QString, texte);
    QFETCH(QString, delimiteurs);
    QFETCH(QStringList, mots);
    // A set built from a string holds each of its characters as a delimiter.
    const TJeuCaracteres d = TJeuCaracteres::de(delimiteurs);
    // Split appends to the list without clearing it, so the entry placed here must still come
    // first.
    QStringList liste{QStringLiteral("déjà là")};
    StrMan().Split(texte, liste, d);
    QCOMPARE(liste, QStringList{QStringLiteral("déjà là")} + mots);
    // WordN is 1-based: word i+1 is mots[i].
    for (int i = 0; i < mots.size(); ++i)
        QCOMPARE(StrMan().WordN(texte, i + 1, d), mots[i]);
    // A number one past the count and the number 0 both give an empty string.
    QCOMPARE(StrMan().WordN(texte, static_cast<int>(mots.size()) + 1, d), QString());
    QCOMPARE(StrMan().WordN(texte, 0, d), QString());
}

void TestStrMan::parse_data() {
    // Unlike Split, Parse keeps empty pieces between adjacent separators and after a final one,
    // and it treats the separator as one whole string: "||" splits "a||b|c" into "a" and "b|c".
    QTest::addColumn<QString>("separateur");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("sauterDebut");
    QTest::addColumn<bool>("rogner");
    QTest::addColumn<QStringList>("morceaux");
    QTest::newRow("simple") << ";"
                            << "a;b;c" << false << false << QStringList{"a", "b", "c"};
    QTest::newRow("séparateur long") << "||"
                                     << "a||b|c" << false << false << QStringList{"a", "b|c"};
    QTest::newRow("séparateur en tête gardé")
        << ";"
        << ";a;b" << false << false << QStringList{"", "a", "b"};
    QTest::newRow("séparateur en tête sauté") << ";"
                                              << ";a;b" << true << false << QStringList{"a", "b"};
    // sauterDebut drops only one leading separator, so ";;a" still yields an empty first piece.
    QTest::newRow("un seul sauté") << ";"
                                   << ";;a" << true << false << QStringList{"", "a"};
    QTest::newRow("morceaux vides") << ";"
                                    << "a;;b;" << false << false << QStringList{"a", "", "b", ""};
    // rogner trims each piece and compacts inner blanks, tabs and line breaks to one space: "Dr
    // Martin " becomes "Dr Martin".
    QTest::newRow("rognés et compactés") << ","
                                         << " Dr  Martin ,\r\n Pr\tDurand " << false << true
                                         << QStringList{"Dr Martin", "Pr Durand"};
    QTest::newRow("non rognés") << ","
                                << " a , b" << false << false << QStringList{" a ", " b"};
    QTest::newRow("sans séparateur") << ";"
                                     << "abc" << false << false << QStringList{"abc"};
    // Empty text yields no piece at all rather than one empty piece.
    QTest::newRow("texte vide") << ";"
                                << "" << false << false << QStringList{};
}

void TestStrMan::parse() {
    QFETCH(QString, separateur);
    QFETCH(QString, texte);
    QFETCH(bool, sauterDebut);
    QFETCH(bool, rogner);
    QFETCH(QStringList, morceaux);
    // The list is seeded with "x" to show that Parse appends after existing entries.
    QStringList liste{QStringLiteral("x")};
    StrMan().Parse(separateur, texte, sauterDebut, rogner, &liste);
    QCOMPARE(liste, QStringList{QStringLiteral("x")} + morceaux);
}

// A null list is rejected by throwing an EErreur whose message gives the parameter, the function
// and the class on CR LF separated lines.
void TestStrMan::parseSansListe() {
    const QString texte = texteErreur(
        [] { StrMan().Parse(QStringLiteral(";"), QStringLiteral("a;b"), false, false, nullptr); });
    QCOMPARE(texte, QStringLiteral("aList=nil\r\nFunc: Parse\r\nClass: TStringManager"));
}

void TestStrMan::replaceStr_data() {
    // When motEntier is set, a match counts only if the characters on both sides are delimiters or
    // the text's edges. premier stops after the first replacement.
    QTest::addColumn<QString>("cherche");
    QTest::addColumn<QString>("par");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("delimiteurs");
    QTest::addColumn<bool>("motEntier");
    QTest::addColumn<bool>("sansCasse");
    QTest::addColumn<bool>("premier");
    QTest::addColumn<QString>("attendu");

    // With " ()," as delimiters, ":nom" followed by "_" is not a whole word, so ":nom_fichier" is
    // left untouched.
    QTest::newRow("paramètre nom et nom_fichier")
        << ":nom"
        << "NULL"
        << "INSERT INTO T (nom, nom_fichier) VALUES (:nom, :nom_fichier)"
        << " ()," << true << true << false
        << "INSERT INTO T (nom, nom_fichier) VALUES (NULL, :nom_fichier)";
    // A match that ends at the end of the text counts as a whole word, and sansCasse lets ":CODE"
    // match ":code".
    QTest::newRow("paramètre en fin de texte")
        << ":code"
        << "NULL"
        << "UPDATE T SET a=1 WHERE code = :CODE"
        << " ()," << true << true << false << "UPDATE T SET a=1 WHERE code = NULL";
    // "=" is not in the delimiter set, so ":code" after "=" is not a whole word and the text stays
    // the same.
    QTest::newRow("paramètre collé à un signe")
        << ":code"
        << "NULL"
        << "WHERE code=:code"
        << " ()," << true << true << false << "WHERE code=:code";
    QTest::newRow("casse respectée") << ":nom"
                                     << "NULL"
                                     << "(:NOM, :nom)"
                                     << " ()," << true << false << false << "(:NOM, NULL)";
    // Case-insensitive matching also folds É to é, so all three spellings are replaced.
    QTest::newRow("accents sans casse") << "été"
                                        << "hiver"
                                        << "ÉTÉ, été, Été"
                                        << " ," << true << true << false << "hiver, hiver, hiver";
    QTest::newRow("toutes les occurrences")
        << "%"
        << "Dupont"
        << "% et % encore"
        << "" << false << false << false << "Dupont et Dupont encore";
    QTest::newRow("première seulement") << "%"
                                        << "Dupont"
                                        << "% et %"
                                        << "" << false << false << true << "Dupont et %";
    // Replaced text is not searched again, which is why doubling every apostrophe terminates.
    QTest::newRow("apostrophes doublées") << "'"
                                          << "''"
                                          << "l'eau d'ici"
                                          << "" << false << false << false << "l''eau d''ici";
    // "a" becomes "aa" in "aXa" to give "aaXaa": the search resumes after each inserted copy
    // instead of inside it.
    QTest::newRow("remplacement non relu") << "a"
                                           << "aa"
                                           << "aXa"
                                           << "" << false << false << false << "aaXaa";
    // A shorter replacement shifts the rest of the text left: two "abc" become "--" before the X.
    QTest::newRow("remplacement plus court") << "abc"
                                             << "-"
                                             << "abcabcX"
                                             << "" << false << false << false << "--X";
    // An empty replacement deletes each match.
    QTest::newRow("par vide") << ", "
                              << ""
                              << "a, b, c"
                              << "" << false << false << false << "abc";
    // An empty pattern matches nowhere, so the text comes back unchanged.
    QTest::newRow("cherche vide") << ""
                                  << "x"
                                  << "abc"
                                  << "" << false << false << false << "abc";
    // A match spanning the whole text is bounded by its edges and so counts as a whole word.
    QTest::newRow("mot entier, texte entier") << "nom"
                                              << "prenom"
                                              << "nom"
                                              << " " << true << false << false << "prenom";
    // "nom" inside "prenom" and inside "nomme" is not bounded by blanks, so only the standalone
    // word changes.
    QTest::newRow("mot entier dans un mot") << "nom"
                                            << "x"
                                            << "prenom nom nomme"
                                            << " " << true << false << false << "prenom x nomme";
}

void TestStrMan::replaceStr() {
    QFETCH(QString, cherche);
    QFETCH(QString, par);
    QFETCH(QString, texte);
    QFETCH(QString, delimiteurs);
    QFETCH(bool, motEntier);
    QFETCH(bool, sansCasse);
    QFETCH(bool, premier);
    QFETCH(QString, attendu);
    QCOMPARE(StrMan().ReplaceStr(cherche, par, texte, TJeuCaracteres::de(delimiteurs), motEntier,
                                 sansCasse, premier),
             attendu);
}

void TestStrMan::remplacerPourcent() {
    // Each '%' in the message becomes the argument, here both occurrences.
    QCOMPARE(RemplacerPourcent(QStringLiteral("La section % est introuvable (%)."),
                               QStringLiteral("Cnx")),
             QStringLiteral("La section Cnx est introuvable (Cnx)."));
    // '%' characters inside the argument are inserted literally and not expanded again, so "100%"
    // with "%%" gives "100%%".
    QCOMPARE(RemplacerPourcent(QStringLiteral("Taux : 100%"), QStringLiteral("%%")),
             QStringLiteral("Taux : 100%%"));
}

void TestStrMan::caracteres() {
    const TStringManager& s = StrMan();
    // The final argument asks for case-insensitive matching: with true, É is replaced as well as
    // é; with false, only é is.
    QCOMPARE(s.ReplaceChar(QChar('\\'), QChar('/'), QStringLiteral("a\\b\\c"), false),
             QStringLiteral("a/b/c"));
    QCOMPARE(s.ReplaceChar(QChar(0xE9), QChar('e'), QStringLiteral("ÉtÉ été"), true),
             QStringLiteral("ete ete"));
    QCOMPARE(s.ReplaceChar(QChar(0xE9), QChar('e'), QStringLiteral("ÉtÉ été"), false),
             QStringLiteral("ÉtÉ ete"));
    const TJeuCaracteres voyelles = TJeuCaracteres::de(QStringLiteral("aeéiou"));
    // CountChars counts each character in the set: "Médecin" has é, e and i, and "généraliste" has
    // é, é, a, i and e, which makes 8.
    QCOMPARE(s.CountChars(QStringLiteral("Médecin généraliste"), voyelles), 8);
    QCOMPARE(s.CountChars(QStringLiteral("xyz"), voyelles), 0);
    QCOMPARE(s.CountChars(QStringLiteral("a.b.c"), TJeuCaracteres::de(QStringLiteral("."))), 2);
    // A character outside the code page is never in a set.
    TJeuCaracteres jeu;
    // ajouter ignores a character outside the code page; it is not stored, and its low byte, code
    // 1, is not added in its place.
    jeu.ajouter(QChar(0x0101));
    QVERIFY(!jeu.contient(QChar(0x0101)));
    QVERIFY(!jeu.contient(QChar(0x01)));
    // "€" belongs to the code page even though its Unicode value is above 255, so sets work
    // through the code page and not by raw value.
    QVERIFY(TJeuCaracteres::de(QStringLiteral("€")).contient(QChar(0x20AC)));
}

void TestStrMan::prefixes_data() {
    // RemovePrefix returns the remainder after the prefix when StartsWith is true, and the text
    // unchanged otherwise.
    QTest::addColumn<QString>("prefixe");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("sansCasse");
    QTest::addColumn<bool>("commence");
    QTest::addColumn<QString>("reste");
    QTest::newRow("oui") << "-ini="
                         << "-ini=c:\\taravel.ini" << false << true << "c:\\taravel.ini";
    QTest::newRow("casse") << "-ini="
                           << "-INI=x" << false << false << "-INI=x";
    QTest::newRow("sans casse") << "-ini="
                                << "-INI=x" << true << true << "x";
    // Case-insensitive prefix matching folds accented capitals: "été" matches "ÉTÉ" and leaves "
    // 2024".
    QTest::newRow("accent sans casse") << "été"
                                       << "ÉTÉ 2024" << true << true << " 2024";
    // A prefix longer than the text never matches, while an empty prefix always does and removes
    // nothing.
    QTest::newRow("plus long") << "abcd"
                               << "abc" << true << false << "abc";
    QTest::newRow("préfixe vide") << ""
                                  << "abc" << false << true << "abc";
}

void TestStrMan::prefixes() {
    QFETCH(QString, prefixe);
    QFETCH(QString, texte);
    QFETCH(bool, sansCasse);
    QFETCH(bool, commence);
    QFETCH(QString, reste);
    QCOMPARE(StrMan().StartsWith(prefixe, texte, sansCasse), commence);
    QCOMPARE(StrMan().RemovePrefix(prefixe, texte, sansCasse), reste);
}

// Padding fills up to the given width; a text already at or beyond it is returned whole, never
// cut.
void TestStrMan::remplissage() {
    const TStringManager& s = StrMan();
    QCOMPARE(s.PadRight(QStringLiteral("ab"), 5, QChar('.')), QStringLiteral("ab..."));
    QCOMPARE(s.PadLeft(QStringLiteral("42"), 6, QChar('0')), QStringLiteral("000042"));
    QCOMPARE(s.PadLeft(QStringLiteral("123456"), 3, QChar('0')), QStringLiteral("123456"));
    QCOMPARE(s.PadRight(QStringLiteral("abc"), 3, QChar(' ')), QStringLiteral("abc"));
}

// --- The executable's environment -----------------------------------------------------------

void TestStrMan::shell() {
    m_shell.windows = 8;
    m_shell.associe = QStringLiteral("/usr/bin/libreoffice");
    QCOMPARE(DossierApplication(), QStringLiteral("/opt/salvio"));
    QCOMPARE(NomOrdinateur(), QStringLiteral("POSTE-ACCUEIL"));
    m_shell.nom = QStringLiteral("CABINET-MEDICAL-DUPONT");
    // NomOrdinateur keeps at most 15 characters: a 22-character name comes back as its first 15.
    QCOMPARE(NomOrdinateur(), QStringLiteral("CABINET-MEDICAL"));
    QCOMPARE(VersionWindows(), 8);
    QCOMPARE(ExecutableAssocie(QStringLiteral("doc")), QStringLiteral("/usr/bin/libreoffice"));
    // Only executableAssocie was logged, because the other helpers reach fake methods that record
    // nothing.
    QCOMPARE(m_shell.appels, QStringList{QStringLiteral("executableAssocie doc")});
}

void TestStrMan::versionFichier_data() {
    // etat is cast to the fake's version state: 0 present, 1 absent, 2 unreadable. With avecRev
    // the numbers read "major.minor rév revision.build"; without it they are joined by dots.
    QTest::addColumn<int>("etat");
    QTest::addColumn<bool>("avecRev");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("présente") << 0 << false << "6.0.12.345";
    QTest::newRow("avec révision") << 0 << true << "6.0 rév 12.345";
    // A missing version resource gives "x.x.x" and an unreadable one gives "y.y.y", whichever
    // format is requested; the thrown error does not escape VersionFichier.
    QTest::newRow("absente") << 1 << false << "x.x.x";
    QTest::newRow("absente, avec révision") << 1 << true << "x.x.x";
    QTest::newRow("illisible") << 2 << false << "y.y.y";
    QTest::newRow("illisible, avec révision") << 2 << true << "y.y.y";
}

void TestStrMan::versionFichier() {
    QFETCH(int, etat);
    QFETCH(bool, avecRev);
    QFETCH(QString, attendu);
    m_shell.version = static_cast<TShellTest::Version>(etat);
    QCOMPARE(VersionFichier(avecRev), attendu);
}

void TestStrMan::dossierTemporaire_data() {
    // The system folder comes back without a trailing separator.
    QTest::addColumn<QString>("systeme");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("normal") << "/tmp/station"
                            << "/tmp/station";
    QTest::newRow("séparateur final") << "C:\\Temp\\"
                                      << "C:\\Temp";
    // A one-character or empty folder gives an empty result.
    QTest::newRow("un caractère") << "C"
                                  << "";
    QTest::newRow("vide") << ""
                          << "";
}

void TestStrMan::dossierTemporaire() {
    QFETCH(QString, systeme);
    QFETCH(QString, attendu);
    m_shell.dossierTmp = systeme;
    QCOMPARE(DossierTemporaire(), attendu);
}

void TestStrMan::cheminUNC_data() {
    // demande says whether the shell was asked at all.
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("reseau");
    QTest::addColumn<bool>("echec");
    QTest::addColumn<QString>("attendu");
    QTest::addColumn<bool>("demande");
    QTest::newRow("lecteur réseau")
        << "M:\\modeles"
        << "\\\\srv\\share\\modeles" << false << "\\\\srv\\share\\modeles" << true;
    // An empty network form means a local disk, so the path given is kept.
    QTest::newRow("disque local") << "C:\\Salvio\\modeles"
                                  << "" << false << "C:\\Salvio\\modeles" << true;
    // A platform error is swallowed and the path given is kept, but the request was still made and
    // logged.
    QTest::newRow("échec du réseau") << "M:\\modeles"
                                     << "" << true << "M:\\modeles" << true;
    // A path already starting with two backslashes, or a bare drive root, is returned without
    // asking the shell.
    QTest::newRow("déjà UNC") << "\\\\srv\\share"
                              << "x" << false << "\\\\srv\\share" << false;
    QTest::newRow("racine courte") << "M:\\"
                                   << "x" << false << "M:\\" << false;
}

void TestStrMan::cheminUNC() {
    QFETCH(QString, chemin);
    QFETCH(QString, reseau);
    QFETCH(bool, echec);
    QFETCH(QString, attendu);
    QFETCH(bool, demande);
    m_shell.unc = reseau;
    m_shell.uncEchoue = echec;
    QCOMPARE(CheminUNC(chemin), attendu);
    QCOMPARE(m_shell.appels.size(), demande ? 1 : 0);
}

// The file and its parameters reach the shell unchanged.
void TestStrMan::lancerEnAdministrateur() {
    LancerEnAdministrateur(QStringLiteral("/opt/salvio/tavadmin"),
                           QStringLiteral("-uacmode -user=3"));
    QCOMPARE(m_shell.appels,
             QStringList{QStringLiteral("runas /opt/salvio/tavadmin|-uacmode -user=3")});
    // A failure surfaces as the shell's own EPlateforme with its message intact.
    m_shell.lancementEchoue = true;
    try {
        LancerEnAdministrateur(QStringLiteral("x"), QString());
        QFAIL("l'échec du lancement doit être signalé");
    } catch (const EPlateforme& e) {
        QCOMPARE(e.message(), QStringLiteral("L'opération a été annulée par l'utilisateur."));
    }
}

// --- Paths --------------------------------------------------------------------------------

void TestStrMan::separateur_data() {
    // SeparateurDe returns '/' for a path with slashes only, and a backslash otherwise, including
    // for empty or mixed paths. AvecSeparateurFinal adds that separator once when it is missing.
    // JoindreChemin drops a leading backslash from the name, so "modele.rtf" and "\modele.rtf"
    // join the same way.
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("separateur");
    QTest::addColumn<QString>("avecFinal");
    QTest::addColumn<QString>("joint");
    // An empty path still ends in a backslash, yet joins to the bare name with no separator in
    // front.
    QTest::newRow("vide") << ""
                          << "\\"
                          << "\\"
                          << "modele.rtf";
    QTest::newRow("linux") << "/a/b"
                           << "/"
                           << "/a/b/"
                           << "/a/b/modele.rtf";
    QTest::newRow("linux, final") << "/a/b/"
                                  << "/"
                                  << "/a/b/"
                                  << "/a/b/modele.rtf";
    QTest::newRow("UNC") << "\\\\srv\\share\\modeles"
                         << "\\"
                         << "\\\\srv\\share\\modeles\\"
                         << "\\\\srv\\share\\modeles\\modele.rtf";
    QTest::newRow("lecteur") << "C:\\Salvio\\"
                             << "\\"
                             << "C:\\Salvio\\"
                             << "C:\\Salvio\\modele.rtf";
    // A path holding both kinds uses the backslash, even though it starts with a slash.
    QTest::newRow("mélangé") << "C:/a\\b"
                             << "\\"
                             << "C:/a\\b\\"
                             << "C:/a\\b\\modele.rtf";
    QTest::newRow("sans séparateur") << "modeles"
                                     << "\\"
                                     << "modeles\\"
                                     << "modeles\\modele.rtf";
}

void TestStrMan::separateur() {
    QFETCH(QString, chemin);
    QFETCH(QString, separateur);
    QFETCH(QString, avecFinal);
    QFETCH(QString, joint);
    QCOMPARE(QString(SeparateurDe(chemin)), separateur);
    QCOMPARE(AvecSeparateurFinal(chemin), avecFinal);
    QCOMPARE(JoindreChemin(chemin, QStringLiteral("modele.rtf")), joint);
    QCOMPARE(JoindreChemin(chemin, QStringLiteral("\\modele.rtf")), joint);
}

void TestStrMan::cheminComplet_data() {
    // CheminComplet resolves "." and "..", collapses doubled slashes, and keeps a trailing
    // separator only if the input had one. Server and share form the root of a UNC path, which
    // ".." cannot climb above.
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("UNC remonté") << "\\\\srv\\share\\modeles\\..\\"
                                 << "\\\\srv\\share\\";
    // The three ".." consume "a" and then stop at the share, so "b" lands directly under it.
    QTest::newRow("UNC jamais au-dessus du partage") << "\\\\srv\\share\\a\\..\\..\\..\\b"
                                                     << "\\\\srv\\share\\b";
    QTest::newRow("UNC sans final") << "\\\\srv\\share\\modeles\\.."
                                    << "\\\\srv\\share";
    QTest::newRow("lecteur") << "C:\\a\\b\\..\\"
                             << "C:\\a\\";
    QTest::newRow("lecteur, points") << "C:\\a\\.\\b\\.\\c"
                                     << "C:\\a\\b\\c";
    // A drive root is likewise a floor: extra ".." parts are dropped.
    QTest::newRow("lecteur, au-dessus de la racine") << "C:\\..\\..\\x"
                                                     << "C:\\x";
    QTest::newRow("linux") << "/srv/x/../"
                           << "/srv/";
    // Two ".." from "/srv" stop at "/".
    QTest::newRow("linux, racine") << "/srv/../.."
                                   << "/";
    QTest::newRow("linux, doubles barres") << "/srv//salvio/./modeles"
                                           << "/srv/salvio/modeles";
    QTest::newRow("inchangé") << "/srv/salvio/modeles"
                              << "/srv/salvio/modeles";
    QTest::newRow("vide") << ""
                          << "";
}

void TestStrMan::cheminComplet() {
    QFETCH(QString, chemin);
    QFETCH(QString, attendu);
    QCOMPARE(CheminComplet(chemin), attendu);
}

void TestStrMan::cheminCompletRelatif() {
    // A relative path is resolved against the current directory, so that directory is switched to
    // the temporary folder.
    const QString courant = QDir::currentPath();
    QVERIFY(QDir::setCurrent(m_dossier.path()));
    // The expected prefix is read back from QDir::currentPath, so it has the same form the system
    // reports for the folder.
    const QString attendu = QDir::currentPath() + QStringLiteral("/modeles/");
    const QString r = CheminComplet(QStringLiteral("x/../modeles/"));
    // The directory is restored before comparing, because a failing QCOMPARE returns at once and
    // would leave it changed for later tests.
    QDir::setCurrent(courant);
    QCOMPARE(r, attendu);
}

void TestStrMan::cheminLocal_data() {
    // Backslashes become slashes only when the path has no slash, no drive letter and no leading
    // double backslash; every other path is returned as it stands.
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("antislashs seuls") << "\\srv\\salvio\\modeles"
                                      << "/srv/salvio/modeles";
    QTest::newRow("relatif") << "modeles\\lettre.rtf"
                             << "modeles/lettre.rtf";
    QTest::newRow("lecteur") << "C:\\Salvio"
                             << "C:\\Salvio";
    QTest::newRow("UNC") << "\\\\srv\\share"
                         << "\\\\srv\\share";
    QTest::newRow("linux") << "/srv/salvio"
                           << "/srv/salvio";
    QTest::newRow("mélangé") << "/srv\\salvio"
                             << "/srv\\salvio";
    QTest::newRow("nom seul") << "taravel.ini"
                              << "taravel.ini";
}

void TestStrMan::cheminLocal() {
    QFETCH(QString, chemin);
    QFETCH(QString, attendu);
    QCOMPARE(CheminLocal(chemin), attendu);
}

// The file name holds a space and an accent; FichierExiste also accepts the same path written with
// backslashes.
void TestStrMan::existence() {
    QVERIFY(m_dossier.isValid());
    const QString dossier = m_dossier.path();
    const QString fichier = dossier + QStringLiteral("/lettre é.rtf");
    QFile f(fichier);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QString enWindows = fichier;
    enWindows.replace(QLatin1Char('/'), QLatin1Char('\\'));

    QVERIFY(FichierExiste(fichier));
    QVERIFY(FichierExiste(enWindows));
    // Each check keeps to its kind: a file is not a folder and a folder is not a file.
    QVERIFY(!DossierExiste(fichier));
    QVERIFY(DossierExiste(dossier));
    QVERIFY(DossierExiste(AvecSeparateurFinal(dossier)));
    QVERIFY(!FichierExiste(dossier));
    QVERIFY(!FichierExiste(dossier + QStringLiteral("/absent.rtf")));
    // Empty names and an unreachable network path report false without throwing.
    QVERIFY(!FichierExiste(QString()));
    QVERIFY(!DossierExiste(QString()));
    QVERIFY(!DossierExiste(QStringLiteral("\\\\srv\\share\\absent")));
}

// --- Values -------------------------------------------------------------------------------

void TestStrMan::variants_data() {
    // Invalid and null variants give the default in every conversion. A comma decimal is read as a
    // real ("2,5" gives 2.5) but not as an integer, and 2.25 gives 2 as an integer and "2.25" as
    // text.
    QTest::addColumn<QVariant>("v");
    QTest::addColumn<QString>("chaine");
    QTest::addColumn<int>("entier");
    QTest::addColumn<double>("reel");
    QTest::newRow("invalide") << QVariant() << "défaut" << -9 << 1.5;
    QTest::newRow("NULL entier") << QVariant(QMetaType(QMetaType::Int)) << "défaut" << -9 << 1.5;
    QTest::newRow("NULL texte") << QVariant(QMetaType(QMetaType::QString)) << "défaut" << -9 << 1.5;
    QTest::newRow("entier") << QVariant(42) << "42" << 42 << 42.0;
    QTest::newRow("texte numérique") << QVariant(QStringLiteral("17")) << "17" << 17 << 17.0;
    QTest::newRow("texte décimal virgule") << QVariant(QStringLiteral("2,5")) << "2,5" << -9 << 2.5;
    QTest::newRow("texte non numérique") << QVariant(QStringLiteral("abc")) << "abc" << -9 << 1.5;
    QTest::newRow("texte vide") << QVariant(QStringLiteral("")) << "" << -9 << 1.5;
    QTest::newRow("réel") << QVariant(2.25) << "2.25" << 2 << 2.25;
}

void TestStrMan::variants() {
    QFETCH(QVariant, v);
    QFETCH(QString, chaine);
    QFETCH(int, entier);
    QFETCH(double, reel);
    QCOMPARE(VarVersChaine(v, QStringLiteral("défaut")), chaine);
    QCOMPARE(VarVersEntier(v, -9), entier);
    QCOMPARE(VarVersReel(v, 1.5), reel);
}

void TestStrMan::estEntier_data() {
    // The whole text must be a 32-bit signed integer with an optional sign: 2147483647 passes and
    // 2147483648 overflows. A leading blank, a lone sign, a decimal point or trailing letters
    // fail.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("entier");
    QTest::newRow("simple") << "123" << true;
    QTest::newRow("négatif") << "-45" << true;
    QTest::newRow("signe plus") << "+7" << true;
    QTest::newRow("maximum") << "2147483647" << true;
    QTest::newRow("minimum") << "-2147483648" << true;
    QTest::newRow("dépassement") << "2147483648" << false;
    QTest::newRow("vide") << "" << false;
    QTest::newRow("blanc") << " 12" << false;
    QTest::newRow("décimal") << "1.5" << false;
    QTest::newRow("signe seul") << "-" << false;
    QTest::newRow("lettres") << "12a" << false;
}

void TestStrMan::estEntier() {
    QFETCH(QString, texte);
    QFETCH(bool, entier);
    QCOMPARE(EstEntier(texte), entier);
}

void TestStrMan::estReel_data() {
    // Either '.' or ',' may be the decimal mark, but not both at once; exponents are accepted, as
    // "1e3" gives 1000, while "inf" is refused.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("reel");
    QTest::addColumn<double>("valeur");
    QTest::newRow("point") << "12.5" << true << 12.5;
    QTest::newRow("virgule") << "12,5" << true << 12.5;
    QTest::newRow("négatif") << "-0,25" << true << -0.25;
    QTest::newRow("entier") << "7" << true << 7.0;
    QTest::newRow("exposant") << "1e3" << true << 1000.0;
    QTest::newRow("deux séparateurs") << "1,234.5" << false << 0.0;
    QTest::newRow("vide") << "" << false << 0.0;
    QTest::newRow("texte") << "abc" << false << 0.0;
    QTest::newRow("infini") << "inf" << false << 0.0;
}

void TestStrMan::estReel() {
    QFETCH(QString, texte);
    QFETCH(bool, reel);
    QFETCH(double, valeur);
    double v = 0;
    QCOMPARE(EstReel(texte, v), reel);
    QCOMPARE(v, valeur);
}

void TestStrMan::estDate_data() {
    // code is what DerniereErreurEstDate reports after the call: 0 for a date, 1 when the text
    // does not have exactly two separators, 2 when the parts do not form a valid date.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("francais");
    QTest::addColumn<bool>("date");
    QTest::addColumn<int>("code");
    QTest::newRow("française") << "14/07/2023" << true << true << 0;
    // Dashes and dots are accepted as separators in the same way as slashes.
    QTest::newRow("française, tirets") << "14-07-2023" << true << true << 0;
    QTest::newRow("française, points") << "14.07.2023" << true << true << 0;
    QTest::newRow("un seul /") << "14/072023" << true << false << 1;
    QTest::newRow("un seul /, défaut") << "14/072023" << false << false << 1;
    QTest::newRow("trois /") << "1/2/3/4" << true << false << 1;
    QTest::newRow("aucun séparateur") << "14072023" << false << false << 1;
    QTest::newRow("jour invalide") << "31/02/2023" << true << false << 2;
    QTest::newRow("lettres") << "aa/bb/cccc" << true << false << 2;
    // In French mode the order is day, month, year, so an ISO date fails validation. The default
    // mode accepts both ISO and day-first forms.
    QTest::newRow("ISO en français") << "2023-07-14" << true << false << 2;
    QTest::newRow("ISO") << "2023-07-14" << false << true << 0;
    QTest::newRow("défaut, jour d'abord") << "14/07/2023" << false << true << 0;
    // Validation knows leap years: 29 February is accepted in 2024 and rejected in 2023.
    QTest::newRow("bissextile") << "29/02/2024" << true << true << 0;
    QTest::newRow("non bissextile") << "29/02/2023" << true << false << 2;
    QTest::newRow("année sur deux chiffres") << "01/02/23" << true << true << 0;
}

void TestStrMan::estDate() {
    QFETCH(QString, texte);
    QFETCH(bool, francais);
    QFETCH(bool, date);
    QFETCH(int, code);
    QCOMPARE(EstDate(texte, francais), date);
    // DerniereErreurEstDate reflects the last EstDate call, so it is read straight after it.
    QCOMPARE(DerniereErreurEstDate(), code);
}

void TestStrMan::ajouterSeparateur() {
    QString liste;
    // The separator goes only between items, so the first item enters the empty list bare.
    AjouterSeparateur(liste, QStringLiteral("Dupont"), QStringLiteral(", "));
    QCOMPARE(liste, QStringLiteral("Dupont"));
    AjouterSeparateur(liste, QStringLiteral("Martin"), QStringLiteral(", "));
    QCOMPARE(liste, QStringLiteral("Dupont, Martin"));
}

void TestStrMan::estRtf_data() {
    // Only text that starts exactly with "{\rtf", in either case, is RTF; a leading blank or a
    // shorter prefix is not.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<bool>("rtf");
    QTest::newRow("rtf") << "{\\rtf1\\ansi x}" << true;
    QTest::newRow("majuscules") << "{\\RTF1 x}" << true;
    QTest::newRow("blanc devant") << " {\\rtf1 x}" << false;
    QTest::newRow("court") << "{\\rt" << false;
    QTest::newRow("texte") << "Ordonnance" << false;
}

void TestStrMan::estRtf() {
    QFETCH(QString, texte);
    QFETCH(bool, rtf);
    QCOMPARE(EstRtf(texte), rtf);
}

void TestStrMan::rtfVersTexte_data() {
    // Control words and their groups of formatting are dropped. \par and \line become CR LF, \tab
    // becomes a tab, and \' hex escapes become the matching character.
    QTest::addColumn<QString>("rtf");
    QTest::addColumn<QString>("texte");
    QTest::newRow("wordpad")
        << "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1036{\\fonttbl{\\f0\\fswiss\\fcharset0 "
           "Arial;}{\\f1\\fnil Times New Roman;}}\r\n{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
           "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\lang1036\\f0\\fs20 "
           "Ordonnance du m\\'e9decin\\par\r\nDeuxi\\'e8me ligne \\cf1\\b tr\\'e8s\\b0  "
           "urgent\\cf0\\par\r\n}\r\n"
        << "Ordonnance du médecin\r\nDeuxième ligne très urgent";
    QTest::newRow("unicode et uc") << "{\\rtf1\\ansi\\uc1 Caf\\u233?\\par \\uc0 \\u8364 5}"
                                   << "Café\r\n€5";
    QTest::newRow("unicode négatif") << "{\\rtf1 \\u-3913?}" << QString(QChar(0xF0B7));
    QTest::newRow("unicode et repli hexadécimal") << "{\\rtf1\\uc1 \\u8364\\'80 x}"
                                                  << "€ x";
    QTest::newRow("échappements") << "{\\rtf1 a\\\\b \\{c\\}}"
                                  << "a\\b {c}";
    QTest::newRow("tabulation et ligne") << "{\\rtf1 a\\tab b\\line c}"
                                         << "a\tb\r\nc";
    // Header, footer, stylesheet, info, picture and unknown \* groups are dropped with everything
    // inside them, nested groups included.
    QTest::newRow("en-tête et pied") << "{\\rtf1{\\header En-t\\'eate}{\\footer Page}Corps}"
                                     << "Corps";
    QTest::newRow("info et feuille de style")
        << "{\\rtf1{\\stylesheet{\\s0 Normal;}}{\\info{\\title Titre}{\\author Moi}}Corps}"
        << "Corps";
    QTest::newRow("image") << "{\\rtf1 Avant{\\pict\\wmetafile8 0100ff{\\x}}Apr\\'e8s}"
                           << "AvantAprès";
    QTest::newRow("destination inconnue ignorée") << "{\\rtf1{\\*\\inconnu {donnees}}Texte}"
                                                  << "Texte";
    // \ldblquote and \rdblquote become typographic double quotes, and \~ becomes a no-break space.
    QTest::newRow("guillemets") << "{\\rtf1 \\ldblquote x\\rdblquote\\~!}"
                                << "\u201Cx\u201D\u00A0!";
    // Only one trailing line break is removed: two \par leave one CR LF.
    QTest::newRow("un seul saut final retiré") << "{\\rtf1 a\\par\\par}"
                                               << "a\r\n";
    // \bin3 skips the next three characters as raw data, so "xyz" disappears.
    QTest::newRow("binaire") << "{\\rtf1 a\\bin3 xyzb}"
                             << "ab";
    // Malformed input still yields its readable text: an unclosed group, extra closing braces, a
    // cut-off escape, a final backslash.
    QTest::newRow("accolade non fermée") << "{\\rtf1 abc"
                                         << "abc";
    QTest::newRow("accolades en trop") << "{\\rtf1 a}}}b{"
                                       << "ab";
    QTest::newRow("échappement tronqué") << "{\\rtf1 x\\'e"
                                         << "x";
    QTest::newRow("barre finale") << "{\\rtf1 x\\"
                                  << "x";
    // An invalid hex escape drops only the \' and keeps the characters after it.
    QTest::newRow("hexadécimal invalide") << "{\\rtf1 \\'zz1}"
                                          << "zz1";
    QTest::newRow("nombre énorme") << "{\\rtf1 \\u99999999999 a}"
                                   << "a";
    // Text not starting with "{\rtf" is returned unchanged, braces and backslashes included.
    QTest::newRow("pas du rtf") << "bonjour {\\b gras}"
                                << "bonjour {\\b gras}";
}

void TestStrMan::rtfVersTexte() {
    QFETCH(QString, rtf);
    QFETCH(QString, texte);
    QCOMPARE(RtfVersTexte(rtf), texte);
}

// --- Files --------------------------------------------------------------------------------

void TestStrMan::ini() {
    // A stored value of 600 characters comes back cut to 511.
    m_profils.valeurs[TProfilsTest::cle3("taravel.ini", "CNX", "Serveur")] = QString(600, 'a');
    QString valeur;
    LireIni(QStringLiteral("taravel.ini"), QStringLiteral("CNX"), QStringLiteral("Serveur"), valeur,
            QStringLiteral("local"));
    QCOMPARE(valeur, QString(511, 'a'));
    // An absent key gives the default passed in.
    LireIni(QStringLiteral("taravel.ini"), QStringLiteral("CNX"), QStringLiteral("Port"), valeur,
            QStringLiteral("3050"));
    QCOMPARE(valeur, QStringLiteral("3050"));
    EcrireIni(QStringLiteral("/srv/taravel.ini"), QStringLiteral("MRU"), QStringLiteral("User"),
              QStringLiteral("Dupré"));
    // EcrireIni passes the file path through to the profile store unchanged.
    QCOMPARE(m_profils.appels.last(), QStringLiteral("ecrire /srv/taravel.ini|MRU|User=Dupré"));
}

void TestStrMan::iniErreur() {
    // A read error propagates as the store's own EPlateforme, and the output argument keeps its
    // previous value.
    m_profils.illisible = true;
    QString valeur = QStringLiteral("inchangée");
    try {
        LireIni(QStringLiteral("taravel.ini"), QStringLiteral("CNX"), QStringLiteral("Serveur"),
                valeur, QString());
        QFAIL("l'erreur de lecture doit passer");
    } catch (const EPlateforme& e) {
        QCOMPARE(e.message(), QStringLiteral("Le fichier taravel.ini est illisible."));
    }
    QCOMPARE(valeur, QStringLiteral("inchangée"));
}

void TestStrMan::copierFichier() {
    QByteArray contenu;
    // The bytes cycle through 0 to 250, so any reordering, dropped byte or truncation changes the
    // content.
    for (int i = 0; i < 5000; ++i)
        contenu.append(static_cast<char>(i % 251));
    const QString source = m_dossier.filePath(QStringLiteral("source.bin"));
    const QString cible = m_dossier.filePath(QStringLiteral("cible.bin"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(contenu);
    f.close();
    // The target already holds 9000 bytes, more than the source, so the copy must leave exactly
    // the source's 5000 and no leftover tail.
    QFile ancienne(cible);
    QVERIFY(ancienne.open(QIODevice::WriteOnly));
    ancienne.write(QByteArray(9000, 'z'));
    ancienne.close();

    CopierFichier(source, cible);
    QFile c(cible);
    QVERIFY(c.open(QIODevice::ReadOnly));
    QCOMPARE(c.readAll(), contenu);

    QFile vide(m_dossier.filePath(QStringLiteral("vide.bin")));
    QVERIFY(vide.open(QIODevice::WriteOnly));
    vide.close();
    // Copying an empty file must also empty the existing target.
    CopierFichier(vide.fileName(), cible);
    QCOMPARE(QFileInfo(cible).size(), 0);
}

void TestStrMan::copierFichierErreurs() {
    // Each failure throws an EErreur whose message gives the quoted path, then ".\r\nDétails : "
    // and a system detail that varies, so only the prefix is checked.
    const QString absent = m_dossier.filePath(QStringLiteral("absent.rtf"));
    const QString texte = texteErreur([&] { CopierFichier(absent, absent + QStringLiteral("2")); });
    QVERIFY2(texte.startsWith(QStringLiteral("Impossible d'ouvrir le fichier \"") + absent +
                              QStringLiteral("\".\r\nDétails : ")),
             qPrintable(texte));
    // A missing source must not leave an empty target behind.
    QVERIFY(!QFileInfo::exists(absent + QStringLiteral("2")));

    const QString source = m_dossier.filePath(QStringLiteral("s.rtf"));
    QFile f(source);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    // The target's folder does not exist, so the failure comes from creating the target rather
    // than from opening the source.
    const QString cible = m_dossier.filePath(QStringLiteral("pas/de/dossier.rtf"));
    const QString texte2 = texteErreur([&] { CopierFichier(source, cible); });
    QVERIFY2(texte2.startsWith(QStringLiteral("Impossible de créer le fichier \"") + cible +
                               QStringLiteral("\".\r\nDétails : ")),
             qPrintable(texte2));
}

void TestStrMan::effacerFichier() {
    const QString nom = m_dossier.filePath(QStringLiteral("a effacer.txt"));
    // Deleting a file that does not exist counts as success.
    QVERIFY(EffacerFichier(nom));
    QFile f(nom);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    QString enWindows = nom;
    enWindows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    // Backslash separators are accepted, and the file is actually gone afterwards.
    QVERIFY(EffacerFichier(enWindows));
    QVERIFY(!QFileInfo::exists(nom));
    // A folder is not a file and cannot be deleted as one.
    QVERIFY(!EffacerFichier(m_dossier.path()));
    QVERIFY(QFileInfo::exists(m_dossier.path()));
}

void TestStrMan::dateFichier() {
    const QString nom = m_dossier.filePath(QStringLiteral("date.txt"));
    // A missing file gives an invalid QDateTime.
    QVERIFY(!DateFichier(nom).isValid());
    QFile f(nom);
    QVERIFY(f.open(QIODevice::WriteOnly));
    const QDateTime quand(QDate(2021, 3, 14), QTime(9, 26, 53));
    // The modification time is set on the open file; the date read back after closing must equal
    // it exactly.
    QVERIFY(f.setFileTime(quand, QFileDevice::FileModificationTime));
    f.close();
    QCOMPARE(DateFichier(nom), quand);
}

void TestStrMan::supprimerMarqueZone_data() {
    QTest::addColumn<QByteArray>("flux");  // "-": no stream
    QTest::addColumn<QByteArray>("apres"); // "-": no stream
    // A stream with content is emptied to zero bytes but not removed: the expected value is an
    // empty array, not "-".
    QTest::newRow("marque d'un téléchargement")
        << QByteArray("[ZoneTransfer]\r\nZoneId=3\r\n\0", 27) << QByteArray();
    QTest::newRow("flux vide") << QByteArray() << QByteArray();
    // A stream holding a single NUL byte is left as it is.
    QTest::newRow("flux d'un seul NUL") << QByteArray(1, '\0') << QByteArray(1, '\0');
    // With no attribute, none is created.
    QTest::newRow("sans flux") << QByteArray("-") << QByteArray("-");
}

// The stream is emptied and the file keeps its content and its date.
void TestStrMan::supprimerMarqueZone() {
    QFETCH(QByteArray, flux);
    QFETCH(QByteArray, apres);
    const QString nom = m_dossier.filePath(QStringLiteral("téléchargé.pdf"));
    QFile f(nom);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("%PDF");
    // Flushing before setting the date keeps a pending write from moving the modification time
    // after it has been set.
    QVERIFY(f.flush());
    const QDateTime quand(QDate(2021, 3, 14), QTime(9, 26, 53));
    QVERIFY(f.setFileTime(quand, QFileDevice::FileModificationTime));
    f.close();
    // The attribute calls need the path in the file system's own byte encoding.
    const QByteArray chemin = QFile::encodeName(nom);
    if (flux != "-")
        QVERIFY(::setxattr(chemin.constData(), kAttributZone, flux.constData(), flux.size(), 0) ==
                0);
    QVERIFY(SupprimerMarqueZone(nom));
    char lu[256];
    // getxattr returns a negative size when the attribute is absent, which is mapped to "-" to
    // match the table.
    const ssize_t taille = ::getxattr(chemin.constData(), kAttributZone, lu, sizeof lu);
    QCOMPARE(taille < 0 ? QByteArray("-") : QByteArray(lu, taille), apres);
    // Clearing the stream must leave the modification date and the file's bytes as they were.
    QCOMPARE(DateFichier(nom), quand);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), QByteArray("%PDF"));
    f.close();
    QVERIFY(QFile::remove(nom));
    QVERIFY(SupprimerMarqueZone(nom)); // no file: nothing to do
}

// Multi-line texts: every form of line break, alone or side by side, is written CR LF and read
// LF; both ways leave a text without breaks as it is, and writing twice changes nothing more.
void TestStrMan::memos_data() {
    // MemoVersBase turns each CR, LF or CR LF into CR LF, and MemoDepuisBase turns each into LF.
    // "LF CR" counts as two breaks, and "CR CR LF" as one CR followed by one CR LF.
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("versBase");
    QTest::addColumn<QString>("depuisBase");
    QTest::newRow("vide") << ""
                          << ""
                          << "";
    QTest::newRow("une ligne") << "Dr Martin"
                               << "Dr Martin"
                               << "Dr Martin";
    QTest::newRow("LF") << "a\nb"
                        << "a\r\nb"
                        << "a\nb";
    QTest::newRow("CR LF") << "a\r\nb"
                           << "a\r\nb"
                           << "a\nb";
    QTest::newRow("CR seul") << "a\rb"
                             << "a\r\nb"
                             << "a\nb";
    QTest::newRow("mélangés") << "a\r\nb\nc\rd"
                              << "a\r\nb\r\nc\r\nd"
                              << "a\nb\nc\nd";
    QTest::newRow("LF CR") << "a\n\rb"
                           << "a\r\n\r\nb"
                           << "a\n\nb";
    QTest::newRow("lignes vides") << "\n\r\n\r"
                                  << "\r\n\r\n\r\n"
                                  << "\n\n\n";
    QTest::newRow("CR LF doublé") << "a\r\r\nb"
                                  << "a\r\n\r\nb"
                                  << "a\n\nb";
    QTest::newRow("saut final") << "a\r\n"
                                << "a\r\n"
                                << "a\n";
    QTest::newRow("TAB et accents gardés") << "é\tè\n"
                                           << "é\tè\r\n"
                                           << "é\tè\n";
}

void TestStrMan::memoAEcrire_data() {
    // MemoAEcrire returns the stored text when the new one differs from it only in line breaks, so
    // the record keeps its exact bytes. Otherwise it returns the new text with CR LF breaks.
    QTest::addColumn<QString>("stocke");
    QTest::addColumn<QString>("texte");
    QTest::addColumn<QString>("ecrit");
    QTest::newRow("LF stocké, mêmes lignes") << "a\nb"
                                             << "a\nb"
                                             << "a\nb";
    QTest::newRow("CR seul stocké, mêmes lignes") << "a\rb"
                                                  << "a\nb"
                                                  << "a\rb";
    QTest::newRow("mélangés stockés, mêmes lignes") << "a\r\nb\nc"
                                                    << "a\nb\nc"
                                                    << "a\r\nb\nc";
    QTest::newRow("ligne changée") << "a\nb"
                                   << "a\nc"
                                   << "a\r\nc";
    // A text that gains a line break is a real change and is written with CR LF.
    QTest::newRow("ligne ajoutée") << "a"
                                   << "a\n"
                                   << "a\r\n";
    // With nothing stored, the new text is always written in CR LF form.
    QTest::newRow("rien de stocké") << ""
                                    << "a\nb"
                                    << "a\r\nb";
}

void TestStrMan::memoAEcrire() {
    QFETCH(QString, stocke);
    QFETCH(QString, texte);
    QFETCH(QString, ecrit);
    QCOMPARE(MemoAEcrire(stocke, texte), ecrit);
}

void TestStrMan::memos() {
    QFETCH(QString, texte);
    QFETCH(QString, versBase);
    QFETCH(QString, depuisBase);
    QCOMPARE(MemoVersBase(texte), versBase);
    QCOMPARE(MemoDepuisBase(texte), depuisBase);
    // Converting an already converted text must change nothing, and writing the read form back
    // must give the stored form again.
    QCOMPARE(MemoVersBase(versBase), versBase);
    QCOMPARE(MemoDepuisBase(versBase), depuisBase);
    QCOMPARE(MemoVersBase(depuisBase), versBase);
}

QTEST_GUILESS_MAIN(TestStrMan)
#include "tst_strman.moc"
