// The consultation types page and its task dialog, driven as a user would, on the demo practice
// of every backend.

#include "clinical/OptConsultationType.h"
#include "clinical/SelTache.h"
#include "core/CConnexion.h"
#include "core/Messages.h"
#include "references/CReferences.h"
#include "support/BasesTest.h"
#include "support/CabinetDemo.h"
#include "support/ContexteTest.h"
#include "support/DoublesPlateforme.h"
#include "support/ServiceMessagesScripte.h"
#include "ui/caGroupeSelect.h"
#include "users/AttenteDialogue.h"
#include "users/CMedecin.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

namespace {
// kTypes and kScript are read back through lignes(), which yields one string per row; the expected
// values throughout compare those strings field by field with '|' between columns, as in
// "901|5|9001|1".
const QString kTypes = QStringLiteral("SELECT code_type_cons, code_groupe, libelle, options FROM "
                                      "CON_TYPE_CONSULTATION ORDER BY code_type_cons");
const QString kScript = QStringLiteral("SELECT code_type_cons, type_element, code_element, ordre "
                                       "FROM CON_SCRIPT ORDER BY code_type_cons, ordre");
const QString kInitial = QStringLiteral("901|5|9001|1");
// The CON_SCRIPT rows that ouvrir() inserts, in kScript's order and format. A test that writes
// nothing to CON_SCRIPT must read back exactly this.
const QStringList kScriptInitial = {"901|5|9001|1", "901|1|9002|2", "901|3|9003|3", "902|5|9001|1",
                                    "903|5|9999|1"};
// Expected label of type 903's only task. Its code_element 9999 has no QUE_QUESTIONNAIRE row,
// because ouvrir() deletes every questionnaire above 9000 and inserts only 9001.
const QString kPerdue = QStringLiteral("Questionnaire introuvable (n° 9999) : il a été supprimé.");
} // namespace

// Each test function calls ouvrir() for its backend row and returns early if that fails. cleanup()
// then destroys the page, context and platform doubles, while the databases in m_bases survive
// until cleanupTestCase().
class TestPageConsultationType : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void cleanup();
    void cleanupTestCase();

    // Every _data function except changerDeType_data delegates to BasesTest::ajouterDonnees, which
    // must supply the "base" column that ouvrir() fetches.
    void afficher_data() { BasesTest::ajouterDonnees(); }
    void afficher();
    void ajouterEtSupprimerTaches_data() { BasesTest::ajouterDonnees(); }
    void ajouterEtSupprimerTaches();
    void selectionsManquantes_data() { BasesTest::ajouterDonnees(); }
    void selectionsManquantes();
    void changerDeType_data();
    void changerDeType();
    void nouveauType_data() { BasesTest::ajouterDonnees(); }
    void nouveauType();
    void supprimerType_data() { BasesTest::ajouterDonnees(); }
    void supprimerType();
    void renommerType_data() { BasesTest::ajouterDonnees(); }
    void renommerType();
    void tacheSupprimeeAilleurs_data() { BasesTest::ajouterDonnees(); }
    void tacheSupprimeeAilleurs();
    void annulerEtFermer_data() { BasesTest::ajouterDonnees(); }
    void annulerEtFermer();

private:
    bool ouvrir();
    void executer(const QString& sql) { cnx().Execute(sql, false); }
    QStringList lignes(const QString& sql) { return LignesRequete(cnx(), sql); }
    QStringList types() const;
    QStringList taches() const;
    void choisir(const QString& libelle);
    void choisirTache(int ligne);

    // One database per backend name, created on first use and reused by later test functions, so
    // the demo practice is loaded once per backend.
    std::map<QString, std::unique_ptr<TBaseTest>> m_bases;
    std::unique_ptr<TDoublesPlateforme> m_plateforme;
    std::unique_ptr<TContexteTest> m_ctx;
    std::unique_ptr<QWidget> m_fenetre;
    // Owned by m_fenetre as a Qt child; cleared in cleanup() so it never outlives the window.
    TfOptContultationType* m_page = nullptr;
    int m_groupe = 0, m_autreGroupe = 0; // the user's group, another one
    TContexte& ctx() const { return m_ctx->contexte(); }
    TCConnexion& cnx() const { return ctx().Connexion(); }
    TServiceMessagesScripte& messages() const { return m_ctx->messages(); }
};

void TestPageConsultationType::cleanup() {
    // The window goes first; it deletes the page, which holds the context. The context and
    // platform doubles are reset only after that.
    m_fenetre.reset();
    m_page = nullptr;
    // Runs the deleteLater() deletions queued during the test now, while m_ctx still exists,
    // rather than at the next event loop pass after the context is gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    m_ctx.reset();
    m_plateforme.reset();
}

void TestPageConsultationType::cleanupTestCase() {
    // Only here are the per-backend databases released, once all test functions and rows have run.
    m_bases.clear();
}

// The demo practice, with these types in place of its own: 901 "Bilan" (a questionnaire, a
// template without label, a form) and 903 (its questionnaire deleted since) of the user's group,
// 902 of another group.
bool TestPageConsultationType::ouvrir() {
    // The "base" column names the backend. The same name keys m_bases, so the reference below
    // either finds the cached database or creates an empty slot to fill.
    QFETCH(QString, base);
    std::unique_ptr<TBaseTest>& b = m_bases[base];
    if (!b) {
        b = BasesTest::creer(base);
        // A slot left without a loaded practice makes this and later rows for the backend return
        // false, and the calling test function then returns without checking anything.
        if (!b || !ChargerCabinetDemo(b->connexion()))
            return false;
    }
    m_plateforme = std::make_unique<TDoublesPlateforme>();
    m_ctx = std::make_unique<TContexteTest>(b->connexion());
    if (!OuvrirSessionDemo(ctx()))
        return false;
    m_groupe = ctx().UtilisateurCourant()->Medecin->code_groupe;
    // Picks a group code that differs from the user's own, so type 902 is hidden until the group
    // selector is switched.
    m_autreGroupe = m_groupe == 3 ? 2 : 3;
    // Tables shared across test functions are reset on every call: consultation types and scripts
    // are emptied, and test rows above 9000 are replaced. %1 becomes the user's group and %2 the
    // other one, so 901 and 903 belong to the user and 902 does not.
    for (const char* sql :
         {"DELETE FROM CON_SCRIPT", "DELETE FROM CON_TYPE_CONSULTATION",
          "DELETE FROM QUE_QUESTIONNAIRE WHERE code_questionnaire > 9000",
          "DELETE FROM COU_MODELE_COURRIER WHERE code_modele_courrier > 9000",
          "DELETE FROM FTD_FORMULAIRE WHERE code_formulaire > 9000",
          "INSERT INTO QUE_QUESTIONNAIRE (code_questionnaire, libelle, est_super, hidden) VALUES "
          "(9001, 'Questionnaire d''essai', 0, 0)",
          "INSERT INTO COU_MODELE_COURRIER (code_modele_courrier, nom_fichier, libelle) VALUES "
          "(9002, 'essai.rtf', '')",
          "INSERT INTO FTD_FORMULAIRE (code_formulaire, nom, type_page, label_release, "
          "code_page_maitre, ordre) VALUES (9003, 'Formulaire d''essai', 0, 'v1', 0, 0)",
          "INSERT INTO CON_TYPE_CONSULTATION (code_type_cons, code_groupe, libelle, options) "
          "VALUES (901, %1, 'Bilan', 2)",
          "INSERT INTO CON_TYPE_CONSULTATION (code_type_cons, code_groupe, libelle, options) "
          "VALUES (902, %2, 'Accueil', 0)",
          "INSERT INTO CON_TYPE_CONSULTATION (code_type_cons, code_groupe, libelle, options) "
          "VALUES (903, %1, 'Avec une tâche perdue', 0)",
          "INSERT INTO CON_SCRIPT (code_script, code_type_cons, type_element, code_element, "
          "ordre, incidence) VALUES (9101, 901, 5, 9001, 1, 'i')",
          "INSERT INTO CON_SCRIPT (code_script, code_type_cons, type_element, code_element, "
          "ordre, incidence) VALUES (9102, 901, 1, 9002, 2, '')",
          "INSERT INTO CON_SCRIPT (code_script, code_type_cons, type_element, code_element, "
          "ordre, incidence) VALUES (9103, 901, 3, 9003, 3, '')",
          "INSERT INTO CON_SCRIPT (code_script, code_type_cons, type_element, code_element, "
          "ordre, incidence) VALUES (9201, 902, 5, 9001, 1, '')",
          "INSERT INTO CON_SCRIPT (code_script, code_type_cons, type_element, code_element, "
          "ordre, incidence) VALUES (9301, 903, 5, 9999, 1, '')"})
        executer(QString::fromUtf8(sql)
                     .replace(QStringLiteral("%1"), QString::number(m_groupe))
                     .replace(QStringLiteral("%2"), QString::number(m_autreGroupe)));
    // 10000 is above every code_type_cons and code_script inserted above, so rows the page creates
    // later get codes clear of them.
    for (const char* generateur : {"GCON_TYPE_CONSULTATION", "GCON_SCRIPT"})
        cnx().GenerateurFix(QString::fromLatin1(generateur), 10000);
    // Messages logged while opening the session are discarded, so each test sees only what the
    // page produced.
    messages().vider();
    m_fenetre = std::make_unique<QWidget>();
    m_fenetre->resize(900, 600);
    m_page = new TfOptContultationType(ctx(), m_fenetre.get());
    m_fenetre->show();
    m_page->show();
    // Widgets are only clicked once the window is exposed; a false result counts as a failed open.
    return QTest::qWaitForWindowExposed(m_fenetre.get());
}

QStringList TestPageConsultationType::types() const {
    QStringList l;
    for (int i = 0; i < m_page->lstConsult->count(); ++i)
        l.append(m_page->lstConsult->item(i)->text());
    return l;
}

QStringList TestPageConsultationType::taches() const {
    QStringList l;
    for (int i = 0; i < m_page->lvScript->topLevelItemCount(); ++i)
        l.append(m_page->lvScript->topLevelItem(i)->text(0));
    return l;
}

void TestPageConsultationType::choisir(const QString& libelle) {
    // Exact text match. QVERIFY returns from this helper only, so the calling test goes on after
    // the failure is recorded.
    const QList<QListWidgetItem*> l = m_page->lstConsult->findItems(libelle, Qt::MatchExactly);
    QVERIFY(!l.isEmpty());
    const QRect r = m_page->lstConsult->visualItemRect(l.first());
    // The click goes to the viewport at the item's centre, so selection passes through the mouse
    // path a user takes, including any prompt the page shows on changing type.
    QTest::mouseClick(m_page->lstConsult->viewport(), Qt::LeftButton, {}, r.center());
}

void TestPageConsultationType::choisirTache(int ligne) {
    // topLevelItem returns null for a row past the end, which QVERIFY catches before
    // visualItemRect is reached.
    QTreeWidgetItem* item = m_page->lvScript->topLevelItem(ligne);
    QVERIFY(item);
    const QRect r = m_page->lvScript->visualItemRect(item);
    QTest::mouseClick(m_page->lvScript->viewport(), Qt::LeftButton, {}, r.center());
}

void TestPageConsultationType::afficher() {
    if (!ouvrir())
        return;
    QCOMPARE(m_page->windowTitle(), QStringLiteral("Contultations Types"));
    QCOMPARE(m_page->cGroupeSelect->GetGroupe(), m_groupe);
    // Only types of the user's group are listed, in this order, while 902 of the other group is
    // not. No type is selected at start, so code and tasks are empty.
    QCOMPARE(types(), (QStringList{"Avec une tâche perdue", "Bilan"}));
    QVERIFY(!m_page->TypeCourant());
    QCOMPARE(m_page->lblCode->text(), QString());
    QVERIFY(taches().isEmpty());
    QVERIFY(!m_page->PnlConsultTypeEditor->isVisible());
    QCOMPARE(m_page->lvScript->headerItem()->text(0), QStringLiteral("Elément"));
    QCOMPARE(m_page->gbConsult->title(), QStringLiteral(" Consultations Types "));
    QCOMPARE(m_page->gbScript->title(), QStringLiteral(" Tâches Liées "));

    choisir(QStringLiteral("Bilan"));
    // lblCode shows code_type_cons of the selected type.
    QCOMPARE(m_page->lblCode->text(), QStringLiteral("901"));
    // The template without a label shows its file name.
    QCOMPARE(taches(), (QStringList{"Questionnaire d'essai", "essai.rtf", "Formulaire d'essai"}));
    // Each of the three tasks gets an icon, whatever its kind.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!m_page->lvScript->topLevelItem(i)->icon(0).isNull());
    // A task whose questionnaire was deleted says so.
    choisir(QStringLiteral("Avec une tâche perdue"));
    QCOMPARE(taches(), QStringList{kPerdue});
    QVERIFY(!m_page->Modifie());

    // Another group, once unlocked: its own types; the current type is forgotten.
    ctx().SuperviseurDeverrouille = true;
    m_page->cGroupeSelect->bUnLock->click();
    QVERIFY(m_page->cGroupeSelect->cbGroupe->isEnabled());
    // Selects the combo entry whose code is m_autreGroupe; the page then reloads its list for that
    // group.
    TCReferences::SelectionnerCode(*m_page->cGroupeSelect->cbGroupe, m_autreGroupe);
    QCOMPARE(types(), QStringList{"Accueil"});
    QVERIFY(!m_page->TypeCourant());
    QVERIFY(taches().isEmpty());
    QVERIFY(messages().textes().isEmpty());
    QVERIFY2(messages().erreurs.isEmpty(), qPrintable(messages().erreurs.value(0).texte));
}

void TestPageConsultationType::ajouterEtSupprimerTaches() {
    if (!ouvrir())
        return;
    choisir(QStringLiteral("Bilan"));
    QString titre, invite;
    QStringList questionnaires, courriers, formulaires;
    // TAttenteDialogue runs the lambda on the modal TfSelTache that bAjouterTache opens, while
    // that dialog is showing. fois() counts how many times it ran. Everything read inside is
    // copied to locals and compared only after the click returns.
    TAttenteDialogue<TfSelTache> attente([&](TfSelTache* d) {
        // One string per row: column 0, '|', column 1. A template row therefore reads
        // "essai.rtf|essai.rtf" and a form row "Formulaire d'essai|v1".
        const auto lister = [d] {
            QStringList l;
            for (int i = 0; i < d->lvElements->topLevelItemCount(); ++i)
                l.append(d->lvElements->topLevelItem(i)->text(0) + QLatin1Char('|') +
                         d->lvElements->topLevelItem(i)->text(1));
            return l;
        };
        titre = d->windowTitle();
        invite = d->lblTexte->text();
        // The dialog opens on questionnaires, so this list is read before either button is
        // pressed.
        questionnaires = lister();
        d->bFormulaire->click();
        formulaires = lister();
        d->bCourrier->click();
        courriers = lister();
        QTreeWidgetItem* essai =
            d->lvElements->findItems(QStringLiteral("essai.rtf"), Qt::MatchExactly).value(0);
        QVERIFY(essai);
        d->lvElements->setCurrentItem(essai);
        // OK with a row selected closes the dialog and appends the task, so the page then lists
        // four tasks.
        d->bOk->click();
    });
    m_page->bAjouterTache->click();
    QCOMPARE(attente.fois(), 1);
    QCOMPARE(titre, QStringLiteral("Tâche à ajouter à la consultation type"));
    QCOMPARE(invite, QStringLiteral("Sélectionner la tâche à ajouter à la liste des tâches liées à "
                                    "la consultation : "));
    // Visible questionnaires only; master forms with their release label; the templates of the
    // group and the public ones with their file name.
    QVERIFY(questionnaires.contains(QStringLiteral("Questionnaire d'essai|")));
    // Compared with rows of the demo practice that must stay out: a hidden questionnaire, and a
    // form page that is not a master page.
    QVERIFY(!questionnaires.contains(QStringLiteral("Ancien questionnaire (ne plus utiliser)|")));
    QVERIFY(formulaires.contains(QStringLiteral("Formulaire d'essai|v1")));
    QVERIFY(!formulaires.contains(QStringLiteral("Courbe de croissance - page 2|")));
    QVERIFY(courriers.contains(QStringLiteral("essai.rtf|essai.rtf")));
    QVERIFY(m_page->Modifie());
    QVERIFY(m_page->bExAppliquer->isEnabled());
    QCOMPARE(taches(), (QStringList{"Questionnaire d'essai", "essai.rtf", "Formulaire d'essai",
                                    "essai.rtf"}));

    // The first task deleted ("Non" keeps it).
    choisirTache(0);
    // The first reply is consumed by the first confirmation. "Non" leaves all four tasks; the
    // second click, answered "Oui", removes row 0.
    messages().reponses.enqueue(MsgResultat::Non);
    m_page->BitBtn1->click();
    QCOMPARE(taches().size(), 4);
    messages().reponses.enqueue(MsgResultat::Oui);
    m_page->BitBtn1->click();
    // Both prompts were recorded with the same text, naming the selected task.
    QCOMPARE(messages().textes(),
             (QStringList(2, QStringLiteral("Voulez-vous réellement supprimer cette tâche : "
                                            "Questionnaire d'essai"))));
    QCOMPARE(messages().messages.last().drapeaux,
             MsgFlag::OuiNon | MsgFlag::Question | MsgFlag::Defaut2);
    QCOMPARE(taches(), (QStringList{"essai.rtf", "Formulaire d'essai", "essai.rtf"}));
    // Removing a task changes only the page; CON_SCRIPT keeps its rows until the page applies.
    QCOMPARE(lignes(kScript), kScriptInitial);

    m_page->bExAppliquer->click();
    QVERIFY(!m_page->Modifie());
    // Applying rewrites type 901's rows with ordre taken from list position: template 9002 goes
    // from 2 to 1, form 9003 from 3 to 2, and the added template becomes 3. Types 902 and 903 are
    // untouched.
    QCOMPARE(lignes(kScript), (QStringList{"901|1|9002|1", "901|3|9003|2", "901|1|9002|3",
                                           "902|5|9001|1", "903|5|9999|1"}));
    // The removed questionnaire row was the only one with incidence 'i'. The three rows left after
    // applying, the added one included, all have empty incidence.
    QCOMPARE(lignes(QStringLiteral("SELECT incidence FROM CON_SCRIPT WHERE code_type_cons = 901 "
                                   "ORDER BY ordre"))
                 .join(QLatin1Char(',')),
             QStringLiteral(",,"));
    QCOMPARE(m_page->TypeCourant()->NbTaches(), 3);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestPageConsultationType::selectionsManquantes() {
    if (!ouvrir())
        return;
    const QString sansType = QStringLiteral("Vous devez sélectionner une consultation type.");
    // With no type selected, each of these four buttons shows a message. Only three texts are
    // expected, and the rename editor must stay hidden.
    m_page->bAjouterTache->click();
    m_page->BitBtn1->click();
    m_page->bSuppCsType->click();
    m_page->bRenameCsType->click();
    QCOMPARE(messages().textes(), (QStringList{sansType, sansType, sansType}));
    QVERIFY(!m_page->PnlConsultTypeEditor->isVisible());
    messages().vider();

    choisir(QStringLiteral("Bilan"));
    // A type is selected but no task row is, so removal stops at a message and asks nothing.
    m_page->BitBtn1->click();
    QCOMPARE(messages().textes(),
             QStringList{"Vous devez sélectionner une tâche liée à la consultation."});
    messages().vider();
    // The dialog refuses OK without a row; cancelled, nothing changes.
    QStringList pendant;
    bool resteOuvert = false;
    // OK with no row selected leaves the dialog open and shows a message. Cancel then closes it
    // without adding a task.
    TAttenteDialogue<TfSelTache> attente([&](TfSelTache* d) {
        d->bOk->click();
        resteOuvert = d->isVisible();
        pendant = messages().textes();
        d->bCancel->click();
    });
    m_page->bAjouterTache->click();
    QCOMPARE(attente.fois(), 1);
    QVERIFY(resteOuvert);
    QCOMPARE(pendant, QStringList{"Vous devez sélectionner un élément ou annuler !"});
    QCOMPARE(taches().size(), 3);
    QVERIFY(!m_page->Modifie());
}

// A backend × reply grid: each backend gets one row answering "Oui" to the validation prompt and
// one answering "Non". The reply is stored as int because the column type is int.
void TestPageConsultationType::changerDeType_data() {
    QTest::addColumn<QString>("base");
    QTest::addColumn<int>("reponse");
    for (const QString& b : BasesTest::disponibles()) {
        QTest::newRow(qPrintable(b + QStringLiteral("/oui"))) << b << int(MsgResultat::Oui);
        QTest::newRow(qPrintable(b + QStringLiteral("/non"))) << b << int(MsgResultat::Non);
    }
}

// Another type clicked with pending changes: "Oui" writes them, "Non" drops them.
void TestPageConsultationType::changerDeType() {
    QFETCH(int, reponse);
    if (!ouvrir())
        return;
    choisir(QStringLiteral("Bilan"));
    choisirTache(1);
    // Removes task row 1, the template 9002, which leaves Bilan with unsaved changes before
    // another type is clicked.
    messages().reponses.enqueue(MsgResultat::Oui);
    m_page->BitBtn1->click();
    messages().vider();
    // This reply answers the validation prompt that clicking another type raises while Bilan has
    // changes.
    messages().reponses.enqueue(reponse);
    choisir(QStringLiteral("Avec une tâche perdue"));
    QCOMPARE(messages().textes(),
             QStringList{"Vouslez-vous valider les modification apportées à Bilan"});
    QCOMPARE(messages().messages.first().drapeaux, MsgFlag::OuiNon | MsgFlag::Question);
    // Both answers let the selection move to 903 and clear the modified state. Only the rows
    // written differ.
    QCOMPARE(m_page->lblCode->text(), QStringLiteral("903"));
    QVERIFY(!m_page->Modifie());
    const bool oui = reponse == MsgResultat::Oui;
    // With "Oui", Bilan's two remaining tasks are renumbered: questionnaire 9001 stays at 1 and
    // form 9003 goes from 3 to 2.
    QCOMPARE(lignes(kScript),
             oui ? (QStringList{"901|5|9001|1", "901|3|9003|2", "902|5|9001|1", "903|5|9999|1"})
                 : kScriptInitial);
    choisir(QStringLiteral("Bilan"));
    QCOMPARE(taches().size(), oui ? 2 : 3);
    // Choosing Bilan again raises no new prompt, since the page is no longer modified; the count
    // stays at the single earlier message.
    QCOMPARE(messages().textes().size(), 1);
}

void TestPageConsultationType::nouveauType() {
    if (!ouvrir())
        return;
    // 255 characters with quotes: refused with the reason, asked again with the text typed.
    const QString long255 = QStringLiteral("Visite d'\"urgence\" ").repeated(14).left(255);
    messages().saisies.enqueue({1, long255});
    // Accepted and stored simplified: leading, trailing and repeated spaces collapse, giving
    // "Visite d'\"urgence\"" with options 0.
    messages().saisies.enqueue({1, QStringLiteral("  Visite   d'\"urgence\" ")});
    m_page->bAjouterCsType->click();
    QCOMPARE(messages().invites.size(), 2);
    QCOMPARE(messages().invites[0].titre, QStringLiteral("Nouveau type de consultation"));
    QCOMPARE(messages().invites[0].invite,
             QStringLiteral("Entrez le nom du nouveau type de consultation : "));
    QCOMPARE(messages().invites[1].texteInitial, long255.simplified());
    QCOMPARE(messages().textes(),
             QStringList{"Le nom d'un type de consultation ne peut pas dépasser 50 caractères "
                         "(255 saisis)."});
    QCOMPARE(types(), (QStringList{"Avec une tâche perdue", "Bilan", "Visite d'\"urgence\""}));
    const QStringList rangees = lignes(kTypes);
    QCOMPARE(rangees.size(), 4);
    // The new code comes from the generator, so only the fields after it are checked.
    QVERIFY2(rangees.last().endsWith(QStringLiteral("|%1|Visite d'\"urgence\"|0").arg(m_groupe)),
             qPrintable(rangees.last()));
    QVERIFY(!m_page->Modifie());

    // Cancelled: nothing.
    messages().saisies.enqueue({2, QStringLiteral("Autre")});
    m_page->bAjouterCsType->click();
    QCOMPARE(lignes(kTypes).size(), 4);
    QCOMPARE(types().size(), 3);
    QVERIFY(messages().erreurs.isEmpty());
}

void TestPageConsultationType::supprimerType() {
    if (!ouvrir())
        return;
    choisir(QStringLiteral("Bilan"));
    // "Non" to the deletion prompt leaves all three type rows.
    messages().reponses.enqueue(MsgResultat::Non);
    m_page->bSuppCsType->click();
    QCOMPARE(lignes(kTypes).size(), 3);
    // Deleted by another station meanwhile: the error, and the type stays listed.
    executer(QStringLiteral("DELETE FROM CON_TYPE_CONSULTATION WHERE code_type_cons = 903"));
    choisir(QStringLiteral("Avec une tâche perdue"));
    messages().reponses.enqueue(MsgResultat::Oui);
    m_page->bSuppCsType->click();
    // Deleting a type whose row is gone is reported once, as an error from
    // TCType_Consultation.Supprimer. The list, tasks and script row are kept as they were.
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCType_Consultation.Supprimer"));
    QCOMPARE(types(), (QStringList{"Avec une tâche perdue", "Bilan"}));
    QCOMPARE(taches(), QStringList{kPerdue});
    QVERIFY(lignes(kScript).contains(QStringLiteral("903|5|9999|1")));
    messages().vider();

    choisir(QStringLiteral("Bilan"));
    messages().reponses.enqueue(MsgResultat::Oui);
    // Confirmed, the deletion reaches the database at once, with no apply step. The type row and
    // all of its CON_SCRIPT rows go, and the selection is cleared.
    m_page->bSuppCsType->click();
    QCOMPARE(messages().textes(),
             QStringList{"La suppression d'un type de consultation est immédiate et irréversible "
                         "! \r\nVoulez-vous réellement supprimer ce type (Bilan) ?"});
    QCOMPARE(messages().messages[0].drapeaux,
             MsgFlag::OuiNon | MsgFlag::Question | MsgFlag::Defaut2);
    QCOMPARE(types(), QStringList{"Avec une tâche perdue"});
    QVERIFY(!m_page->TypeCourant());
    QVERIFY(taches().isEmpty());
    QCOMPARE(m_page->lblCode->text(), QString());
    // Only 902 is left: 903's row was removed above and Bilan just now.
    QCOMPARE(lignes(kTypes), QStringList{QStringLiteral("902|%1|Accueil|0").arg(m_autreGroupe)});
    QCOMPARE(lignes(kScript), (QStringList{"902|5|9001|1", "903|5|9999|1"}));
    QVERIFY(messages().erreurs.isEmpty());
}

void TestPageConsultationType::renommerType() {
    if (!ouvrir())
        return;
    choisir(QStringLiteral("Bilan"));
    // The editor panel disables the list, the tasks and the group selector until it is closed with
    // OK or Annuler.
    m_page->bRenameCsType->click();
    QVERIFY(m_page->PnlConsultTypeEditor->isVisible());
    QCOMPARE(m_page->PnlConsultTypeEditor->title(), QStringLiteral("Consultation type"));
    QVERIFY(!m_page->gbConsult->isEnabled());
    QVERIFY(!m_page->gbScript->isEnabled());
    QVERIFY(!m_page->cGroupeSelect->isEnabled());
    QCOMPARE(m_page->TxtConsultTypeLibelle->text(), QStringLiteral("Bilan"));
    // Stored options 2 has bit 0 clear, so the box starts unchecked.
    QVERIFY(!m_page->ChkConsultTypeOption1->isChecked());
    QCOMPARE(m_page->ChkConsultTypeOption1->text(),
             QStringLiteral("Détermine le changement de 'suivi par...'"));
    // At most 50 characters can be typed.
    m_page->TxtConsultTypeLibelle->clear();
    // "Bilan d'\"entree\" " is 17 characters, so 5 repeats type 85. The field keeps the first 50.
    QTest::keyClicks(m_page->TxtConsultTypeLibelle,
                     QStringLiteral("Bilan d'\"entree\" ").repeated(5));
    QCOMPARE(m_page->TxtConsultTypeLibelle->text().size(), 50);
    m_page->TxtConsultTypeLibelle->setText(QStringLiteral("Bilan d'\"entrée\""));
    // Checking sets bit 0 on top of the stored 2, giving 2 | 1 = 3. OK writes the name and options
    // straight away, so the page is not left modified.
    m_page->ChkConsultTypeOption1->click();
    m_page->bOkEditeur->click();
    QVERIFY(!m_page->PnlConsultTypeEditor->isVisible());
    QVERIFY(m_page->gbConsult->isEnabled());
    QVERIFY(m_page->gbScript->isEnabled());
    QCOMPARE(types(), (QStringList{"Avec une tâche perdue", "Bilan d'\"entrée\""}));
    // Bit 0 set, the other bits as stored.
    QCOMPARE(lignes(kTypes).first(), QStringLiteral("901|%1|Bilan d'\"entrée\"|3").arg(m_groupe));
    QVERIFY(!m_page->Modifie());

    // "&Annuler" changes nothing.
    m_page->bRenameCsType->click();
    m_page->TxtConsultTypeLibelle->setText(QStringLiteral("Autre"));
    m_page->bAnnulerEditeur->click();
    QVERIFY(!m_page->PnlConsultTypeEditor->isVisible());
    // Annuler leaves the row as written by the previous OK.
    QCOMPARE(lignes(kTypes).first(), QStringLiteral("901|%1|Bilan d'\"entrée\"|3").arg(m_groupe));
    QVERIFY(messages().erreurs.isEmpty());
}

// A task of the type was deleted by another station while the page was open: the validation
// reports it, writes nothing, and the page keeps its changes.
void TestPageConsultationType::tacheSupprimeeAilleurs() {
    if (!ouvrir())
        return;
    choisir(QStringLiteral("Bilan"));
    choisirTache(0);
    messages().reponses.enqueue(MsgResultat::Oui);
    // Removes Bilan's first task on the page, then deletes form row 9103 directly, so applying
    // meets a task that is no longer stored.
    m_page->BitBtn1->click();
    executer(QStringLiteral("DELETE FROM CON_SCRIPT WHERE code_script = 9103"));
    const QStringList avant = lignes(kScript);
    messages().vider();
    m_page->bExAppliquer->click();
    QCOMPARE(messages().erreurs.size(), 1);
    QCOMPARE(messages().erreurs[0].emplacement, QStringLiteral("TCType_Consultation.SauverScript"));
    QVERIFY2(messages().erreurs[0].texte.endsWith(
                 QStringLiteral("Une erreur est survenue durant la sauvegarde des tâches "
                                "associées à la consultation.\r\nmessage : La tâche « "
                                "Formulaire d'essai » n'existe plus : elle a été supprimée "
                                "depuis un autre poste.")),
             qPrintable(messages().erreurs[0].texte));
    // The failed save leaves every CON_SCRIPT row as it was just before applying. The page keeps
    // its list of two tasks and stays modified.
    QCOMPARE(lignes(kScript), avant);
    QVERIFY(m_page->Modifie());
    QCOMPARE(taches(), (QStringList{"essai.rtf", "Formulaire d'essai"}));
}

// The frame's buttons: "&Annuler" answered "Non" writes nothing, "&Fermer" writes the tasks.
void TestPageConsultationType::annulerEtFermer() {
    if (!ouvrir())
        return;
    // Removes Bilan's first task and checks that the page now counts as changed, which is what
    // enables bExAppliquer.
    const auto supprimerPremiere = [this] {
        choisir(QStringLiteral("Bilan"));
        choisirTache(0);
        messages().reponses.enqueue(MsgResultat::Oui);
        m_page->BitBtn1->click();
        QVERIFY(m_page->bExAppliquer->isEnabled());
    };
    supprimerPremiere();
    messages().vider();
    messages().reponses.enqueue(MsgResultat::Non);
    // Cancelling with changes asks whether to save; "Non" writes nothing.
    m_page->bExCancel->click();
    QCOMPARE(
        messages().textes(),
        QStringList{"Le paramétrage a été modifié.\r\nVoulez-vous sauver les modifications ? "});
    QCOMPARE(lignes(kScript), kScriptInitial);

    // A fresh page on the same window, since the first one was dismissed by the cancel. cleanup()
    // still deletes it with m_fenetre.
    m_page = new TfOptContultationType(ctx(), m_fenetre.get());
    m_page->show();
    supprimerPremiere();
    // QPointer becomes null if closing deletes the page, so the final check holds whether the page
    // is deleted or only hidden.
    QPointer<TfOptContultationType> page = m_page;
    m_page->bExClose->click();
    // Closing writes the pending deletion with the same renumbering as applying: 9002 to 1, 9003
    // to 2.
    QCOMPARE(lignes(kScript),
             (QStringList{"901|1|9002|1", "901|3|9003|2", "902|5|9001|1", "903|5|9999|1"}));
    QVERIFY(messages().erreurs.isEmpty());
    // QTRY_VERIFY keeps processing events until the check holds or times out, allowing a deferred
    // close or delete to take effect.
    QTRY_VERIFY(!page || !page->isVisible());
}

// Creates the application object that the widgets need and runs every test slot with each of its
// data rows.
QTEST_MAIN(TestPageConsultationType)
#include "tst_pageconsultationtype.moc"
