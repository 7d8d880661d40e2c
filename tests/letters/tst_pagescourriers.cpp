// The letter-template page and its owner dialog on the demo practice, whose templates have real
// files and archives; the word-processor and heading-style pages.

#include "../users/AttenteDialogue.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "letters/CouProprietaire.h"
#include "letters/OptModeleCourrier.h"
#include "letters/OptPolicePlan.h"
#include "letters/OptTraitementTexte.h"
#include "settings/COptionEx.h"
#include "setup/ModelesDemo.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlRecord>
#include <QStyle>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QtTest>

namespace {
// Returns the file's whole content, or the fixed bytes "<absent>" when the file cannot be opened,
// so a failed comparison prints a readable value instead of an empty array.
QByteArray lire(const QString& chemin) {
    QFile f(chemin);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<absent>");
}

// Scans the list from the top and returns the first row whose Nom column equals the file name, or
// -1 if none does; the tests look rows up by name each time because sorting and deleting move
// them.
int ligneDe(const TModeleListeModeles& l, const QString& fichier) {
    for (int i = 0; i < l.rowCount(); ++i)
        if (l.Texte(i, TModeleListeModeles::Nom) == fichier)
            return i;
    return -1;
}
} // namespace

// Each test function runs between init and cleanup; the _data slots that call
// BasesTest::ajouterDonnees supply the rows, and each such test reads the column "base" to choose
// the backend.
class TestPagesCourriers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A new set of platform doubles for each test, so shell calls recorded by one test (such as
    // documentsOuverts) never carry over into the next.
    void init();
    // Releases in dependency order: the page first, because it was built on the context, then the
    // context, then the templates folder, and the doubles last.
    void cleanup();

    void liste_data() { BasesTest::ajouterDonnees(); }
    void liste();
    void tri_data();
    void tri();
    void proprietaire_data() { BasesTest::ajouterDonnees(); }
    void proprietaire();
    void archivesEtRestauration();
    void supprimer_data() { BasesTest::ajouterDonnees(); }
    void supprimer();
    void supprimerSansDossier();
    void sansSelection();
    void recette();
    void deuxMilleModeles();

    void traitementTexte();
    void policePlan();

private:
    // The demo practice on a backend, its templates folder in a temporary folder.
    bool preparer(const QString& backend);
    // Builds, shows and loads the template page, and records a failure if loading raised any
    // message or error.
    TfOptModeleCourrier* ouvrirModeles();

    // Shell and other platform doubles that the pages call instead of the real system.
    std::unique_ptr<TDoublesPlateforme> m_doubles;
    std::unique_ptr<TContexteTest> m_ctx;
    // Holds the template files; deleting it removes the folder and everything the tests wrote into
    // it.
    std::unique_ptr<QTemporaryDir> m_dossier;
    std::unique_ptr<TfOptModeleCourrier> m_page;
};

void TestPagesCourriers::init() {
    m_doubles = std::make_unique<TDoublesPlateforme>();
}

void TestPagesCourriers::cleanup() {
    m_page.reset();
    m_ctx.reset();
    m_dossier.reset();
    m_doubles.reset();
}

// Returns false if the context cannot be created on the backend, or if loading the demo practice
// or opening its session fails; the callers wrap it in QVERIFY.
bool TestPagesCourriers::preparer(const QString& backend) {
    m_ctx = TContexteTest::surNouvelleBase(backend);
    if (!m_ctx || !ChargerCabinetDemo(m_ctx->contexte().Connexion()) ||
        !OuvrirSessionDemo(m_ctx->contexte()))
        return false;
    // Drops the messages raised while setting up, so later checks on textes() and erreurs see only
    // what the test itself caused.
    m_ctx->messages().vider();
    m_dossier = std::make_unique<QTemporaryDir>();
    ModelesDemo::EcrireFichiers(m_dossier->path());
    // Points the connection's templates folder at the temporary copy, with a trailing slash; the
    // page reads and deletes files there and in its Backup and Corbeille subfolders.
    m_ctx->contexte().Connexion().Params().Modele = m_dossier->path() + QLatin1Char('/');
    return true;
}

TfOptModeleCourrier* TestPagesCourriers::ouvrirModeles() {
    m_page = std::make_unique<TfOptModeleCourrier>(m_ctx->contexte(), nullptr);
    m_page->resize(900, 650);
    m_page->show();
    // Calls the timer's slot directly so the list is filled before returning; deuxMilleModeles
    // shows that otherwise the list stays empty until the timer fires.
    m_page->timerFirstChargementTimer();
    const TServiceMessagesScripte& m = m_ctx->messages();
    // QTest::qFail records the failure but does not return from the calling test, which keeps
    // running on the page; the first error is reported, or else the first message.
    if (!m.erreurs.isEmpty() || !m.messages.isEmpty())
        QTest::qFail(
            qPrintable(m.erreurs.isEmpty() ? m.messages.first().texte : m.erreurs.first().texte),
            __FILE__, __LINE__);
    return m_page.get();
}

// After loading: one row per demo template, the progress bar hidden, private and group rows with
// their type and owner, type icons, column width, the receipt template's label, and Apply disabled
// because nothing has changed yet.
void TestPagesCourriers::liste() {
    QFETCH(QString, base);
    QVERIFY(preparer(base));
    TfOptModeleCourrier& p = *ouvrirModeles();
    const TModeleListeModeles& l = *p.Liste;
    QCOMPARE(l.rowCount(), ModelesDemo::Modeles().size());
    QVERIFY(!p.pbChargement->isVisible());
    const int prive = ligneDe(l, QStringLiteral("lettre_personnelle_lefebvre.rtf"));
    QCOMPARE(l.Texte(prive, TModeleListeModeles::Type), QStringLiteral("Privé"));
    QCOMPARE(l.Texte(prive, TModeleListeModeles::Proprietaire), QStringLiteral("LEFEBVRE Anne"));
    const int groupe = ligneDe(l, QStringLiteral("convocation_rdv.rtf"));
    QCOMPARE(l.Texte(groupe, TModeleListeModeles::Type), QStringLiteral("Groupe"));
    QCOMPARE(l.Texte(groupe, TModeleListeModeles::Proprietaire), QStringLiteral("Secrétariat"));
    // Sorted on the owner: the public ones (no owner) first.
    QCOMPARE(l.Texte(0, TModeleListeModeles::Type), QStringLiteral("Public"));
    // Each kind with its picture in the "Type" column, and only there.
    for (const auto& [ligne, fichier] :
         {std::pair{0, QStringLiteral(":/navigation/groupes.png")},
          std::pair{prive, QStringLiteral(":/navigation/securite.png")},
          std::pair{groupe, QStringLiteral(":/navigation/utilisateurs.png")}}) {
        // QIcon has no equality, so both icons are drawn at 16×16 and the images are compared; the
        // QPixmap check first ensures the resource exists, so two null images cannot pass as
        // equal.
        const QVariant icone =
            l.data(l.index(ligne, TModeleListeModeles::Type), Qt::DecorationRole);
        QCOMPARE(icone.typeId(), QMetaType::QIcon);
        QVERIFY(!QPixmap(fichier).isNull());
        QCOMPARE(qvariant_cast<QIcon>(icone).pixmap(16, 16).toImage(),
                 QIcon(fichier).pixmap(16, 16).toImage());
        // The Nom column of the same row has no decoration, so the picture appears only under
        // Type.
        QVERIFY(!l.data(l.index(ligne, TModeleListeModeles::Nom), Qt::DecorationRole).isValid());
    }
    // The column shows the 16-pixel picture and the whole of "Groupe" (with the margins).
    QVERIFY(p.lvModeles->header()->sectionSize(TModeleListeModeles::Type) >=
            16 + 16 + p.lvModeles->fontMetrics().horizontalAdvance(QStringLiteral("Groupe")));
    // The screenshot is a by-product: the result of save is not checked, so a failed write does
    // not fail the test.
    QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES));
    p.lvModeles->grab().save(QStringLiteral(TAVADMIN_CAPTURES "/modeles-courriers-types.png"));
    // The demo practice already has a receipt template set, which the page shows by its
    // description.
    QCOMPARE(p.zRctTemplate->text(), QStringLiteral("Feuille de soins papier (recette)"));
    QVERIFY(!p.bExAppliquer->isEnabled());
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

// One row per column, 0 to 3, matching the list's header sections.
void TestPagesCourriers::tri_data() {
    QTest::addColumn<int>("colonne");
    QTest::newRow("Descriptif") << 0;
    QTest::newRow("Nom") << 1;
    QTest::newRow("Type") << 2;
    QTest::newRow("Propriétaire") << 3;
}

// Clicking a header sorts on that column; the order is checked without regard to case, and
// non-strictly so that equal texts are allowed next to each other.
void TestPagesCourriers::tri() {
    QFETCH(int, colonne);
    QVERIFY(preparer(QStringLiteral("firebird-embarque")));
    // A template without a description.
    m_ctx->contexte().Connexion().Execute(
        QStringLiteral("UPDATE COU_MODELE_COURRIER SET libelle = '' WHERE nom_fichier = "
                       "'convocation_rdv.rtf'"),
        false);
    TfOptModeleCourrier& p = *ouvrirModeles();
    // Emitting the header's signal stands in for a mouse click on that section.
    Q_EMIT p.lvModeles->header()->sectionClicked(colonne);
    QCOMPARE(p.ColonneTri(), colonne);
    const TModeleListeModeles& l = *p.Liste;
    for (int i = 1; i < l.rowCount(); ++i)
        QVERIFY(l.Texte(i - 1, colonne).toLower() <= l.Texte(i, colonne).toLower());
    // A blank description is shown, and so sorted, as "sans libellé"; with colonne 0, this row
    // therefore sorts among the s's.
    QCOMPARE(l.Texte(ligneDe(l, QStringLiteral("convocation_rdv.rtf")), 0),
             QStringLiteral("sans libellé"));
}

// Changing an owner through the owner dialog stays pending in the list until Apply writes it to
// COU_MODELE_COURRIER.
void TestPagesCourriers::proprietaire() {
    QFETCH(QString, base);
    QVERIFY(preparer(base));
    TfOptModeleCourrier& p = *ouvrirModeles();
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // The private template made public, with the box of "Autres" ticked.
    p.Selectionner(ligneDe(*p.Liste, QStringLiteral("lettre_personnelle_lefebvre.rtf")));
    QStringList vus;
    // Runs inside the owner dialog once it opens: it records the page and user shown first, clicks
    // OK with no user (refused with a message), then makes the template public with
    // chkDocumentCommun ticked and confirms.
    TAttenteDialogue<TfCouProprietaire> attente([&](TfCouProprietaire* d) {
        vus << d->pcProprietaire->currentWidget()->objectName()
            << d->lvUtilisateurs->currentItem()->text(0);
        // The user page without a user: refused.
        d->lvUtilisateurs->clearSelection();
        d->bOk->click();
        d->pcProprietaire->setCurrentWidget(d->tsPublic);
        d->chkDocumentCommun->setChecked(true);
        d->bOk->click();
    });
    p.bEdit->click();
    // The dialog was opened exactly once; the refused OK did not close it.
    QCOMPARE(attente.fois(), 1);
    QCOMPARE(vus, (QStringList{QStringLiteral("tsUtilisateur"), QStringLiteral("LEFEBVRE")}));
    QCOMPARE(m_ctx->messages().textes(),
             QStringList{QStringLiteral("Vous devez sélectionner un utilisateur.")});
    // The change is held in the list and has enabled Apply; the row now reads Public and stays
    // selected after being re-sorted.
    QVERIFY(p.bExAppliquer->isEnabled());
    const int ligne = ligneDe(*p.Liste, QStringLiteral("lettre_personnelle_lefebvre.rtf"));
    QCOMPARE(p.Liste->Texte(ligne, TModeleListeModeles::Type), QStringLiteral("Public"));
    QCOMPARE(p.ModeleSelectionne(), p.Liste->Modele(ligne));
    p.bExAppliquer->click();
    // Columns are joined with '|': "||1" means code_medecin and code_groupe are empty and
    // type_modele is 1.
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT code_medecin, code_groupe, type_modele FROM "
                                               "COU_MODELE_COURRIER WHERE nom_fichier = "
                                               "'lettre_personnelle_lefebvre.rtf'")),
             QStringList{QStringLiteral("||1")});
    QVERIFY(!p.bExAppliquer->isEnabled());
    QVERIFY(m_ctx->messages().erreurs.isEmpty());
}

// The owner dialog lists a template's archives from the Backup folder, opens one through the shell
// and restores it over the template after a confirmation.
void TestPagesCourriers::archivesEtRestauration() {
    QVERIFY(preparer(QStringLiteral("firebird-embarque")));
    // A name that is no archive of any template, in "Backup".
    QFile notes(m_dossier->path() + QStringLiteral("/Backup/certificat_medical.doc"));
    QVERIFY(notes.open(QIODevice::WriteOnly));
    notes.close();
    TfOptModeleCourrier& p = *ouvrirModeles();
    p.Selectionner(ligneDe(*p.Liste, QStringLiteral("certificat_medical.rtf")));
    const QString modele = m_dossier->path() + QStringLiteral("/certificat_medical.rtf");
    const QString archive =
        m_dossier->path() + QStringLiteral("/Backup/certificat_medical.2024-01-08.rtf");
    QStringList fichiers;
    // The scripted message service answers questions in queue order; this Oui answers the restore
    // confirmation.
    m_ctx->messages().reponses.enqueue(MsgResultat::Oui);
    TAttenteDialogue<TfCouProprietaire> attente([&](TfCouProprietaire* d) {
        for (int i = 0; i < d->lvArchive->topLevelItemCount(); ++i)
            fichiers << d->lvArchive->topLevelItem(i)->text(0);
        // Restore stays disabled until an archive is selected; row 1 is the second of the two
        // listed archives.
        QVERIFY(!d->BtTemplateRestore->isEnabled());
        d->lvArchive->setCurrentItem(d->lvArchive->topLevelItem(1));
        QVERIFY(d->BtTemplateRestore->isEnabled());
        d->BtTemplateView->click();
        d->BtTemplateRestore->click();
        d->bCancel->click();
    });
    p.bEdit->click();
    QCOMPARE(fichiers, (QStringList{QStringLiteral("certificat_medical.2023-09-14.rtf"),
                                    QStringLiteral("certificat_medical.2024-01-08.rtf")}));
    // View opened the selected archive, not the template, through the shell double.
    QCOMPARE(m_doubles->shell.documentsOuverts, QStringList{archive});
    QCOMPARE(m_ctx->messages().textes(),
             QStringList{QStringLiteral("Confirmez-vous la restauration de l'archive ?")});
    // After restoring, the template's bytes equal the archive's; Apply is still disabled
    // afterwards.
    QCOMPARE(lire(modele), lire(archive));
    QVERIFY(!p.bExAppliquer->isEnabled());
}

// Deleting asks for confirmation: on Non nothing changes; on Oui the row and the database row go,
// and the file moves to Corbeille with its content unchanged.
void TestPagesCourriers::supprimer() {
    QFETCH(QString, base);
    QVERIFY(preparer(base));
    TfOptModeleCourrier& p = *ouvrirModeles();
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    const QString fichier = QStringLiteral("courrier_confrere.rtf");
    // Content read before deleting, to compare with the copy found in Corbeille afterwards.
    const QByteArray contenu = lire(m_dossier->path() + QLatin1Char('/') + fichier);
    // "Non" first: nothing changes.
    p.Selectionner(ligneDe(*p.Liste, fichier));
    m_ctx->messages().reponses.enqueue(MsgResultat::Non);
    p.bSupprimer->click();
    const QString question =
        QStringLiteral("Attention la suppression d'un modèle est immédiate et définitive ! \r\n"
                       "Voulez-vous réellement supprimer le modèle : courrier_confrere.rtf ? "
                       "\r\n(Lettre à un confrère)");
    QCOMPARE(m_ctx->messages().textes(), QStringList{question});
    QCOMPARE(m_ctx->messages().messages.first().titre, QStringLiteral("TavAdmin - Modèles"));
    QCOMPARE(p.Liste->rowCount(), ModelesDemo::Modeles().size());
    // Clears the first question so that the second click's messages are checked alone.
    m_ctx->messages().vider();
    m_ctx->messages().reponses.enqueue(MsgResultat::Oui);
    p.bSupprimer->click();
    QCOMPARE(m_ctx->messages().textes(), QStringList{question});
    QCOMPARE(p.Liste->rowCount(), ModelesDemo::Modeles().size() - 1);
    QCOMPARE(ligneDe(*p.Liste, fichier), -1);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM COU_MODELE_COURRIER WHERE "
                                               "nom_fichier = 'courrier_confrere.rtf'")),
             QStringList{QStringLiteral("0")});
    QVERIFY(!QFileInfo::exists(m_dossier->path() + QLatin1Char('/') + fichier));
    QCOMPARE(lire(m_dossier->path() + QStringLiteral("/Corbeille/") + fichier), contenu);
    QVERIFY(m_ctx->messages().erreurs.isEmpty());

    // A template whose file is missing: asked, then deleted on "Oui".
    const QString sport = QStringLiteral("certificat_sport.rtf");
    // Removes the template's file so that copying it to Corbeille fails.
    QVERIFY(QFile::remove(m_dossier->path() + QLatin1Char('/') + sport));
    p.Selectionner(ligneDe(*p.Liste, sport));
    m_ctx->messages().vider();
    m_ctx->messages().reponses.enqueue(MsgResultat::Oui);
    // Two answers: the first to the usual deletion question, the second to the question raised
    // when the copy fails, which is why textes().value(1) is checked.
    m_ctx->messages().reponses.enqueue(MsgResultat::Oui);
    p.bSupprimer->click();
    QCOMPARE(m_ctx->messages().textes().value(1),
             QStringLiteral("La copie vers la corbeille a échoué ! \r\n(Le fichier ") +
                 m_dossier->path() +
                 QStringLiteral("/certificat_sport.rtf est introuvable.)\r\nVoulez-vous "
                                "poursuivre la suppression ?"));
    QCOMPARE(ligneDe(*p.Liste, sport), -1);
    QCOMPARE(LignesRequete(cnx, QStringLiteral("SELECT COUNT(*) FROM COU_MODELE_COURRIER WHERE "
                                               "nom_fichier = 'certificat_sport.rtf'")),
             QStringList{QStringLiteral("0")});
}

// With the templates folder pointing nowhere, deleting stops with one error located in the delete
// handler, and neither the list nor the table loses a row.
void TestPagesCourriers::supprimerSansDossier() {
    QVERIFY(preparer(QStringLiteral("firebird-embarque")));
    const QString absent = m_dossier->path() + QStringLiteral("/absent");
    m_ctx->contexte().Connexion().Params().Modele = absent;
    TfOptModeleCourrier& p = *ouvrirModeles();
    // No answer is queued; the test expects only the one error and no change to the rows.
    p.Selectionner(0);
    p.bSupprimer->click();
    QCOMPARE(m_ctx->messages().erreurs.size(), 1);
    QVERIFY(m_ctx->messages().erreurs.first().texte.endsWith(
        QStringLiteral("Le dossier des modèles de courriers est introuvable : \r\n") + absent));
    QCOMPARE(m_ctx->messages().erreurs.first().emplacement,
             QStringLiteral("TfOptModeleCourrier.bSupprimerClick"));
    QCOMPARE(p.Liste->rowCount(), ModelesDemo::Modeles().size());
    QCOMPARE(LignesRequete(m_ctx->contexte().Connexion(),
                           QStringLiteral("SELECT COUNT(*) FROM COU_MODELE_COURRIER")),
             QStringList{QString::number(ModelesDemo::Modeles().size())});
}

// With nothing selected, each button raises its own message, in click order, and the owner dialog
// is not opened.
void TestPagesCourriers::sansSelection() {
    QVERIFY(preparer(QStringLiteral("firebird-embarque")));
    TfOptModeleCourrier& p = *ouvrirModeles();
    p.lvModeles->clearSelection();
    p.bEdit->click();
    p.bSupprimer->click();
    QCOMPARE(
        m_ctx->messages().textes(),
        (QStringList{QStringLiteral("Vous devez d'abord sélectionner le courrier concerné."),
                     QStringLiteral("Vous devez d'abord sélectionner le modèle à supprimer !")}));
}

// The menu action makes the selected template the receipt template, stored at once under
// RCT_TEMPLATE with code_medecin -1; BtRtcNoTemplate clears the label and stores 0.
void TestPagesCourriers::recette() {
    QVERIFY(preparer(QStringLiteral("firebird-embarque")));
    TfOptModeleCourrier& p = *ouvrirModeles();
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    p.Selectionner(ligneDe(*p.Liste, QStringLiteral("courrier_confrere.rtf")));
    p.MnuRctTemplate->trigger();
    QCOMPARE(p.zRctTemplate->text(), QStringLiteral("Lettre à un confrère"));
    const QString sql = QStringLiteral("SELECT m.nom_fichier FROM OPT_PARAM_MEDECIN o, "
                                       "COU_MODELE_COURRIER m WHERE o.mnemonique = "
                                       "'RCT_TEMPLATE' AND o.code_medecin = -1 AND "
                                       "m.code_modele_courrier = o.valeur_num");
    // The row is already written while Apply is still enabled, so this setting does not wait for
    // Apply.
    QCOMPARE(LignesRequete(cnx, sql), QStringList{QStringLiteral("courrier_confrere.rtf")});
    QVERIFY(p.bExAppliquer->isEnabled());
    p.BtRtcNoTemplate->click();
    QCOMPARE(p.zRctTemplate->text(), QString());
    QCOMPARE(
        LignesRequete(cnx, QStringLiteral("SELECT valeur_num FROM OPT_PARAM_MEDECIN WHERE "
                                          "mnemonique = 'RCT_TEMPLATE' AND code_medecin = -1")),
        QStringList{QStringLiteral("0")});
}

// With many templates, the list is built after the page is shown, and the progress bar steps
// through every row while visible.
void TestPagesCourriers::deuxMilleModeles() {
    QVERIFY(preparer(QStringLiteral("firebird-embarque")));
    TCConnexion& cnx = m_ctx->contexte().Connexion();
    // One transaction for all inserts, committed with the ticket StartTransaction returned.
    const int ticket = cnx.StartTransaction();
    QSqlQuery& q = cnx.Preparer(QStringLiteral(
        "INSERT INTO COU_MODELE_COURRIER (code_modele_courrier, nom_fichier, libelle, "
        "code_groupe) VALUES (:c, :f, :l, :g)"));
    for (int i = 0; i < 2000; ++i) {
        // Codes start at 1000, above those the demo templates use.
        q.bindValue(0, 1000 + i);
        q.bindValue(1, QStringLiteral("modele_%1.rtf").arg(i));
        q.bindValue(2, QStringLiteral("Modèle n° %1").arg(i));
        // Every third template (i % 3 == 0) gets group 1, the others a null group: i = 0 and 3 are
        // group templates, 1 and 2 are not, 667 of the 2000 in all.
        q.bindValue(3, i % 3 ? QVariant() : QVariant(1));
        cnx.Executer(q);
    }
    cnx.Commit(ticket);
    // Built directly rather than through ouvrirModeles, so that the list loads from the timer
    // instead of from a direct call.
    m_page = std::make_unique<TfOptModeleCourrier>(m_ctx->contexte(), nullptr);
    QList<int> valeurs;
    int visible = 0;
    // Connected before show to catch every progress value and whether the bar was visible at that
    // moment.
    connect(m_page->pbChargement, &QProgressBar::valueChanged, this, [&](int v) {
        valeurs.append(v);
        visible += m_page->pbChargement->isVisible() ? 1 : 0;
    });
    m_page->show();
    // The page is shown before the list is built, which waits for the timer.
    QVERIFY(m_page->timerFirstChargement->isActive());
    QCOMPARE(m_page->Liste->rowCount(), 0);
    // QTRY_COMPARE spins the event loop, so the timer can fire, until the count matches or the
    // default timeout passes.
    QTRY_COMPARE(m_page->Liste->rowCount(), 2000 + ModelesDemo::Modeles().size());
    const int n = 2000 + ModelesDemo::Modeles().size();
    // The maximum is n - 1 because the bar counts rows from 0, so the last value equals the
    // maximum.
    QCOMPARE(m_page->pbChargement->maximum(), n - 1);
    // Every value from 0 to the last, each while the bar is shown.
    QCOMPARE(valeurs.size(), n);
    QCOMPARE(valeurs.first(), 0);
    QCOMPARE(valeurs.last(), n - 1);
    QCOMPARE(visible, n);
    QVERIFY(!m_page->pbChargement->isVisible());
}

// A context with no database; the page's choices are read back through TCLocaleOption.
void TestPagesCourriers::traitementTexte() {
    m_ctx = std::make_unique<TContexteTest>();
    // The shell double associates the "sxw" extension with a program path; the search for the
    // executable gets its answer from there.
    m_doubles->shell.executables.insert(QStringLiteral("sxw"), QStringLiteral("/usr/bin/soffice"));
    TfOptTraitementTexte p(m_ctx->contexte(), nullptr);
    p.show();
    // Five known word processors, none selected, and the templates group disabled.
    QCOMPARE(p.cbWPNom->count(), 5);
    QCOMPARE(p.cbWPNom->currentIndex(), -1);
    QVERIFY(!p.gbModele->isEnabled());
    // Refused without a general word processor.
    p.chkTraitementTexteOrdo->click();
    QVERIFY(p.gbOrdo->isEnabled());
    p.bExAppliquer->click();
    QCOMPARE(m_ctx->messages().textes(),
             QStringList{QStringLiteral("Vous devez sélectionner un traitement de texte.")});
    QVERIFY(p.bExAppliquer->isEnabled());
    p.cbWPNom->setCurrentIndex(3);
    // Entry 3, read back below as "Star Office 5.x", has its path filled with the program the
    // double gave for "sxw".
    p.bFindExecClick(0);
    QCOMPARE(p.zWPChemin->text(), QStringLiteral("/usr/bin/soffice"));
    p.cbWPOrdoNom->setCurrentIndex(2);
    p.bExAppliquer->click();
    QCOMPARE(m_ctx->messages().erreurs.size(), 0);
    QVERIFY(!p.bExAppliquer->isEnabled());
    // A fresh TCLocaleOption reads the stored options, showing that Apply saved them.
    TCLocaleOption relue;
    QCOMPARE(relue.WPNom(), QStringLiteral("Star Office 5.x"));
    QCOMPARE(relue.WPAutreOrdo(), true);
    QCOMPARE(relue.WPOrdoNom(), QStringLiteral("WordPad"));
    QCOMPARE(relue.WPAutreModele(), false);
    // The search file went away.
    QVERIFY(!QFileInfo::exists(QStringLiteral("/tmp/~testfe~.sxw")));
}

// The heading-style page: the menu button's layout, the rich-text preview of each level, and what
// Apply stores per user.
void TestPagesCourriers::policePlan() {
    QVERIFY(preparer(QStringLiteral("firebird-embarque")));
    TfOptPolicePlan p(m_ctx->contexte(), nullptr);
    p.resize(800, 600);
    p.show();
    // "Changer Format": the style draws the menu arrow in the button's lower right corner
    // (from width + 4 - the indicator's size); the centred text ends before it, with a gap of
    // a few pixels (touching, the arrow reads as part of the last letter).
    auto* format = p.findChild<QToolButton*>(QStringLiteral("tbChangerFormat"));
    QVERIFY(format);
    const int indicateur =
        format->style()->pixelMetric(QStyle::PM_MenuButtonIndicator, nullptr, format);
    const int texte = format->fontMetrics().horizontalAdvance(format->text());
    // The centred text ends at (width + texte) / 2 and must leave 4 pixels before the arrow: with
    // width 120, text 80 and indicator 12, the text ends at 100, and 104 ≤ 112 passes.
    QVERIFY2((format->width() + texte) / 2 + 4 <= format->width() + 4 - indicateur,
             qPrintable(QStringLiteral("largeur %1, texte %2, flèche %3")
                            .arg(format->width())
                            .arg(texte)
                            .arg(indicateur)));
    // Screenshot for inspection; the result of save is not checked.
    QDir().mkpath(QStringLiteral(TAVADMIN_CAPTURES));
    format->grab().save(QStringLiteral(TAVADMIN_CAPTURES "/changer-format.png"));
    // The preview: the sample's text, font, size and weight in Qt's rich text.
    const QTextDocument& d = *p.PaintPreview->Document(0);
    QCOMPARE(d.toPlainText(), QStringLiteral("Taravel Niveau 1"));
    const QTextCharFormat f = d.begin().begin().fragment().charFormat();
    QCOMPARE(f.fontFamilies().toStringList().value(0), QStringLiteral("Arial"));
    QCOMPARE(f.fontPointSize(), 14.0);
    QCOMPARE(f.fontWeight(), int(QFont::Bold));
    QCOMPARE(p.PaintPreview->Document(2)->begin().begin().fragment().charFormat().fontWeight(),
             int(QFont::Normal));
    QFont police(QStringLiteral("Courier New"));
    police.setPointSize(18);
    police.setItalic(true);
    // AppliquerPolice(2) updates seTaille[2] and Document(1), and Apply stores it under
    // PLAN_LEVEL2: these indices count one higher than Document's.
    p.AppliquerPolice(2, police);
    QCOMPARE(p.seTaille[2]->value(), 18);
    const QTextCharFormat f2 = p.PaintPreview->Document(1)->begin().begin().fragment().charFormat();
    QCOMPARE(f2.fontFamilies().toStringList().value(0), QStringLiteral("Courier New"));
    QCOMPARE(f2.fontPointSize(), 18.0);
    QVERIFY(f2.fontItalic());
    // 0x0000FF is stored as the number 255 under COULEUR_ORDO.
    p.DefinirCouleur(3, 0x0000FF);
    p.bExAppliquer->click();
    // Heading styles are stored for the current user's code, not under the -1 used for
    // RCT_TEMPLATE.
    const QString code = QString::number(m_ctx->contexte().CodeUtilisateurCourant());
    const QStringList l = LignesRequete(m_ctx->contexte().Connexion(),
                                        QStringLiteral("SELECT valeur_num, valeur_chaine FROM "
                                                       "OPT_PARAM_MEDECIN WHERE mnemonique = "
                                                       "'PLAN_LEVEL2' AND code_medecin = ") +
                                            code);
    QCOMPARE(l.size(), 1);
    // valeur_num holds the size; valeur_chaine holds RTF in which \i marks italic and \fs counts
    // half-points, so 18 points gives \fs36.
    QVERIFY2(l[0].startsWith(QStringLiteral("18|")), qPrintable(l[0]));
    QVERIFY(l[0].contains(QStringLiteral("Courier New")));
    QVERIFY(l[0].contains(QStringLiteral("\\i\\f0\\fs36 T*A*V")));
    QCOMPARE(
        LignesRequete(m_ctx->contexte().Connexion(),
                      QStringLiteral("SELECT valeur_num FROM OPT_PARAM_MEDECIN WHERE mnemonique = "
                                     "'COULEUR_ORDO' AND code_medecin = ") +
                          code),
        QStringList{QStringLiteral("255")});
}

// QTEST_MAIN creates a full application object, which the widget pages need.
QTEST_MAIN(TestPagesCourriers)
#include "tst_pagescourriers.moc"
