// The box "Paramètres du cabinet" of the maintenance page driven as an administrator does, on
// the demo practice and every backend: the export writes the practice's settings file, the
// comparison shows what differs, the import shows its preview first and writes only on
// "Importer", offered when there is something to write (the rows the file lacks go only when
// the box says so), a file it cannot take is refused in French with nothing written, and the
// three need the supervisor's password, asked once per run.

#include "contexte/Contexte.h"
#include "core/CConnexion.h"
#include "core/Historique.h"
#include "core/Messages.h"
#include "patients/OptMaintenance.h"
#include "patients/ParametresDlg.h"
#include "settings/CParametresCabinet.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Statuses in display order, compared before and after each action to prove what was or was not
// written; each row is matched against strings such as those in kStatutsDemo, in the form
// label|order|inactive.
const QString kStatuts =
    QStringLiteral("SELECT lib_statut, ordre, inactif FROM REF_STATUTDOS ORDER BY ordre");
// History rows in the order they were recorded; an empty result is how the tests prove that
// nothing was written.
const QString kHistorique =
    QStringLiteral("SELECT utilisateur, ecran, operation, nom_table, libelle, valeurs FROM "
                   "TAV_HISTORIQUE ORDER BY code_historique");
// Heading that opens the statuses part in the comparison, preview and result windows; the expected
// line lists all start with it.
const QString kPartieStatuts = QStringLiteral("Statuts de dossier (REF_STATUTDOS)");
// Refusal text of the supervisor check, compared character for character, so it has to match
// exactly what the page shows.
const QString kMotPasseSuperviseur =
    QStringLiteral("Il faut le mode de passe Superviseur pour accédé à cette fonction");

// The demo practice's file states.
const QStringList kStatutsDemo = {
    QStringLiteral("Actif|1|0"), QStringLiteral("Déménagé|2|0"), QStringLiteral("Décédé|3|0"),
    QStringLiteral("Changement de médecin traitant|4|0"), QStringLiteral("Archivé|5|0")};

// A file that cannot be opened reads as an empty array, which then compares unequal to any JSON
// the settings give.
QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opens and every byte is written; fichierRefuse checks it before pressing
// a button, so a failed write stops the row there.
bool ecrire(const QString& chemin, const QByteArray& octets) {
    QFile f(chemin);
    return f.open(QIODevice::WriteOnly) && f.write(octets) == octets.size();
}

// The changes an administrator makes after the export, by name.
void changer(TCConnexion& cnx, const QString& changement) {
    // Each keyword applies on its own, so "valeur ajout suppression" applies all three, and an
    // empty string or "aucun" changes nothing; here Déménagé's order goes from 2 to 9, the value
    // the comparison then reports as "9 dans le cabinet, 2 dans le fichier".
    if (changement.contains(QLatin1String("valeur")))
        cnx.Execute(QStringLiteral("UPDATE REF_STATUTDOS SET ordre = 9 WHERE lib_statut = :l"),
                    false, {{QStringLiteral(":l"), QStringLiteral("Déménagé")}});
    // Adds a status, with code 100 and order 6, that the exported file lacks: the comparison shows
    // it as only in the practice, and an import deletes it only when the box is ticked.
    if (changement.contains(QLatin1String("ajout")))
        cnx.Execute(QStringLiteral("INSERT INTO REF_STATUTDOS (code_statut, lib_statut, ordre, "
                                   "inactif) VALUES (100, :l, 6, 0)"),
                    false, {{QStringLiteral(":l"), QStringLiteral("Hospitalisé")}});
    // Removes a status the exported file still has, so the import counts it as an addition.
    if (changement.contains(QLatin1String("suppression")))
        cnx.Execute(QStringLiteral("DELETE FROM REF_STATUTDOS WHERE lib_statut = :l"), false,
                    {{QStringLiteral(":l"), QStringLiteral("Archivé")}});
}

// A dialog of the settings box as it was shown.
struct TDialogueVu {
    // Window title at the moment the dialog was run.
    QString titre;
    // Prompt label text; empty for a dialog of another type.
    QString invite;
    // Shown text split at each newline, one entry per line, in the order displayed.
    QStringList lignes;
};

// Takes its snapshot while executerDialogue runs, so it reflects the dialog as the user would see
// it; a dialog of neither known type gives only its title.
TDialogueVu vu(QDialog& d) {
    if (auto* l = qobject_cast<TfLignesParametres*>(&d))
        return {d.windowTitle(), l->lInvite->text(),
                l->mmLignes->toPlainText().split(QLatin1Char('\n'))};
    if (auto* a = qobject_cast<TfApercuImport*>(&d))
        return {d.windowTitle(), a->lInvite->text(),
                a->mmApercu->toPlainText().split(QLatin1Char('\n'))};
    return {d.windowTitle(), QString(), {}};
}

// The demo practice, its history on, a user logged in, and the page shown with the supervisor's
// password already given (the navigation asks it before the page opens).
struct TPage {
    // Declared before page, so page is destroyed first; this matters because the page is built on
    // ctx->contexte().
    std::unique_ptr<TContexteTest> ctx;
    std::unique_ptr<TfOptMaintenance> page;
    // Holds the exported and refused files; it and its content are removed along with the struct.
    QTemporaryDir dossier;

    // Callers return at once on false. The context, the demo data, an active history and a set
    // author must all be in place before the page is created.
    bool preparer(std::unique_ptr<TContexteTest> contexte) {
        ctx = std::move(contexte);
        if (!ctx)
            return false;
        TCConnexion& cnx = ctx->contexte().Connexion();
        if (!ChargerCabinetDemo(cnx))
            return false;
        // The import tests read TAV_HISTORIQUE, so a backend without an active history is failed
        // here rather than giving empty history rows later.
        if (cnx.Historique().Verifier() != THistorique::Etat::Actif) {
            QTest::qFail("historique absent", __FILE__, __LINE__);
            return false;
        }
        // This user name is the first field of every history row expected in importer_data.
        cnx.Historique().Auteur() = {10, QStringLiteral("LEFEBVRE Anne"),
                                     QStringLiteral("ACCUEIL-1"), QString()};
        // Without this flag each button would ask for the password first; only the superviseur
        // test exercises that prompt.
        ctx->contexte().SuperviseurDeverrouille = true;
        page = std::make_unique<TfOptMaintenance>(ctx->contexte(), nullptr);
        page->show();
        return true;
    }
    TCConnexion& cnx() const { return ctx->contexte().Connexion(); }
    TServiceMessagesScripte& messages() const { return ctx->messages(); }
    QString chemin(const QString& nom) const { return dossier.filePath(nom); }
    // The practice's settings as they are now, in a file.
    QString exporter() const {
        // Always the same file name in the temporary folder; it is written with users left out,
        // which matches the box's default unticked state.
        const QString c = chemin(QStringLiteral("cabinet.json"));
        TParametresCabinet::Lire(cnx(), false).EcrireFichier(c);
        return c;
    }
};

// Reads the current row's "base" value through qData, so it only works inside a test function
// running a row made by lignesParBase.
std::unique_ptr<TContexteTest> contexteDeLaLigne() {
    return TContexteTest::surNouvelleBase(
        *static_cast<QString*>(QTest::qData("base", qMetaTypeId<QString>())));
}

// One row per backend and case, named "backend/case"; the column "base" comes last.
template <class Remplir> void lignesParBase(const QStringList& cas, Remplir remplir) {
    // Added after the caller's own columns, so remplir must push the values in the order of its
    // columns and the base comes last; for example, three export cases on two backends give six
    // rows, one of them "backend/annulé".
    QTest::addColumn<QString>("base");
    for (const QString& base : BasesTest::disponibles())
        for (int i = 0; i < cas.size(); ++i) {
            QTestData& d = QTest::addRow("%s/%s", qPrintable(base), qPrintable(cas.at(i)));
            remplir(d, i);
            d << base;
        }
}

} // namespace

// QtTest runs init and cleanup around every row. Most rows build their own context through TPage,
// while the superviseur rows share one connection per backend, kept in m_bases until
// cleanupTestCase.
class TestMaintenanceParametres : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A fresh TDoublesPlateforme for each row, dropped in cleanup, so nothing from one row carries
    // into the next.
    void init() { m_doubles = std::make_unique<TDoublesPlateforme>(); }
    void cleanup() { m_doubles.reset(); }
    // Releases the connections that the superviseur rows shared, once every row has run.
    void cleanupTestCase() { m_bases.clear(); }
    void boite();
    void exporter_data();
    void exporter();
    void comparer_data();
    void comparer();
    void importer_data();
    void importer();
    void rienAImporter_data();
    void rienAImporter();
    void fichierRefuse_data();
    void fichierRefuse();
    void superviseur_data();
    void superviseur();

private:
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    // One connection per backend, reused across the superviseur rows.
    TBasesParBackend m_bases;
    // Backends that have already loaded the demo practice, so each backend loads it only once.
    QSet<QString> m_demos;
};

// The box as the page shows it.
void TestMaintenanceParametres::boite() {
    // A plain context with no demo data and no password given: the box and its widgets exist
    // whatever state the practice is in.
    TContexteTest ctx;
    TfOptMaintenance page(ctx.contexte(), nullptr);
    page.show();
    QVERIFY(page.gbParametres->isVisible());
    QCOMPARE(page.gbParametres->title(), QStringLiteral("Paramètres du cabinet"));
    QCOMPARE(page.bExporterParametres->text(), QStringLiteral("Exporter les paramètres…"));
    QCOMPARE(page.cbAvecUtilisateurs->text(),
             QStringLiteral("Avec les utilisateurs (sans leurs mots de passe)"));
    QVERIFY(!page.cbAvecUtilisateurs->isChecked());
    QCOMPARE(page.bComparerParametres->text(), QStringLiteral("Comparer avec un fichier…"));
    QCOMPARE(page.bImporterParametres->text(), QStringLiteral("Importer des paramètres…"));
    // The other tests find these widgets with findChild by these exact object names, so renaming
    // any of them breaks those tests.
    for (const char* nom : {"bExporterParametres", "cbAvecUtilisateurs", "bComparerParametres",
                            "bImporterParametres"})
        QVERIFY2(page.findChild<QWidget*>(QString::fromLatin1(nom)), nom);
    // Showing the page must not mark it as modified.
    QVERIFY(!page.Modifie());
}

void TestMaintenanceParametres::exporter_data() {
    QTest::addColumn<bool>("avecUtilisateurs");
    QTest::addColumn<bool>("annule");
    // Row 0 exports without users, row 1 with users, and row 2 cancels the file dialog.
    lignesParBase({QStringLiteral("sans les utilisateurs"), QStringLiteral("avec les utilisateurs"),
                   QStringLiteral("annulé")},
                  [](QTestData& d, int i) { d << (i == 1) << (i == 2); });
}

// The file holds exactly what the practice's settings give; the users only when asked, never
// their passwords.
void TestMaintenanceParametres::exporter() {
    QFETCH(bool, avecUtilisateurs);
    QFETCH(bool, annule);
    TPage p;
    if (!p.preparer(contexteDeLaLigne()))
        return;
    const QString chemin = p.chemin(QStringLiteral("parametres.json"));
    int demandes = 0;
    // Counts the file dialog calls; an empty path stands for a cancelled dialog.
    p.page->choisirFichierExport = [&] {
        ++demandes;
        return annule ? QString() : chemin;
    };
    // The export reports only through a message, so any window opened during it fails the row.
    p.page->executerDialogue = [](QDialog&) -> int {
        QTest::qFail("aucune fenêtre attendue", __FILE__, __LINE__);
        return QDialog::Rejected;
    };
    p.page->cbAvecUtilisateurs->setChecked(avecUtilisateurs);
    p.page->bExporterParametres->click();
    QCOMPARE(demandes, 1);
    QVERIFY(p.messages().erreurs.isEmpty());
    // The next file dialog of the run opens in that folder.
    QCOMPARE(p.ctx->contexte().DossierParametres, annule ? QString() : p.dossier.path());
    if (annule) {
        QVERIFY(p.messages().messages.isEmpty());
        QVERIFY(!QFile::exists(chemin));
        return;
    }
    QCOMPARE(p.messages().textes(),
             QStringList{QStringLiteral("Paramètres du cabinet écrits dans « ") + chemin +
                         QStringLiteral(" ».")});
    QCOMPARE(p.messages().messages.at(0).icone, IconeMessage::Information);
    const QByteArray octets = lire(chemin);
    // The bytes must equal VersJson of the settings read with the same users flag, so the export
    // writes exactly that serialisation and nothing else.
    QCOMPARE(octets, TParametresCabinet::Lire(p.cnx(), avecUtilisateurs).VersJson());
    // The users' table appears only when the box was ticked.
    QCOMPARE(octets.contains("\"GLB_MEDECIN\""), avecUtilisateurs);
    QVERIFY(octets.contains("\"REF_STATUTDOS\""));
    QVERIFY(!octets.contains("mot_passe"));
    QVERIFY(!p.page->Modifie());
}

void TestMaintenanceParametres::comparer_data() {
    QTest::addColumn<QString>("changement");
    QTest::addColumn<QStringList>("attendu");
    // Expected window lines: changed values first, then rows only in the practice, then rows only
    // in the file, then the count, which is singular for one difference and plural for three.
    const QList<QPair<QString, QStringList>> cas = {
        {QStringLiteral("aucun"),
         {QStringLiteral("Aucune différence : le cabinet a les paramètres du fichier.")}},
        {QStringLiteral("valeur"),
         {kPartieStatuts,
          QStringLiteral("  « Déménagé », ordre : 9 dans le cabinet, 2 dans le fichier"),
          QStringLiteral("1 différence.")}},
        {QStringLiteral("ajout"),
         {kPartieStatuts, QStringLiteral("  seulement dans le cabinet : « Hospitalisé »"),
          QStringLiteral("1 différence.")}},
        {QStringLiteral("suppression"),
         {kPartieStatuts, QStringLiteral("  seulement dans le fichier : « Archivé »"),
          QStringLiteral("1 différence.")}},
        {QStringLiteral("valeur ajout suppression"),
         {kPartieStatuts,
          QStringLiteral("  « Déménagé », ordre : 9 dans le cabinet, 2 dans le fichier"),
          QStringLiteral("  seulement dans le cabinet : « Hospitalisé »"),
          QStringLiteral("  seulement dans le fichier : « Archivé »"),
          QStringLiteral("3 différences.")}},
    };
    QStringList noms;
    for (const auto& c : cas)
        noms << c.first;
    // Pushes the case name and the expected lines; lignesParBase then adds the base.
    lignesParBase(noms, [&](QTestData& d, int i) { d << cas.at(i).first << cas.at(i).second; });
}

// The file of the demo practice compared after a change in the practice: the lines in a
// read-only window; nothing written.
void TestMaintenanceParametres::comparer() {
    QFETCH(QString, changement);
    QFETCH(QStringList, attendu);
    TPage p;
    if (!p.preparer(contexteDeLaLigne()))
        return;
    // Exported before the change, so the file holds the demo state and the change is the only
    // difference.
    const QString fichier = p.exporter();
    changer(p.cnx(), changement);
    // Snapshot taken so the test can show that the comparison leaves the statuses as they were.
    const QStringList statuts = LignesRequete(p.cnx(), kStatuts);
    QStringList titresFichier;
    p.page->choisirFichierParametres = [&](const QString& titre) {
        titresFichier << titre;
        return fichier;
    };
    QList<TDialogueVu> dialogues;
    bool lectureSeule = false;
    // Records every dialog and the read-only state of the lines window, then accepts it.
    p.page->executerDialogue = [&](QDialog& d) {
        dialogues << vu(d);
        if (auto* l = qobject_cast<TfLignesParametres*>(&d))
            lectureSeule = l->mmLignes->isReadOnly();
        return int(QDialog::Accepted);
    };
    p.page->bComparerParametres->click();
    QCOMPARE(p.messages().textes(), QStringList());
    QVERIFY(p.messages().erreurs.isEmpty());
    QCOMPARE(titresFichier, QStringList{QStringLiteral("Comparer avec un fichier de paramètres")});
    QCOMPARE(dialogues.size(), 1);
    QCOMPARE(dialogues.at(0).titre, QStringLiteral("Comparaison des paramètres"));
    QCOMPARE(dialogues.at(0).invite,
             QStringLiteral("Le cabinet comparé au fichier « ") + fichier + QStringLiteral(" » :"));
    QCOMPARE(dialogues.at(0).lignes, attendu);
    QVERIFY(lectureSeule);
    QCOMPARE(LignesRequete(p.cnx(), kStatuts), statuts);
    // An empty history shows that the comparison recorded no write.
    QCOMPARE(LignesRequete(p.cnx(), kHistorique), QStringList());
}

void TestMaintenanceParametres::importer_data() {
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("statuts");
    QTest::addColumn<QStringList>("resultat");
    QTest::addColumn<QStringList>("historique");
    // The statuses after all three changes, by order: Hospitalisé (6) and Déménagé (9) come last;
    // both rows that cancel keep exactly this state.
    const QStringList changes = {QStringLiteral("Actif|1|0"), QStringLiteral("Décédé|3|0"),
                                 QStringLiteral("Changement de médecin traitant|4|0"),
                                 QStringLiteral("Hospitalisé|6|0"), QStringLiteral("Déménagé|9|0")};
    // History rows cut down to user, screen, operation, table and label, each ending in '|', to
    // match the cut that importer makes.
    const QString ajout = QStringLiteral("LEFEBVRE Anne|Maintenance|A|REF_STATUTDOS|Archivé|");
    const QString modification =
        QStringLiteral("LEFEBVRE Anne|Maintenance|M|REF_STATUTDOS|Déménagé|");
    const QString suppression =
        QStringLiteral("LEFEBVRE Anne|Maintenance|S|REF_STATUTDOS|Hospitalisé|");
    struct Cas {
        const char* nom;
        QStringList statuts, resultat, historique;
    };
    // Rows ending in "annuler" expect no result window and no history. Importing with the box
    // unticked keeps Hospitalisé, giving six statuses; with the box ticked, the import deletes it
    // and brings the practice back to kStatutsDemo.
    const QList<Cas> cas = {
        {"annuler", changes, {}, {}},
        {"cocher puis annuler", changes, {}, {}},
        {"importer",
         {QStringLiteral("Actif|1|0"), QStringLiteral("Déménagé|2|0"), QStringLiteral("Décédé|3|0"),
          QStringLiteral("Changement de médecin traitant|4|0"), QStringLiteral("Archivé|5|0"),
          QStringLiteral("Hospitalisé|6|0")},
         {kPartieStatuts, QStringLiteral("  ajout : « Archivé »"),
          QStringLiteral("  modification : « Déménagé », ordre : 9 → 2"),
          QStringLiteral("Import terminé : 1 ajout, 1 modification, 0 suppression."),
          QStringLiteral("1 ligne du cabinet absente du fichier est gardée.")},
         {ajout, modification}},
        {"cocher, décocher puis importer",
         {QStringLiteral("Actif|1|0"), QStringLiteral("Déménagé|2|0"), QStringLiteral("Décédé|3|0"),
          QStringLiteral("Changement de médecin traitant|4|0"), QStringLiteral("Archivé|5|0"),
          QStringLiteral("Hospitalisé|6|0")},
         {kPartieStatuts, QStringLiteral("  ajout : « Archivé »"),
          QStringLiteral("  modification : « Déménagé », ordre : 9 → 2"),
          QStringLiteral("Import terminé : 1 ajout, 1 modification, 0 suppression."),
          QStringLiteral("1 ligne du cabinet absente du fichier est gardée.")},
         {ajout, modification}},
        {"cocher puis importer",
         kStatutsDemo,
         {kPartieStatuts, QStringLiteral("  ajout : « Archivé »"),
          QStringLiteral("  modification : « Déménagé », ordre : 9 → 2"),
          QStringLiteral("  suppression : « Hospitalisé »"),
          QStringLiteral("Import terminé : 1 ajout, 1 modification, 1 suppression.")},
         {ajout, modification, suppression}},
    };
    QStringList noms;
    for (const Cas& c : cas)
        noms << QString::fromUtf8(c.nom);
    // The action name, then the statuses, the result lines and the history, in column order; the
    // base is appended after them.
    lignesParBase(noms, [&](QTestData& d, int i) {
        d << QString::fromUtf8(cas.at(i).nom) << cas.at(i).statuts << cas.at(i).resultat
          << cas.at(i).historique;
    });
}

// The demo's file imported after three changes: the preview first, "Annuler" by default;
// ticking the box adds the row the file lacks to the preview; only "Importer" writes, as the
// box says, under the page's caption in the history.
void TestMaintenanceParametres::importer() {
    QFETCH(QString, action);
    QFETCH(QStringList, statuts);
    QFETCH(QStringList, resultat);
    QFETCH(QStringList, historique);
    TPage p;
    if (!p.preparer(contexteDeLaLigne()))
        return;
    const QString fichier = p.exporter();
    changer(p.cnx(), QStringLiteral("valeur ajout suppression"));
    // The preview with the box unticked: no deletion line, and a closing line saying one row of
    // the practice is kept.
    const QStringList apercuSans = {
        kPartieStatuts, QStringLiteral("  ajout : « Archivé »"),
        QStringLiteral("  modification : « Déménagé », ordre : 9 → 2"),
        QStringLiteral("Aperçu : 1 ajout, 1 modification, 0 suppression ; rien n'a été écrit."),
        QStringLiteral("1 ligne du cabinet absente du fichier est gardée.")};
    // The preview with the box ticked: the deletion of Hospitalisé appears, the count shows 1
    // deletion, and the kept-row line is gone.
    const QStringList apercuAvec = {
        kPartieStatuts, QStringLiteral("  ajout : « Archivé »"),
        QStringLiteral("  modification : « Déménagé », ordre : 9 → 2"),
        QStringLiteral("  suppression : « Hospitalisé »"),
        QStringLiteral("Aperçu : 1 ajout, 1 modification, 1 suppression ; rien n'a été écrit.")};

    QStringList titresFichier;
    p.page->choisirFichierParametres = [&](const QString& titre) {
        titresFichier << titre;
        return fichier;
    };
    QList<TDialogueVu> dialogues;
    QList<QStringList> apercus;
    // Called for the preview and then, when there is something to write, for the result window;
    // only the preview is driven, and any other dialog is accepted.
    p.page->executerDialogue = [&](QDialog& d) {
        dialogues << vu(d);
        auto* a = qobject_cast<TfApercuImport*>(&d);
        if (!a)
            return int(QDialog::Accepted);
        // Nothing is written while the preview is shown.
        if (LignesRequete(p.cnx(), kHistorique) != QStringList())
            QTest::qFail("écrit avant « Importer »", __FILE__, __LINE__);
        const auto lignes = [a] { return a->mmApercu->toPlainText().split(QLatin1Char('\n')); };
        apercus << lignes();
        auto* importer = a->findChild<QPushButton*>(QStringLiteral("bImporter"));
        auto* annuler = a->findChild<QPushButton*>(QStringLiteral("bAnnuler"));
        // Annuler must be the default button and Importer neither default nor autoDefault, so
        // pressing Enter cancels; Importer is enabled because the three changes leave something to
        // write.
        if (!importer || !annuler || importer->text() != QLatin1String("Importer") ||
            annuler->text() != QLatin1String("Annuler") || !annuler->isDefault() ||
            importer->isDefault() || importer->autoDefault() || !importer->isEnabled())
            QTest::qFail("boutons de l'aperçu", __FILE__, __LINE__);
        // The box must be unticked each time the preview opens.
        if (a->cbSupprimerAbsents->text() != QLatin1String("Supprimer ce que le fichier n'a pas") ||
            a->cbSupprimerAbsents->isChecked())
            QTest::qFail("case de l'aperçu", __FILE__, __LINE__);
        // "cocher, décocher puis importer" matches this branch and the next one, so the preview is
        // captured three times: unticked, ticked and unticked again.
        if (action.startsWith(QLatin1String("cocher"))) {
            a->cbSupprimerAbsents->setChecked(true);
            apercus << lignes();
        }
        if (action.contains(QStringLiteral("décocher"))) {
            a->cbSupprimerAbsents->setChecked(false);
            apercus << lignes();
        }
        (action.endsWith(QLatin1String("annuler")) ? annuler : importer)->click();
        return d.result();
    };
    p.page->bImporterParametres->click();

    QVERIFY2(p.messages().erreurs.isEmpty(), qPrintable(p.messages().erreurs.value(0).texte));
    QCOMPARE(p.messages().textes(), QStringList());
    QCOMPARE(titresFichier, QStringList{QStringLiteral("Importer des paramètres")});
    // The expected previews are built from the action in the same order that the dialog handler
    // toggles the box.
    QList<QStringList> apercusAttendus = {apercuSans};
    if (action.startsWith(QLatin1String("cocher")))
        apercusAttendus << apercuAvec;
    if (action.contains(QStringLiteral("décocher")))
        apercusAttendus << apercuSans;
    QCOMPARE(apercus, apercusAttendus);
    QVERIFY(!dialogues.isEmpty());
    QCOMPARE(dialogues.at(0).titre, QStringLiteral("Importer des paramètres"));
    QCOMPARE(dialogues.at(0).invite,
             QStringLiteral("Ce que l'import du fichier « ") + fichier +
                 QStringLiteral(" » changerait dans le cabinet ; rien n'est encore écrit :"));
    // With no result expected, a cancelled import opens only the preview.
    if (resultat.isEmpty()) {
        QCOMPARE(dialogues.size(), 1);
    } else {
        QCOMPARE(dialogues.size(), 2);
        QCOMPARE(dialogues.at(1).titre, QStringLiteral("Import des paramètres"));
        QCOMPARE(dialogues.at(1).invite,
                 QStringLiteral("Le fichier « ") + fichier +
                     QStringLiteral(" » est importé. Redémarrez TavAdmin pour que toutes ses "
                                    "pages montrent les paramètres importés."));
        QCOMPARE(dialogues.at(1).lignes, resultat);
    }
    QCOMPARE(LignesRequete(p.cnx(), kStatuts), statuts);
    // Who, from which screen, which row; the values themselves are the history's own test.
    QStringList sansValeurs;
    // Keeps the first five '|'-separated fields and adds the separator back, giving
    // "…|REF_STATUTDOS|Archivé|" for the added row.
    for (const QString& l : LignesRequete(p.cnx(), kHistorique, QString(), true))
        sansValeurs << l.section(QLatin1Char('|'), 0, 4) + QLatin1Char('|');
    QCOMPARE(sansValeurs, historique);
    // Imported as it was exported: nothing left to tell apart.
    if (statuts == kStatutsDemo)
        QCOMPARE(ComparerParametres(p.cnx(), TParametresCabinet::LireFichier(fichier)).lignes,
                 QStringList{QStringLiteral(
                     "Aucune différence : le cabinet a les paramètres du fichier.")});
}

void TestMaintenanceParametres::rienAImporter_data() {
    QTest::addColumn<QString>("changement");
    QTest::addColumn<QStringList>("apercuDecoche");
    QTest::addColumn<bool>("importableDecoche");
    QTest::addColumn<QStringList>("apercuCoche");
    QTest::addColumn<bool>("importableCoche");
    const QString rien =
        QStringLiteral("Aperçu : 0 ajout, 0 modification, 0 suppression ; rien n'a été écrit.");
    struct Cas {
        const char* nom;
        QString changement;
        QStringList decoche;
        bool importableDecoche;
        QStringList coche;
        bool importableCoche;
    };
    // With no change the preview has only its count line, unticked or ticked, and Importer stays
    // disabled. With the extra row, the unticked preview has nothing to write beyond the kept-row
    // note, and ticking the box adds a deletion, which enables Importer.
    const QList<Cas> cas = {
        {"le fichier du cabinet", QString(), {rien}, false, {rien}, false},
        {"une ligne seulement dans le cabinet",
         QStringLiteral("ajout"),
         {rien, QStringLiteral("1 ligne du cabinet absente du fichier est gardée.")},
         false,
         {kPartieStatuts, QStringLiteral("  suppression : « Hospitalisé »"),
          QStringLiteral("Aperçu : 0 ajout, 0 modification, 1 suppression ; rien n'a été "
                         "écrit.")},
         true},
    };
    QStringList noms;
    for (const Cas& c : cas)
        noms << QString::fromUtf8(c.nom);
    lignesParBase(noms, [&](QTestData& d, int i) {
        const Cas& c = cas.at(i);
        d << c.changement << c.decoche << c.importableDecoche << c.coche << c.importableCoche;
    });
}

// "Importer" is offered only when the preview has something to write.
void TestMaintenanceParametres::rienAImporter() {
    QFETCH(QString, changement);
    QFETCH(QStringList, apercuDecoche);
    QFETCH(bool, importableDecoche);
    QFETCH(QStringList, apercuCoche);
    QFETCH(bool, importableCoche);
    TPage p;
    if (!p.preparer(contexteDeLaLigne()))
        return;
    const QString fichier = p.exporter();
    changer(p.cnx(), changement);
    const QStringList statuts = LignesRequete(p.cnx(), kStatuts);
    // Every file dialog returns the exported file, whatever title it is given.
    p.page->choisirFichierParametres = [&](const QString&) { return fichier; };
    QList<QPair<QStringList, bool>> vus;
    p.page->executerDialogue = [&](QDialog& d) {
        auto* a = qobject_cast<TfApercuImport*>(&d);
        if (!a)
            return int(QDialog::Accepted);
        // Looked up by object name, as the other tests do, so the enabled state can be read before
        // and after the tick.
        const auto* importer = a->findChild<QPushButton*>(QStringLiteral("bImporter"));
        vus.append({vu(d).lignes, importer->isEnabled()});
        a->cbSupprimerAbsents->setChecked(true);
        vus.append({vu(d).lignes, importer->isEnabled()});
        // Cancelled in every case, so the statuses and the history must stay exactly as they were
        // before the click.
        a->findChild<QPushButton*>(QStringLiteral("bAnnuler"))->click();
        return d.result();
    };
    p.page->bImporterParametres->click();
    QCOMPARE(p.messages().textes(), QStringList());
    const QList<QPair<QStringList, bool>> attendus = {{apercuDecoche, importableDecoche},
                                                      {apercuCoche, importableCoche}};
    QCOMPARE(vus, attendus);
    QCOMPARE(LignesRequete(p.cnx(), kStatuts), statuts);
    QCOMPARE(LignesRequete(p.cnx(), kHistorique), QStringList());
}

void TestMaintenanceParametres::fichierRefuse_data() {
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<QByteArray>("contenu");
    QTest::addColumn<QString>("attendu"); // "%1": the file's path
    // Plain text with no JSON in it; the expected reason names the character offset at which
    // parsing failed.
    const QByteArray pasJson = "ceci n'est pas un fichier de paramètres";
    // Well-formed JSON whose format number is not the one the program reads, so it is refused
    // before its tables are looked at.
    const QByteArray format2 = R"({"format": 2, "tables": {}})";
    const QByteArray sansTables = R"({"format": 1})";
    // Its status row is valid, but the consultation type names a group that is in neither the file
    // nor the practice; the whole import is refused, so that status is not written either, which
    // fichierRefuse checks against kStatutsDemo.
    const QByteArray lienInconnu =
        R"({"format": 1, "tables": {"REF_STATUTDOS": [{"inactif": 0, "lib_statut": "Hospitalisé",
        "ordre": 6}], "CON_TYPE_CONSULTATION": [{"code_groupe": "Groupe disparu", "libelle":
        "Visite à domicile"}]}})";
    // Shared start of the unreadable-file reasons; "%1" is filled with the file's path by arg in
    // fichierRefuse.
    const QString illisible =
        QStringLiteral("Le fichier « %1 » n'est pas un fichier de paramètres de TavAdmin : ");
    struct Cas {
        const char* nom;
        const char* bouton;
        QByteArray contenu;
        QString attendu;
    };
    const QList<Cas> cas = {
        {"comparer pas du JSON", "bComparerParametres", pasJson,
         illisible + QStringLiteral("le texte JSON est incorrect au caractère 2.")},
        {"importer pas du JSON", "bImporterParametres", pasJson,
         illisible + QStringLiteral("le texte JSON est incorrect au caractère 2.")},
        {"importer sans tables", "bImporterParametres", sansTables,
         illisible + QStringLiteral("la liste des tables manque.")},
        {"comparer autre format", "bComparerParametres", format2,
         QStringLiteral("Le fichier « %1 » est au format 2 ; cette version de TavAdmin lit le "
                        "format 1. Rien n'a été lu.")},
        {"importer autre format", "bImporterParametres", format2,
         QStringLiteral("Le fichier « %1 » est au format 2 ; cette version de TavAdmin lit le "
                        "format 1. Rien n'a été lu.")},
        {"importer lien inconnu", "bImporterParametres", lienInconnu,
         QStringLiteral("Consultations types (CON_TYPE_CONSULTATION) : ligne « Groupe disparu / "
                        "Visite à domicile », colonne code_groupe : « Groupe disparu » (Groupes "
                        "d'utilisateurs) n'est ni dans le fichier ni dans le cabinet. Rien n'a "
                        "été importé.")},
    };
    QStringList noms;
    for (const Cas& c : cas)
        noms << QString::fromUtf8(c.nom);
    // The button's object name, the file content and the expected text, in column order, before
    // the base.
    lignesParBase(noms, [&](QTestData& d, int i) {
        d << QString::fromLatin1(cas.at(i).bouton) << cas.at(i).contenu << cas.at(i).attendu;
    });
}

// A file the program cannot take: its French reason, no window of lines, nothing written.
void TestMaintenanceParametres::fichierRefuse() {
    QFETCH(QString, bouton);
    QFETCH(QByteArray, contenu);
    QFETCH(QString, attendu);
    TPage p;
    if (!p.preparer(contexteDeLaLigne()))
        return;
    const QString fichier = p.chemin(QStringLiteral("refuse.json"));
    QVERIFY(ecrire(fichier, contenu));
    const QString sqlTypes = QStringLiteral(
        "SELECT code_type_cons, libelle FROM CON_TYPE_CONSULTATION ORDER BY code_type_cons");
    // Snapshot of the consultation types, so the unknown-group row can show that none of them
    // changed.
    const QStringList types = LignesRequete(p.cnx(), sqlTypes);
    p.page->choisirFichierParametres = [&](const QString&) { return fichier; };
    int dialogues = 0;
    p.page->executerDialogue = [&](QDialog&) {
        ++dialogues;
        return int(QDialog::Accepted);
    };
    // Presses the button named in the row: comparison and import use the same file dialog and the
    // same refusal path.
    p.page->findChild<QPushButton*>(bouton)->click();
    QCOMPARE(p.messages().textes(), QStringList{attendu.arg(fichier)});
    // A single message with the error icon; the refusal must not show up in erreurs.
    QCOMPARE(p.messages().messages.at(0).icone, IconeMessage::Erreur);
    QVERIFY(p.messages().erreurs.isEmpty());
    // No dialog at all: a refused file opens neither a lines window nor a preview.
    QCOMPARE(dialogues, 0);
    // The demo statuses are untouched, even though the unknown-group file also carries a status
    // row of its own.
    QCOMPARE(LignesRequete(p.cnx(), kStatuts), kStatutsDemo);
    QCOMPARE(LignesRequete(p.cnx(), sqlTypes), types);
    QCOMPARE(LignesRequete(p.cnx(), kHistorique), QStringList());
}

void TestMaintenanceParametres::superviseur_data() {
    QTest::addColumn<QString>("bouton");
    QTest::addColumn<bool>("donne");              // given earlier in the run
    QTest::addColumn<QStringList>("motsDePasse"); // presses of the prompt: "ok:TEXT" or "annuler"
    QTest::addColumn<bool>("accorde");
    QTest::addColumn<QStringList>("messages");
    struct Cas {
        const char* nom;
        bool donne;
        QStringList motsDePasse;
        bool accorde;
        QStringList messages;
    };
    // "déjà donné" needs no prompt; "donné ici" answers the prompt once; "faux puis annulé" gives
    // the wrong password and then cancels, so its messages are the incorrect-password notice
    // followed by the refusal.
    const QList<Cas> cas = {
        {"déjà donné", true, {}, true, {}},
        {"donné ici", false, {QStringLiteral("ok:")}, true, {}},
        {"annulé", false, {QStringLiteral("annuler")}, false, {kMotPasseSuperviseur}},
        {"faux puis annulé",
         false,
         {QStringLiteral("ok:faux"), QStringLiteral("annuler")},
         false,
         {QStringLiteral("Mot de passe incorrect !"), kMotPasseSuperviseur}},
    };
    // Added last, after the row values; rows are named backend/button/case, which makes three
    // buttons times four cases, or twelve rows, per backend.
    QTest::addColumn<QString>("base");
    for (const QString& base : BasesTest::disponibles())
        for (const char* bouton :
             {"bExporterParametres", "bComparerParametres", "bImporterParametres"})
            for (const Cas& c : cas)
                QTest::addRow("%s/%s/%s", qPrintable(base), bouton, c.nom)
                    << QString::fromLatin1(bouton) << c.donne << c.motsDePasse << c.accorde
                    << c.messages << base;
}

// The navigation asks the supervisor's password before the page opens; the page asks it only
// when it was not given in this run, and then not again.
void TestMaintenanceParametres::superviseur() {
    QFETCH(QString, base);
    QFETCH(QString, bouton);
    QFETCH(bool, donne);
    QFETCH(QStringList, motsDePasse);
    QFETCH(bool, accorde);
    QFETCH(QStringList, messages);
    // One connection per backend shared by all its rows; the demo practice is loaded only the
    // first time a backend is used, as m_demos records.
    TCConnexion* cnx = m_bases.connexion(base);
    QVERIFY(cnx);
    if (!m_demos.contains(base)) {
        QVERIFY(ChargerCabinetDemo(*cnx));
        m_demos.insert(base);
    }
    // A context built over the shared connection, so the password state set below applies to this
    // row only.
    TContexteTest ctx(*cnx);
    ctx->SuperviseurDeverrouille = donne;
    // Each scripted press becomes a prompt reply: code 2 for "annuler" and 1 for any other press,
    // with the text that follows ':' as the password.
    for (const QString& m : motsDePasse)
        ctx.messages().motsDePasse.enqueue(
            {m == QLatin1String("annuler") ? 2 : 1, m.section(QLatin1Char(':'), 1), QString()});
    TfOptMaintenance page(ctx.contexte(), nullptr);
    page.show();
    int fichiers = 0;
    // The file dialog is where the action starts: cancelled there, nothing is done.
    page.choisirFichierExport = [&] {
        ++fichiers;
        return QString();
    };
    page.choisirFichierParametres = [&](const QString&) {
        ++fichiers;
        return QString();
    };
    // Pressed twice: once access is granted, the second press must not prompt again; when access
    // is refused, each press asks again.
    for (int fois = 0; fois < 2; ++fois) {
        page.findChild<QPushButton*>(bouton)->click();
        // Granting access leaves the flag set; a refusal leaves it unset after each press.
        QCOMPARE(ctx->SuperviseurDeverrouille, accorde);
    }
    QCOMPARE(fichiers, accorde ? 2 : 0);
    // Asked once at most when given; again at the second press when refused.
    const int invites = donne ? 0 : accorde ? 1 : 2;
    QCOMPARE(ctx.messages().demandesMotDePasse.size(), invites);
    for (const DemandeMotDePasse& d : ctx.messages().demandesMotDePasse)
        QCOMPARE(d.titre, QStringLiteral("Mot de Passe : Superviseur"));
    QStringList attendus;
    // The row's own messages come from the first press, and the second press adds one more
    // refusal, which is why the list gets an extra kMotPasseSuperviseur.
    if (!accorde)
        attendus << messages << QStringList{kMotPasseSuperviseur};
    QCOMPARE(ctx.messages().textes(), attendus);
    QVERIFY(ctx.messages().erreurs.isEmpty());
}

QTEST_MAIN(TestMaintenanceParametres)
#include "tst_maintenanceparametres.moc"
