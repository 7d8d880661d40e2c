// The command line of both programs as a shell runs them: the real executables in child
// processes, with no display and a home, configuration folders and station hives that point
// into an empty folder, so that anything written there shows.

#include "support/ProcessusTest.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The first line each program's help prints. aideEtVersion compares only the first line of
// standard output to it, so the rest of the usage text can change without touching these
// constants.
const QString kPremiereLigneTavadmin =
    QStringLiteral("tavadmin : administration et paramétrage du cabinet et du poste (Salvío).");
const QString kPremiereLigneSetup =
    QStringLiteral("tavadmin-setup : crée la base d'un cabinet et le poste qui s'y connecte.");

QString version() {
    return QStringLiteral("%1.%2.%3.%4")
        .arg(TAVADMIN_VERSION_MAJOR)
        .arg(TAVADMIN_VERSION_MINOR)
        .arg(TAVADMIN_VERSION_PATCH)
        .arg(TAVADMIN_VERSION_TWEAK);
}

// Any name other than "tavadmin" selects the setup executable, which is why the data rows can just
// say "setup".
QString executable(const QString& programme) {
    return programme == QLatin1String("tavadmin") ? QStringLiteral(TAVADMIN_EXE)
                                                  : QStringLiteral(TAVADMIN_SETUP_EXE);
}

// The option names of a column of options: "-h, --help, /?" or "-ini=\"CHEMIN\"" or
// "--fusionner SOURCE CIBLE" give their spellings without their values.
QSet<QString> nomsOptions(const QString& colonne) {
    QSet<QString> noms;
    // Empty parts between commas are dropped. Each remaining spelling is trimmed, then cut at its
    // first '=' or space, so "-ini=\"CHEMIN\"" gives "-ini" and "--fusionner SOURCE CIBLE" gives
    // "--fusionner".
    for (const QString& orthographe : colonne.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QString nom =
            orthographe.trimmed().section(QRegularExpression(QStringLiteral("[= ]")), 0, 0);
        // A spelling that begins with '=' or is only blanks cuts to nothing and adds no name.
        if (!nom.isEmpty())
            noms << nom;
    }
    return noms;
}

} // namespace

// Runs the built executables in child processes and checks their exit code, standard output,
// standard error and the scratch folder after each run.
class TestLigneCommande : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void aideEtVersion_data();
    void aideEtVersion();
    void optionInconnue_data();
    void optionInconnue();
    void optionsAcceptees_data();
    void optionsAcceptees();
    void usageDitChaqueOptionDuReadme();

private:
    Resultat lancer(const QString& programme, const QStringList& arguments);
    // Every file and folder the run left in the empty folder.
    QStringList crees() const;

    // Replaced by init() before every test function and every data row, so each run starts with an
    // empty folder and crees() sees only that run's writes. Replacing it destroys the previous
    // QTemporaryDir, which removes its folder by default.
    std::unique_ptr<QTemporaryDir> m_vide;
};

void TestLigneCommande::init() {
    m_vide = std::make_unique<QTemporaryDir>();
    QVERIFY(m_vide->isValid());
}

Resultat TestLigneCommande::lancer(const QString& programme, const QStringList& arguments) {
    // A default-constructed environment is empty, so the child inherits only PATH from this
    // process and gets no display variable, which keeps it from opening windows.
    QProcessEnvironment env;
    env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
    // Fixes the locale so the child's messages and text encoding do not depend on the machine that
    // runs the tests.
    env.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
    // Gives a path inside the scratch folder. None of these paths exists before the run, so any of
    // them found afterwards was created by the child.
    const auto dans = [this](const char* nom) { return m_vide->filePath(QLatin1String(nom)); };
    env.insert(QStringLiteral("HOME"), dans("home"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dans("config"));
    env.insert(QStringLiteral("XDG_DATA_HOME"), dans("data"));
    env.insert(QStringLiteral("XDG_CACHE_HOME"), dans("cache"));
    env.insert(QStringLiteral("XDG_STATE_HOME"), dans("state"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dans("run"));
    env.insert(QStringLiteral("TMPDIR"), dans("tmp"));
    // The registry hives, the Windows folder and the lock location are redirected as well, so
    // station settings the program reads or writes stay under the scratch folder.
    env.insert(QStringLiteral("TAVADMIN_REGISTRY_USER"), dans("registre/utilisateur.reg"));
    env.insert(QStringLiteral("TAVADMIN_REGISTRY_LOCAL"), dans("registre/machine.reg"));
    env.insert(QStringLiteral("TAVADMIN_WINDOWS_DIR"), dans("windows"));
    env.insert(QStringLiteral("FIREBIRD_LOCK"), dans("verrou"));
    return LancerProcessus(executable(programme), arguments, env);
}

QStringList TestLigneCommande::crees() const {
    QStringList chemins;
    // Hidden entries and subdirectories are included, so a dot-file or a file nested under config/
    // still counts. NoDotAndDotDot keeps "." and ".." out, so an untouched folder gives an empty
    // list.
    QDirIterator it(m_vide->path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        chemins << it.next();
    return chemins;
}

// Each row gives a program, its arguments and the expected first line of standard output. Help or
// version must win over accepted options placed before it and over an unknown option placed after
// it.
void TestLigneCommande::aideEtVersion_data() {
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("premiereLigne");
    const QString aide = kPremiereLigneTavadmin;
    const QString versionTavadmin = QStringLiteral("tavadmin ") + version();
    QTest::newRow("tavadmin --help") << "tavadmin" << QStringList{"--help"} << aide;
    QTest::newRow("tavadmin -h") << "tavadmin" << QStringList{"-h"} << aide;
    QTest::newRow("tavadmin /?") << "tavadmin" << QStringList{"/?"} << aide;
    // The program's options are matched lower-cased.
    QTest::newRow("tavadmin --HELP") << "tavadmin" << QStringList{"--HELP"} << aide;
    // A verbosity switch before --help does not replace the help.
    QTest::newRow("tavadmin -v --help") << "tavadmin" << QStringList{"-v", "--help"} << aide;
    QTest::newRow("tavadmin --help puis une option inconnue")
        << "tavadmin" << QStringList{"--help", "--inconnue"} << aide;
    QTest::newRow("tavadmin --diagnose --help")
        << "tavadmin" << QStringList{"--diagnose", "--help"} << aide;
    QTest::newRow("tavadmin --version")
        << "tavadmin" << QStringList{"--version"} << versionTavadmin;
    // "-codejournal=A" and the merge's two values must be consumed as accepted input ahead of
    // --version, not reported as unknown.
    QTest::newRow("tavadmin -codejournal=A --version")
        << "tavadmin" << QStringList{"-codejournal=A", "--version"} << versionTavadmin;
    QTest::newRow("tavadmin --fusionner 1 2 --version")
        << "tavadmin" << QStringList{"--fusionner", "1", "2", "--version"} << versionTavadmin;

    const QString aideSetup = kPremiereLigneSetup;
    QTest::newRow("setup --aide") << "setup" << QStringList{"--aide"} << aideSetup;
    QTest::newRow("setup --help") << "setup" << QStringList{"--help"} << aideSetup;
    QTest::newRow("setup -h") << "setup" << QStringList{"-h"} << aideSetup;
    QTest::newRow("setup --help puis une option inconnue")
        << "setup" << QStringList{"--help", "--vite"} << aideSetup;
    // For setup, a database option and its value before --help still give the help, and nothing is
    // created.
    QTest::newRow("setup --help avec une base")
        << "setup" << QStringList{"--mysql", "h::b", "--help"} << aideSetup;
    QTest::newRow("setup --version")
        << "setup" << QStringList{"--version"} << QStringLiteral("tavadmin-setup ") + version();
}

// Without a display: a run that opened a window would stop on the missing platform.
void TestLigneCommande::aideEtVersion() {
    QFETCH(QString, programme);
    QFETCH(QStringList, arguments);
    QFETCH(QString, premiereLigne);
    const Resultat r = lancer(programme, arguments);
    // Help and version write nothing to standard error, exit with 0, end standard output with a
    // newline and leave the scratch folder empty.
    QCOMPARE(r.erreurs, QString());
    QCOMPARE(r.code, 0);
    // section(..., 0, 0) keeps the text before the first newline, or the whole output if it has
    // none.
    QCOMPARE(r.sortie.section(QLatin1Char('\n'), 0, 0), premiereLigne);
    QVERIFY(r.sortie.endsWith(QLatin1Char('\n')));
    QCOMPARE(crees(), QStringList());
}

// Each row names the option that must be reported: the first unknown one in argument order, even
// when --help or --aide comes after it. "-codejournal" without a value and "--Fusionner" are among
// the rejected spellings, and "/?" is help for tavadmin but unknown for setup.
void TestLigneCommande::optionInconnue_data() {
    QTest::addColumn<QString>("programme");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("option");
    QTest::newRow("tavadmin --inconnue") << "tavadmin" << QStringList{"--inconnue"} << "--inconnue";
    QTest::newRow("tavadmin -x") << "tavadmin" << QStringList{"-x"} << "-x";
    QTest::newRow("tavadmin -") << "tavadmin" << QStringList{"-"} << "-";
    QTest::newRow("tavadmin avant --help")
        << "tavadmin" << QStringList{"--aider", "--help"} << "--aider";
    QTest::newRow("tavadmin après une fusion")
        << "tavadmin" << QStringList{"--fusionner", "3", "4", "--vite"} << "--vite";
    QTest::newRow("tavadmin avec --diagnose")
        << "tavadmin" << QStringList{"--diagnose", "--verbose"} << "--verbose";
    QTest::newRow("tavadmin -codejournal sans valeur")
        << "tavadmin" << QStringList{"-codejournal"} << "-codejournal";
    QTest::newRow("tavadmin --Fusionner")
        << "tavadmin" << QStringList{"--Fusionner", "3", "4"} << "--Fusionner";
    QTest::newRow("setup --vite") << "setup" << QStringList{"--vite"} << "--vite";
    // The .fdb path is checked after the run to show that setup rejected the command line before
    // it created any database.
    QTest::newRow("setup après une base")
        << "setup"
        << QStringList{"--firebird-fichier", "/tmp/jamais-cree-par-le-test.fdb", "--vite"}
        << "--vite";
    QTest::newRow("setup avant --aide") << "setup" << QStringList{"--vite", "--aide"} << "--vite";
    QTest::newRow("setup /?") << "setup" << QStringList{"/?"} << "/?";
}

// The option is named, the usage follows (the same text as the help), nothing is written.
void TestLigneCommande::optionInconnue() {
    QFETCH(QString, programme);
    QFETCH(QStringList, arguments);
    QFETCH(QString, option);
    // The expected error is built from a live --help run, so the usage text is not copied into
    // this test. That run must exit with 0 for the comparison to mean anything.
    const Resultat aide = lancer(programme, {QStringLiteral("--help")});
    QCOMPARE(aide.code, 0);
    const Resultat r = lancer(programme, arguments);
    // The whole of standard error must be the message naming the option between « and », then a
    // blank line, then the complete help. Standard output stays empty and the exit code is 2.
    QCOMPARE(r.erreurs, QStringLiteral("Option inconnue : « ") + option +
                            QStringLiteral(" ».\n\n") + aide.sortie);
    QCOMPARE(r.sortie, QString());
    QCOMPARE(r.code, 2);
    QCOMPARE(crees(), QStringList());
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/jamais-cree-par-le-test.fdb")));
}

// Each row gives arguments to tavadmin, the expected exit code and the expected first line of
// standard error. sansPoste is the first error printed by a run that reaches the station's
// registry key and finds it missing, since the scratch hives are empty. Seeing it shows the
// command line was accepted.
void TestLigneCommande::optionsAcceptees_data() {
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("premiereErreur");
    const QString sansPoste =
        QStringLiteral("Impossible d'ouvrir la sous clé Cnx de la table de registre");
    QTest::newRow("--diagnose") << QStringList{"--diagnose"} << 1 << sansPoste;
    // A second -v is ignored; -ini by its first four letters; -user and -uacmode anywhere in
    // the argument; whatever their case.
    QTest::newRow("options du poste")
        << QStringList{"--DIAGNOSE", "-VV",         "-v",          "-Uacmode",
                       "-User=3",    "--no-user=2", "-inifichier", "-jeton=abc"}
        << 1 << QStringLiteral("=== TavAdmin ===");
    // An argument that starts with "-v" shows the station options' load errors.
    QTest::newRow("-v0 -verbeux") << QStringList{"--diagnose", "-v0", "-verbeux"} << 1 << sansPoste;
    QTest::newRow("-ini=") << QStringList{"--diagnose", "-ini=\"/nulle/part/taravel.ini\""} << 1
                           << sansPoste;
    // Qt's own options, including -platform with its separate value, -reverse and -style=..., pass
    // the command-line check.
    QTest::newRow("option de Qt") << QStringList{"--diagnose", "-platform", "offscreen", "-reverse",
                                                 "-style=Fusion"}
                                  << 1 << sansPoste;
    // A value of a merge that looks like an option is the merge's to refuse.
    QTest::newRow("--fusionner -3 4")
        << QStringList{"--fusionner", "-3", "4"} << 2
        << QStringLiteral(
               "--fusionner attend deux codes de dossier (nombres entiers positifs) : « -3 » "
               "et « 4 ».");
    // The history's dates are checked before anything else.
    QTest::newRow("--historique --depuis 2024-13-01")
        << QStringList{"--historique", "--depuis", "2024-13-01"} << 2
        << QStringLiteral("Date invalide pour --depuis : « 2024-13-01 » (attendu : AAAA-MM-JJ, "
                          "par exemple 2024-03-15).");
    QTest::newRow("--historique --jusqu-au 15/03/2024")
        << QStringList{"--historique", "--jusqu-au", "15/03/2024"} << 2
        << QStringLiteral("Date invalide pour --jusqu-au : « 15/03/2024 » (attendu : "
                          "AAAA-MM-JJ, par exemple 2024-03-15).");
    QTest::newRow("--historique --depuis") << QStringList{"--historique", "--depuis"} << 2
                                           << QStringLiteral("L'option --depuis attend une date "
                                                             "AAAA-MM-JJ.");
    // A start after the end is refused, and both dates appear in the message in day/month/year
    // form.
    QTest::newRow("période vide")
        << QStringList{"--historique", "--depuis", "2024-03-16", "--jusqu-au", "2024-03-15"} << 2
        << QStringLiteral("La période est vide : le 16/03/2024 (--depuis) est après le "
                          "15/03/2024 (--jusqu-au).");
    QTest::newRow("--csv sans --historique")
        << QStringList{"--csv"} << 2
        << QStringLiteral("Les options --depuis, --jusqu-au et --csv ne s'emploient qu'avec "
                          "--historique.");
    // Valid history options pass their checks, and the run then stops at the missing station, here
    // with code 2.
    QTest::newRow("--historique sans poste")
        << QStringList{"--historique", "--depuis", "2024-03-15", "--csv"} << 2 << sansPoste;
    // The settings file's switches are checked before anything else.
    QTest::newRow("--exporter-parametres sans fichier")
        << QStringList{"--exporter-parametres"} << 2
        << QStringLiteral("L'option --exporter-parametres attend le nom d'un fichier de "
                          "paramètres.");
    QTest::newRow("--avec-utilisateurs seul")
        << QStringList{"--avec-utilisateurs"} << 2
        << QStringLiteral("Les options --avec-utilisateurs et --supprimer-absents ne s'emploient "
                          "qu'avec une action sur les paramètres.");
    QTest::newRow("--comparer-parametres --avec-utilisateurs")
        << QStringList{"--comparer-parametres", "p.json", "--avec-utilisateurs"} << 2
        << QStringLiteral("L'option --avec-utilisateurs ne s'emploie qu'avec "
                          "--exporter-parametres.");
    QTest::newRow("--exporter-parametres --supprimer-absents")
        << QStringList{"--exporter-parametres", "p.json", "--supprimer-absents"} << 2
        << QStringLiteral("L'option --supprimer-absents ne s'emploie qu'avec "
                          "--importer-parametres.");
    QTest::newRow("deux actions")
        << QStringList{"--exporter-parametres", "a.json", "--importer-parametres", "b.json"} << 2
        << QStringLiteral("Une seule action sur les paramètres à la fois : --exporter-parametres "
                          "ou --importer-parametres.");
    QTest::newRow("--importer-parametres --apercu sans poste")
        << QStringList{"--importer-parametres", "p.json", "--apercu", "--supprimer-absents"} << 2
        << sansPoste;
    // "-liste" is taken as the file name given to --fusionner-liste, not as an option, so the
    // error reports that no file by that name could be read.
    QTest::newRow("--fusionner-liste -liste --apercu")
        << QStringList{"--fusionner-liste", "-liste", "--apercu"} << 2
        << QStringLiteral(
               "Impossible de lire le fichier « -liste » : fichier ou dossier introuvable");
}

// Options the program knows still reach what reads them: the run goes on past the command line.
void TestLigneCommande::optionsAcceptees() {
    QFETCH(QStringList, arguments);
    QFETCH(int, code);
    QFETCH(QString, premiereErreur);
    // Only tavadmin runs here. The scratch folder is not checked, because these runs go past the
    // command line.
    const Resultat r = lancer(QStringLiteral("tavadmin"), arguments);
    // Only the first line of standard error is compared. The next check rejects "Option inconnue"
    // anywhere in it and prints the whole text if it fails.
    QCOMPARE(r.erreurs.section(QLatin1Char('\n'), 0, 0), premiereErreur);
    QVERIFY2(!r.erreurs.contains(QLatin1String("Option inconnue")), qPrintable(r.erreurs));
    QCOMPARE(r.code, code);
}

// The usage and the README's table of options name the same options.
void TestLigneCommande::usageDitChaqueOptionDuReadme() {
    // The README path comes from the build's TAVADMIN_README macro.
    QFile readme(QStringLiteral(TAVADMIN_README));
    QVERIFY(readme.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(readme.readAll());
    const int debut = texte.indexOf(QStringLiteral("## Options de la ligne de commande"));
    QVERIFY(debut >= 0);
    QSet<QString> duReadme;
    const QRegularExpression code(QStringLiteral("`([^`]+)`"));
    // The text from the section heading on is split into lines, and .mid(1) drops the heading line
    // itself so the "## " stop does not fire on it. Scanning ends at the next "## " heading.
    for (const QString& ligne : texte.mid(debut).split(QLatin1Char('\n')).mid(1)) {
        if (ligne.startsWith(QLatin1String("## ")))
            break;
        // Only table rows whose first cell starts with a backtick count. The header, the separator
        // row and prose lines are skipped.
        if (!ligne.startsWith(QLatin1String("| `")))
            continue;
        // Field 0 is the empty text before the leading '|', so field 1 is the first cell. For "|
        // `-h`, `--help` | …" that gives " `-h`, `--help` ".
        const QString colonne = ligne.section(QLatin1Char('|'), 1, 1);
        // Each backtick span in the cell is parsed on its own, so "`-h`, `--help`" contributes
        // "-h" and "--help".
        for (auto m = code.globalMatch(colonne); m.hasNext();)
            duReadme += nomsOptions(m.next().captured(1));
    }
    QSet<QString> deUsage;
    const Resultat aide = lancer(QStringLiteral("tavadmin"), {QStringLiteral("--help")});
    // In the usage, an option line starts with two spaces and then '-' or '/'. Its spellings end
    // at the first double space, which separates them from the description.
    for (const QString& ligne : aide.sortie.split(QLatin1Char('\n')))
        if (ligne.startsWith(QLatin1String("  -")) || ligne.startsWith(QLatin1String("  /")))
            deUsage += nomsOptions(ligne.trimmed().section(QStringLiteral("  "), 0, 0));
    // The README parse must find a known option. Without this check, two empty sets would compare
    // equal and pass.
    QVERIFY(duReadme.contains(QStringLiteral("--fusionner-liste")));
    // Set equality fails on an option that appears in only one of the two sources, whichever
    // source it is.
    QCOMPARE(deUsage, duReadme);
}

// Runs without a QApplication, because this test drives child processes and shows no widgets
// itself.
QTEST_GUILESS_MAIN(TestLigneCommande)
#include "tst_lignecommande.moc"
