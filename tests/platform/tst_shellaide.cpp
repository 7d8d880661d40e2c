/*
 * Tests the Linux shell helper, the private-folder and replace-on-write file helpers, and the HTML
 * help, all with Qt Test. Each slot ending in _data declares columns and rows, and Qt Test runs
 * the slot of the same name once per row, which reads them back with QFETCH. Every filesystem case
 * builds its files inside a QTemporaryDir, which is deleted when it goes out of scope. Environment
 * variables are changed through TEnvironnement, or saved and put back by hand, so one test cannot
 * leak settings into the next. The rows that chown a folder need a process that is allowed to give
 * it away.
 */
#include "core/Erreur.h"
#include "platform/AideHtml.h"
#include "platform/FichiersPrives.h"
#include "platform/Plateforme.h"
#include "platform/ShellLinux.h"
#include "support/DoublesPlateforme.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// On failure, QVERIFY returns only from this void helper. The failure is recorded, but the calling
// test keeps running.
void ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(octets);
}
} // namespace

class TestShellAide : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cheminUNC_data();
    void cheminUNC();
    void nomOrdinateur();
    void dossiers();
    void dossierTemporaire_data();
    void dossierTemporaire();
    void dossierPrive_data();
    void dossierPrive();
    void copieParRemplacement_data();
    void copieParRemplacement();
    void ecritureParRemplacement_data();
    void ecritureParRemplacement();
    void version();
    void lancerEnAdministrateurEchoue();
    void lancerEnAdministrateurEntreGuillemets();
    void executableAssocieInconnu();
    void executableAssocieDuBureau();
    void pageAide_data();
    void pageAide();
    void aideOuvreLaPageParLeShell();
    void pagesLivrees_data();
    void pagesLivrees();
};

void TestShellAide::cheminUNC_data() {
    QTest::addColumn<QString>("chemin");
    QTest::addColumn<QString>("attendu");
    QTest::newRow("partage cifs") << "/mnt/cabinet/Modeles/lettre.rtf"
                                  << "\\\\serveur\\cabinet\\Modeles\\lettre.rtf";
    QTest::newRow("racine du partage") << "/mnt/cabinet"
                                       << "\\\\serveur\\cabinet";
    // This path lies under both /mnt/cabinet and /mnt/cabinet/archives. The longer mount point
    // wins, and the source's trailing slash is dropped, so the result is \\nas\archives\sous\2023.
    QTest::newRow("point de montage le plus profond") << "/mnt/cabinet/archives/2023"
                                                      << "\\\\nas\\archives\\sous\\2023";
    // In the mounts file the space of the mount point is written as the octal escape \040, which
    // has to be decoded before the path can match.
    QTest::newRow("smb3 avec blanc") << "/media/Mes documents/a.txt"
                                     << "\\\\pc2\\docs\\a.txt";
    // The path is normalised before matching: // collapses and Modeles/.. cancels, leaving
    // /mnt/cabinet/x.
    QTest::newRow("chemin nettoyé") << "/mnt/cabinet//Modeles/../x"
                                    << "\\\\serveur\\cabinet\\x";
    // /mnt/cabinet is a text prefix of /mnt/cabinet2, but not a parent folder, so the path must
    // not match.
    QTest::newRow("préfixe sans séparateur") << "/mnt/cabinet2/x"
                                             << "/mnt/cabinet2/x";
    QTest::newRow("disque local") << "/home/medecin/a.txt"
                                  << "/home/medecin/a.txt";
    QTest::newRow("nfs") << "/srv/nfs/a"
                         << "/srv/nfs/a";
    QTest::newRow("déjà UNC") << "\\\\serveur\\cabinet\\a"
                              << "\\\\serveur\\cabinet\\a";
    QTest::newRow("court") << "/mn"
                           << "/mn";
    QTest::newRow("relatif") << "mnt/cabinet/a"
                             << "mnt/cabinet/a";
}

void TestShellAide::cheminUNC() {
    QFETCH(QString, chemin);
    QFETCH(QString, attendu);
    QTemporaryDir dossier;
    const QString montages = dossier.filePath("mounts");
    // Mounts-file lines read: source, mount point, type, options. The last line has too few fields
    // and must be skipped without spoiling the valid lines.
    ecrire(montages, "/dev/sda1 / ext4 rw,relatime 0 0\n"
                     "//serveur/cabinet /mnt/cabinet cifs rw,vers=3.0 0 0\n"
                     "//nas/archives/sous/ /mnt/cabinet/archives smb3 rw 0 0\n"
                     "//pc2/docs /media/Mes\\040documents cifs rw 0 0\n"
                     "srv:/export /srv/nfs nfs4 rw 0 0\n"
                     "ligne abîmée\n");
    // The shell is given the mounts file to read, so the expected results do not depend on the
    // machine's real mounts.
    TShellLinux shell(montages);
    QCOMPARE(shell.cheminUNC(chemin), attendu);
}

void TestShellAide::nomOrdinateur() {
    // The expected name has at most 15 characters and no dot. It is a leading part of the host
    // name, cut at the domain or at the length limit.
    const QString nom = TShellLinux().nomOrdinateur();
    QVERIFY(nom.size() <= 15);
    QVERIFY(!nom.contains('.'));
    QVERIFY(QSysInfo::machineHostName().startsWith(nom));
}

void TestShellAide::dossiers() {
    TShellLinux shell;
    QCOMPARE(shell.dossierApplication(), QCoreApplication::applicationDirPath());
    // The Windows version is reported as 0 on this platform.
    QCOMPARE(shell.versionWindows(), 0);
}

namespace {
// Owner and permission bits of a path, as read by proprietaire.
struct Proprietaire {
    uid_t uid = 0;
    mode_t mode = 0;
};

// lstat is used, not stat, so a symbolic link is described itself rather than its target. A
// missing path gives uid_t(-1) and mode 0. The mask 07777 keeps the permission bits plus setuid,
// setgid and sticky, and drops the file-type bits.
Proprietaire proprietaire(const QString& chemin) {
    struct stat s {};
    if (::lstat(QFile::encodeName(chemin).constData(), &s) != 0)
        return {uid_t(-1), 0};
    return {s.st_uid, mode_t(s.st_mode & 07777)};
}

// Another OS user: the tests may run as root, which can give a folder away.
const uid_t kAutreUtilisateur = 65534;

// Sets or unsets one environment variable for the lifetime of the object, then restores it.
// m_existait tells "unset" apart from "set to empty", so the destructor can restore either state.
// m_nom keeps only the pointer, so the name must outlive the object; string literals do.
class TEnvironnement {
public:
    TEnvironnement(const char* nom, const QByteArray& valeur, bool definie)
        : m_nom(nom), m_avant(qgetenv(nom)), m_existait(qEnvironmentVariableIsSet(nom)) {
        if (definie)
            qputenv(nom, valeur);
        else
            qunsetenv(nom);
    }
    ~TEnvironnement() {
        if (m_existait)
            qputenv(m_nom, m_avant);
        else
            qunsetenv(m_nom);
    }

private:
    const char* m_nom;
    QByteArray m_avant;
    bool m_existait;
};
} // namespace

// XDG_RUNTIME_DIR is taken only when it is the user's own private folder; otherwise each shell
// makes a folder of unique name, 0700, that goes away with it.
void TestShellAide::dossierTemporaire_data() {
    QTest::addColumn<QString>("xdg"); // "absent", "prive", "ouvert", "autre", "relatif"
    QTest::addColumn<bool>("xdgRetenu");
    QTest::newRow("XDG_RUNTIME_DIR privé") << "prive" << true;
    QTest::newRow("XDG_RUNTIME_DIR absent") << "absent" << false;
    QTest::newRow("XDG_RUNTIME_DIR ouvert à tous") << "ouvert" << false;
    QTest::newRow("XDG_RUNTIME_DIR d'un autre utilisateur") << "autre" << false;
    QTest::newRow("XDG_RUNTIME_DIR relatif") << "relatif" << false;
}

// The folder given by XDG_RUNTIME_DIR is created 0700, or 0777 for "ouvert", and handed to another
// user for "autre". The "relatif" row sets the variable to the bare name run. The shell lives in
// an inner block, so its destructor runs before the last check, which expects the unique folder to
// be gone.
void TestShellAide::dossierTemporaire() {
    QFETCH(QString, xdg);
    QFETCH(bool, xdgRetenu);
    QTemporaryDir racine;
    const QString run = racine.filePath(QStringLiteral("run"));
    QVERIFY(QDir().mkdir(run));
    QVERIFY(::chmod(QFile::encodeName(run).constData(), xdg == "ouvert" ? 0777 : 0700) == 0);
    if (xdg == "autre")
        QVERIFY(::chown(QFile::encodeName(run).constData(), kAutreUtilisateur, kAutreUtilisateur) ==
                0);
    const QByteArray valeur = xdg == "relatif" ? QByteArray("run") : QFile::encodeName(run);
    TEnvironnement env("XDG_RUNTIME_DIR", valeur, xdg != "absent");
    QString unique;
    {
        TShellLinux shell;
        const QString temp = shell.dossierTemporaire();
        // The path has no trailing slash, and a second call on the same shell returns the same
        // folder.
        QVERIFY(!temp.endsWith('/'));
        QCOMPARE(shell.dossierTemporaire(), temp);
        if (xdgRetenu) {
            QCOMPARE(temp, run);
            // A retained XDG_RUNTIME_DIR belongs to racine, not to the shell, so the check that
            // the folder disappears is skipped.
            return;
        }
        // Canonical paths are compared because the system temporary path may go through symbolic
        // links.
        QCOMPARE(QFileInfo(temp).dir().canonicalPath(), QDir(QDir::tempPath()).canonicalPath());
        QVERIFY(QFileInfo(temp).fileName().startsWith(QStringLiteral("tavadmin-")));
        QCOMPARE(proprietaire(temp).uid, ::geteuid());
        QCOMPARE(proprietaire(temp).mode, mode_t(0700));
        // A second shell gets a different folder, so the name is unique for each instance.
        QVERIFY(TShellLinux().dossierTemporaire() != temp);
        unique = temp;
    }
    QVERIFY(!QFileInfo::exists(unique));
}

// existant says what already stands at the path before the call. erreur is the end of the expected
// message; an empty erreur means success is expected.
void TestShellAide::dossierPrive_data() {
    QTest::addColumn<QString>("existant"); // "", "dossier", "ouvert", "autre", "lien", "fichier"
    QTest::addColumn<QString>("erreur");
    QTest::newRow("nouveau") << ""
                             << "";
    QTest::newRow("dossier à soi") << "dossier"
                                   << "";
    QTest::newRow("dossier à soi ouvert à tous") << "ouvert"
                                                 << "";
    QTest::newRow("dossier d'un autre utilisateur") << "autre"
                                                    << "il appartient à un autre utilisateur";
    QTest::newRow("lien vers un dossier") << "lien"
                                          << "c'est un lien symbolique";
    QTest::newRow("fichier") << "fichier"
                             << "ce n'est pas un dossier";
}

void TestShellAide::dossierPrive() {
    QFETCH(QString, existant);
    QFETCH(QString, erreur);
    QTemporaryDir racine;
    const QString chemin = racine.filePath(QStringLiteral("tavtmp"));
    const QString ailleurs = racine.filePath(QStringLiteral("ailleurs"));
    QVERIFY(QDir().mkdir(ailleurs));
    const QByteArray local = QFile::encodeName(chemin);
    // The "ouvert" and "autre" rows both start as 0777 folders; "autre" is then given to another
    // user.
    if (existant == "dossier" || existant == "ouvert" || existant == "autre") {
        QVERIFY(QDir().mkdir(chemin));
        QVERIFY(::chmod(local.constData(), existant == "dossier" ? 0700 : 0777) == 0);
    }
    if (existant == "autre")
        QVERIFY(::chown(local.constData(), kAutreUtilisateur, kAutreUtilisateur) == 0);
    if (existant == "lien")
        QVERIFY(QFile::link(ailleurs, chemin));
    if (existant == "fichier")
        ecrire(chemin, "x");
    // The mode before the call is kept so that a refusal can be checked to leave it untouched. For
    // a link, lstat reports the link's own mode.
    const Proprietaire avant = proprietaire(chemin);
    // When CreerDossierPrive returns normally, a row that expected an error fails through
    // QVERIFY2. The "ouvert" row expects its own open folder to be narrowed to 0700.
    try {
        FichiersPrives::CreerDossierPrive(chemin);
        QVERIFY2(erreur.isEmpty(), "aucune erreur");
        QCOMPARE(proprietaire(chemin).uid, ::geteuid());
        QCOMPARE(proprietaire(chemin).mode, mode_t(0700));
        QVERIFY(FichiersPrives::EstDossierPrive(chemin));
    } catch (const EPlateforme& e) {
        // The message is the path, followed by the fixed sentence, the reason from the row and a
        // final full stop.
        QCOMPARE(e.message(), QStringLiteral("Le dossier ") + chemin +
                                  QStringLiteral(" ne peut pas servir de dossier privé : ") +
                                  erreur + QLatin1Char('.'));
        QVERIFY(!FichiersPrives::EstDossierPrive(chemin));
        QCOMPARE(proprietaire(chemin).mode, avant.mode);
    }
}

// The copy replaces what stands at the target, a planted link included, and never writes
// through it.
void TestShellAide::copieParRemplacement_data() {
    QTest::addColumn<QString>("existant"); // "", "fichier", "lien", "lien casse"
    QTest::newRow("absent") << "";
    QTest::newRow("fichier") << "fichier";
    QTest::newRow("lien vers un fichier d'autrui") << "lien";
    QTest::newRow("lien vers un fichier absent") << "lien casse";
}

// The source holds 5000 copies of a 16-byte line, 80 000 bytes in all. A file, a link to another
// file or a dangling link may stand at the target beforehand.
void TestShellAide::copieParRemplacement() {
    QFETCH(QString, existant);
    QTemporaryDir racine;
    const QString source = racine.filePath(QStringLiteral("cda.css"));
    const QString cible = racine.filePath(QStringLiteral("tmp/cda.css"));
    const QString victime = racine.filePath(QStringLiteral("victime"));
    QVERIFY(QDir().mkdir(racine.filePath(QStringLiteral("tmp"))));
    ecrire(source, QByteArray("nouveau contenu\n").repeated(5000));
    ecrire(victime, "à garder");
    if (existant == "fichier")
        ecrire(cible, "ancien");
    if (existant == "lien")
        QVERIFY(QFile::link(victime, cible));
    if (existant == "lien casse")
        QVERIFY(QFile::link(racine.filePath(QStringLiteral("absent")), cible));
    FichiersPrives::CopierParRemplacement(source, cible);
    // The target must end as a regular file, not the planted link. The link's former target,
    // victime, must keep its content.
    QVERIFY(!QFileInfo(cible).isSymLink());
    QFile copie(cible);
    QVERIFY(copie.open(QIODevice::ReadOnly));
    QCOMPARE(copie.readAll(), QByteArray("nouveau contenu\n").repeated(5000));
    QFile garde(victime);
    QVERIFY(garde.open(QIODevice::ReadOnly));
    QCOMPARE(garde.readAll(), QByteArray("à garder"));
    // If the copy had written through the dangling link, the missing file "absent" would now
    // exist.
    QVERIFY(!QFileInfo::exists(racine.filePath(QStringLiteral("absent"))));
    // Hidden files are listed too, so any leftover temporary file from the copy would fail the
    // comparison.
    QCOMPARE(QDir(racine.filePath(QStringLiteral("tmp"))).entryList(QDir::Files | QDir::Hidden),
             QStringList{QStringLiteral("cda.css")});
}

// A file of a shared folder (User.dat, asipPDF.ini) written anew: what stands at its name is
// replaced, a planted link included, and nothing is written through the link.
void TestShellAide::ecritureParRemplacement_data() {
    QTest::addColumn<QString>("existant"); // "", "fichier", "lien", "lien casse", "dossier"
    QTest::addColumn<bool>("ecrit");
    QTest::newRow("absent") << "" << true;
    QTest::newRow("fichier") << "fichier" << true;
    QTest::newRow("lien vers un fichier d'autrui") << "lien" << true;
    QTest::newRow("lien vers un fichier absent") << "lien casse" << true;
    QTest::newRow("dossier") << "dossier" << false;
}

void TestShellAide::ecritureParRemplacement() {
    QFETCH(QString, existant);
    QFETCH(bool, ecrit);
    QTemporaryDir racine;
    const QString cible = racine.filePath(QStringLiteral("partage/User.dat"));
    const QString victime = racine.filePath(QStringLiteral("victime"));
    QVERIFY(QDir().mkdir(racine.filePath(QStringLiteral("partage"))));
    ecrire(victime, "à garder");
    // victime gets mode 0600 so the test can show that its mode is not changed through the link
    // either.
    QVERIFY(::chmod(QFile::encodeName(victime).constData(), 0600) == 0);
    if (existant == "fichier") {
        // The old content is longer than the new content. Any leftover bytes would break the exact
        // comparison below.
        ecrire(cible, "ancien contenu, plus long que le nouveau");
        QVERIFY(::chmod(QFile::encodeName(cible).constData(), 0640) == 0);
    }
    if (existant == "lien")
        QVERIFY(QFile::link(victime, cible));
    if (existant == "lien casse")
        QVERIFY(QFile::link(racine.filePath(QStringLiteral("absent")), cible));
    if (existant == "dossier")
        QVERIFY(QDir().mkdir(cible));
    // With umask forced to 022, a new file is expected to get mode 0644. The previous mask is
    // restored right after the call.
    const mode_t masque = ::umask(022);
    QString raison;
    // The call returns false and fills raison only when the name is a folder. In every other row
    // it returns true and leaves raison empty.
    const bool reussi = FichiersPrives::EcrireParRemplacement(cible, "1\tROUX\r\n", raison);
    ::umask(masque);
    QCOMPARE(reussi, ecrit);
    // The system's reason, in French.
    QCOMPARE(raison, ecrit ? QString() : QStringLiteral("c'est un dossier, pas un fichier"));
    if (ecrit) {
        QVERIFY(!QFileInfo(cible).isSymLink());
        QFile f(cible);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("1\tROUX\r\n"));
        // The mode of the file it replaced, else that of any new file.
        QCOMPARE(proprietaire(cible).mode, mode_t(existant == "fichier" ? 0640 : 0644));
    } else {
        QVERIFY(QFileInfo(cible).isDir());
    }
    QFile garde(victime);
    QVERIFY(garde.open(QIODevice::ReadOnly));
    QCOMPARE(garde.readAll(), QByteArray("à garder"));
    QCOMPARE(proprietaire(victime).mode, mode_t(0600));
    QVERIFY(!QFileInfo::exists(racine.filePath(QStringLiteral("absent"))));
    // Only User.dat may remain in the shared folder, with no temporary or hidden sibling.
    QCOMPARE(QDir(racine.filePath(QStringLiteral("partage")))
                 .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
             QStringList{QStringLiteral("User.dat")});
}

void TestShellAide::version() {
    // Each part starts at -1, so a part the call leaves unset would show in the comparison.
    int v[4] = {-1, -1, -1, -1};
    // The four numbers read from the executable must match the TAVADMIN_VERSION_TEXTE macro,
    // joined with dots.
    QVERIFY(TShellLinux().versionExecutable(v[0], v[1], v[2], v[3]));
    QCOMPARE(QStringLiteral("%1.%2.%3.%4").arg(v[0]).arg(v[1]).arg(v[2]).arg(v[3]),
             QStringLiteral(TAVADMIN_VERSION_TEXTE));
}

void TestShellAide::lancerEnAdministrateurEchoue() {
    // A path that cannot exist makes both launch methods fail.
    const QString programme = QStringLiteral("/nonexistent/tavadmin-absent");
    try {
        // lancerEnAdministrateur reports the failure with an EPlateforme exception, whose message
        // names the program.
        TShellLinux().lancerEnAdministrateur(programme, "-uacmode -user=3");
        QFAIL("aucune erreur");
    } catch (const EPlateforme& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Impossible de lancer /nonexistent/tavadmin-absent : le "
                                "programme est introuvable ou ne peut pas être "
                                "exécuté."));
    }
    // lancer reports the same failure by returning false instead of throwing.
    QVERIFY(!TShellLinux().lancer(programme, {}));
}

// The main window passes the program name enclosed in double quotes, as the Windows shell
// takes it.
void TestShellAide::lancerEnAdministrateurEntreGuillemets() {
    // The quotes around the program name are removed before launching. The arguments, which
    // contain a quoted path with a space, must not cause an error.
    TShellLinux().lancerEnAdministrateur(QStringLiteral("\"/bin/true\""),
                                         QStringLiteral(" -uacmode -user=3 -ini=\"/srv/a b.ini\""));
    try {
        TShellLinux().lancerEnAdministrateur(QStringLiteral("\"/nonexistent/tavadmin\""), {});
        QFAIL("aucune erreur");
    } catch (const EPlateforme& e) {
        QVERIFY(e.message().startsWith(QStringLiteral("Impossible de lancer ")));
    }
}

// An unknown extension, one containing a path, and an empty string each yield an empty string.
void TestShellAide::executableAssocieInconnu() {
    TShellLinux shell;
    QCOMPARE(shell.executableAssocie("zz9qx"), QString());
    QCOMPARE(shell.executableAssocie("../x"), QString());
    QCOMPARE(shell.executableAssocie(""), QString());
}

// The desktop's default application, found through its desktop file (here in a sub-folder).
void TestShellAide::executableAssocieDuBureau() {
    // The desktop lookup needs xdg-mime, so the test is skipped when it is not on the PATH.
    if (QStandardPaths::findExecutable("xdg-mime").isEmpty())
        QSKIP("xdg-mime absent");
    QTemporaryDir d;
    QDir().mkpath(d.filePath("config"));
    QDir().mkpath(d.filePath("data/applications/tav"));
    const QString programme = d.filePath("mon-editeur");
    ecrire(programme, "#!/bin/sh\n");
    QFile::setPermissions(programme, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // mimeapps.list makes tav-editeur.desktop the default for text/plain. A desktop file in the
    // sub-folder tav is known by the id tav-editeur.desktop.
    ecrire(d.filePath("config/mimeapps.list"),
           "[Default Applications]\ntext/plain=tav-editeur.desktop;\n");
    // Only the program path is expected back. The trailing argument and the %F field code are
    // dropped, and the Exec of the action section must be ignored.
    ecrire(d.filePath("data/applications/tav/editeur.desktop"),
           "[Desktop Entry]\nType=Application\nName=Editeur\nExec=" + programme.toUtf8() +
               " --nouveau %F\n[Desktop Action x]\nExec=autre\n");
    const QByteArray variables[] = {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_DATA_DIRS"};
    // qgetenv returns a null array for an unset variable, which is how the loop below decides
    // between unsetting and restoring.
    QByteArray anciennes[3];
    for (int i = 0; i < 3; ++i)
        anciennes[i] = qgetenv(variables[i]);
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(d.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(d.filePath("data")));
    qputenv("XDG_DATA_DIRS", QFile::encodeName(d.filePath("data")));
    const QString trouve = TShellLinux().executableAssocie(".txt");
    // The variables are restored before QCOMPARE, because a failing comparison returns from the
    // test at once and would otherwise leave them changed.
    for (int i = 0; i < 3; ++i)
        if (anciennes[i].isNull())
            qunsetenv(variables[i]);
        else
            qputenv(variables[i], anciennes[i]);
    QCOMPARE(trouve, programme);
}

// A context n opens n.html when that file exists, and index.html otherwise. Context 7 has no page,
// and 0 falls back the same way.
void TestShellAide::pageAide_data() {
    QTest::addColumn<int>("contexte");
    QTest::addColumn<QString>("page");
    QTest::newRow("page propre") << 13 << "13.html";
    QTest::newRow("page absente") << 7 << "index.html";
    QTest::newRow("contexte 0") << 0 << "index.html";
}

void TestShellAide::pageAide() {
    QFETCH(int, contexte);
    QFETCH(QString, page);
    QTemporaryDir dossier;
    ecrire(dossier.filePath("index.html"), "<html></html>");
    ecrire(dossier.filePath("13.html"), "<html></html>");
    // 1.html is a folder, so context 1 must fall back to index.html.
    QDir().mkpath(dossier.filePath("1.html")); // a folder is no page
    QCOMPARE(TAideHtml(dossier.path()).page(contexte), dossier.filePath(page));
    QCOMPARE(TAideHtml(dossier.path()).page(1), dossier.filePath("index.html"));
}

// The help goes through the desktop's opener; its folder sits beside the executable.
void TestShellAide::aideOuvreLaPageParLeShell() {
    // The platform doubles supply the application folder to TAideHtml::dossierParDefaut, which
    // adds "aide" to it.
    TDoublesPlateforme doubles;
    QTemporaryDir dossier;
    doubles.shell.dossierApplicationValeur = dossier.path();
    QDir().mkpath(dossier.filePath("aide"));
    ecrire(dossier.filePath("aide/41.html"), "<html></html>");
    QCOMPARE(TAideHtml::dossierParDefaut(), dossier.filePath("aide"));
    TAideHtml aide(TAideHtml::dossierParDefaut());
    // With the double's open call made to fail, ouvrir returns false. The page path is still
    // recorded as opened.
    doubles.shell.resultatOuvrir = false;
    QVERIFY(!aide.ouvrir(41));
    QCOMPARE(doubles.shell.documentsOuverts, QStringList{dossier.filePath("aide/41.html")});
}

void TestShellAide::pagesLivrees_data() {
    QTest::addColumn<QString>("page");
    QTest::newRow("index") << "index.html";
    // These are the help contexts whose pages must be shipped.
    for (int contexte : {1, 2, 3, 6, 10, 12, 13, 16, 41, 401})
        QTest::newRow(qPrintable(QString::number(contexte)))
            << QStringLiteral("%1.html").arg(contexte);
}

// Every help context the program opens has its page, in French, linking back to the index.
void TestShellAide::pagesLivrees() {
    QFETCH(QString, page);
    // TAVADMIN_DOSSIER_AIDE is the shipped help folder, given as a build macro.
    QFile f(QStringLiteral(TAVADMIN_DOSSIER_AIDE "/") + page);
    QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(f.fileName()));
    const QString texte = QString::fromUtf8(f.readAll());
    QVERIFY(texte.contains("<html lang=\"fr\">"));
    QVERIFY(texte.contains("<meta charset=\"utf-8\">"));
    QVERIFY(texte.contains("</html>"));
    // Only the index itself may omit the link back to index.html.
    if (page != "index.html")
        QVERIFY(texte.contains("href=\"index.html\""));
}

// A QCoreApplication is enough here, because no widget is created.
QTEST_GUILESS_MAIN(TestShellAide)
#include "tst_shellaide.moc"
