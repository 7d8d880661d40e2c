// Letter templates (rows and files), the station's word processors and the heading styles, on
// every backend where a database is involved.

#include "core/CConnexion.h"
#include "core/Erreur.h"
#include "letters/CCourrier.h"
#include "settings/COptionEx.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "users/CMedecin.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QtTest>

namespace {
// Exercises the letter-template layer: the template list loaded from COU_MODELE_COURRIER with its
// owner filters and saved back, the template folder that resolves names, lists and restores
// archives from Backup and moves deleted files to Corbeille, the deletion that ties a row to its
// file, the word-processor settings and the heading styles. Database tests fill the table with
// inserer and compare query results. Folder tests work in a QTemporaryDir and compare single files
// through lire and whole trees through etat. A PointArret hook that throws EArret freezes an
// operation at a named step. kLettre mixes accents, blanks, an apostrophe and double quotes, so
// awkward names travel through SQL, paths and archive matching.
const QString kLettre = QStringLiteral("Lettre d'été à \"Mme Dupré\".rtf");

// Inserts one template row with named bindings. An invalid QVariant for medecin or groupe binds
// NULL, which is how the tests make a template public, a doctor's only or a group's only.
void inserer(TCConnexion& cnx, int code, const QString& fichier, const QString& libelle,
             const QVariant& medecin, const QVariant& groupe) {
    cnx.Execute(QStringLiteral("INSERT INTO COU_MODELE_COURRIER (code_modele_courrier, "
                               "nom_fichier, libelle, code_medecin, code_groupe) VALUES (:c, :f, "
                               ":l, :m, :g)"),
                false,
                {{QStringLiteral("c"), code},
                 {QStringLiteral("f"), fichier},
                 {QStringLiteral("l"), libelle},
                 {QStringLiteral("m"), medecin},
                 {QStringLiteral("g"), groupe}});
}

// Returns the whole file, or the marker "<absent>" when it cannot be opened, so a comparison tells
// a missing file apart from an empty one.
QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// Parent folders are made first, so callers can write straight into Backup, Corbeille or dehors.
// Truncate makes a second write replace the content rather than append to it.
void ecrire(const QString& chemin, const QByteArray& contenu) {
    QDir().mkpath(QFileInfo(chemin).absolutePath());
    QFile f(chemin);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contenu);
}

// The codes are sorted, so the expected lists do not depend on the order in which the query
// returns rows.
QList<int> codes(const TCModelesCourriers& l) {
    QList<int> r;
    for (int i = 0; i < l.Count(); ++i)
        r.append(l.Item(i)->code);
    std::sort(r.begin(), r.end());
    return r;
}

// Stops an operation between its two steps, as a crash would.
struct EArret {};

// Every file and link under the folder with its content or target, links not followed.
QMap<QString, QString> etat(const QString& dossier) {
    QMap<QString, QString> r;
    // Hidden and system entries are included and subfolders are walked, so two snapshots differ
    // whenever any file under the base is created, removed, moved or rewritten, including in
    // dehors.
    QDirIterator it(dossier, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo f(it.next());
        // The link test comes first because isFile follows the link. A dangling link would
        // otherwise land in the folder branch.
        if (f.isSymLink())
            r.insert(f.filePath(), QStringLiteral("-> ") + f.symLinkTarget());
        else if (f.isFile())
            r.insert(f.filePath(), QString::fromUtf8(lire(f.filePath())));
        else
            r.insert(f.filePath(), QStringLiteral("<dossier>"));
    }
    return r;
}

// A shared templates folder "modeles" beside a folder "dehors" that holds files of the same
// names, and the link `lien` of the templates folder planted towards `cible` (both relative to
// the base folder).
void preparerPartage(const QString& base, const QString& lien, const QString& cible) {
    // Each name the share uses also exists in dehors with its own content. An operation that
    // crossed a link would then change or move a visible file there, and the snapshot would show
    // it.
    for (const QString& f : {QStringLiteral("lettre.rtf"), QStringLiteral("lettre.2009.rtf"),
                             QStringLiteral("x.rtf"), QStringLiteral("x.2009.rtf")})
        ecrire(base + QStringLiteral("/dehors/") + f, "dehors " + f.toUtf8());
    ecrire(base + QStringLiteral("/modeles/lettre.rtf"), "lettre");
    // A Corbeille that already holds a lettre.rtf is made, except when the link sits inside
    // Backup.
    if (!lien.startsWith(QLatin1String("Backup/"))) {
        QDir().mkpath(base + QStringLiteral("/modeles/Corbeille"));
        ecrire(base + QStringLiteral("/modeles/Corbeille/lettre.rtf"), "ancienne corbeille");
    }
    // Backup holds real archives unless Backup itself is the link, which must take that name.
    if (lien != QLatin1String("Backup")) {
        ecrire(base + QStringLiteral("/modeles/Backup/lettre.2009.rtf"), "ancien");
        ecrire(base + QStringLiteral("/modeles/Backup/x.2009.rtf"), "ancien x");
    }
    // When the link is Corbeille, the real folder just made is removed, because a link cannot be
    // created over an existing entry.
    if (lien == QLatin1String("Corbeille"))
        QDir(base + QStringLiteral("/modeles/Corbeille")).removeRecursively();
    // The link target is base + cible and need not exist: "nulle/part" gives a dangling link.
    QVERIFY(
        QFile::link(base + QLatin1Char('/') + cible, base + QStringLiteral("/modeles/") + lien));
}

// Builds the expected refusal text: chemin is the path on the templates side that the message
// names, and reel is where it really leads.
QString messageLien(const QString& chemin, const QString& reel) {
    return QStringLiteral("« ") + chemin +
           QStringLiteral(" » mène hors du dossier des modèles (lien symbolique vers « ") + reel +
           QStringLiteral(" ») : opération refusée, aucun fichier n'a été déplacé.");
}
} // namespace

// Qt Test fixture. Each slot with a _data twin runs once per data row, and the rows built from
// BasesTest::disponibles repeat a test on each listed backend.
class TestCourriers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Fresh platform doubles before every test, so fake clock and registry state cannot carry over
    // from one test to the next.
    void init() { m_doubles = std::make_unique<TDoublesPlateforme>(); }
    void cleanup() { m_doubles.reset(); }

    void chargerListe_data();
    void chargerListe();
    void conditionGroupe2();
    void valeursNull_data() { BasesTest::ajouterDonnees(); }
    void valeursNull();
    void sauverProprietes_data() { BasesTest::ajouterDonnees(); }
    void sauverProprietes();

    void nomHorsDossier_data();
    void nomHorsDossier();
    void dossierAbsent();
    void archives_data();
    void archives();
    void restaurer();
    void restaurationInterrompue();

    void supprimer_data() { BasesTest::ajouterDonnees(); }
    void supprimer();
    void supprimerInterrompu_data() { BasesTest::ajouterDonnees(); }
    void supprimerInterrompu();
    void supprimerFichierAbsent_data();
    void supprimerFichierAbsent();
    void supprimerCorbeilleImpossible_data() { BasesTest::ajouterDonnees(); }
    void supprimerCorbeilleImpossible();
    void liensHorsDossier_data();
    void liensHorsDossier();
    void archiveLienNonProposee();
    void supprimerCorbeilleLien_data() { BasesTest::ajouterDonnees(); }
    void supprimerCorbeilleLien();

    void traitementTexte_data();
    void traitementTexte();
    void forcerTaille();
    void policePlan_data() { BasesTest::ajouterDonnees(); }
    void policePlan();

private:
    // Owned platform doubles. The restore test reads the fake clock through it, and the
    // word-processor test reads the fake registry.
    std::unique_ptr<TDoublesPlateforme> m_doubles;
};

void TestCourriers::chargerListe_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<QList<int>>("filtre"); // medecin1, groupe1, groupe2, medecin2
    QTest::addColumn<QList<int>>("attendus");
    // Five cases per backend run against the same five rows: public (1), doctor 5 (2), group 4
    // (3), group 7 (4) and doctor 9 (5).
    for (const QString& b : BasesTest::disponibles()) {
        const QByteArray n = b.toUtf8();
        QTest::newRow(QByteArray(n + " tous").constData())
            << b << QList<int>{0, 0, 0, 0} << QList<int>{1, 2, 3, 4, 5};
        // Doctor 5 sees the public template and its own. The group templates and doctor 9's are
        // left out.
        QTest::newRow(QByteArray(n + " medecin1").constData())
            << b << QList<int>{5, 0, 0, 0} << QList<int>{1, 2};
        // groupe2 = 4 gives the public template and group 4's, matching the OR clause that
        // conditionGroupe2 checks.
        QTest::newRow(QByteArray(n + " groupe2").constData())
            << b << QList<int>{0, 0, 4, 0} << QList<int>{1, 3};
        // With all four filters set, every owner present is covered, so all five rows come back.
        QTest::newRow(QByteArray(n + " quatre").constData())
            << b << QList<int>{5, 7, 4, 9} << QList<int>{1, 2, 3, 4, 5};
        // Negative values filter nothing here: the result equals the all-zero case.
        QTest::newRow(QByteArray(n + " negatifs").constData())
            << b << QList<int>{-1, 0, -3, 0} << QList<int>{1, 2, 3, 4, 5};
    }
}

void TestCourriers::chargerListe() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    QFETCH(QList<int>, filtre);
    QFETCH(QList<int>, attendus);
    TCConnexion& cnx = ctx->contexte().Connexion();
    inserer(cnx, 1, QStringLiteral("public.rtf"), QStringLiteral("Public"), QVariant(), QVariant());
    inserer(cnx, 2, QStringLiteral("prive5.rtf"), QStringLiteral("Privé"), 5, QVariant());
    inserer(cnx, 3, QStringLiteral("groupe4.rtf"), QStringLiteral("G4"), QVariant(), 4);
    inserer(cnx, 4, QStringLiteral("groupe7.rtf"), QStringLiteral("G7"), QVariant(), 7);
    inserer(cnx, 5, QStringLiteral("prive9.rtf"), QStringLiteral("P9"), 9, QVariant());
    TCModelesCourriers liste(cnx);
    // The four filter values are passed in column order. A successful load must also leave no
    // error message in the context.
    QVERIFY(liste.ChargerListeModele(filtre[0], filtre[1], filtre[2], filtre[3]));
    QCOMPARE(codes(liste), attendus);
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

void TestCourriers::conditionGroupe2() {
    QList<QPair<QString, QVariant>> p;
    // With only groupe2 set, the condition keeps public rows (both owners NULL) or rows of that
    // group. The group number goes out as the bound parameter :groupe2, not in the text.
    QCOMPARE(TCModelesCourriers::ConditionListe(0, 0, 4, 0, &p),
             QStringLiteral("(( code_medecin IS NULL ) AND (code_groupe IS NULL))  OR ( "
                            "code_groupe = :groupe2) "));
    QCOMPARE(p.size(), 1);
    QCOMPARE(p[0].second.toInt(), 4);
    // With no filter, the condition matches every row with a positive code, and the parameter list
    // may be omitted.
    QCOMPARE(TCModelesCourriers::ConditionListe(0, 0, 0, 0),
             QStringLiteral(" code_modele_courrier > 0 "));
}

void TestCourriers::valeursNull() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    // Only the code and file name are given; the owners and label are NULL, and the other columns
    // are left to the table.
    inserer(ctx->contexte().Connexion(), 8, QStringLiteral("a.rtf"), QString(), QVariant(),
            QVariant());
    TCModelesCourriers liste(ctx->contexte().Connexion());
    QVERIFY(liste.ChargerListeModele(0, 0, 0, 0));
    const TCModeleCourrier& m = *liste.Item(0);
    // NULL columns load as defaults: one copy, printer -1, type 0, no doctor and 1980-01-01 as the
    // last use.
    QCOMPARE(m.nb_exemplaire, 1);
    QCOMPARE(m.id_imprimante, -1);
    QCOMPARE(m.type_modele, 0);
    QCOMPARE(m.code_medecin, 0);
    QCOMPARE(m.date_usage, QDateTime(QDate(1980, 1, 1), QTime(0, 0)));
    // With no label, the displayed name falls back to the file name.
    QCOMPARE(m.NomAffiche(), QStringLiteral("a.rtf"));
    // Loading does not mark the template as modified.
    QVERIFY(!m.modifie);
}

void TestCourriers::sauverProprietes() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    inserer(cnx, 3, QStringLiteral("prive.rtf"), QStringLiteral("Privé"), 5, QVariant());
    TCModelesCourriers liste(cnx);
    QVERIFY(liste.ChargerListeModele(0, 0, 0, 0));
    // Made public: NULL in both owner columns.
    liste.Item(0)->code_medecin = 0;
    liste.Item(0)->type_modele = 1;
    liste.Item(0)->modifie = true;
    // A new template with accents, blanks and quotes in its names.
    auto neuf = std::make_unique<TCModeleCourrier>(cnx);
    neuf->nom_fichier = kLettre;
    neuf->libelle = QStringLiteral("L'été \"chaud\"");
    neuf->code_groupe = 4;
    neuf->nb_exemplaire = 2;
    neuf->date_usage = QDateTime(QDate(2024, 5, 6), QTime(0, 0));
    // Ajouter takes ownership of the new template and returns the stored pointer, through which
    // the test flags it.
    TCModeleCourrier* n = liste.Ajouter(std::move(neuf));
    n->modifie = true;
    QVERIFY(liste.SauverDefinition(true, true));
    // Saving gives the new template a positive code.
    QVERIFY(n->code > 0);
    // Columns come back joined by "|", with NULL as empty. The new row keeps group 4, two copies
    // and type 0. The row made public has both owners NULL and type 1. Names with accents and
    // quotes come back unchanged.
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT nom_fichier, libelle, code_medecin, code_groupe, "
                                          "nb_exemplaire, type_modele FROM COU_MODELE_COURRIER "
                                          "ORDER BY nom_fichier")),
        (QStringList{kLettre + QStringLiteral("|L'été \"chaud\"||4|2|0"),
                     QStringLiteral("prive.rtf|Privé|||1|1")}));
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

void TestCourriers::nomHorsDossier_data() {
    QTest::addColumn<QString>("nom");
    // Each row leaves the templates folder a different way: a parent step with either separator, a
    // parent step past a subfolder, an absolute path, a drive letter or a UNC share.
    QTest::newRow("parent") << QStringLiteral("../x.rtf");
    QTest::newRow("parent windows") << QStringLiteral("..\\x.rtf");
    QTest::newRow("milieu") << QStringLiteral("a/../../x.rtf");
    QTest::newRow("absolu") << QStringLiteral("/etc/passwd");
    QTest::newRow("lecteur") << QStringLiteral("C:\\x.rtf");
    QTest::newRow("unc") << QStringLiteral("\\\\serveur\\x.rtf");
}

void TestCourriers::nomHorsDossier() {
    QFETCH(QString, nom);
    QTemporaryDir d;
    const TCDossierModeles dossier(d.path());
    try {
        // CheminModele turns a template name into its full path and throws EErreur, quoting the
        // name, for any name that leaves the folder.
        dossier.CheminModele(nom);
        QFAIL("nom accepté");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), QStringLiteral("Le nom de fichier du modèle « ") + nom +
                                  QStringLiteral(" » désigne un fichier hors du dossier des "
                                                 "modèles : opération refusée."));
    }
    // A legal name with a backslash resolves with slashes: "sous\\" + kLettre gives
    // <folder>/sous/<kLettre>.
    QCOMPARE(dossier.CheminModele(QStringLiteral("sous\\") + kLettre),
             d.path() + QStringLiteral("/sous/") + kLettre);
}

void TestCourriers::dossierAbsent() {
    QTemporaryDir d;
    const QString absent = d.path() + QStringLiteral("/absent");
    try {
        // Listing archives in a missing folder throws, with the missing path on a new line of the
        // message.
        TCDossierModeles(absent).ListerArchives(QStringLiteral("lettre.rtf"));
        QFAIL("dossier absent accepté");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), QStringLiteral("Le dossier des modèles de courriers est introuvable "
                                             ": \r\n") +
                                  absent);
    }
    try {
        // An empty folder path means the setting is not configured on this station. It is reported
        // differently from a folder that is missing.
        TCDossierModeles(QString()).DossierCorbeille();
        QFAIL("dossier vide accepté");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), QStringLiteral("Le dossier des modèles de courriers n'est pas "
                                             "paramétré sur ce poste (valeur \"Modele\")."));
    }
}

void TestCourriers::archives_data() {
    QTest::addColumn<QString>("modele");
    QTest::addColumn<QStringList>("fichiers");
    QTest::addColumn<QStringList>("attendus");
    // The archives of lettre.rtf are named lettre.<part>.rtf, matched ignoring case, so
    // LETTRE.V3.RTF and even an empty part (lettre..rtf) qualify. Another extension, no middle
    // part, a trailing suffix (.bak) or another stem (lettre2) do not.
    const QStringList lot = {QStringLiteral("lettre.2009.rtf"), QStringLiteral("lettre.old.rtf"),
                             QStringLiteral("lettre.doc"),      QStringLiteral("lettre.rtf"),
                             QStringLiteral("lettre.rtf.bak"),  QStringLiteral("lettre2.2009.rtf"),
                             QStringLiteral("LETTRE.V3.RTF"),   QStringLiteral("notes.txt"),
                             QStringLiteral("lettre..rtf")};
    // The expected list is in code-point order: uppercase first, then "." before "2" before "o".
    QTest::newRow("lettre") << QStringLiteral("lettre.rtf") << lot
                            << QStringList{QStringLiteral("LETTRE.V3.RTF"),
                                           QStringLiteral("lettre..rtf"),
                                           QStringLiteral("lettre.2009.rtf"),
                                           QStringLiteral("lettre.old.rtf")};
    // Spaces inside the middle part are accepted. "Lettre d'été.v1.rtf" has a different stem, so
    // it is not an archive of kLettre.
    QTest::newRow("accents") << kLettre
                             << QStringList{QStringLiteral("Lettre d'été à \"Mme Dupré\".v 1.rtf"),
                                            QStringLiteral("Lettre d'été.v1.rtf")}
                             << QStringList{QStringLiteral("Lettre d'été à \"Mme Dupré\".v 1.rtf")};
}

void TestCourriers::archives() {
    QFETCH(QString, modele);
    QFETCH(QStringList, fichiers);
    QFETCH(QStringList, attendus);
    QTemporaryDir d;
    for (const QString& f : fichiers)
        ecrire(d.path() + QStringLiteral("/Backup/") + f, f.toUtf8());
    // A folder whose name fits the pattern must be skipped: only files count as archives.
    QDir().mkpath(d.path() + QStringLiteral("/Backup/lettre.dossier.rtf"));
    QStringList vus;
    for (const TArchiveModele& a : TCDossierModeles(d.path()).ListerArchives(modele)) {
        vus.append(a.fichier);
        QCOMPARE(a.taille, qint64(a.fichier.toUtf8().size()));
        // modele is the template's full path, and archive is the full path inside Backup.
        QCOMPARE(a.modele, d.path() + QLatin1Char('/') + modele);
        QCOMPARE(a.archive, d.path() + QStringLiteral("/Backup/") + a.fichier);
    }
    QCOMPARE(vus, attendus);
}

void TestCourriers::restaurer() {
    QTemporaryDir d;
    const QString modele = d.path() + QLatin1Char('/') + kLettre;
    ecrire(modele, "actuel");
    // The template is made read-only; the restore must still replace it and leave it writable.
    QFile(modele).setPermissions(QFileDevice::ReadOwner);
    const QString archive =
        d.path() + QStringLiteral("/Backup/Lettre d'été à \"Mme Dupré\".2009.rtf");
    ecrire(archive, "ancien");
    const TCDossierModeles dossier(d.path());
    // Takes the archive's full path and the template's name. The archive is copied, not moved.
    dossier.Restaurer(archive, kLettre);
    QCOMPARE(lire(modele), QByteArray("ancien"));
    QCOMPARE(lire(archive), QByteArray("ancien"));
    // The restored file carries the fake clock's current time, not the archive's date.
    QCOMPARE(QFileInfo(modele).lastModified(), m_doubles->horloge.maintenant());
    QVERIFY(QFileInfo(modele).isWritable());
    // FichierTemporaire names the staging copy for a template; after a complete restore it no
    // longer exists.
    QVERIFY(!QFileInfo::exists(dossier.FichierTemporaire(kLettre)));
    // A file of another folder is no archive of it.
    ecrire(d.path() + QStringLiteral("/autre/Lettre d'été à \"Mme Dupré\".x.rtf"), "autre");
    // An archive from outside Backup is refused with EErreur, and the template keeps its restored
    // content.
    QVERIFY_THROWS_EXCEPTION(
        EErreur,
        dossier.Restaurer(d.path() + QStringLiteral("/autre/Lettre d'été à \"Mme Dupré\".x.rtf"),
                          kLettre));
    QCOMPARE(lire(modele), QByteArray("ancien"));
}

void TestCourriers::restaurationInterrompue() {
    QTemporaryDir d;
    const QString modele = d.path() + QStringLiteral("/lettre.rtf");
    ecrire(modele, "actuel");
    const QString archive = d.path() + QStringLiteral("/Backup/lettre.2009.rtf");
    ecrire(archive, "ancien");
    TCDossierModeles dossier(d.path());
    // PointArret receives each step name. Throwing from it freezes the operation at that step.
    dossier.PointArret = [](const QString& etape) {
        if (etape == QLatin1String("restauration"))
            throw EArret();
    };
    QVERIFY_THROWS_EXCEPTION(EArret, dossier.Restaurer(archive, QStringLiteral("lettre.rtf")));
    // Stopped between the copy and the rename: the template is whole, the copy is aside.
    QCOMPARE(lire(modele), QByteArray("actuel"));
    // The staging copy holds the archive's content, waiting for the rename that never ran.
    const QString temporaire = dossier.FichierTemporaire(QStringLiteral("lettre.rtf"));
    QCOMPARE(lire(temporaire), QByteArray("ancien"));
    // A second restore while the first one's file is there: refused, nothing touched.
    dossier.PointArret = nullptr;
    // A leftover staging file blocks any new restore of that template. The message gives its path
    // and tells the user to wait, or to delete it if the restore was interrupted.
    try {
        dossier.Restaurer(archive, QStringLiteral("lettre.rtf"));
        QFAIL("seconde restauration acceptée");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(),
                 QStringLiteral("Une restauration de ce modèle est déjà en cours : le fichier "
                                "temporaire ") +
                     temporaire +
                     QStringLiteral(" existe.\r\nAttendez la fin de cette restauration, ou "
                                    "supprimez ce fichier si elle a été interrompue, puis "
                                    "recommencez."));
    }
    // The template, the staging copy and the archive all keep their content after the refusal.
    QCOMPARE(lire(modele), QByteArray("actuel"));
    QCOMPARE(lire(temporaire), QByteArray("ancien"));
    QCOMPARE(lire(archive), QByteArray("ancien"));
}

void TestCourriers::supprimer() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QTemporaryDir d;
    inserer(cnx, 1, kLettre, QStringLiteral("Été"), QVariant(), QVariant());
    inserer(cnx, 2, QStringLiteral("autre.rtf"), QStringLiteral("Autre"), QVariant(), QVariant());
    ecrire(d.path() + QLatin1Char('/') + kLettre, "lettre");
    // An older file of the same name already sits in Corbeille; the deletion must replace it.
    ecrire(d.path() + QStringLiteral("/Corbeille/") + kLettre, "ancienne corbeille");
    TCModelesCourriers liste(cnx);
    QVERIFY(liste.ChargerListeModele(0, 0, 0, 0));
    int demandes = 0;
    // With the file present, the callback is never asked (demandes stays 0). Through the comma
    // operator it would answer false, which stops the deletion, as supprimerFichierAbsent shows.
    QVERIFY(SupprimerModele(liste, *liste.Trouver(1), TCDossierModeles(d.path()),
                            [&](const QString&) { return ++demandes, false; }));
    QCOMPARE(demandes, 0);
    // The row is gone from both the list and the table. The file has moved to Corbeille,
    // overwriting the older copy.
    QCOMPARE(codes(liste), QList<int>{2});
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_modele_courrier FROM COU_MODELE_COURRIER")),
        QStringList{QStringLiteral("2")});
    QVERIFY(!QFileInfo::exists(d.path() + QLatin1Char('/') + kLettre));
    QCOMPARE(lire(d.path() + QStringLiteral("/Corbeille/") + kLettre), QByteArray("lettre"));
    QVERIFY(ctx->messages().erreurs.isEmpty());
}

void TestCourriers::supprimerInterrompu() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QTemporaryDir d;
    inserer(cnx, 1, QStringLiteral("lettre.rtf"), QStringLiteral("L"), QVariant(), QVariant());
    ecrire(d.path() + QStringLiteral("/lettre.rtf"), "lettre");
    TCModelesCourriers liste(cnx);
    QVERIFY(liste.ChargerListeModele(0, 0, 0, 0));
    TCDossierModeles dossier(d.path());
    // The "suppression" step comes after the row is deleted and before the file moves.
    dossier.PointArret = [](const QString& etape) {
        if (etape == QLatin1String("suppression"))
            throw EArret();
    };
    QVERIFY_THROWS_EXCEPTION(EArret, SupprimerModele(liste, *liste.Item(0), dossier,
                                                     [](const QString&) { return true; }));
    // Stopped after the row: the file is whole where it was; nothing half in "Corbeille".
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_modele_courrier FROM COU_MODELE_COURRIER")),
        QStringList());
    QCOMPARE(lire(d.path() + QStringLiteral("/lettre.rtf")), QByteArray("lettre"));
    // entryList on a missing Corbeille also gives an empty list, so this check holds whether or
    // not the folder was created.
    QCOMPARE(QDir(d.path() + QStringLiteral("/Corbeille")).entryList(QDir::Files), QStringList());
}

void TestCourriers::supprimerFichierAbsent_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<bool>("poursuivre");
    for (const QString& b : BasesTest::disponibles()) {
        // Each backend runs twice: the user answers yes or no to going on without the file.
        QTest::newRow(qPrintable(b + QStringLiteral(" oui"))) << b << true;
        QTest::newRow(qPrintable(b + QStringLiteral(" non"))) << b << false;
    }
}

void TestCourriers::supprimerFichierAbsent() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    QFETCH(bool, poursuivre);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QTemporaryDir d;
    inserer(cnx, 1, QStringLiteral("absent.rtf"), QStringLiteral("A"), QVariant(), QVariant());
    TCModelesCourriers liste(cnx);
    QVERIFY(liste.ChargerListeModele(0, 0, 0, 0));
    QStringList raisons;
    // When the file is missing, the callback receives one reason naming its full path. Its answer
    // becomes the return value and also decides whether the row and the list entry are removed.
    const bool supprime =
        SupprimerModele(liste, *liste.Item(0), TCDossierModeles(d.path()), [&](const QString& r) {
            raisons.append(r);
            return poursuivre;
        });
    QCOMPARE(supprime, poursuivre);
    QCOMPARE(raisons, QStringList{QStringLiteral("Le fichier ") + d.path() +
                                  QStringLiteral("/absent.rtf est introuvable.")});
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_modele_courrier FROM COU_MODELE_COURRIER")),
        poursuivre ? QStringList() : QStringList{QStringLiteral("1")});
    QCOMPARE(liste.Count(), poursuivre ? 0 : 1);
}

void TestCourriers::supprimerCorbeilleImpossible() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QTemporaryDir d;
    inserer(cnx, 1, QStringLiteral("lettre.rtf"), QStringLiteral("L"), QVariant(), QVariant());
    ecrire(d.path() + QStringLiteral("/lettre.rtf"), "lettre");
    // "Corbeille" cannot be made (a file holds its name), as in a folder without write rights.
    ecrire(d.path() + QStringLiteral("/Corbeille"), "");
    TCModelesCourriers liste(cnx);
    QVERIFY(liste.ChargerListeModele(0, 0, 0, 0));
    try {
        // The Corbeille check runs before the row is deleted, so the throw leaves both the row and
        // the template file in place.
        SupprimerModele(liste, *liste.Item(0), TCDossierModeles(d.path()),
                        [](const QString&) { return true; });
        QFAIL("suppression sans corbeille");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), QStringLiteral("Impossible d'accéder au dossier : \r\n") + d.path() +
                                  QStringLiteral("/Corbeille\r\nDétails : le dossier ne peut pas "
                                                 "être créé (droits d'écriture sur le dossier "
                                                 "des modèles ?)."));
    }
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_modele_courrier FROM COU_MODELE_COURRIER")),
        QStringList{QStringLiteral("1")});
    QCOMPARE(lire(d.path() + QStringLiteral("/lettre.rtf")), QByteArray("lettre"));
}

void TestCourriers::liensHorsDossier_data() {
    // operation picks the call. lien and cible plant the link relative to base. nom is the
    // template name, archive is the restore source under the templates folder, and refuse and reel
    // are the two paths the refusal message names.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("lien");
    QTest::addColumn<QString>("cible");
    QTest::addColumn<QString>("nom");
    QTest::addColumn<QString>("archive");
    QTest::addColumn<QString>("refuse");
    QTest::addColumn<QString>("reel");
    QTest::newRow("corbeille liee") << "corbeille"
                                    << "Corbeille"
                                    << "dehors"
                                    << "lettre.rtf"
                                    << ""
                                    << "Corbeille"
                                    << "dehors";
    QTest::newRow("corbeille liee vers un absent") << "corbeille"
                                                   << "Corbeille"
                                                   << "nulle/part"
                                                   << "lettre.rtf"
                                                   << ""
                                                   << "Corbeille"
                                                   << "nulle/part";
    // With a linked subfolder, the message names the template path itself and its resolved target,
    // not the link.
    QTest::newRow("sous-dossier lie, suppression") << "corbeille"
                                                   << "sub"
                                                   << "dehors"
                                                   << "sub/x.rtf"
                                                   << ""
                                                   << "sub/x.rtf"
                                                   << "dehors/x.rtf";
    QTest::newRow("modele lie, suppression") << "corbeille"
                                             << "lien.rtf"
                                             << "dehors/x.rtf"
                                             << "lien.rtf"
                                             << ""
                                             << "lien.rtf"
                                             << "dehors/x.rtf";
    // A backslash in the name resolves like a slash, so sub\\x.rtf crosses the same link.
    QTest::newRow("sous-dossier lie, restauration") << "restauration"
                                                    << "sub"
                                                    << "dehors"
                                                    << "sub\\x.rtf"
                                                    << "Backup/x.2009.rtf"
                                                    << "sub/x.rtf"
                                                    << "dehors/x.rtf";
    QTest::newRow("backup lie, restauration") << "restauration"
                                              << "Backup"
                                              << "dehors"
                                              << "lettre.rtf"
                                              << "Backup/lettre.2009.rtf"
                                              << "Backup"
                                              << "dehors";
    // Here the archive file itself is the link, so the restore source is what leads out.
    QTest::newRow("archive liee, restauration") << "restauration"
                                                << "Backup/lettre.old.rtf"
                                                << "dehors/lettre.2009.rtf"
                                                << "lettre.rtf"
                                                << "Backup/lettre.old.rtf"
                                                << "Backup/lettre.old.rtf"
                                                << "dehors/lettre.2009.rtf";
    QTest::newRow("backup lie, liste des archives") << "archives"
                                                    << "Backup"
                                                    << "dehors"
                                                    << "lettre.rtf"
                                                    << ""
                                                    << "Backup"
                                                    << "dehors";
}

void TestCourriers::liensHorsDossier() {
    QFETCH(QString, operation);
    QFETCH(QString, lien);
    QFETCH(QString, cible);
    QFETCH(QString, nom);
    QFETCH(QString, archive);
    QFETCH(QString, refuse);
    QFETCH(QString, reel);
    QTemporaryDir d;
    // The base is canonical, so the expected real paths match what the code resolves even when the
    // temporary folder itself lies behind a link.
    const QString base = QFileInfo(d.path()).canonicalFilePath();
    preparerPartage(base, lien, cible);
    const QString modeles = base + QStringLiteral("/modeles");
    // Snapshot taken before the call. The final comparison proves the refusal came before anything
    // moved, in the share or in dehors.
    const QMap<QString, QString> avant = etat(base);
    const TCDossierModeles dossier(modeles);
    try {
        if (operation == QLatin1String("corbeille"))
            dossier.EnvoyerCorbeille(nom);
        else if (operation == QLatin1String("restauration"))
            dossier.Restaurer(modeles + QLatin1Char('/') + archive, nom);
        else
            dossier.ListerArchives(nom);
        QFAIL("opération acceptée à travers un lien");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(),
                 messageLien(modeles + QLatin1Char('/') + refuse, base + QLatin1Char('/') + reel));
    }
    QCOMPARE(etat(base), avant);
}

void TestCourriers::archiveLienNonProposee() {
    QTemporaryDir d;
    const QString base = QFileInfo(d.path()).canonicalFilePath();
    // Backup/lettre.old.rtf points outside the share. Restoring it is refused, but listing leaves
    // it out without throwing.
    preparerPartage(base, QStringLiteral("Backup/lettre.old.rtf"),
                    QStringLiteral("dehors/lettre.2009.rtf"));
    // A link that stays in the share is an archive like any other.
    QVERIFY(QFile::link(base + QStringLiteral("/modeles/Backup/lettre.2009.rtf"),
                        base + QStringLiteral("/modeles/Backup/lettre.copie.rtf")));
    QStringList vus;
    for (const TArchiveModele& a :
         TCDossierModeles(base + QStringLiteral("/modeles")).ListerArchives("lettre.rtf"))
        vus.append(a.fichier);
    // x.2009.rtf belongs to another template, and lettre.old.rtf is dropped because its link leads
    // out.
    QCOMPARE(vus,
             (QStringList{QStringLiteral("lettre.2009.rtf"), QStringLiteral("lettre.copie.rtf")}));
}

void TestCourriers::supprimerCorbeilleLien() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    TCConnexion& cnx = ctx->contexte().Connexion();
    QTemporaryDir d;
    const QString base = QFileInfo(d.path()).canonicalFilePath();
    // Corbeille is a link to dehors, which already holds a lettre.rtf that a move would overwrite.
    preparerPartage(base, QStringLiteral("Corbeille"), QStringLiteral("dehors"));
    inserer(cnx, 1, QStringLiteral("lettre.rtf"), QStringLiteral("L"), QVariant(), QVariant());
    TCModelesCourriers liste(cnx);
    QVERIFY(liste.ChargerListeModele(0, 0, 0, 0));
    const QMap<QString, QString> avant = etat(base);
    int demandes = 0;
    try {
        SupprimerModele(liste, *liste.Item(0), TCDossierModeles(base + QStringLiteral("/modeles")),
                        [&](const QString&) { return ++demandes, true; });
        QFAIL("suppression à travers un lien");
    } catch (const EErreur& e) {
        QCOMPARE(e.message(), messageLien(base + QStringLiteral("/modeles/Corbeille"),
                                          base + QStringLiteral("/dehors")));
    }
    QCOMPARE(demandes, 0);
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT code_modele_courrier FROM COU_MODELE_COURRIER")),
        QStringList{QStringLiteral("1")});
    QCOMPARE(liste.Count(), 1);
    QCOMPARE(etat(base), avant);
}

void TestCourriers::traitementTexte_data() {
    QTest::addColumn<QString>("stocke");
    QTest::addColumn<int>("index");
    // Stored names match ignoring case: "wordpad" gives index 2, and an unknown name gives -1.
    QTest::newRow("minuscules") << QStringLiteral("wordpad") << 2;
    QTest::newRow("star office") << QStringLiteral("Star Office 5.x") << 3;
    QTest::newRow("inconnu") << QStringLiteral("Notepad") << -1;
}

void TestCourriers::traitementTexte() {
    QFETCH(QString, stocke);
    QFETCH(int, index);
    TCLocaleOption options;
    options.SetWPNom(stocke);
    TCTraitementTexte t(options);
    QVERIFY(t.Charger());
    QCOMPARE(t.nom, index);
    // Extension maps an index to its file extension: 3 gives sxw and 2 gives doc.
    QCOMPARE(TCTraitementTexte::Extension(3), QStringLiteral("sxw"));
    QCOMPARE(TCTraitementTexte::Extension(2), QStringLiteral("doc"));
    // A path with blanks around is stored trimmed when the file exists, else not at all.
    QTemporaryDir d;
    const QString programme = d.path() + QStringLiteral("/writer.exe");
    ecrire(programme, "x");
    // Index 4 must be saved as its display name. The blanks around the existing program's path
    // must be trimmed, and the other processor's missing path must be dropped.
    t.nom = 4;
    t.chemin = QStringLiteral("  ") + programme + QStringLiteral("  ");
    t.autreOrdo = true;
    t.ordoNom = 2;
    t.ordoChemin = d.path() + QStringLiteral("/absent.exe");
    QVERIFY(t.Sauver(false));
    QCOMPARE(m_doubles->registre.valeur(Ruche::Local,
                                        QStringLiteral("Software\\Corvenna\\Taravel\\OptionLocale"),
                                        QStringLiteral("WPNom")),
             QVariant(QStringLiteral("Open Office 1.x ou 2.x")));
    // A fresh TCLocaleOption reads back what Sauver wrote through the registry double.
    TCLocaleOption relue;
    QCOMPARE(relue.WPPath(), programme);
    QCOMPARE(relue.WPAutreOrdo(), true);
    // ordoNom 2 is stored as "WordPad", the same name that index 2 is parsed from.
    QCOMPARE(relue.WPOrdoNom(), QStringLiteral("WordPad"));
    QCOMPARE(relue.WPOrdoPath(), QString());
    // Options the test did not set read back as false.
    QCOMPARE(relue.WPAutreModele(), false);
}

// RTF \fsN sizes are in half-points, so forcing 12 points rewrites each \fs followed by digits to
// \fs24. \fsx and a bare \fs have no digits and stay as they are.
void TestCourriers::forcerTaille() {
    QCOMPARE(
        TCPolicePlan::ForcerTailleRtf(12, QStringLiteral("{\\rtf1\\fs28 a\\fs20 b\\fsx c\\fs}")),
        QStringLiteral("{\\rtf1\\fs24 a\\fs24 b\\fsx c\\fs}"));
}

void TestCourriers::policePlan() {
    TAVADMIN_CONTEXTE_TEST(ctx);
    QVERIFY(ChargerCabinetDemo(ctx->contexte().Connexion()));
    QVERIFY(OuvrirSessionDemo(ctx->contexte()));
    // Messages from loading the demo practice are cleared, so the last check only sees errors from
    // the plan.
    ctx->messages().vider();
    TCUtilisateur& u = *ctx->contexte().UtilisateurCourant();
    TCPolicePlan plan(u);
    QVERIFY(plan.Charger());
    // Heading level 3 loads with its sample label, and colour 0 comes from the demo data.
    QVERIFY(plan.Rtf[3].contains(QStringLiteral("Taravel Niveau 3")));
    QCOMPARE(plan.Couleurs[0], 15780518);
    // Level 3 gets 18 points and colour index 2 a new value; both are saved per doctor in
    // OPT_PARAM_MEDECIN.
    plan.Taille(3) = 18;
    plan.Couleurs[2] = 0x123456;
    QVERIFY(plan.Sauver(true));
    const QString code = QString::number(u.Medecin->code_medecin);
    const QStringList l =
        LignesRequete(ctx->contexte().Connexion(),
                      QStringLiteral("SELECT valeur_num, valeur_chaine FROM "
                                     "OPT_PARAM_MEDECIN WHERE mnemonique = 'PLAN_LEVEL3' "
                                     "AND code_medecin = ") +
                          code);
    QCOMPARE(l.size(), 1);
    // valeur_num holds the size and valeur_chaine the RTF. The size appears doubled as \fs36, and
    // the stored RTF carries "T*A*V" instead of the heading label.
    QVERIFY2(l[0].startsWith(QStringLiteral("18|{\\rtf")), qPrintable(l[0]));
    QVERIFY(l[0].contains(QStringLiteral("\\fs36 T*A*V")));
    QVERIFY(!l[0].contains(QStringLiteral("Taravel Niveau")));
    // Colour index 2 is stored under COULEUR_ATCD, with the number in valeur_num.
    QCOMPARE(LignesRequete(ctx->contexte().Connexion(),
                           QStringLiteral("SELECT valeur_num FROM OPT_PARAM_MEDECIN "
                                          "WHERE mnemonique = 'COULEUR_ATCD' AND "
                                          "code_medecin = ") +
                               code),
             QStringList{QString::number(0x123456)});
    // Read again in the same session: what was saved.
    TCPolicePlan relu(u);
    QVERIFY(relu.Charger());
    QCOMPARE(relu.Taille(3), 18);
    // The new plan reads back \fs36 with the heading label in place of the stored text.
    QVERIFY(relu.Rtf[3].contains(QStringLiteral("\\fs36 Taravel Niveau 3")));
    QCOMPARE(relu.Couleurs[2], 0x123456);
    // When the check fails, the first error's text is printed.
    QVERIFY2(ctx->messages().erreurs.isEmpty(), qPrintable(ctx->messages().erreurs.value(0).texte));
}

QTEST_MAIN(TestCourriers)
#include "tst_courriers.moc"
